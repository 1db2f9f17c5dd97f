/*
 * Runs the save system against two desktop cloud stores, a folder holding a saved-game file and a
 * key-value file, and checks which copy of a session wins. Each fixture sets the backend in the
 * settings, then creates and initialises a platform, after which saves and loads go through
 * SaveSystem. Tests plant copies on the cloud and device sides, load, and compare the resets and
 * XP that come back. Captured log lines show which path was taken, so the log is cleared wherever
 * an earlier line could satisfy a later check. Sign-in waiting and the command-line choice of the
 * folder are tested without these fixtures.
 */
#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "lib/application/platform.h"
#include "lib/save/cloud_save_manager.h"
#include "lib/save/save_codec.h"
#include "lib/save/save_system.h"
#include "lib/utils/string_compression.h"
#include "tests/lib/save/save_fixture.h"
#include "tests/support/engine_state.h"

using namespace spectrel::save;
using namespace spectrel::application;
using spectrel::session::PlayerSession;

namespace {

// Builds a save with just the two values the conflict rule is tested on: resets are compared
// first, then XP.
std::shared_ptr<SaveFile<PlayerSession>> File(int resets, int xp)
{
    auto file = std::make_shared<SaveFile<PlayerSession>>();
    file->SessionData = std::make_shared<PlayerSession>();
    file->SessionData->NumResets = resets;
    file->SessionData->Xp = xp;
    return file;
}

class FolderCloudTest : public savetest::SaveFixture {
protected:
    void SetUp() override
    {
        // The base must run first, because it creates root and settings, which the next lines use.
        SaveFixture::SetUp();
        cloudDir = root / "cloud";
        settings->DesktopCloudBackend = spectrel::settings::DesktopCloudBackend::SavedGamesFolder;
        settings->CloudSaveFolder = cloudDir.string();
        // The platform is built after the settings are filled in. Its Init also signs in, which is
        // why tests call it again after installing a signed-out service.
        platform = CreatePlatform(PlatformKey::Windows, *settings);
        platform->Init();
    }
    // Writes the slot's file directly, without the save system, so that the cloud copy can differ
    // from the device copy.
    void WriteCloud(int resets, int xp) const
    {
        std::filesystem::create_directories(cloudDir);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically((cloudDir / "progress.savedgame").string(),
                                        SaveFileFactory::SerializeSaveFileAndConvertToBytes(*File(resets, xp)), error));
    }
    // Writes the device copy alone and leaves the cloud folder untouched.
    void WriteDevice(int resets, int xp) { ASSERT_TRUE(DesktopBackendDebug<PlayerSession>().SaveLocalSaveFile(*File(resets, xp))); }
    // Expects the callback exactly once and before LoadSession returns, since the result is read
    // straight after the call. A null result means that no save was found.
    SaveFilePtr<PlayerSession> Load()
    {
        SaveFilePtr<PlayerSession> result;
        int calls = 0;
        system.LoadSession([&](SaveFilePtr<PlayerSession> f) {
            result = f;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return result;
    }
    // The pair (-1, -1) stands for no session. No test saves such values, so a failed load can't
    // be mistaken for an expected result.
    std::pair<int, int> Loaded()
    {
        auto f = Load();
        if (!f || !f->SessionData) return {-1, -1};
        return {f->SessionData->NumResets, f->SessionData->Xp};
    }

    std::filesystem::path cloudDir;
    std::unique_ptr<IPlatform> platform;
    SaveSystem<PlayerSession> system;
};

TEST_F(FolderCloudTest, ConflictsBetweenFolderAndDevice)
{
    struct Case {
        // Each pair is (NumResets, Xp). In the last case the resets are equal at 0, so the
        // device's 12 XP beats the cloud's 11.
        std::pair<int, int> cloud, device, winner;
        const char* line;
    } cases[] = {
        {{2, 5}, {1, 90}, {2, 5}, "Using cloud save: "},   // more resets in the folder copy beat more XP on the device
        {{0, 11}, {0, 11}, {0, 11}, "Using cloud save: "}, // a full tie keeps the cloud copy
        {{0, 11}, {0, 12}, {0, 12}, "Using local save: "},
    };
    for (const auto& c : cases) {
        WriteCloud(c.cloud.first, c.cloud.second);
        WriteDevice(c.device.first, c.device.second);
        // The first two cases expect the same line, so without clearing, the second could pass on
        // the first one's output.
        engine::Log::ClearCaptured();
        EXPECT_EQ(Loaded(), c.winner);
        EXPECT_TRUE(engine::Log::CapturedContains("Got cloud save?: True"));
        EXPECT_TRUE(engine::Log::CapturedContains(c.line));
    }
}

TEST_F(FolderCloudTest, EmptySlotUsesTheDeviceCopy)
{
    WriteDevice(0, 3);
    EXPECT_EQ(Loaded(), std::make_pair(0, 3));
    EXPECT_TRUE(engine::Log::CapturedContains("Got cloud save?: False"));
}

TEST_F(FolderCloudTest, OnlyMajorSavesReachTheFolder)
{
    // The last argument marks a major save. With false the slot isn't even opened, as the missing
    // log line shows; with true both copies are written.
    ASSERT_TRUE(system.SaveSession(File(0, 1)->SessionData, false));
    EXPECT_FALSE(std::filesystem::exists(cloudDir / "progress.savedgame"));
    EXPECT_FALSE(engine::Log::CapturedContains("GooglePlayBackend - openSaveGame"));
    ASSERT_TRUE(system.SaveSession(File(0, 2)->SessionData, true));
    EXPECT_TRUE(engine::Log::CapturedContains("Saved game OK"));
    auto cloud = SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<PlayerSession>(
        [&] { std::string b, e; ReadWholeFile((cloudDir / "progress.savedgame").string(), b, e); return b; }());
    ASSERT_TRUE(cloud && cloud->SessionData);
    EXPECT_EQ(cloud->SessionData->Xp, 2);
    EXPECT_TRUE(SaveFileExists("progress.bin")); // the device copy is written too
}

// Three copies compete: (0, 4) in the slot, (1, 2) in the conflict file and (0, 1) on the device.
// The conflict file wins on its one reset despite less XP than the slot, and it must be gone after
// the load.
TEST_F(FolderCloudTest, SyncToolConflictCopyIsResolvedByTheRule)
{
    WriteCloud(0, 4);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((cloudDir / "progress.savedgame.sync-conflict-20261223").string(),
                                    SaveFileFactory::SerializeSaveFileAndConvertToBytes(*File(1, 2)), error));
    WriteDevice(0, 1);
    EXPECT_EQ(Loaded(), std::make_pair(1, 2));
    EXPECT_FALSE(std::filesystem::exists(cloudDir / "progress.savedgame.sync-conflict-20261223"));
}

TEST_F(FolderCloudTest, SignedOutOrSwitchedOffLoadsTheDeviceCopy)
{
    // The cloud copy would win with 5 resets if it were read, so getting (0, 7) proves that the
    // device copy was used.
    WriteCloud(5, 5);
    WriteDevice(0, 7);
    PlayGamesPlatform::SetInstance(std::make_shared<SignedOutPlayGamesService>());
    EXPECT_EQ(Loaded(), std::make_pair(0, 7));
    EXPECT_TRUE(engine::Log::CapturedContains("openSaveGame: Couldn't open, attempting to load SaveFile from disk"));

    platform->Init(); // signed in again
    // The platform is already running, so this checks that the switch takes effect on the next
    // load without another Init.
    settings->UseCloudSave = false;
    // Needed for the last check too: the signed-out load logged "openSaveGame", and that text must
    // not appear once cloud saving is off.
    engine::Log::ClearCaptured();
    EXPECT_EQ(Loaded(), std::make_pair(0, 7));
    EXPECT_TRUE(engine::Log::CapturedContains("GooglePlayBackend - cloud save disabled, loading local"));
    ASSERT_TRUE(system.SaveSession(File(0, 8)->SessionData, true));
    EXPECT_FALSE(engine::Log::CapturedContains("openSaveGame"));
}

TEST_F(FolderCloudTest, UndecodableCloudCopyLosesToTheDevice)
{
    std::filesystem::create_directories(cloudDir);
    std::string error;
    // The JSON breaks off after the key, so the file can be read but not decoded.
    ASSERT_TRUE(WriteFileAtomically((cloudDir / "progress.savedgame").string(), "{\"SessionData\":", error));
    WriteDevice(0, 2);
    EXPECT_EQ(Loaded(), std::make_pair(0, 2));
    EXPECT_TRUE(engine::Log::CapturedContains("Could not decode JSON: "));
    EXPECT_TRUE(std::filesystem::exists(cloudDir / "progress.savedgame")); // left for the next major save to replace
}

TEST_F(FolderCloudTest, DeleteRemovesBothCopiesOnlyWhenTheSlotOpens)
{
    ASSERT_TRUE(system.SaveSession(File(0, 2)->SessionData, true));
    // Signed out, the slot can't be opened, and the delete then keeps the device copy as well.
    // Signing in again lets the second call remove both, after which a load gives null.
    PlayGamesPlatform::SetInstance(std::make_shared<SignedOutPlayGamesService>());
    system.DeleteSavedSession();
    EXPECT_TRUE(engine::Log::CapturedContains("Could not open save game to delete"));
    EXPECT_TRUE(SaveFileExists("progress.bin"));
    platform->Init();
    system.DeleteSavedSession();
    EXPECT_FALSE(SaveFileExists("progress.bin"));
    EXPECT_FALSE(std::filesystem::exists(cloudDir / "progress.savedgame"));
    EXPECT_EQ(Load(), nullptr);
}

TEST(GooglePlayConflictResolverTest, AnswersWithTheWinnersMetadata)
{
    SavedGameMetadata original{"original"}, fresh{"fresh"};
    const auto blob = [](int resets, int xp) { return SaveFileFactory::SerializeSaveFileAndConvertToBytes(*File(resets, xp)); };
    // With neither side decodable the original is kept. After that come more XP for fresh, more
    // resets for original, and a decodable fresh copy that wins with zeros because the original is
    // junk.
    EXPECT_EQ(GooglePlayConflictResolver::ResolveConflicts<PlayerSession>(original, "junk", fresh, "junk").Filename, "original");
    EXPECT_EQ(GooglePlayConflictResolver::ResolveConflicts<PlayerSession>(original, blob(0, 1), fresh, blob(0, 2)).Filename, "fresh");
    EXPECT_EQ(GooglePlayConflictResolver::ResolveConflicts<PlayerSession>(original, blob(1, 1), fresh, blob(0, 2)).Filename, "original");
    EXPECT_EQ(GooglePlayConflictResolver::ResolveConflicts<PlayerSession>(original, "junk", fresh, blob(0, 0)).Filename, "fresh");
}

// Same set-up with the key-value backend, plus a CloudSaveManager in the scene, created before the
// platform starts, whose flag reports changes made from outside.
class KeyValueCloudTest : public savetest::SaveFixture {
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        settings->DesktopCloudBackend = spectrel::settings::DesktopCloudBackend::KeyValueFile;
        settings->CloudSaveFolder = (root / "kv").string();
        flagNode = engine::Node::Create("Cloud");
        flag = flagNode->AddComponent<CloudSaveManager>();
        platform = CreatePlatform(PlatformKey::Windows, *settings);
        platform->Init();
    }
    std::unique_ptr<IPlatform> platform;
    engine::Node* flagNode = nullptr;
    CloudSaveManager* flag = nullptr;
    SaveSystem<PlayerSession> system;
};

