/*
 * Keeps the save on the device and mirrors it to a play-games saved game. Load, Save and Delete
 * each open the same saved game and continue in a callback that receives the open status.
 * Conflicts met while opening are settled by decoding both blobs, and a load also weighs the cloud
 * copy against the device copy. Loads that cannot reach the cloud fall back to the device file.
 * The callbacks hold a shared pointer to the backend, so it must be owned by a std::shared_ptr
 * before any cloud operation starts.
 */
#pragma once
// The backend with a play-games saved game as the cloud copy; the device copy is always written first.
#include <memory>

#include "engine/core/log.h"
#include "lib/application/saved_games_service.h"
#include "lib/save/save_backend.h"

namespace spectrel::save {

// One-line description of a save file for the log.
std::string DescribeSaveFile(const session::PlayerSession* session, const utils::DateTime& dateTime,
                             const std::optional<std::string>& gameVersion);
// Accepts an empty pointer and gives "none", so the log lines can describe a load that found
// nothing.
template <typename T>
std::string DescribeSaveFile(const SaveFilePtr<T>& file)
{
    return file ? DescribeSaveFile(file->SessionData.get(), file->DateTime, file->GameVersion) : "none";
}

// Maps the generic choice between two save files back to the metadata the service needs. Both
// blobs are decoded, the generic resolver picks one, and the winner is recognised by comparing
// pointers, not contents. That works only while the resolver returns one of the pointers it was
// given. The null test matters when neither blob decodes: `fresh` and `winner` are then both null
// and would compare equal, choosing the new side.
class GooglePlayConflictResolver {
public:
    // The side whose blob wins; the original also when neither decodes.
    template <typename T>
    static application::SavedGameMetadata ResolveConflicts(const application::SavedGameMetadata& originalMeta,
                                                           const std::string& originalData,
                                                           const application::SavedGameMetadata& newMeta,
                                                           const std::string& newData)
    {
        auto original = SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<T>(originalData);
        auto fresh = SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<T>(newData);
        auto winner = GenericSaveFileConflictResolver::ResolveConflicts<T>(original, fresh);
        return winner != nullptr && winner == fresh ? newMeta : originalMeta;
    }
};

// Log lines and service lookups shared by every instantiation.
namespace google_play {
application::ISavedGameClient* Client();
// Logs the open and either starts it or reports the failure; does nothing when cloud save is off.
void OpenSaveGame(const std::string& filename, application::ConflictCallback conflict, application::SavedGameCallback success,
                  std::function<void()> failure);
void LogSaveGameWritten(application::SavedGameRequestStatus status);
std::string SavedDescription(); // "Saved game at " + local date and time
} // namespace google_play

template <typename T>
class GooglePlayBackend : public BaseBackend<T>, public std::enable_shared_from_this<GooglePlayBackend<T>> {
public:
    void Load(const std::string& fileName, LoadCallback<T> onLoad) override
    {
        // Kept in a member because the later steps, onSaveGameOpenedForLoading and
        // onSavedGameDataRead, get only what the service passes them.
        cachedOnLoad = onLoad;
        // This test has to come before the open: google_play::OpenSaveGame returns without calling
        // either callback when cloud save is off, and onLoad would then never run.
        if (!CloudSaveEnabled()) {
            engine::Log::Info("GooglePlayBackend - cloud save disabled, loading local");
            LoadLocal(onLoad);
            return;
        }
        auto self = this->shared_from_this();
        openSaveGame(
            AUTOSAVE_FILENAME, [self](auto status, const auto& game) { self->onSaveGameOpenedForLoading(status, game); },
            [self] {
                engine::Log::Info("openSaveGame: Couldn't open, attempting to load SaveFile from disk");
                self->LoadLocal(self->cachedOnLoad);
            });
    }

    // The result speaks for the device copy only. The cloud copy is attempted for major saves
    // after the device write has succeeded, and its outcome is just logged.
    bool Save(const SaveFilePtr<T>& saveFile, const std::string& fileName, bool isMajorSave) override
    {
        if (saveFile == nullptr || !this->SaveLocalSaveFile(*saveFile, isMajorSave)) return false;
        if (isMajorSave) {
            auto self = this->shared_from_this();
            openSaveGame(
                AUTOSAVE_FILENAME, [self](auto status, const auto& game) { self->onSaveGameOpenedForSave(status, game); }, [] {});
        }
        return true;
    }

    void Delete(const std::string& fileName) override
    {
        if (!CloudSaveEnabled()) return;
        auto self = this->shared_from_this();
        openSaveGame(
            AUTOSAVE_FILENAME, [self](auto status, const auto& game) { self->deleteSavedGame(status, game); },
            [] { engine::Log::Info("Could not open save game to delete"); });
    }

    void LoadLocal(const LoadCallback<T>& onLoad)
    {
        auto file = this->LoadLocalSaveFile();
        if (onLoad) onLoad(file);
    }

