#pragma once
// The save files on the device: atomic writes, damaged files moved aside (never overwritten).
#include <functional>
#include <string>

#include "engine/core/file_io.h"
#include "lib/save/record_io.h"

namespace spectrel::save {

class LocalStore {
public:
    explicit LocalStore(std::string folder) : folder(std::move(folder)) {}

    const std::string& Folder() const { return folder; }
    static const char* Extension(Encoding encoding) { return encoding == Encoding::Bson ? ".bin" : ".dat"; }
    std::string PathOf(const std::string& name, Encoding encoding) const;

    // The progress file keeps its previous good copy as "<file>.bak".
    static constexpr const char* BackupSuffix = ".bak";
    static bool KeepsBackup(const std::string& name) { return name == "progress"; }
    // The average-scores file is only a cache (the server has it all): damaged, it is set aside with
    // a log line and no notice, since nothing of the player's is lost.
    static bool IsCache(const std::string& name) { return name == "scores"; }

    // Reads and decodes the file and hands the tree to `read`. False when the file is missing or
    // damaged; a damaged file (unreadable, malformed, or `read` threw SaveFormatError) is moved to a
    // dated name and logged first, and then the backup is read when the file keeps one. A link is
    // refused: not read, not moved, and never written through. The player is told (SaveNotices),
    // except of a damaged cache.
    bool Load(const std::string& name, Encoding encoding, const std::function<void(const Json&)>& read) const;
    // Writes a temporary file in the folder, flushes it to the disk and renames it over the old
    // file. False (logged) when any step fails; the old file is then untouched.
    // `durable` (a major save) also waits until the bytes are on the disk, so even a power cut keeps
    // them, and first keeps the file being replaced as the backup.
    // With the background writer on (the game's, see engine/core/background_writer.h) the disk's part
    // runs off the frame: true then means on its way, and a failure is logged and shown when found.
    bool Save(const std::string& name, Encoding encoding, const std::string& bytes, bool durable = false) const;
    // Whether the latest save that has reached its end, in any folder, succeeded.
    static bool LastWriteSucceeded() { return lastWriteSucceeded; }
    // True when the file is gone afterwards.
    bool Delete(const std::string& name, Encoding encoding) const;
    bool Exists(const std::string& name, Encoding encoding) const;

private:
    std::string folder;
    static inline bool lastWriteSucceeded = true;

    // The folder exists (made 0700 when `creating`), is a real folder and is the player's; a refused
    // one is logged and noticed.
    bool UsableFolder(bool creating) const;
};

// Whole-file helpers shared by every file the save system touches (capped reads, atomic writes,
// no links followed).
using engine::files::ReadStatus;
using engine::files::ReadWholeFile;
using engine::files::WriteFileAtomically;
// Renames a damaged file to "<name>.damaged-<UTC date and time by the game's clock>"; returns the new
// path, empty on failure.
std::string MoveAside(const std::string& path);

} // namespace spectrel::save
