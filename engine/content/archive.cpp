/*
 * Reads content files out of a zip archive, on disk or in memory, through libzip. Both ways of
 * opening end in `Adopt`, which takes over the handle and lists the usable entry names once;
 * lookups and listings then work from that list, and `ReadBytes` goes back to the handle for the
 * data. The text and asset loaders are built on `ReadBytes`, so its checks and size limit hold for
 * them too. Failures are logged and come back as null or an empty optional.
 */
#include "engine/content/archive.h"

#include <zip.h>

#include <atomic>
#include <filesystem>

#include "engine/core/log.h"

namespace engine {

namespace {
std::atomic<int> archivesOpened{0};
}

int Archive::OpenedCount() { return archivesOpened; }

namespace {

std::string ErrorText(zip_error_t* error)
{
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown error";
}

// The text is copied into a string before the error is released, since libzip's message may belong
// to the error object.
std::string ErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = ErrorText(&error);
    zip_error_fini(&error);
    return text;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The size test comes first so that the subtraction cannot wrap.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Accepts relative names with forward slashes and no `..` segment. Whole segments are compared:
// "a/../b" is refused, while "a/..b" passes.
bool Archive::IsSafeEntryName(const std::string& entry)
{
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string::npos ||
        entry.find('\0') != std::string::npos || entry.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // `start` moves one past each slash, and past the end after the last segment, which is what
    // stops the loop.
    while (start <= entry.size()) {
        size_t end = entry.find('/', start);
        if (end == std::string::npos) end = entry.size();
        if (entry.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Takes ownership of an open handle, which the destructor closes. Names refused here never enter
// `names`, so `Exists` and `ReadBytes` treat those entries as absent.
std::unique_ptr<Archive> Archive::Adopt(zip* handle, std::string label, std::shared_ptr<Bytes> memory)
{
    std::unique_ptr<Archive> archive(new Archive());
    archive->handle = handle;
    archive->path = std::move(label);
    // The handle reads straight from this buffer, so the archive has to hold it as long as the
    // handle is open. It is null for an archive on disk.
    archive->memory = std::move(memory);
    ++archivesOpened;
    zip_int64_t count = zip_get_num_entries(handle, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(handle, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name) continue;
        std::string entry = name;
        if (EndsWith(entry, "/")) continue; // folder entries carry no data
        if (!IsSafeEntryName(entry)) {
            Log::Warning("Archive " + archive->path + ": skipping unsafe entry name \"" + entry + "\"");
            continue;
        }
        archive->names.push_back(entry);
    }
    return archive;
}

std::unique_ptr<Archive> Archive::Open(const std::string& path)
{
    // libzip takes an empty file for an empty archive; a content archive with nothing in it is damaged.
    std::error_code ec;
    // With an error code these calls do not throw. A missing file fails the first test and goes on
    // to `zip_open`, which supplies the error text.
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0) {
        Log::Error("Archive.Open: cannot open \"" + path + "\": the file is empty");
        return nullptr;
    }
    int code = 0;
    zip* handle = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle) {
        Log::Error("Archive.Open: cannot open \"" + path + "\": " + ErrorText(code));
        return nullptr;
    }
    return Adopt(handle, path, nullptr);
}

std::unique_ptr<Archive> Archive::OpenFromMemory(const Bytes& bytes, const std::string& label)
{
    if (bytes.empty()) {
        Log::Error("Archive.Open: cannot open \"" + label + "\": no bytes");
        return nullptr;
    }
    // The archive keeps its own copy, so the caller may change or free its bytes afterwards.
    auto copy = std::make_shared<Bytes>(bytes);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which belongs to `copy`.
    zip_source_t* source = zip_source_buffer_create(copy->data(), copy->size(), 0, &error);
    if (!source) {
        Log::Error("Archive.Open: cannot read \"" + label + "\": " + ErrorText(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip* handle = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!handle) {
        Log::Error("Archive.Open: cannot open \"" + label + "\": " + ErrorText(&error));
        // A failed open leaves the source with the caller, so it is freed here. After a successful
        // one the handle owns it, and freeing it would release it twice.
        zip_source_free(source);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return Adopt(handle, label, std::move(copy));
}

Archive::~Archive()
{
    // Closes without writing anything back. Members are destroyed after this body, so the memory
    // buffer is still there while the handle closes.
    if (handle) zip_discard(handle);
}

bool Archive::Exists(const std::string& entry) const
{
    if (!IsSafeEntryName(entry)) return false;
    for (const auto& name : names)
        if (name == entry) return true;
    return false;
}

// An absent entry gives an empty optional without a log line, so callers can probe for optional
// files; the other failures log a warning.
std::optional<Bytes> Archive::ReadBytes(const std::string& entry) const
{
    if (!IsSafeEntryName(entry)) {
        Log::Warning("Archive " + path + ": refusing unsafe entry name \"" + entry + "\"");
        return std::nullopt;
    }
    if (!Exists(entry)) return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip marks which fields it filled in, so the size is used only when its bit is set.
    if (zip_stat(handle, entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        Log::Warning("Archive " + path + ": cannot stat \"" + entry + "\"");
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so the size an entry declares cannot demand more
    // memory than the limit.
    if (st.size > MaxEntrySize) {
        Log::Warning("Archive " + path + ": entry \"" + entry + "\" is larger than 64 MiB (" +
                     std::to_string(st.size) + " bytes); refused");
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen(handle, entry.c_str(), 0);
    if (!file) {
        Log::Warning("Archive " + path + ": cannot open entry \"" + entry + "\": " +
                     ErrorText(zip_get_error(handle)));
        return std::nullopt;
    }
    // An entry of size 0 skips the loop and comes back as an empty buffer, which is distinct from
    // the empty optional of a failure.
    Bytes data(size_t(st.size));
    zip_uint64_t done = 0;
    bool failed = false;
    // One call may return fewer bytes than asked. A 0 before the declared size is reached leaves
    // `done` short, which the check after closing reports.
    while (done < st.size) {
        zip_int64_t n = zip_fread(file, data.data() + done, st.size - done);
        if (n < 0) { failed = true; break; }
        if (n == 0) break;
        done += zip_uint64_t(n);
    }
    // Taken before `zip_fclose`, which frees `file` and its error with it.
    std::string why = failed ? ErrorText(zip_file_get_error(file)) : "";
    // Closing checks the CRC of a fully read entry.
    int closeResult = zip_fclose(file);
    if (failed || done != st.size || closeResult != 0) {
        if (why.empty()) why = closeResult != 0 ? ErrorText(closeResult) : "short read";
        Log::Warning("Archive " + path + ": cannot read entry \"" + entry + "\": " + why);
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> Archive::ReadText(const std::string& entry) const
{
    auto bytes = ReadBytes(entry);
    if (!bytes) return std::nullopt;
    // The bytes are taken as they are, with no change of encoding or line endings.
    return std::string(bytes->begin(), bytes->end());
}

std::vector<std::string> Archive::Entries() const
{
    return names;
}

// Returns full entry names, those in subfolders included; an empty folder name lists everything.
// The added slash keeps "music" from matching "music2/a.ogg".
std::vector<std::string> Archive::List(const std::string& folder) const
{
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> result;
    for (const auto& name : names)
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) result.push_back(name);
    return result;
}

std::optional<Bytes> Archive::LoadAsset(const std::string& type, const std::string& name,
                                        const std::string& extension) const
{
    // Type "sounds", name "hit" and extension ".wav" read "sounds/hit.wav".
    return ReadBytes(type + "/" + name + extension);
}

// Loads the files directly inside the type's folder, named without folder and extension. For
// "sounds" and ".ogg", "sounds/a.ogg" gives "a", while "sounds/x/a.ogg" and a bare "sounds/.ogg"
// are passed over.
std::vector<NamedAsset> Archive::LoadAllOfType(const std::string& type, const std::string& extension) const
{
    std::vector<NamedAsset> result;
    std::string prefix = type + "/";
    for (const auto& entry : List(type)) {
        std::string rest = entry.substr(prefix.size());
        if (rest.find('/') != std::string::npos || !EndsWith(rest, extension) || rest.size() == extension.size())
            continue;
        auto data = ReadBytes(entry);
        // One unreadable entry is left out and the rest still load; `ReadBytes` has already logged
        // why.
        if (!data) continue;
        result.push_back({rest.substr(0, rest.size() - extension.size()), std::move(*data)});
    }
    return result;
}

} // namespace engine
