#pragma once
// The save files on the device: atomic writes, damaged files moved aside (never overwritten).
#include <functional>
#include <string>

#include "lib/save/record_io.h"

namespace spectrel::save {

class LocalStore {
public:
    explicit LocalStore(std::string folder) : folder(std::move(folder)) {}

    const std::string& Folder() const { return folder; }
    static const char* Extension(Encoding encoding) { return encoding == Encoding::Bson ? ".bin" : ".dat"; }
    std::string PathOf(const std::string& name, Encoding encoding) const;

    // Reads and decodes the file and hands the tree to `read`. False when the file is missing or
    // damaged; a damaged file (unreadable, malformed, or `read` threw SaveFormatError) is moved to a
    // dated name and logged first.
    bool Load(const std::string& name, Encoding encoding, const std::function<void(const Json&)>& read) const;
    // Writes a temporary file in the folder, flushes it to the disk and renames it over the old
    // file. False (logged) when any step fails; the old file is then untouched.
    // `durable` also waits until the bytes are on the disk, so even a power cut keeps them.
    bool Save(const std::string& name, Encoding encoding, const std::string& bytes, bool durable = false) const;
    // True when the file is gone afterwards.
    bool Delete(const std::string& name, Encoding encoding) const;
    bool Exists(const std::string& name, Encoding encoding) const;

private:
    std::string folder;
};

// Whole-file helpers shared by every file the save system touches.
enum class ReadStatus { Ok, Missing, Failed };
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error, bool durable = false);
// Renames a damaged file to "<name>.damaged-<UTC date and time>"; returns the new path, empty on failure.
std::string MoveAside(const std::string& path);

} // namespace spectrel::save
