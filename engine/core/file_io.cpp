/*
 * Reads whole files under a size cap, replaces files through a temporary and a rename, and sets
 * damaged ones aside. Problems are reported through return values, mostly with a text made from
 * errno. Steps that put a finished file in place also ask the browser layer to save the data
 * folder. One injected error number, tested first by the calls that create files, makes them fail
 * as a bad disk would.
 */
#include "engine/core/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/browser.h"

namespace engine::files {

namespace fs = std::filesystem;

namespace {

int injectedWriteFailure = 0;

// Call it directly after the failing call, before another one can overwrite errno.
std::string Errno() { return std::strerror(errno); }

// Shared by the writer and the cleanup, which recognises leftovers by it; both must use the same
// marker.
constexpr const char* TempMarker = ".tmp-";

bool WriteAll(int fd, std::string_view bytes)
{
    // write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call wrote nothing and is simply repeated.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

} // namespace

void SetWriteFailure(int error) { injectedWriteFailure = error; }

bool IsSymbolicLink(const std::string& path)
{
    // lstat looks at the link itself, not its target, so a dangling link counts too. A missing
    // path gives false.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, size_t limit)
{
    // O_NOFOLLOW: a link planted in place of a save is refused, never read through.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing; // no file, or no folder to hold one
        error = errno == ELOOP ? std::string("it is a symbolic link") : Errno();
        return ReadStatus::Failed;
    }
    // Asks about the open descriptor, not the path, so swapping the file afterwards cannot change
    // the answer. O_NONBLOCK lets a FIFO open without waiting for a writer, and this test then
    // turns it away.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (uint64_t(info.st_size) > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        ::close(fd);
        return ReadStatus::Failed;
    }
    // Cleared only after the checks above, so an early failure leaves the caller's old contents,
    // while a later one may leave part of the file. Use the bytes only when the result is Ok.
    bytes.clear();
    bytes.reserve(size_t(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Errno();
            ::close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (bytes.size() + size_t(n) > limit) {
            error = "larger than " + std::to_string(limit) + " bytes";
            ::close(fd);
            return ReadStatus::Failed;
        }
        bytes.append(chunk, size_t(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error, bool durable)
{
    // Fails before the disk is touched and sets errno too, as a real failed call would.
    if (injectedWriteFailure != 0) {
        error = "cannot write " + path + ": " + std::strerror(injectedWriteFailure);
        errno = injectedWriteFailure;
        return false;
    }
    if (IsSymbolicLink(path)) {
        error = path + " is a symbolic link; not writing through it";
        return false;
    }
    // mkstemp creates the file exclusively (O_EXCL, mode 0600), so a link or file planted under a
    // guessable temporary name can never be written through.
    std::string temp = path + TempMarker + "XXXXXX";
    // Fills in the six X characters inside temp, so the later steps use the real name. Being in
    // the target's folder keeps the rename within one file system, which it needs to be atomic.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create a temporary file beside " + path + ": " + Errno();
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) error = "cannot write " + temp + ": " + Errno();
    // The rename alone survives a crash of the game; surviving a power cut also needs the data on
    // the disk before the rename, which costs a disk flush (often over 10 ms), so only durable writes wait.
    if (ok && durable && ::fdatasync(fd) != 0) {
        error = "cannot flush " + temp + ": " + Errno();
        ok = false;
    }
    // The close stands first in the condition so that the descriptor is released even after an
    // earlier failure, whose error text is then kept.
    if (::close(fd) != 0 && ok) {
        error = "cannot close " + temp + ": " + Errno();
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp + " to " + path + ": " + Errno();
        ok = false;
    }
    // After a successful rename the temporary name no longer exists, so only failures have
    // something to remove.
    if (!ok) ::unlink(temp.c_str());
    if (ok) browser::PersistDataFolder();
    return ok;
}

bool CanCreateFilesIn(const std::string& dir, std::string& why)
{
    if (injectedWriteFailure != 0) {
        why = std::strerror(injectedWriteFailure);
        return false;
    }
    // Creating a real file also finds read-only mounts and full disks, which permission bits would
    // not show.
    std::string probe = (fs::path(dir) / ".vantor-write-test-XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        why = Errno();
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

int OpenForAppend(const std::string& path)
{
    if (injectedWriteFailure != 0) {
        errno = injectedWriteFailure;
        return -1;
    }
    // With O_APPEND each write lands at the current end of the file. The caller owns the
    // descriptor and must close it.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

std::string MoveAside(const std::string& path, std::string stamp)
{
    if (stamp.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
        stamp = text;
    }
    std::string target = path + ".damaged-" + stamp;
    std::error_code ec;
    // If "a.json.damaged-S" is taken, "a.json.damaged-S-2" is tried next, then "-3" and so on.
    // symlink_status does not follow links, so a dangling link also counts as taken.
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n)
        target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) return {};
    browser::PersistDataFolder();
    return target;
}

void RemoveStaleTemporaries(const std::string& path)
{
    const fs::path file(path);
    const std::string prefix = file.filename().string() + TempMarker;
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "a.json" the prefix "a.json.tmp-" has 11 characters, so only names of 17 that start
        // with it match. A temporary still being written matches as well, so call this when no
        // write to the path is under way.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        // Separate from ec, so that failing to remove one file does not end the walk through the
        // folder.
        std::error_code statError;
        if (it->symlink_status(statError).type() == fs::file_type::regular) fs::remove(it->path(), statError);
    }
}

} // namespace engine::files
