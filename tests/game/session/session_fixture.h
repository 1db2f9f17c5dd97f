/*
 * Builds clusters, packs and levels in memory and runs a real session manager over them, so tests
 * need no content archive. SetUp prepares settings, clock, routines and the two components but
 * loads nothing. A test then normally calls SetCatalogue, InitSession and Frame in that order,
 * sharing the data and sessions pointers throughout.
 */
#pragma once
// A session manager over a small hand-made catalogue, saving into a private folder.
#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "game/data/data_manager.h"
#include "game/session/session_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "tests/lib/save/save_fixture.h"

namespace sessiontest {

using vantor::data::Cluster;
using vantor::data::Level;
using vantor::data::Pack;

// Level ids count from zero: MakePack("p", 2) yields p-0 and p-1, and zero levels gives an empty
// pack.
inline Pack MakePack(const std::string& id, int levels, bool boss = false)
{
    Pack pack;
    pack.Id = id;
    pack.Name = id + "-name";
    pack.IsBoss = boss;
    for (int i = 0; i < levels; ++i) {
        Level level;
        level.Id = id + "-" + std::to_string(i);
        level.PerfectScore = 5;
        pack.Levels.push_back(level);
    }
    return pack;
}

inline Cluster MakeCluster(int index, const std::string& id, int xpRequired, std::vector<Pack> packs)
{
    Cluster cluster;
    cluster.Index = index;
    cluster.Id = id;
    cluster.XpRequired = xpRequired;
    cluster.IsAvailable = true;
    cluster.IsAvailableForDivination = true;
    // Overwrites the owner on each pack before the list is moved away, so callers need not set
    // ClusterId themselves.
    for (auto& p : packs) p.ClusterId = id;
    cluster.Packs = std::move(packs);
    return cluster;
}

class SessionFixture : public savetest::SaveFixture {
protected:
    void SetUp() override
    {
        gameSettings = std::make_shared<vantor::settings::VantorGameSettings>();
        SetUpWith(gameSettings);
        engine::Time::Reset();
        engine::RoutineScheduler::Reset();
        auto* dataNode = engine::Node::Create("Data");
        data = dataNode->AddComponent<vantor::data::DataManager>();
        data->SetEnabled(false); // the catalogue comes from SetCatalogue, not from the archive
        auto* sessionNode = engine::Node::Create("Session");
        sessions = sessionNode->AddComponent<vantor::session::SessionManager>();
    }
    void TearDown() override
    {
        savetest::SaveFixture::TearDown();
    }

    // Replaces the catalogue with these clusters; the other two arguments stay empty.
    void SetCatalogue(std::vector<Cluster> clusters) { data->SetCatalogue(std::move(clusters), {}, {}); }
    // Loads (device-only backend: at once) and checks the session is ready.
    void InitSession()
    {
        // A failed assertion here leaves only this helper, so the calling test still runs on.
        sessions->Init();
        ASSERT_TRUE(sessions->IsReady());
        ASSERT_NE(sessions->PlayerSession, nullptr);
    }
    void Frame()
    {
        // One step is a sixtieth of a second, so 60 calls advance about one second.
        engine::StepFrame(1.0f / 60);
        engine::FinishFrame();
    }
    Cluster* ClusterById(const std::string& id) { return data->GetCluster(id); }
    // The id must be in the catalogue, because the lookup result is dereferenced directly.
    const Level& LevelById(const std::string& id) { return *data->GetLevel(id); }
    int CountLog(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : engine::Log::Captured())
            if (line.message == text) ++n;
        return n;
    }

    std::shared_ptr<vantor::settings::VantorGameSettings> gameSettings;
    vantor::data::DataManager* data = nullptr;
    vantor::session::SessionManager* sessions = nullptr;
};

} // namespace sessiontest