TEST_F(KeyValueCloudTest, MajorSaveStoresCompressedJsonAndLoadMerges)
{
    ASSERT_TRUE(system.SaveSession(File(3, 9)->SessionData, true));
    auto* store = CloudKeyValueStore::Instance();
    ASSERT_NE(store, nullptr);
    const auto text = store->GetString("data");
    ASSERT_TRUE(text.has_value());
    // The first 25 characters reach just past the XP value, so this checks the start of the JSON
    // without fixing the fields that follow.
    EXPECT_EQ(spectrel::utils::StringCompression::Decompress(*text).substr(0, 25), R"({"SessionData":{"Xp":9,"S)");

    ASSERT_TRUE(system.SaveSession(File(0, 50)->SessionData, false)); // device only: more XP, fewer resets
    SaveFilePtr<PlayerSession> loaded;
    system.LoadSession([&](SaveFilePtr<PlayerSession> f) { loaded = f; });
    ASSERT_TRUE(loaded && loaded->SessionData);
    // The cloud's 3 resets beat the device's 50 XP, so the minor save doesn't hide the stored
    // major one.
    EXPECT_EQ(loaded->SessionData->NumResets, 3);
    EXPECT_TRUE(engine::Log::CapturedContains("Cloud save data deserialized ok"));

    // Text that can't be decompressed takes the cloud copy out of the contest, and the device copy
    // with 50 XP is loaded.
    store->SetString("data", "not compressed");
    system.LoadSession([&](SaveFilePtr<PlayerSession> f) { loaded = f; });
    EXPECT_EQ(loaded->SessionData->Xp, 50);
    EXPECT_TRUE(engine::Log::CapturedContains("Cloud save data deserialize ERROR : "));
}

