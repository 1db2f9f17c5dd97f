#pragma once
// The play-games services the game uses: sign-in and the saved-games slot. Phones have the real
// service; the desktop has a folder slot (a synced folder works as a cloud) or a signed-out stand-in.
#include <functional>
#include <memory>
#include <string>

#include "lib/utils/date_time.h"

namespace spectrel::application {

enum class SavedGameRequestStatus { Success = 1, TimeoutError = -1, InternalError = -2, AuthenticationError = -3, BadInputError = -4 };
enum class SignInStatus { Success = 0, InternalError = 1, Canceled = 2 };
enum class DataSource { ReadCacheOrNetwork = 1, ReadNetworkOnly = 2 };

std::string ToString(SavedGameRequestStatus status);
std::string ToString(SignInStatus status);

struct SavedGameMetadata {
    std::string Filename;
    std::string Description;
    utils::TimeSpan TotalTimePlayed;
    utils::DateTime LastModifiedTimestamp;
    bool IsOpen = false;
};

// Reads the ".meta" file beside a saved-games slot into `meta`; false (with `error`) when malformed.
bool ReadSavedGameMetadata(const std::string& bytes, SavedGameMetadata& meta, std::string& error);

struct SavedGameMetadataUpdate {
    utils::TimeSpan PlayedTime;
    std::string Description;
};

// Answers a conflict by choosing one side.
class IConflictResolver {
public:
    virtual ~IConflictResolver() = default;
    virtual void ChooseMetadata(const SavedGameMetadata& chosen) = 0;
};

using SavedGameCallback = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
using SavedGameDataCallback = std::function<void(SavedGameRequestStatus, const std::string& bytes)>;
using ConflictCallback = std::function<void(IConflictResolver& resolver, const SavedGameMetadata& original,
                                            const std::string& originalData, const SavedGameMetadata& unmerged,
                                            const std::string& unmergedData)>;

class ISavedGameClient {
public:
    virtual ~ISavedGameClient() = default;
    virtual void OpenWithManualConflictResolution(const std::string& filename, DataSource source, bool prefetchDataOnConflict,
                                                  ConflictCallback conflictCallback, SavedGameCallback completedCallback) = 0;
    virtual void ReadBinaryData(const SavedGameMetadata& game, SavedGameDataCallback completedCallback) = 0;
    virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update, const std::string& bytes,
                              SavedGameCallback completedCallback) = 0;
    virtual void Delete(const SavedGameMetadata& game) = 0;
    virtual std::string Describe() const = 0;
};

class IPlayGamesService {
public:
    virtual ~IPlayGamesService() = default;
    virtual void SetDebugLogEnabled(bool enabled) = 0;
    virtual void Activate() = 0;
    virtual void Authenticate(std::function<void(SignInStatus)> callback) = 0;
    virtual void ManuallyAuthenticate(std::function<void(SignInStatus)> callback) = 0;
    virtual bool IsAuthenticated() const = 0;
    // None while the player is not signed in.
    virtual ISavedGameClient* SavedGame() = 0;
    virtual std::string Describe() const = 0;
};

// The one service of the running platform (none: no play-games service on this build).
class PlayGamesPlatform {
public:
    static IPlayGamesService* Instance() { return instance.get(); }
    static void SetInstance(std::shared_ptr<IPlayGamesService> service) { instance = std::move(service); }

private:
    static inline std::shared_ptr<IPlayGamesService> instance;
};

// A saved-games slot in a folder: "<name>.savedgame" holds the bytes, "<name>.savedgame.meta" the
// metadata. Copies a file-sync tool leaves beside it ("<name>.savedgame" followed by anything with
// "conflict" in it) are offered to the conflict callback and removed once it has chosen.
class FolderPlayGamesService : public IPlayGamesService {
public:
    explicit FolderPlayGamesService(std::string folder);
    ~FolderPlayGamesService() override;

    void SetDebugLogEnabled(bool enabled) override {}
    void Activate() override {}
    void Authenticate(std::function<void(SignInStatus)> callback) override;
    void ManuallyAuthenticate(std::function<void(SignInStatus)> callback) override { Authenticate(std::move(callback)); }
    bool IsAuthenticated() const override { return signedIn; }
    ISavedGameClient* SavedGame() override;
    std::string Describe() const override;

private:
    class Client;
    std::string folder;
    bool signedIn = false;
    std::unique_ptr<Client> client;
};

// A play-games service that never signs in: every open fails, so saves stay on the device.
class SignedOutPlayGamesService : public IPlayGamesService {
public:
    void SetDebugLogEnabled(bool enabled) override {}
    void Activate() override {}
    void Authenticate(std::function<void(SignInStatus)> callback) override;
    void ManuallyAuthenticate(std::function<void(SignInStatus)> callback) override { Authenticate(std::move(callback)); }
    bool IsAuthenticated() const override { return false; }
    ISavedGameClient* SavedGame() override { return nullptr; }
    std::string Describe() const override { return "SignedOutPlayGamesService"; }
};

} // namespace spectrel::application
