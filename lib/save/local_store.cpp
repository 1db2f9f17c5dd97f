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

#include "engine/core/browser.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "lib/save/save_codec.h"
#include "lib/save/save_notices.h"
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

} // namespace

std::string MoveAside(const std::string& path)
{
    const utils::DateTime now = utils::DateTime::UtcNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(),
                  now.Second());
    return engine::files::MoveAside(path, stamp);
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

namespace {
std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }
} // namespace

bool LocalStore::Load(const std::string& name, Encoding encoding, const std::function<void(const Json&)>& read) const
{
    const std::string path = PathOf(name, encoding);
    engine::files::RemoveStaleTemporaries(path);
    auto readFile = [&read, encoding](const std::string& file, std::string& error) {
        std::string bytes;
        const ReadStatus status = ReadWholeFile(file, bytes, error);
        if (status != ReadStatus::Ok) return status;
        try {
            read(Decode(bytes, encoding));
            return ReadStatus::Ok;
        } catch (const SaveFormatError& e) {
            error = e.what();
            return ReadStatus::Failed;
        }
    };
    std::string error;
    const ReadStatus status = readFile(path, error);
    if (status == ReadStatus::Missing) return false;
    if (status == ReadStatus::Ok) return true;
    if (engine::files::IsSymbolicLink(path)) {
        // Someone else's file may sit at the other end: neither read it, nor write through it, nor move it.
        Blocked().insert(path);
        engine::Log::Error("SaveSystem: " + path + " is a symbolic link; it is not read and saves to it are refused");
        SaveNotices::Post(SaveNoticeKind::SaveFailed, path);
        return false;
    }
    const std::string aside = MoveAside(path);
    if (aside.empty()) {
        Blocked().insert(path);
        engine::Log::Error("SaveSystem: could not read " + path + " (" + error + ") nor move it aside (" + Errno() +
                           "); it will not be overwritten");
        SaveNotices::Post(SaveNoticeKind::SaveFailed, path);
        return false;
    }
    if (IsCache(name)) {
        engine::Log::Warning("SaveSystem: could not read the scores cache " + path + " (" + error + "); moved it to " +
                             aside + " and starting with an empty cache (only averages are lost, and fetched again)");
        return false;
    }
    engine::Log::Error("SaveSystem: could not read " + path + " (" + error + "); moved it to " + aside);
    const std::string backup = path + BackupSuffix;
    std::string backupError;
    if (KeepsBackup(name) && readFile(backup, backupError) == ReadStatus::Ok) {
        engine::Log::Warning("SaveSystem: loaded the backup " + backup + " instead");
        SaveNotices::Post(SaveNoticeKind::BackupLoaded, FileName(aside));
        return true;
    }
    SaveNotices::Post(SaveNoticeKind::DamagedFileKept, FileName(aside));
    return false;
}

bool LocalStore::Save(const std::string& name, Encoding encoding, const std::string& bytes, bool durable) const
{
    const std::string path = PathOf(name, encoding);
    auto failed = [&path](const std::string& message) {
        engine::Log::Error(message);
        // An unwritable data folder is the reason of every failure: say that, once.
        if (!engine::Platform::PersistentDataPathWritable()) SaveNotices::Post(SaveNoticeKind::DataFolderReadOnly);
        SaveNotices::Post(SaveNoticeKind::SaveFailed, path);
        return false;
    };
    if (Blocked().count(path) != 0) return failed("SaveSystem: not writing " + path + ": it holds data that could not be read");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failed("SaveSystem: cannot create the folder " + folder + ": " + ec.message());
    // The file now on the disk was read or written by this run, so it is good: a major save keeps it
    // as the backup. A hard link swaps the backup in one rename and leaves the file itself in place.
    if (durable && KeepsBackup(name) && fs::is_regular_file(fs::symlink_status(path, ec))) {
        const std::string backup = path + BackupSuffix;
        const std::string linkTemp = backup + ".new";
        ::unlink(linkTemp.c_str());
        if (::link(path.c_str(), linkTemp.c_str()) != 0 || ::rename(linkTemp.c_str(), backup.c_str()) != 0) {
            ::unlink(linkTemp.c_str());
            std::string current, error;
            if (ReadWholeFile(path, current, error) != ReadStatus::Ok || !WriteFileAtomically(backup, current, error))
                engine::Log::Warning("SaveSystem: cannot keep the backup " + backup + ": " + error);
        }
    }
    std::string error;
    if (!WriteFileAtomically(path, bytes, error, durable)) return failed("SaveSystem: save failed, the previous file is kept: " + error);
    SaveNotices::SaveSucceeded(path);
    return true;
}

bool LocalStore::Delete(const std::string& name, Encoding encoding) const
{
    std::error_code ec;
    fs::remove(PathOf(name, encoding), ec);
    if (!ec) engine::browser::PersistDataFolder(); // a page's IndexedDB copy forgets it too
    if (ec) engine::Log::Error("SaveSystem: cannot delete " + PathOf(name, encoding) + ": " + ec.message());
    return !ec;
}

} // namespace spectrel::save
