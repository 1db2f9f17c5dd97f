/*
 * Reads, replaces and sets aside files while refusing links and files that belong to someone else.
 * OpenOwnFile checks the file it has opened, and both read functions end in ReadOpened, which
 * enforces the size limit. A write first clears the target through MovePlantedAside, then fills a
 * temporary file and renames it into place. ReadChosenFile is the exception: it follows links and
 * accepts any owner. Callers of OpenOwnFile rely on errno as well as on the error text.
 */
#include "engine/core/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/background_writer.h"
#include "engine/core/browser.h"
#include "engine/core/log.h"

namespace engine::files {

namespace fs = std::filesystem;

namespace {

// Zero means off; any other value is an errno that writes, the folder probe and OpenForAppend
// report without touching the disk.
int injectedWriteFailure = 0;

// Reads errno at the moment of the call, so take the text before close or unlink can overwrite it.
std::string Errno() { return std::strerror(errno); }

// Shared by the writer and RemoveStaleTemporaries, which finds leftovers by this name pattern.
constexpr const char* TempMarker = ".tmp-";

bool WriteAll(int fd, std::string_view bytes)
{
    // One write may take only part of the bytes: if 4 of 10 go out, the next call starts at offset
    // 4 and asks for 6.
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

// A file and its backup ("<name>.bak") were once kept as two names of one file; saves from then
// still load, and the next save separates them.
bool IsBackupPair(const std::string& path, const struct stat& info)
{
    static const std::string suffix = ".bak";
    const bool isBackup = path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string other = isBackup ? path.substr(0, path.size() - suffix.size()) : path + suffix;
    struct stat twin {};
    // For "save.json" the twin is "save.json.bak", and the other way round. Exactly two links are
    // required, since a third would be a name outside the pair, and inode numbers are unique only
    // within one device.
    return info.st_nlink == 2 && ::lstat(other.c_str(), &twin) == 0 && twin.st_dev == info.st_dev && twin.st_ino == info.st_ino;
}

// Empty when `info` (of `path`, not followed) is a file we may read, write or replace.
std::string WhyNotOurs(const std::string& path, const struct stat& info)
{
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (info.st_uid != ::geteuid()) return "it belongs to another user";
    // Another name means the same content is reachable elsewhere, so appending here would change
    // that file too.
    if (info.st_nlink != 1 && !IsBackupPair(path, info)) return "it has other names (a hard link)";
    return {};
}

} // namespace

void SetWriteFailure(int error) { injectedWriteFailure = error; }

bool IsSymbolicLink(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

namespace {
// Reads an open file to its end, refusing it once it passes `limit`; closes `fd`.
ReadStatus ReadOpened(int fd, std::string& bytes, std::string& error, size_t limit)
{
    struct stat info {};
    ::fstat(fd, &info);
    // The size is known before a byte is read, so a huge file costs nothing.
    if (uint64_t(info.st_size) > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        ::close(fd);
        return ReadStatus::Failed;
    }
    // Cleared only after the size check, so a file refused there leaves the caller's buffer alone;
    // a later failure leaves partial data in it, so go by the status. A file of exactly `limit`
    // bytes passes, as both tests refuse only what is above it.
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
} // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, size_t limit)
{
    const int fd = OpenOwnFile(path, O_RDONLY, error);
    // OpenOwnFile keeps errno for this test. A file it refuses comes back as EPERM, so it counts
    // as Failed and is not mistaken for one that does not exist.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    return ReadOpened(fd, bytes, error, limit);
}

ReadStatus ReadChosenFile(const std::string& path, std::string& bytes, std::string& error, size_t limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Decided before the error text is built, which could change errno.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        error = Errno();
        return missing ? ReadStatus::Missing : ReadStatus::Failed;
    }
    struct stat info {};
    // O_NONBLOCK kept the open from hanging on a FIFO; once the file is known to be regular, the
    // flag is cleared again.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = "not a regular file";
        ::close(fd);
        return ReadStatus::Failed;
    }
    return ReadOpened(fd, bytes, error, limit);
}

namespace {
std::atomic<int> writesOnFrameThread{0};
}

int WritesOnFrameThread() { return writesOnFrameThread; }

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error, bool durable)
{
    // Counts only while the background writer is on, because OnFrameThread is false whenever it is
    // off.
    if (BackgroundWriter::OnFrameThread()) ++writesOnFrameThread;
    if (injectedWriteFailure != 0) {
        error = "cannot write " + path + ": " + std::strerror(injectedWriteFailure);
        errno = injectedWriteFailure;
        return false;
    }
    // Tested before MovePlantedAside, which would move the link away; here the link stays and the
    // write fails.
    if (IsSymbolicLink(path)) {
        error = path + " is a symbolic link; not writing through it";
        return false;
    }
    // Anything else planted where the file goes is kept, not replaced.
    if (!MovePlantedAside(path)) {
        error = "something that is not our file sits at " + path + " and could not be moved aside";
        return false;
    }
    // mkstemp creates the file exclusively (O_EXCL, mode 0600), so a link or file planted under a
    // guessable temporary name can never be written through.
    std::string temp = path + TempMarker + "XXXXXX";
    // Fills in the X's within `temp` itself, so from here on it holds the real name. Being in the
    // target's folder keeps the later rename on one file system.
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
    // The close comes first in the condition so it happens even after a failed write, while `ok`
    // keeps the earlier error text.
    if (::close(fd) != 0 && ok) {
        error = "cannot close " + temp + ": " + Errno();
        ok = false;
    }
    // The rename swaps the whole file in one step, so a reader finds either the old content or the
    // new.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp + " to " + path + ": " + Errno();
        ok = false;
    }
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
    // Creating a real file also catches what permission bits do not show, such as a read-only
    // mount.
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
        // The caller gets no error text, only -1, so errno has to carry the reason.
        errno = injectedWriteFailure;
        return -1;
    }
    std::string error;
    return OpenOwnFile(path, O_WRONLY | O_APPEND | O_CREAT, error);
}

