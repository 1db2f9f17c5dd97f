#pragma once
// Builds a zip archive from named byte buffers (the content generator and tests use it).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/archive.h"

namespace engine {

class ArchiveWriter {
public:
    // A later entry with the same name replaces the earlier one.
    void Add(const std::string& name, Bytes data);
    void AddText(const std::string& name, const std::string& text);
    size_t Count() const { return entries.size(); }

    // Writes the archive to a temporary file beside `path`, then renames it into place.
    // False (and a logged line) on any failure; an existing file is then left as it was.
    bool Write(const std::string& path) const;
    // The archive's bytes; empty optional on failure.
    std::optional<Bytes> ToBytes() const;

private:
    std::vector<std::pair<std::string, Bytes>> entries;
};

} // namespace engine
