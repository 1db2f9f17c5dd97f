#pragma once
// What the save layer has to tell the player (not only the log): kept in a queue until the
// interface shows it, each kind at most once until the fault clears.
#include <deque>
#include <optional>
#include <string>

namespace spectrel::save {

enum class SaveNoticeKind {
    DataFolderReadOnly, // the data folder cannot be written: progress is read, not kept
    NoDataFolder,       // no data folder the game may use (no home folder, or a refused one): nothing is kept
    SaveFailed,         // a save could not be written (disk full, a link in the way)
    DamagedFileKept,    // a save could not be read; it was kept aside under File
    BackupLoaded,       // the progress could not be read; the backup was loaded, the damaged file kept as File
};

struct SaveNotice {
    SaveNoticeKind Kind;
    std::string File; // the file kept aside, by its name in the folder
};

class SaveNotices {
public:
    // Queues a notice unless one of its kind is already queued or shown and its fault has not cleared.
    // `file`: the kept file for the damaged kinds, the file that failed for SaveFailed.
    static void Post(SaveNoticeKind kind, const std::string& file = "");
    // A save of `file` went through; once every failed file saves again, a failure is news again.
    static void SaveSucceeded(const std::string& file);
    static std::optional<SaveNotice> Next();
    static bool Pending();
    static void Clear(); // tests start from nothing
};

} // namespace spectrel::save