    // Adds the conflict handler to each open, so loading, saving and deleting settle conflicts by
    // the same rule. Capturing `self` keeps the backend alive until the service lets go of the
    // callback.
    void openSaveGame(const std::string& filename, application::SavedGameCallback success, std::function<void()> failure)
    {
        auto self = this->shared_from_this();
        google_play::OpenSaveGame(
            filename,
            [self](application::IConflictResolver& resolver, const auto& original, const auto& originalData, const auto& unmerged,
                   const auto& unmergedData) { self->ConflictCallback(resolver, original, originalData, unmerged, unmergedData); },
            std::move(success), std::move(failure));
    }

    void ConflictCallback(application::IConflictResolver& resolver, const application::SavedGameMetadata& original,
                          const std::string& originalData, const application::SavedGameMetadata& unmerged,
                          const std::string& unmergedData)
    {
        resolver.ChooseMetadata(GooglePlayConflictResolver::ResolveConflicts<T>(original, originalData, unmerged, unmergedData));
    }

    void onSaveGameOpenedForLoading(application::SavedGameRequestStatus status, const application::SavedGameMetadata& game)
    {
        engine::Log::Info("onSaveGameOpenedForLoading - SavedGameRequestStatus: " + application::ToString(status));
        // The client is looked up again instead of being carried over from the open. If it is
        // gone, the load falls back to the device file even though the open succeeded.
        auto* client = google_play::Client();
        if (status == application::SavedGameRequestStatus::Success && client != nullptr) {
            auto self = this->shared_from_this();
            client->ReadBinaryData(game, [self](auto readStatus, const std::string& bytes) { self->onSavedGameDataRead(readStatus, bytes); });
            return;
        }
        engine::Log::Error("Uh oh there was an error: onSaveGameOpenedForLoading: " + application::ToString(status));
        engine::Log::Info("Attempting to load SaveFile from disk");
        LoadLocal(cachedOnLoad);
    }

    // Last step of a cloud load. A blob that does not decode gives a null cloud side, and the
    // resolver still runs with the device copy. A failed read skips the resolver and uses the
    // device copy alone, so the load callback gets an answer either way.
    void onSavedGameDataRead(application::SavedGameRequestStatus status, const std::string& bytes)
    {
        engine::Log::Info("onSavedGameDataRead - savedGameRequestStatus: " + application::ToString(status));
        auto local = this->LoadLocalSaveFile();
        SaveFilePtr<T> result;
        if (status == application::SavedGameRequestStatus::Success) {
            auto cloud = SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<T>(bytes);
            engine::Log::Info(std::string("Got cloud save?: ") + (cloud != nullptr ? "True" : "False"));
            result = GenericSaveFileConflictResolver::ResolveConflicts<T>(cloud, local);
            // With no save on either side, `result` and `cloud` are both null and equal; the null
            // test sends that case to the local line, which logs "none".
            if (result != nullptr && result == cloud) engine::Log::Info("Using cloud save: " + DescribeSaveFile<T>(cloud));
            else engine::Log::Info("Using local save: " + DescribeSaveFile<T>(result));
        } else {
            engine::Log::Error("Uh oh there was an error: onSavedGameDataRead: " + application::ToString(status));
            engine::Log::Info("Using SaveFile from disk");
            result = local;
        }
        if (cachedOnLoad) cachedOnLoad(result);
    }

    // Uploads what the device file holds when the open completes, not the object given to Save. If
    // another save was written in between, that newer file is the one sent.
    void onSaveGameOpenedForSave(application::SavedGameRequestStatus status, const application::SavedGameMetadata& game)
    {
        auto local = this->LoadLocalSaveFile();
        if (status != application::SavedGameRequestStatus::Success) {
            engine::Log::Error("Uh oh there was an error: onSaveGameOpenedForSave");
            engine::Log::Error(application::ToString(status));
            return;
        }
        auto* client = google_play::Client();
        // Nothing readable on the device means nothing worth sending.
        if (client == nullptr || local == nullptr || local->SessionData == nullptr) return;
        application::SavedGameMetadataUpdate update{local->SessionData->TotalPlayTime, google_play::SavedDescription()};
        std::string blob;
        // Save has already returned true by now, so an encoding failure can only be logged.
        // Returning here leaves the opened saved game without a commit.
        try {
            blob = SaveFileFactory::SerializeSaveFileAndConvertToBytes(*local);
        } catch (const SaveFormatError& e) {
            engine::Log::Error(std::string("onSaveGameOpenedForSave: cannot encode the save file: ") + e.what());
            return;
        }
        client->CommitUpdate(game, update, blob, [](auto writeStatus, const auto&) { google_play::LogSaveGameWritten(writeStatus); });
    }

    // The device file is removed only after the cloud deletion has been requested. A failed open
    // or a missing client returns before either step, leaving both copies in place.
    void deleteSavedGame(application::SavedGameRequestStatus status, const application::SavedGameMetadata& game)
    {
        auto* client = google_play::Client();
        if (status != application::SavedGameRequestStatus::Success || client == nullptr) {
            engine::Log::Info("Could not delete save game");
            return;
        }
        client->Delete(game);
        this->DeleteLocalSaveFile();
    }

private:
    // Starts as a callback that does nothing; Load replaces it, possibly with an empty function,
    // hence the tests before each call.
    LoadCallback<T> cachedOnLoad = [](SaveFilePtr<T>) {};
};

} // namespace spectrel::save
