#pragma once
// Read-only access to a zip content archive: entries by path, assets by type and name.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;
struct zip_error;

namespace engine {

using Bytes = std::vector<uint8_t>;

// One asset of a type, as LoadAllOfType returns it: its name (file name without extension) and bytes.
struct NamedAsset {
    std::string Name;
    Bytes Data;
};

class Archive {
public:
    // Entries larger than this are refused, whatever the archive claims.
    static constexpr uint64_t MaxEntrySize = 64ull * 1024 * 1024;

    // nullptr (and one logged line) when the file is missing or is not a readable zip.
    static std::unique_ptr<Archive> Open(const std::string& path);
    // The same from bytes in memory; the archive keeps its own copy.
    static std::unique_ptr<Archive> OpenFromMemory(const Bytes& bytes, const std::string& label = "memory");
    // Archives opened so far (reading a zip's directory costs milliseconds: loading does it, frames should not).
    static int OpenedCount();

    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const std::string& Path() const { return path; }

    bool Exists(const std::string& entry) const;
    // Empty optional (and a logged line) for a missing, oversized or unsafe entry, or a read failure.
    std::optional<Bytes> ReadBytes(const std::string& entry) const;
    std::optional<std::string> ReadText(const std::string& entry) const;

    // Every safe entry name in archive order.
    std::vector<std::string> Entries() const;
    // Files directly or indirectly under `folder` ("Type" or "Type/"), in archive order.
    std::vector<std::string> List(const std::string& folder) const;

    // The bytes of "Type/Name.ext"; `extension` includes the dot.
    std::optional<Bytes> LoadAsset(const std::string& type, const std::string& name,
                                   const std::string& extension = ".json") const;
    // Every "Type/*.ext" directly under the type's folder, in archive order.
    std::vector<NamedAsset> LoadAllOfType(const std::string& type, const std::string& extension = ".json") const;

    // A relative path without "..", backslashes or NUL; what every read accepts.
    static bool IsSafeEntryName(const std::string& entry);

private:
    Archive() = default;
    static std::unique_ptr<Archive> Adopt(zip* handle, std::string label, std::shared_ptr<Bytes> memory);

    zip* handle = nullptr;
    std::string path;
    std::shared_ptr<Bytes> memory; // backing bytes of an archive opened from memory
    std::vector<std::string> names; // safe entry names, archive order
};

} // namespace engine
