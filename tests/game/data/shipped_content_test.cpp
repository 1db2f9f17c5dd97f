// The generated content archives, read the way the game reads them: the catalogue loads whole and
// every text it names exists in every language.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "game/data/data_manager.h"
#include "lib/application/content_manager.h"
#include "lib/localisation/localisation_manager.h"
#include "tests/support/engine_state.h"

using namespace vantor::data;
using namespace spectrel::localisation;

namespace {

// Runs against the StreamingAssets folder beside the built program and leaves that folder
// untouched.
class ShippedContentTest : public ::testing::Test {
protected:
    std::string folder = std::string(VANTOR_BIN_DIR) + "/StreamingAssets";

    void SetUp() override
    {
        // Either form of the archive name is accepted. With neither present the test is skipped,
        // not failed; TearDown still runs after a skip, so it must cope with a SetUp that did
        // nothing.
        if (!std::filesystem::exists(folder + "/gamecontent.zip") && !std::filesystem::exists(folder + "/gamecontent"))
            GTEST_SKIP() << "content not generated in " << folder;
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        engine::Platform::SetStreamingAssetsPath(folder);
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Platform::Reset();
    }
    static void Frame()
    {
        engine::StepFrame(1.0f / 60);
        engine::FinishFrame();
    }
};

TEST_F(ShippedContentTest, TheCatalogueLoadsAndEveryTextItNamesIsTranslated)
{
    engine::Node* root = engine::Node::Create("Managers");
    root->AddComponent<spectrel::application::ContentManager>();
    auto* data = root->AddComponent<DataManager>();
    // At most 120 frames, two seconds of game time, are allowed for loading.
    for (int i = 0; i < 120 && !data->IsReady; ++i) Frame();
    ASSERT_TRUE(data->IsReady);
    ASSERT_FALSE(data->GetClusters().empty());
    EXPECT_GT(data->GetTotalLevelCount(), 0);
    for (const auto& cluster : data->GetClusters()) {
        ASSERT_TRUE(cluster->RadialSprite) << cluster->Id;
        for (const Pack& pack : cluster->Packs) {
            EXPECT_TRUE(pack.IconSprite) << pack.Id;
            EXPECT_EQ(pack.Cluster, cluster.get());
            // This also demands that level ids are unique across the catalogue. A lookup returns
            // one level per id, so a repeated id would lead to the first pack and fail here for
            // the second.
            for (const Level& level : pack.Levels) EXPECT_EQ(data->GetLevel(level.Id)->Pack, &pack) << level.Id;
        }
    }

    for (CountryCode code : AllCountryCodes()) {
        SCOPED_TRACE(ToString(code));
        std::shared_ptr<LocalisedText> set;
        auto* content = spectrel::application::ContentManager::Instance();
        // The load runs as a routine and hands its result to the callback, which stores it in set.
        // As set is declared anew for each language, a failed load leaves it null and cannot pass
        // with the previous language's texts.
        engine::RoutineHandle load = content->StartRoutine(content->LoadAsset<LocalisedText>(
            "localisation", ToString(code), [&](std::shared_ptr<LocalisedText> s) { set = s; }));
        for (int i = 0; i < 10 && load.IsRunning(); ++i) Frame();
        // A language that does not load ends the whole test, because the checks below use set.
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Language, ToString(code));
        auto present = [&](const std::string& key) { return set->GetLocalisedTextItemById(key) != nullptr; };
        for (const auto& cluster : data->GetClusters()) {
            EXPECT_TRUE(present("cluster_flavor_" + cluster->Id)) << cluster->Id;
            for (const Pack& pack : cluster->Packs) {
                EXPECT_TRUE(present(pack.TitleKey())) << pack.TitleKey();
                EXPECT_TRUE(present(pack.BodyKey())) << pack.BodyKey();
            }
        }
        // These two keys are not derived from the catalogue, so they are looked up by their
        // literal names.
        EXPECT_TRUE(present("menu_title_dream_first"));
        EXPECT_TRUE(present("compliment_good_15"));
    }
}

} // namespace
