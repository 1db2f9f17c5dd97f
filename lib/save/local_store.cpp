#include "lib/save/local_store.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "lib/save/save_codec.h"
#include "lib/utils/date_time.h"

namespace spectrel::save {

namespace fs = std::filesystem;

namespace {

// Files that could not be read and could not be moved aside either: writing over them would
// destroy the only copy, so saves to them are refused for the rest of the run.
std::set<std::string>& Blocked()
{
    static std::set<std::string> blocked;
    return blocked;
}

std::string Errno() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes)
{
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

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        error = Errno();
        return ReadStatus::Failed;
    }
    bytes.clear();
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
        bytes.append(chunk, size_t(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error, bool durable)
{
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp + ": " + Errno();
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
    if (::close(fd) != 0 && ok) {
        error = "cannot close " + temp + ": " + Errno();
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp + " to " + path + ": " + Errno();
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::string MoveAside(const std::string& path)
{
    const utils::DateTime now = utils::DateTime::UtcNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(),
                  now.Second());
    std::string target = path + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) return {};
    return target;
}

std::string LocalStore::PathOf(const std::string& name, Encoding encoding) const
{
    return (fs::path(folder) / (name + Extension(encoding))).string();
}

bool LocalStore::Exists(const std::string& name, Encoding encoding) const
{
    std::error_code ec;
    return fs::exists(PathOf(name, encoding), ec);
}

bool LocalStore::Load(const std::string& name, Encoding encoding, const std::function<void(const Json&)>& read) const
{
    const std::string path = PathOf(name, encoding);
    std::string bytes, error;
    const ReadStatus status = ReadWholeFile(path, bytes, error);
    if (status == ReadStatus::Missing) return false;
    if (status == ReadStatus::Ok) {
        try {
            read(Decode(bytes, encoding));
            return true;
        } catch (const SaveFormatError& e) {
            error = e.what();
        }
    }
    const std::string aside = MoveAside(path);
    if (!aside.empty()) {
        engine::Log::Error("SaveSystem: could not read " + path + " (" + error + "); moved it to " + aside);
    } else {
        Blocked().insert(path);
        engine::Log::Error("SaveSystem: could not read " + path + " (" + error + ") nor move it aside (" + Errno() +
                           "); it will not be overwritten");
    }
    return false;
}

bool LocalStore::Save(const std::string& name, Encoding encoding, const std::string& bytes, bool durable) const
{
    const std::string path = PathOf(name, encoding);
    if (Blocked().count(path) != 0) {
        engine::Log::Error("SaveSystem: not writing " + path + ": it holds data that could not be read");
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        engine::Log::Error("SaveSystem: cannot create the folder " + folder + ": " + ec.message());
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(path, bytes, error, durable)) {
        engine::Log::Error("SaveSystem: save failed, the previous file is kept: " + error);
        return false;
    }
    return true;
}

bool LocalStore::Delete(const std::string& name, Encoding encoding) const
{
    std::error_code ec;
    fs::remove(PathOf(name, encoding), ec);
    if (ec) engine::Log::Error("SaveSystem: cannot delete " + PathOf(name, encoding) + ": " + ec.message());
    return !ec;
}

} // namespace spectrel::save
