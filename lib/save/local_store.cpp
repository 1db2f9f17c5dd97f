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

#include "engine/core/background_writer.h"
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
    engine::files::BackgroundWriter::Flush(); // a write on its way counts
    std::error_code ec;
    return fs::exists(PathOf(name, encoding), ec);
}

namespace {
std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }
} // namespace

bool LocalStore::UsableFolder(bool creating) const
{
    if (folder.empty()) return false; // no data folder at all: the platform has said so
    if (creating) {
        std::error_code ec;
        fs::create_directories(fs::path(folder).parent_path(), ec);
        ::mkdir(folder.c_str(), 0700);
    }
    std::string why;
    if (engine::files::IsOwnFolder(folder, why)) return true;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false; // not there: the save's own failure says why
    if (!Blocked().count(folder)) {
        Blocked().insert(folder);
        engine::Log::Error("SaveSystem: the save folder " + folder + " is refused (" + why + "); nothing is read from it or saved in it");
    }
    SaveNotices::Post(SaveNoticeKind::SaveFailed, folder);
    return false;
}

bool LocalStore::Load(const std::string& name, Encoding encoding, const std::function<void(const Json&)>& read) const
{
    engine::files::BackgroundWriter::Flush(); // reads what was last saved, not what was there before
    if (!UsableFolder(false)) return false;
    const std::string path = PathOf(name, encoding);
    engine::files::RemoveStaleTemporaries(path);
    if (KeepsBackup(name)) engine::files::RemoveStaleTemporaries(path + BackupSuffix);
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
    if (KeepsBackup(name)) {
        const std::string backup = path + BackupSuffix;
        std::string backupError;
        const ReadStatus backupStatus = readFile(backup, backupError);
        if (backupStatus == ReadStatus::Ok) {
            engine::Log::Warning("SaveSystem: loaded the backup " + backup + " instead");
            SaveNotices::Post(SaveNoticeKind::BackupLoaded, FileName(aside));
            return true;
        }
        // A damaged backup is evidence too: kept aside, so the next major save cannot replace it.
        if (backupStatus == ReadStatus::Failed) {
            const std::string backupAside = engine::files::IsSymbolicLink(backup) ? std::string() : MoveAside(backup);
            engine::Log::Error("SaveSystem: could not read the backup " + backup + " either (" + backupError + ")" +
                               (backupAside.empty() ? std::string("; left where it is") : "; moved it to " + backupAside));
        }
    }
    SaveNotices::Post(SaveNoticeKind::DamagedFileKept, FileName(aside));
    return false;
}

bool LocalStore::Save(const std::string& name, Encoding encoding, const std::string& bytes, bool durable) const
{
    const std::string path = PathOf(name, encoding);
    auto failed = [path](const std::string& message) {
        engine::Log::Error(message);
        lastWriteSucceeded = false;
        // An unwritable data folder is the reason of every failure: say that, once.
        if (!engine::Platform::PersistentDataPathWritable()) SaveNotices::Post(SaveNoticeKind::DataFolderReadOnly);
        SaveNotices::Post(SaveNoticeKind::SaveFailed, path);
        return false;
    };
    if (folder.empty()) return failed("SaveSystem: not writing " + name + ": there is no data folder");
    if (Blocked().count(path) != 0) return failed("SaveSystem: not writing " + path + ": it holds data that could not be read");
    if (!UsableFolder(true)) return failed("SaveSystem: not writing " + path + ": the save folder is refused");
    // The disk's part runs on the background writer when it is on, so no frame waits for the disk;
    // its jobs run in order, so the file is never older on the disk than an earlier write of it.
    struct Outcome {
        std::string error;
        std::string backupError;
        bool ok = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool backup = durable && KeepsBackup(name);
    engine::files::BackgroundWriter::Post(
        [outcome, path, bytes, durable, backup] {
            // The file now on the disk was read or written by this run, so it is good: a major save keeps
            // a copy of it as the backup. A copy, not a second name: a file with two names is refused on reading.
            std::error_code ec;
            if (backup && fs::is_regular_file(fs::symlink_status(path, ec))) {
                const std::string backupPath = path + BackupSuffix;
                std::string current;
                if (!engine::files::MovePlantedAside(backupPath) || ReadWholeFile(path, current, outcome->backupError) != ReadStatus::Ok ||
                    !WriteFileAtomically(backupPath, current, outcome->backupError, durable))
                    outcome->backupError = "cannot keep the backup " + backupPath + ": " + outcome->backupError;
                else
                    outcome->backupError.clear();
            }
            outcome->ok = WriteFileAtomically(path, bytes, outcome->error, durable);
        },
        [outcome, path, failed] {
            if (!outcome->backupError.empty()) engine::Log::Warning("SaveSystem: " + outcome->backupError);
            if (!outcome->ok) {
                failed("SaveSystem: save failed, the previous file is kept: " + outcome->error);
                return;
            }
            lastWriteSucceeded = true;
            SaveNotices::SaveSucceeded(path);
        });
    // Written, or on its way: a failure found on the way is logged and shown when it is found.
    return engine::files::BackgroundWriter::Enabled() || outcome->ok;
}

bool LocalStore::Delete(const std::string& name, Encoding encoding) const
{
    engine::files::BackgroundWriter::Flush(); // a write on its way must not bring the file back
    std::error_code ec;
    fs::remove(PathOf(name, encoding), ec);
    if (!ec) engine::browser::PersistDataFolder(); // a page's IndexedDB copy forgets it too
    if (ec) engine::Log::Error("SaveSystem: cannot delete " + PathOf(name, encoding) + ": " + ec.message());
    return !ec;
}

} // namespace spectrel::save
