/*
 * Runs the content manager against archive files written to a temporary folder and checks what it
 * delivers, what it caches and how it behaves on missing or damaged input. A load is a coroutine
 * that does its work over engine frames, so a test hands it to Run, which steps frames until the
 * routine ends. Results come back through lambdas that write to locals of the test by reference,
 * so the assertions on them stand after Run has returned. The editor backends are checked
 * directly: one runs its routines on the fixture's manager, the other is a plain table of folder
 * paths.
 */
#include "lib/application/content_manager.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/content/archive_writer.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/application/content_assets.h"
#include "lib/localisation/localised_text.h"
#include "tests/support/engine_state.h"

using namespace spectrel::application;
using spectrel::data::TutorialDef;
using spectrel::localisation::LocalisedText;

namespace {

// Gives each test a fresh engine state, an empty archive folder and a new manager, so an archive
// cached by one test can't answer a load in the next.
class ContentManagerTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    // Set in SetUp and attached to a node there; the fixture never deletes it.
    ContentManager* manager = nullptr;

    void SetUp() override
    {
        engine::testing::ResetEngineState();
        // The process id keeps test processes running at the same time out of each other's
        // folders. Within one process the path repeats, which is why SetUp empties it before
        // creating it.
        folder = std::filesystem::temp_directory_path() / ("vantor_content_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Points the engine at the folder that WriteArchive fills, so a bare name such as
        // "gamecontent" resolves to a file written by the test.
        engine::Platform::SetStreamingAssetsPath(folder.string());
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        manager = engine::Node::Create("Content")->AddComponent<ContentManager>();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Platform::Reset();
        std::filesystem::remove_all(folder);
    }

    // Each pair is a path inside the archive and its text. The assertion returns from this helper
    // alone: after a failed write the test is marked failed but carries on.
    void WriteArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        engine::ArchiveWriter writer;
        for (const auto& [entry, text] : entries) writer.AddText(entry, text);
        ASSERT_TRUE(writer.Write((folder / name).string()));
    }

    // Runs a load on the manager until it ends; returns the frames it took.
    int Run(engine::Routine routine, int maxFrames = 20)
    {
        engine::RoutineHandle handle = manager->StartRoutine(std::move(routine));
        int frames = 0;
        // The frame cap turns a load that never ends into a test failure instead of a hang. A
        // routine that is already finished when StartRoutine returns counts as 0 frames.
        while (handle.IsRunning() && frames < maxFrames) {
            engine::StepFrame(1.0f / 60);
            engine::FinishFrame();
            ++frames;
        }
        // EXPECT is needed here because the ASSERT macros return without a value, which doesn't
        // compile in a function returning int.
        EXPECT_FALSE(handle.IsRunning()) << "load did not end";
        return frames;
    }

    // Builds the JSON of a text set with a single entry. Nothing is escaped, so the arguments must
    // not hold quotes or backslashes. For example, ("enUK", "k", "v") gives
    // {"Language":"enUK","StringValues":[{"Key":"k","Value":"v","Type":"menu"}]}.
    static std::string TextSet(const std::string& language, const std::string& key, const std::string& value)
    {
        return R"({"Language":")" + language + R"(","StringValues":[{"Key":")" + key + R"(","Value":")" + value +
               R"(","Type":"menu"}]})";
    }
};