TEST_F(KeyValueCloudTest, ChangesFromAnotherProgramRaiseTheCloudFlag)
{
    ASSERT_TRUE(system.SaveSession(File(0, 1)->SessionData, true));
    // The program's own save must not count as a change from outside.
    EXPECT_FALSE(flag->CheckCloudDataChanged());
    // Another device's sync tool rewrites the file.
    FileKeyValueStore other((root / "kv" / "cloud-store.json").string());
    other.SetString("data", spectrel::utils::StringCompression::Compress(R"({"SessionData":{"Xp":70}})"));
    other.Synchronize();
    int updates = 0;
    flag->OnUpdateDataFromCloud.Add([&] { ++updates; });
    // The running store learns of the other program's write only when it synchronises, and that
    // raises the flag.
    CloudKeyValueStore::Instance()->Synchronize();
    EXPECT_TRUE(flag->CheckCloudDataChanged());
    EXPECT_TRUE(engine::Log::CapturedContains("ApplePlatform.OnCloudChange ServerChange"));
    flag->UpdateDataFromCloudIfChanged();
    // The first call lowers the flag and notifies, so this repeat must do nothing and the count
    // stays at 1.
    flag->UpdateDataFromCloudIfChanged();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(flag->CheckCloudDataChanged());
}

TEST(GooglePlayPlatformTest, SignInWaitEndsOnTheAnswerOrAfterTenSeconds)
{
    // A service whose answer arrives when the test says so.
    struct LateService : SignedOutPlayGamesService {
        std::function<void(SignInStatus)> pending;
        // Keeps the callback instead of answering, so the sign-in stays open until the test calls
        // pending, or for good.
        void Authenticate(std::function<void(SignInStatus)> callback) override { pending = std::move(callback); }
    };
    struct Runner : engine::Component {
        bool done = false;
        engine::Routine Run(IPlatform* p)
        {
            co_await p->WaitForReady();
            done = true;
        }
    };
    // There is no fixture here, so the test clears the engine's shared state itself, before and
    // after.
    engine::testing::ResetEngineState();
    for (bool answers : {true, false}) {
        auto service = std::make_shared<LateService>();
        GooglePlayPlatform platform(service);
        platform.Init();
        auto* runner = engine::Node::Create("Runner")->AddComponent<Runner>();
        runner->StartRoutine(runner->Run(&platform));
        int frames = 0;
        // The cap of 2000 frames, or 200 simulated seconds, makes a wait that never ends fail
        // instead of hanging the run.
        while (!runner->done && frames < 2000) {
            engine::StepFrame(0.1f);
            engine::FinishFrame();
            ++frames;
            if (answers && frames == 5) service->pending(SignInStatus::Success);
        }
        // The answer comes in frame 5, which leaves up to three frames for the routine to resume.
        // Without one, 98 to 104 frames are accepted.
        if (answers) EXPECT_LE(frames, 8);
        else EXPECT_NEAR(frames, 101, 3); // 10 s at 0.1 s a frame
        // A wait that ran out lets the routine continue, but must not count as a processed
        // sign-in.
        EXPECT_EQ(platform.HasProcessedSignIn(), answers);
        // Clears the runner's scene while the platform it points to still exists, as the platform
        // is destroyed at the end of this round.
        engine::SceneManager::Reset();
    }
    PlayGamesPlatform::SetInstance(nullptr);
    engine::RoutineScheduler::Reset();
}

} // namespace

