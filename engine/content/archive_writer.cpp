/*
 * Collects named buffers in memory and turns them into a zip, as a file or as bytes. libzip is not
 * involved until Write or ToBytes, which first hold the names to the reader's own rule, then queue
 * the entries with AddAll and close the archive. Closing is the step that compresses and writes.
 * Neither changes the collected entries, so one writer can produce output repeatedly; an empty
 * writer gets a hand-made end record instead.
 */
#include "engine/content/archive_writer.h"

#include <zip.h>

#include <cstdio>

#include "engine/core/log.h"

namespace engine {

namespace {

// Adds every entry to an open archive; deflated, with a fixed time stamp so output is reproducible.
bool AddAll(zip* archive, const std::vector<std::pair<std::string, Bytes>>& entries, std::string& why)
{
    for (const auto& [name, data] : entries) {
        // The source only points at the bytes, so the entries must stay unchanged until zip_close
        // has run. The empty string supplies a non-null pointer for an empty vector, whose data()
        // may be null.
        zip_source_t* source = zip_source_buffer(archive, data.empty() ? "" : (const void*)data.data(),
                                                 data.size(), 0);
        if (!source) { why = zip_strerror(archive); return false; }
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes the source only on success; after a failure it must be freed
            // here.
            zip_source_free(source);
            why = zip_strerror(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        // Zip time stamps begin at 1980-01-01 in local time; one day later is still in range in
        // time zones behind UTC.
        zip_file_set_mtime(archive, zip_uint64_t(index), 315532800 + 86400, 0); // 1980-01-02
    }
    return true;
}

} // namespace

void ArchiveWriter::Add(const std::string& name, Bytes data)
{
    // A replaced entry keeps its original place in the order. The search is linear, so each added
    // name costs a pass over the earlier ones.
    for (auto& entry : entries)
        if (entry.first == name) { entry.second = std::move(data); return; }
    entries.emplace_back(name, std::move(data));
}

void ArchiveWriter::AddText(const std::string& name, const std::string& text)
{
    Add(name, Bytes(text.begin(), text.end()));
}

bool ArchiveWriter::Write(const std::string& path) const
{
    // All names are checked before the disk is touched, so a refused name leaves no temporary
    // file.
    for (const auto& entry : entries)
        if (!Archive::IsSafeEntryName(entry.first)) {
            Log::Error("ArchiveWriter: refusing unsafe entry name \"" + entry.first + "\"");
            return false;
        }
    std::string temp = path + ".tmp";
    std::remove(temp.c_str());
    int code = 0;
    zip* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Log::Error("ArchiveWriter: cannot create \"" + temp + "\": " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    std::string why;
    // If AddAll fails, zip_close is skipped and why is already set. If zip_close fails, the
    // archive stays open: its error text must be read first, and then the handle discarded.
    if (!AddAll(archive, entries, why) || zip_close(archive) != 0) {
        if (why.empty()) why = zip_strerror(archive);
        zip_discard(archive);
        std::remove(temp.c_str());
        Log::Error("ArchiveWriter: cannot write \"" + path + "\": " + why);
        return false;
    }
    // An archive with no entries leaves no file behind; write a bare end record so it still opens.
    if (entries.empty()) {
        // The bytes not listed are zero, which in this record means no entries, an empty directory
        // and no comment.
        static const unsigned char endRecord[22] = {0x50, 0x4b, 0x05, 0x06};
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f || std::fwrite(endRecord, 1, sizeof endRecord, f) != sizeof endRecord || std::fclose(f) != 0) {
            Log::Error("ArchiveWriter: cannot write \"" + path + "\"");
            return false;
        }
    }
    // The temporary file is in the target's folder, so on POSIX systems the rename replaces an
    // existing archive in one step.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        Log::Error("ArchiveWriter: cannot move the new archive to \"" + path + "\"");
        return false;
    }
    return true;
}

std::optional<Bytes> ArchiveWriter::ToBytes() const
{
    for (const auto& entry : entries)
        if (!Archive::IsSafeEntryName(entry.first)) {
            Log::Error("ArchiveWriter: refusing unsafe entry name \"" + entry.first + "\"");
            return std::nullopt;
        }
    // The same 22-byte end record that Write stores for an empty writer.
    if (entries.empty()) {
        Bytes endRecord(22, 0);
        endRecord[0] = 0x50; endRecord[1] = 0x4b; endRecord[2] = 0x05; endRecord[3] = 0x06;
        return endRecord;
    }
    zip_error_t error;
    zip_error_init(&error);
    // Starts as an empty buffer that grows as libzip writes the archive into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        Log::Error(std::string("ArchiveWriter: cannot create an archive in memory: ") + zip_error_strerror(&error));
        // Reached with a null buffer when creating the source failed, or with one that no archive
        // took over.
        if (buffer) zip_source_free(buffer);
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_error_fini(&error);
    // This extra reference is ours, so each path below has to release it with zip_source_free.
    zip_source_keep(buffer); // survives zip_close so its bytes can be read back
    std::string why;
    if (!AddAll(archive, entries, why) || zip_close(archive) != 0) {
        if (why.empty()) why = zip_strerror(archive);
        // Discarding drops the archive's reference to the buffer, and the free after it drops
        // ours.
        zip_discard(archive);
        zip_source_free(buffer);
        Log::Error("ArchiveWriter: cannot build the archive in memory: " + why);
        return std::nullopt;
    }
    Bytes out;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(size_t(st.size));
        zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
        // A partial read is emptied so that one test below covers every failure; a real archive is
        // never empty, as its end record alone takes 22 bytes.
        if (n != zip_int64_t(st.size)) out.clear();
    }
    zip_source_free(buffer);
    if (out.empty()) {
        Log::Error("ArchiveWriter: cannot read back the archive built in memory");
        return std::nullopt;
    }
    return out;
}

} // namespace engine
