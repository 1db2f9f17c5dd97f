#pragma once
// The stored envelope of the session, how it becomes bytes for the cloud, and which copy wins.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/save/record_io.h"
#include "lib/session/player_session.h"
#include "lib/utils/date_time.h"

namespace spectrel::save {

// Non-template halves of the envelope code.
std::string SaveFileToBytes(const session::PlayerSession* sessionData, const utils::DateTime& dateTime,
                            const std::optional<std::string>& gameVersion, Encoding encoding, bool indented = false);
// Fills the parts; returns whether "SessionData" held a record. Throws SaveFormatError.
bool SaveFileFromTree(const Json& tree, session::PlayerSession& sessionData, utils::DateTime& dateTime,
                      std::optional<std::string>& gameVersion);

template <typename T>
struct SaveFile {
    std::shared_ptr<T> SessionData;
    utils::DateTime DateTime;                  // UTC: when the envelope was made
    std::optional<std::string> GameVersion;

    std::string ToBytes(Encoding encoding, bool indented = false) const
    {
        return SaveFileToBytes(SessionData.get(), DateTime, GameVersion, encoding, indented);
    }
    // A document without "SessionData" gives an envelope without a session.
    static std::shared_ptr<SaveFile> FromTree(const Json& tree)
    {
        auto file = std::make_shared<SaveFile>();
        auto data = std::make_shared<T>();
        if (SaveFileFromTree(tree, *data, file->DateTime, file->GameVersion)) file->SessionData = std::move(data);
        return file;
    }
};

template <typename T>
using SaveFilePtr = std::shared_ptr<SaveFile<T>>;

// Decodes a blob and hands the tree to `read`; malformed input or a record that does not fit logs
// "Could not decode JSON: " + the reason and returns false.
bool DecodeCloudBlob(std::string_view buffer, const std::function<void(const Json&)>& read);
// The configured version text, none without a configuration.
std::optional<std::string> ConfiguredGameVersion();

class SaveFileFactory {
public:
    // The cloud blob is BSON, or compact JSON text in a development build; tests switch it.
    static bool DevelopmentBuild;

    template <typename T>
    static SaveFilePtr<T> CreateSaveFile(std::shared_ptr<T> playerSession)
    {
        auto file = std::make_shared<SaveFile<T>>();
        file->SessionData = std::move(playerSession);
        file->DateTime = utils::DateTime::UtcNow();
        file->GameVersion = ConfiguredGameVersion();
        return file;
    }

    template <typename T>
    static std::string SerializeSaveFileAndConvertToBytes(const SaveFile<T>& saveFile)
    {
        return saveFile.ToBytes(DevelopmentBuild ? Encoding::Json : Encoding::Bson);
    }

    template <typename T>
    static SaveFilePtr<T> ConvertFromBytesAndDeserializeSaveFile(std::string_view buffer)
    {
        SaveFilePtr<T> result;
        DecodeCloudBlob(buffer, [&](const Json& tree) { result = SaveFile<T>::FromTree(tree); });
        return result;
    }
};

enum class ConflictWinner { None, Old, New };

// Decides on the sessions alone (null = absent): more resets win, then more XP; a tie keeps the old.
ConflictWinner ResolveSessionConflict(const session::PlayerSession* oldSession, const session::PlayerSession* newSession);

class GenericSaveFileConflictResolver {
public:
    template <typename T>
    static SaveFilePtr<T> ResolveConflicts(const SaveFilePtr<T>& oldSaveFile, const SaveFilePtr<T>& newSaveFile)
    {
        switch (ResolveSessionConflict(oldSaveFile ? oldSaveFile->SessionData.get() : nullptr,
                                       newSaveFile ? newSaveFile->SessionData.get() : nullptr)) {
        case ConflictWinner::Old: return oldSaveFile;
        case ConflictWinner::New: return newSaveFile;
        default: return nullptr;
        }
    }
};

} // namespace spectrel::save
