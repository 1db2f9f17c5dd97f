/*
 * Turns a session and its time and version into one stored document and back, and picks the winner
 * between two sessions. SaveFile's ToBytes and FromTree call the first two functions, and cloud
 * bytes reach FromTree through DecodeCloudBlob. The blob carries no format mark that is checked
 * here, so DevelopmentBuild must have the same value when a blob is read as when it was written.
 */
#include "lib/save/save_file.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "lib/save/save_codec.h"
#include "lib/settings/game_config.h"

namespace spectrel::save {

#ifdef NDEBUG
bool SaveFileFactory::DevelopmentBuild = false;
#else
bool SaveFileFactory::DevelopmentBuild = true;
#endif

std::string SaveFileToBytes(const session::PlayerSession* sessionData, const utils::DateTime& dateTime,
                            const std::optional<std::string>& gameVersion, Encoding encoding, bool indented)
{
    RecordWriter writer(encoding, indented);
    if (sessionData != nullptr) {
        writer.BeginObject("SessionData");
        sessionData->WriteFields(writer);
        writer.End();
    } else {
        writer.Null("SessionData");
    }
    writer.DateTime("DateTime", dateTime);
    writer.String("GameVersion", gameVersion);
    return writer.Finish();
}

// The time and version are filled before the session is looked up, so they hold what was read even
// when this returns false.
bool SaveFileFromTree(const Json& tree, session::PlayerSession& sessionData, utils::DateTime& dateTime,
                      std::optional<std::string>& gameVersion)
{
    RecordReader reader(tree);
    reader.DateTime("DateTime", dateTime, utils::DateTimeKind::Utc);
    reader.String("GameVersion", gameVersion);
    auto session = reader.Object("SessionData");
    if (!session) return false;
    sessionData.ReadFields(*session);
    return true;
}

bool DecodeCloudBlob(std::string_view buffer, const std::function<void(const Json&)>& read)
{
    // `read` runs inside the try so that a record that does not fit is reported like malformed
    // bytes. Only SaveFormatError is caught; other exceptions reach the caller.
    try {
        if (SaveFileFactory::DevelopmentBuild) {
            read(DecodeJson(buffer));
        } else {
            Json tree = DecodeBson(buffer);
            engine::Log::Debug("Decoded BSON as JSON:\n" + engine::Log::Preview(EncodeJson(tree, true)));
            read(tree);
        }
        return true;
    } catch (const SaveFormatError& e) {
        engine::Log::Info(std::string("Could not decode JSON: ") + e.what());
        return false;
    }
}

std::optional<std::string> ConfiguredGameVersion()
{
    auto* config = settings::GameConfigManager::Instance();
    return config != nullptr ? config->Version() : std::nullopt;
}

ConflictWinner ResolveSessionConflict(const session::PlayerSession* oldSession, const session::PlayerSession* newSession)
{
    if (newSession != nullptr) {
        if (oldSession == nullptr) return ConflictWinner::New;
        // Resets outrank XP: a new session with 2 resets and 10 XP beats an old one with 1 reset
        // and 900 XP.
        if (newSession->NumResets > oldSession->NumResets) return ConflictWinner::New;
        if (oldSession->NumResets > newSession->NumResets) return ConflictWinner::Old;
        return newSession->Xp > oldSession->Xp ? ConflictWinner::New : ConflictWinner::Old;
    }
    return oldSession != nullptr ? ConflictWinner::Old : ConflictWinner::None;
}

} // namespace spectrel::save
