/*
 * Keeps saved games as files in a folder and answers sign-in for the desktop services.
 * Authenticate has to succeed first, since it creates the client that SavedGame hands out. Opening
 * a slot settles the conflict copies beside it before reporting success, while reading returns the
 * slot's bytes. A commit is posted to the background writer, so opening, reading and deleting
 * flush that writer first to see the last commit. Results reach the caller through callbacks,
 * which may be empty.
 */
#include "lib/application/saved_games_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "engine/core/background_writer.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "lib/save/local_store.h"
#include "lib/save/save_codec.h"

namespace spectrel::application {

namespace fs = std::filesystem;

std::string ToString(SavedGameRequestStatus status)
{
    switch (status) {
    case SavedGameRequestStatus::Success: return "Success";
    case SavedGameRequestStatus::TimeoutError: return "TimeoutError";
    case SavedGameRequestStatus::InternalError: return "InternalError";
    case SavedGameRequestStatus::AuthenticationError: return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError: return "BadInputError";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "Unknown";
}

std::string ToString(SignInStatus status)
{
    switch (status) {
    case SignInStatus::Success: return "Success";
    case SignInStatus::InternalError: return "InternalError";
    case SignInStatus::Canceled: return "Canceled";
    }
    return "Unknown";
}

void SignedOutPlayGamesService::Authenticate(std::function<void(SignInStatus)> callback)
{
    if (callback) callback(SignInStatus::Canceled);
}

// Fills `meta` field by field, so input that fails halfway can leave the earlier fields changed.
// Only SaveFormatError turns into false; another exception passes to the caller. The three keys
// must match those CommitUpdate writes.
bool ReadSavedGameMetadata(const std::string& bytes, SavedGameMetadata& meta, std::string& error)
{
    try {
        const save::Json tree = save::DecodeJson(bytes);
        save::RecordReader reader(tree);
        reader.String("Description", meta.Description);
        reader.Duration("TotalTimePlayed", meta.TotalTimePlayed);
        // Read as UTC because CommitUpdate stamps the file with UtcNow.
        reader.DateTime("LastModifiedTimestamp", meta.LastModifiedTimestamp, utils::DateTimeKind::Utc);
        return true;
    } catch (const save::SaveFormatError& e) {
        error = e.what();
        return false;
    }
}

namespace {

// Folder "saves" and name "slot1" give "saves/slot1.savedgame"; the metadata path is this with
// ".meta" added.
std::string SlotPath(const std::string& folder, const std::string& name) { return (fs::path(folder) / (name + ".savedgame")).string(); }

// Filename and IsOpen come from the call, not from the file. When the ".meta" file is missing or
// cannot be read, the other fields silently keep their defaults; only malformed content is logged.
// Either way the slot stays usable.
SavedGameMetadata ReadMetadata(const std::string& folder, const std::string& name, const std::string& dataPath)
{
    SavedGameMetadata meta;
    meta.Filename = name;
    meta.IsOpen = true;
    std::string bytes, error;
    if (save::ReadWholeFile(dataPath + ".meta", bytes, error) == save::ReadStatus::Ok && !ReadSavedGameMetadata(bytes, meta, error))
        engine::Log::Warning("FolderPlayGamesService: unreadable metadata " + dataPath + ".meta: " + error);
    return meta;
}

// Copies a sync tool made beside the slot when two devices wrote it at once.
std::vector<std::string> ConflictCopies(const std::string& folder, const std::string& name)
{
    std::vector<std::string> copies;
    std::error_code ec;
    const std::string prefix = name + ".savedgame";
    // With the error code overload, a folder that cannot be listed gives an empty loop instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string file = entry.path().filename().string();
        // The slot itself equals the prefix and is passed over; only longer names that start with
        // it go on. For "slot1", "slot1.savedgame (conflict 2)" is a copy, while
        // "slot1.savedgame.meta" drops out at the next test.
        if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
        if (file.find("conflict") == std::string::npos) continue;
        if (file.size() >= 5 && (file.ends_with(".meta") || file.ends_with(".tmp"))) continue;
        copies.push_back(entry.path().string());
    }
    // Directory order is unspecified, so sorting makes the copies come up in the same order on
    // each open.
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Holds the answer to one conflict. It lives on the stack of the opening loop, so the callback
// must choose before it returns and must not keep the reference. `chose` tells no answer apart
// from an answer with an empty filename.
class ChoiceRecorder : public IConflictResolver {
public:
    void ChooseMetadata(const SavedGameMetadata& chosen) override { choice = chosen.Filename; chose = true; }
    std::string choice;
    bool chose = false;
};

} // namespace

class FolderPlayGamesService::Client : public ISavedGameClient {
public:
    explicit Client(std::string folder) : folder(std::move(folder)) {}

    void OpenWithManualConflictResolution(const std::string& filename, DataSource, bool, ConflictCallback conflictCallback,
                                          SavedGameCallback completedCallback) override
    {
        engine::files::BackgroundWriter::Flush(); // the slot as last committed
        std::error_code ec;
        fs::create_directories(folder, ec);
        // A folder that already exists is no error here.
        if (ec) {
            engine::Log::Error("FolderPlayGamesService: cannot use the folder " + folder + ": " + ec.message());
            // Only the filename is filled in, so IsOpen stays false for a slot that failed to
            // open.
            if (completedCallback) completedCallback(SavedGameRequestStatus::InternalError, SavedGameMetadata{filename});
            return;
        }
        const std::string path = SlotPath(folder, filename);
        // Temporaries of a write that a kill cut short.
        engine::files::RemoveStaleTemporaries(path);
        engine::files::RemoveStaleTemporaries(path + ".meta");
        for (const std::string& copy : ConflictCopies(folder, filename)) {
            std::string original, unmerged, error;
            // Read again for each copy: if the first copy was chosen, the second is compared with
            // the first copy's bytes, not with the slot as it was at the start.
            save::ReadWholeFile(path, original, error);
            // A copy that cannot be read is left on disk and comes up again at the next open.
            if (save::ReadWholeFile(copy, unmerged, error) != save::ReadStatus::Ok) continue;
            SavedGameMetadata originalMeta = ReadMetadata(folder, filename, path);
            // A copy is given no metadata of its own: it borrows the slot's and differs only in
            // the filename. That filename is therefore what identifies the chosen side below.
            SavedGameMetadata unmergedMeta = originalMeta;
            unmergedMeta.Filename = fs::path(copy).filename().string();
            ChoiceRecorder resolver;
            if (conflictCallback) conflictCallback(resolver, originalMeta, original, unmergedMeta, unmerged);
            if (resolver.chose && resolver.choice == unmergedMeta.Filename) {
                // The slot must hold the chosen bytes before the copy is removed. When this write
                // fails, the early return leaves the copy in place for another attempt.
                if (!save::WriteFileAtomically(path, unmerged, error)) {
                    engine::Log::Error("FolderPlayGamesService: " + error);
                    if (completedCallback) completedCallback(SavedGameRequestStatus::InternalError, originalMeta);
                    return;
                }
            }
            fs::remove(copy, ec);
        }
        if (completedCallback) completedCallback(SavedGameRequestStatus::Success, ReadMetadata(folder, filename, path));
    }

    void ReadBinaryData(const SavedGameMetadata& game, SavedGameDataCallback completedCallback) override
    {
        engine::files::BackgroundWriter::Flush(); // the last commit is the slot's content
        std::string bytes, error;
        const auto status = save::ReadWholeFile(SlotPath(folder, game.Filename), bytes, error);
        if (status == save::ReadStatus::Failed) {
            engine::Log::Error("FolderPlayGamesService: cannot read the slot " + game.Filename + ": " + error);
            if (completedCallback) completedCallback(SavedGameRequestStatus::InternalError, {});
            return;
        }
        // A slot never written reads as no bytes, as the real service answers.
        if (completedCallback) completedCallback(SavedGameRequestStatus::Success, bytes);
    }

    void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update, const std::string& bytes,
                      SavedGameCallback completedCallback) override
    {
        const std::string path = SlotPath(folder, game.Filename);
        save::RecordWriter writer(save::Encoding::Json);
        writer.String("Description", std::string_view(update.Description));
        writer.Duration("TotalTimePlayed", update.PlayedTime);
        writer.DateTime("LastModifiedTimestamp", utils::DateTime::UtcNow());
        struct Outcome {
            std::string error;
            bool ok = false;
        };
        // Shared by the two lambdas below: the writing step fills it and the completion step reads
        // it. Both capture copies of what they need and not `this`, so they do not depend on the
        // client still existing.
        auto outcome = std::make_shared<Outcome>();
        // A commit is a major save: it waits for the disk, on the background writer when it runs.
        engine::files::BackgroundWriter::Post(
            [outcome, folder = folder, path, bytes, meta = writer.Finish()] {
                std::error_code ec;
                fs::create_directories(folder, ec);
                // The data goes first, and a failure there skips the metadata, so new metadata is
                // never put beside old bytes.
                outcome->ok = save::WriteFileAtomically(path, bytes, outcome->error, true) &&
                              save::WriteFileAtomically(path + ".meta", meta, outcome->error, true);
            },
            [outcome, folder = folder, filename = game.Filename, path, completedCallback] {
                if (!outcome->ok) engine::Log::Error("FolderPlayGamesService: " + outcome->error);
                // Read back from disk, so the callback sees the timestamp that was stored, or the
                // earlier metadata if the write failed.
                SavedGameMetadata written = ReadMetadata(folder, filename, path);
                if (completedCallback)
                    completedCallback(outcome->ok ? SavedGameRequestStatus::Success : SavedGameRequestStatus::InternalError, written);
            });
    }

    void Delete(const SavedGameMetadata& game) override
    {
        engine::files::BackgroundWriter::Flush(); // a commit on its way must not bring it back
        std::error_code ec;
        const std::string path = SlotPath(folder, game.Filename);
        // The error code is ignored on purpose of deletion: removing a file that does not exist is
        // no failure.
        fs::remove(path, ec);
        fs::remove(path + ".meta", ec);
    }

    std::string Describe() const override { return "FolderSavedGameClient(" + folder + ")"; }

private:
    std::string folder;
};

FolderPlayGamesService::FolderPlayGamesService(std::string folder) : folder(std::move(folder)) {}
// Defined here because destroying the unique_ptr needs the complete Client type, which the header
// only declares.
FolderPlayGamesService::~FolderPlayGamesService() = default;

// An empty folder name means signed out. The client is created once and kept, so pointers from
// SavedGame stay valid when the player authenticates again. The callback runs before this call
// returns.
void FolderPlayGamesService::Authenticate(std::function<void(SignInStatus)> callback)
{
    signedIn = !folder.empty();
    if (signedIn && !client) client = std::make_unique<Client>(folder);
    if (callback) callback(signedIn ? SignInStatus::Success : SignInStatus::Canceled);
}

ISavedGameClient* FolderPlayGamesService::SavedGame() { return signedIn ? client.get() : nullptr; }

std::string FolderPlayGamesService::Describe() const
{
    return std::string("FolderPlayGamesService(") + folder + (signedIn ? ", signed in)" : ", signed out)");
}

} // namespace spectrel::application