namespace {

TEST(CloudArgumentsTest, CloudDirChoosesTheFolderSlot)
{
    spectrel::settings::GameSettings settings;
    // Without the option the call gives false and leaves the backend at DeviceOnly.
    EXPECT_FALSE(ApplyCloudArguments(settings, {"vantor", "--headless"}));
    EXPECT_EQ(settings.DesktopCloudBackend, spectrel::settings::DesktopCloudBackend::DeviceOnly);
    EXPECT_TRUE(ApplyCloudArguments(settings, {"vantor", "--cloud-dir", "/sync/vantor"}));
    EXPECT_EQ(settings.CloudSaveFolder, "/sync/vantor");
    EXPECT_EQ(settings.DesktopCloudBackend, spectrel::settings::DesktopCloudBackend::SavedGamesFolder);
    EXPECT_EQ(CloudDirFromArguments({"--cloud-dir=/x"}), "/x");
    // An option with no value after it counts as absent.
    EXPECT_EQ(CloudDirFromArguments({"--cloud-dir"}), std::nullopt);
    spectrel::settings::GameSettings keyValue;
    keyValue.DesktopCloudBackend = spectrel::settings::DesktopCloudBackend::KeyValueFile;
    ApplyCloudArguments(keyValue, {"--cloud-dir", "/y"});
    // The folder argument replaces only the DeviceOnly default here; a key-value backend already
    // chosen stays.
    EXPECT_EQ(keyValue.DesktopCloudBackend, spectrel::settings::DesktopCloudBackend::KeyValueFile);
}

} // namespace