TEST_F(ContentManagerTest, LoadAssetDeliversTheNamedAssetAndNoneForAMissingName)
{
    // Assets are asked for by file name without folder or extension: "deDE" finds
    // LocalisedText/deDE.json. Two entries are written so that picking simply the first one would
    // fail.
    WriteArchive("localisation", {{"LocalisedText/enUK.json", TextSet("enUK", "menu_play", "Play")},
                                  {"LocalisedText/deDE.json", TextSet("deDE", "menu_play", "Spielen")}});
    int calls = 0;
    std::shared_ptr<LocalisedText> found;
    Run(manager->LoadAsset<LocalisedText>("localisation", "deDE", [&](std::shared_ptr<LocalisedText> asset) {
        ++calls;
        found = asset;
    }));
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Language, "deDE");
    EXPECT_EQ(found->GetValueById("menu_play"), "Spielen");

    calls = 0;
    // Starts non-null, so the null check below can pass only if the callback really delivered
    // null.
    found = std::make_shared<LocalisedText>();
    Run(manager->LoadAsset<LocalisedText>("localisation", "frFR", [&](std::shared_ptr<LocalisedText> asset) {
        ++calls;
        found = asset;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(found, nullptr);
}

TEST_F(ContentManagerTest, AnArchiveIsOpenedOnceAndKeptForLaterLoads)
{
    WriteArchive("gamecontent", {{"TutorialDef/a.json", R"({"LevelId":"L1"})"}, {"TutorialDef/b.json", R"({"LevelId":"L2"})"}});
    std::vector<std::string> ids;
    // A coroutine lambda reads its captures through the closure object, so that object has to
    // outlive the routine. Keeping it in a named local ensures this for both loads.
    auto collect = [&](std::vector<std::shared_ptr<TutorialDef>> tutorials) -> engine::Routine {
        for (auto& t : tutorials) ids.push_back(t->LevelId);
        co_return;
    };
    Run(manager->LoadAllAssets<TutorialDef>("gamecontent", collect));
    EXPECT_EQ(ids, (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(manager->LoadedAssetBundles.count("gamecontent"), 1u);

    // With the file gone, only the cached archive can still answer.
    std::filesystem::remove(folder / "gamecontent");
    // The callback appends, so without this the second load would leave four ids rather than two.
    ids.clear();
    Run(manager->LoadAllAssets<TutorialDef>("gamecontent", collect));
    EXPECT_EQ(ids, (std::vector<std::string>{"L1", "L2"}));
}

TEST_F(ContentManagerTest, UnloadingRemovesTheArchiveFromTheCache)
{
    WriteArchive("gamecontent", {{"TutorialDef/a.json", R"({"LevelId":"L1"})"}});
    // A null callback is accepted. With these two trailing flags the archive is gone from the
    // cache once the load ends, whereas the default arguments in the test above leave it there.
    Run(manager->LoadAllAssets<TutorialDef>("gamecontent", nullptr, true, false));
    EXPECT_EQ(manager->LoadedAssetBundles.count("gamecontent"), 0u);
    // The file is still on disk, so loading the archive again by itself puts it back in the cache.
    Run(manager->LoadAssetBundle("gamecontent"));
    EXPECT_EQ(manager->LoadedAssetBundles.count("gamecontent"), 1u);
}

TEST_F(ContentManagerTest, AMissingOrDamagedArchiveEndsTheLoadWithoutCallingBack)
{
    {
        // "audio" exists but can't be read as an archive, while "localisation" is never written;
        // the loop below puts both through the same checks.
        std::FILE* f = std::fopen((folder / "audio").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is not a zip archive", f);
        std::fclose(f);
    }
    for (const char* name : {"localisation", "audio"}) {
        SCOPED_TRACE(name);
        bool called = false;
        Run(manager->LoadAsset<LocalisedText>(name, "enUK", [&](std::shared_ptr<LocalisedText>) { called = true; }));
        Run(manager->LoadAllAssets<TutorialDef>(name, [&](std::vector<std::shared_ptr<TutorialDef>>) -> engine::Routine {
            called = true;
            co_return;
        }));
        // An archive that can't be opened differs from a name that isn't in a readable one: there
        // the callback runs once with null, here it doesn't run. The failed name must not stay in
        // the cache either.
        EXPECT_FALSE(called);
        EXPECT_EQ(manager->LoadedAssetBundles.count(name), 0u);
    }
}

TEST_F(ContentManagerTest, AnArchiveNamedWithTheZipExtensionIsFound)
{
    WriteArchive("localisation.zip", {{"LocalisedText/enUK.json", TextSet("enUK", "k", "v")}});
    std::shared_ptr<LocalisedText> found;
    // The request leaves the extension out although the file on disk has it.
    Run(manager->LoadAsset<LocalisedText>("localisation", "enUK", [&](std::shared_ptr<LocalisedText> a) { found = a; }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetValueById("k"), "v");
}

TEST_F(ContentManagerTest, TheLoadWaitsForTheCallbacksRoutineAndEndsAtOnceWithoutOne)
{
    WriteArchive("gamecontent", {{"TutorialDef/a.json", R"({"LevelId":"L1"})"}});
    // Opening the archive beforehand keeps that cost out of both frame counts, so they differ by
    // the callback alone.
    Run(manager->LoadAssetBundle("gamecontent"));

    int withoutCallback = Run(manager->LoadAllAssets<TutorialDef>("gamecontent", nullptr));
    bool callbackDone = false;
    int withCallback = Run(manager->LoadAllAssets<TutorialDef>(
        "gamecontent", [&](std::vector<std::shared_ptr<TutorialDef>>) -> engine::Routine {
            // Each wait holds the callback for one frame, so the load must take at least five
            // more. If it takes 1 frame without a callback, it needs 6 or more with this one.
            for (int i = 0; i < 5; ++i) co_await engine::Wait::NextFrame();
            callbackDone = true;
        }));
    EXPECT_TRUE(callbackDone);
    EXPECT_GE(withCallback, withoutCallback + 5);
}

TEST_F(ContentManagerTest, UnreadableAssetsAreLeftOutOfLoadAllAndDeliveredAsNoneByName)
{
    // One good entry among four that must be skipped: text that isn't JSON, a number where LevelId
    // takes a string, a file in a nested folder, and an entry under another type's folder.
    WriteArchive("gamecontent", {{"TutorialDef/good.json", R"({"LevelId":"L1","TutorialType":1})"},
                                 {"TutorialDef/broken.json", "{not json"},
                                 {"TutorialDef/wrong.json", R"({"LevelId":5})"},
                                 {"TutorialDef/nested/deep.json", R"({"LevelId":"L9"})"},
                                 {"Cluster/other.json", R"({"Id":"c"})"}});
    std::vector<std::string> ids;
    Run(manager->LoadAllAssets<TutorialDef>("gamecontent", [&](std::vector<std::shared_ptr<TutorialDef>> all) -> engine::Routine {
        for (auto& t : all) ids.push_back(t->name + ":" + t->LevelId);
        co_return;
    }));
    EXPECT_EQ(ids, (std::vector<std::string>{"good:L1"}));

    bool called = false;
    // Non-null at first, so a null afterwards comes from the callback. By name, an unreadable
    // asset is still reported, not silently dropped as in the load of all.
    std::shared_ptr<TutorialDef> found = std::make_shared<TutorialDef>();
    Run(manager->LoadAsset<TutorialDef>("gamecontent", "broken", [&](std::shared_ptr<TutorialDef> t) {
        called = true;
        found = t;
    }));
    EXPECT_TRUE(called);
    EXPECT_EQ(found, nullptr);
}

TEST_F(ContentManagerTest, InitChoosesTheBackendOnce)
{
    manager->Init();
    IContentManagerBackend* first = manager->ContentManagerBackend;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<AssetBundleContentBackend*>(first), nullptr);
    // Offers a second backend after the choice is made. The next Init must keep the first pointer.
    manager->EditorContentBackend = std::make_shared<EditorContentBackend>();
    manager->Init();
    EXPECT_EQ(manager->ContentManagerBackend, first);
}

TEST_F(ContentManagerTest, TheEditorBackendOutsideTheEditorReportsMisuseAndDeliversNone)
{
    EditorContentBackend editor;
    // The backend is called directly, but its routines still run on the fixture's manager, because
    // Run starts them there.
    editor.Init(manager);
    LoadedAssetBundleMap loaded;
    int calls = 0;
    AnyAsset delivered = std::make_shared<int>(1);
    Run(editor.LoadAsset(loaded, "gamecontent", "x", AssetTypeOf<TutorialDef>(), [&](AnyAsset a) {
        ++calls;
        delivered = a;
    }, false, false));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(delivered, nullptr);
    // An impossible count, so 0 at the end proves that the callback ran with an empty list.
    size_t assetsSeen = 99;
    Run(editor.LoadAllAssets(loaded, "gamecontent", AssetTypeOf<TutorialDef>(), [&](std::vector<AnyAsset> all) -> engine::Routine {
        assetsSeen = all.size();
        co_return;
    }, false, false));
    EXPECT_EQ(assetsSeen, 0u);
    EXPECT_TRUE(engine::Log::CapturedContains(
        "You should not be using the EditorContentBackend outside of the editor. How did you get here?"));
    EXPECT_FALSE(editor.GetPath("Cluster", "gamecontent").has_value());
    // The filter is the asset name, a space and "t:" with the type. An empty name drops the space
    // too, as the next check shows.
    EXPECT_EQ(EditorContentBackend::GetTypeFilter("LocalisedText", "enUK"), "enUK t:LocalisedText");
    EXPECT_EQ(EditorContentBackend::GetTypeFilter("Cluster", ""), "t:Cluster");
}

// Uses no fixture, since GetPath is asked for strings and loads nothing.
TEST(KelmarEditorContentBackendTest, FoldersByAssetType)
{
    KelmarEditorContentBackend backend;
    backend.ApplicationAssetFolder = "Vantor";
    struct Case {
        const char* type;
        const char* bundle;
        const char* path;
    };
    // The folder depends on both type and bundle: AudioClip has a music folder in "audio" but
    // falls back to "Assets" in "gamecontent". The PlayerSession path doesn't contain the
    // application folder.
    const Case cases[] = {
        {"LocalisedText", "localisation", "Assets/Vantor/Data/Localisation"},
        {"Node", "gamecontent", "Assets/Vantor/Prefabs/Game/Boards"},
        {"Cluster", "gamecontent", "Assets/Vantor/Data/Clusters"},
        {"SpriteAtlas", "gamecontent", "Assets/Vantor/GameAssets/Textures"},
        {"BoardDef", "gamecontent", "Assets/Vantor/Data/Boards"},
        {"TutorialDef", "gamecontent", "Assets/Vantor/Data/Tutorials"},
        {"PaletteDef", "gamecontent", "Assets/Vantor/Data/Palettes"},
        {"LevelPalette", "gamecontent", "Assets/Vantor/Data/LevelPalettes"},
        {"AudioClip", "audio", "Assets/Vantor/GameAssets/Audio/Music"},
        {"AudioClip", "gamecontent", "Assets"},
        {"PlayerSession", "debug", "Assets/Resources/Data/Session"},
        {"PlayerSession", "gamecontent", "Assets"},
        {"TitleAnimationDef", "gamecontent", "Assets"},
    };
    // An empty optional turns into "none", which matches no row, so a missing path is reported as
    // a mismatch with its type and bundle.
    for (const Case& c : cases) EXPECT_EQ(backend.GetPath(c.type, c.bundle).value_or("none"), c.path) << c.type << " " << c.bundle;
}

} // namespace