int OpenOwnFile(const std::string& path, int flags, std::string& error)
{
    // O_NONBLOCK: a FIFO planted here must not hang the game; a real file ignores it until it is cleared below.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        // Saved because building the text may change errno. ELOOP is how O_NOFOLLOW reports a
        // link; ENXIO comes from opening a FIFO for writing when nobody reads it.
        const int why = errno;
        error = why == ELOOP ? std::string("it is a symbolic link") : why == ENXIO ? std::string("not a regular file") : Errno();
        errno = why;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = Errno();
        ::close(fd);
        errno = EIO;
        return -1;
    }
    // The facts come from the open descriptor, so they describe the file that is returned even if
    // the path is replaced meanwhile. On success this also empties `error`.
    error = WhyNotOurs(path, info);
    if (error.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = Errno();
    if (!error.empty()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

bool IsReplaceable(const std::string& path, std::string& error)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return true; // nothing there (or no folder): the write itself will say

    error = WhyNotOurs(path, info);
    return error.empty();
}

bool IsOwnFolder(const std::string& dir, std::string& why)
{
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) {
        why = Errno();
        return false;
    }
    if (S_ISLNK(info.st_mode)) why = "it is a symbolic link";
    else if (!S_ISDIR(info.st_mode)) why = "not a folder";
    else if (info.st_uid != ::geteuid()) why = "it belongs to another user";
    // The result is read from `why`, so it must be empty when passed in.
    return why.empty();
}

bool MovePlantedAside(const std::string& path)
{
    std::string why;
    // Also true when nothing is at the path, so a first save passes straight through.
    if (IsReplaceable(path, why)) return true;
    const std::string aside = MoveAside(path);
    if (aside.empty()) {
        Log::Error("files: " + path + " is not our file (" + why + ") and could not be moved aside: " + Errno());
        return false;
    }
    Log::Warning("files: " + path + " was not our file (" + why + "); moved it to " + aside);
    return true;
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
    // A taken name gets a number: "save.json.damaged-S", then "save.json.damaged-S-2".
    // symlink_status counts a dangling link as taken too, which a check that follows links would
    // miss.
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
        // mkostemp fills in six characters, so for "save.json" the prefix has 14 and a match
        // exactly 20. Do not run this during a write to the same path, whose temporary looks just
        // like a stale one.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code statError;
        if (it->symlink_status(statError).type() == fs::file_type::regular) fs::remove(it->path(), statError);
    }
}

} // namespace engine::files
