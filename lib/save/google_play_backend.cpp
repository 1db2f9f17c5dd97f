/*
 * Holds the parts of the play-games backend that do not depend on the save type: the log texts,
 * the client lookup and the opening of a saved game. The backend template passes its callbacks to
 * OpenSaveGame, which either starts the open or reports at once that there is no client.
 */
#include "lib/save/google_play_backend.h"

namespace spectrel::save {

std::string DescribeSaveFile(const session::PlayerSession* session, const utils::DateTime& dateTime,
                             const std::optional<std::string>& gameVersion)
{
    std::string text = "SaveFile(DateTime=" + utils::ToIso8601(dateTime) + ", GameVersion=" + gameVersion.value_or("none");
    if (session != nullptr)
        text += ", Xp=" + std::to_string(session->Xp) + ", NumResets=" + std::to_string(session->NumResets);
    else
        text += ", no SessionData";
    return text + ")";
}

namespace google_play {

// Null covers two cases, no service at all and a service without a saved-game client; OpenSaveGame
// tells them apart for its log.
application::ISavedGameClient* Client()
{
    auto* service = application::PlayGamesPlatform::Instance();
    return service != nullptr ? service->SavedGame() : nullptr;
}

void OpenSaveGame(const std::string& filename, application::ConflictCallback conflict, application::SavedGameCallback success,
                  std::function<void()> failure)
{
    // Neither callback runs on this path, so a caller that owes someone an answer must test
    // CloudSaveEnabled first, as GooglePlayBackend::Load does.
    if (!CloudSaveEnabled()) return;
    auto* service = application::PlayGamesPlatform::Instance();
    auto* client = Client();
    engine::Log::Info("GooglePlayBackend - openSaveGame " + filename);
    engine::Log::Info("instgance=" + (service != nullptr ? service->Describe() : std::string("null")));
    engine::Log::Info("savedGameClient=" + (client != nullptr ? client->Describe() : std::string("null")));
    // Here `failure` runs synchronously, before OpenSaveGame returns. Once the open has started, a
    // bad status arrives through `success` instead, so that callback must check it.
    if (client == nullptr) {
        engine::Log::Error("Couldnt open the SavedGame:" + std::string(service == nullptr ? "no play-games service" : "not signed in"));
        if (failure) failure();
        return;
    }
    client->OpenWithManualConflictResolution(filename, application::DataSource::ReadCacheOrNetwork, true, std::move(conflict),
                                             std::move(success));
}

void LogSaveGameWritten(application::SavedGameRequestStatus status)
{
    engine::Log::Info("onSaveGameWritten");
    if (status == application::SavedGameRequestStatus::Success) engine::Log::Info("Saved game OK");
    else engine::Log::Error("Uh oh there was an error - savedGameRequestStatus: " + application::ToString(status));
}

std::string SavedDescription() { return "Saved game at " + utils::DateTime::Now().ToString(); }

} // namespace google_play

} // namespace spectrel::save
