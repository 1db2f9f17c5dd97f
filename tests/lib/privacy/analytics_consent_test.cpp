// Consent answers and the analytics gate: what reaches the service as consent, settings and
// failures change; and the desktop service's file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/privacy/consent_manager.h"

namespace {

using namespace spectrel::privacy;

// Answers each request at once, inside the call, with a null error. A test steers it through the
// public fields, even after the fixture has registered it.
class FakeConsent : public IConsentService {
public:
    PrivacyOptionsRequirementStatus requirement = PrivacyOptionsRequirementStatus::NotRequired;
    bool throwOnUpdate = false, throwOnResult = false;
    void UpdateConsentInfo(const ConsentRequestParameters&, Done done) override
    {
        // Throws before done is called, so the request gets no callback from the service and has
        // to finish by another path.
        if (throwOnUpdate) throw std::runtime_error("offline");
        done(nullptr);
    }
    void LoadAndShowFormIfRequired(Done done) override { done(nullptr); }
    bool IsConsentFormAvailable() override { return true; }
    ConsentStatus CurrentConsentStatus() override { return ConsentStatus::Obtained; }
    PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() override
    {
        // Here the update has succeeded and the failure comes from reading the privacy requirement
        // instead.
        if (throwOnResult) throw std::runtime_error("broken answer");
        return requirement;
    }
    bool CanRequestAds() override { return true; }
    void LoadForm(Done done) override { done(nullptr); }
    void ShowForm(Done done) override { done(nullptr); }
};

class FakeAnalytics : public IAnalyticsService {
public:
    std::vector<std::string> recorded;
    int starts = 0, stops = 0, flushes = 0;
    std::string Name() const override { return "Fake"; }
    bool InitializeServices() override { return true; }
    void StartDataCollection() override { ++starts; }
    void StopDataCollection() override { ++stops; }
    // Keeps the event's name only, so the expectations below say nothing about its parameters.
    void RecordEvent(const AnalyticsEvent& event) override { recorded.push_back(event.Name); }
    void Flush() override { ++flushes; }
};

class AnalyticsConsentTest : public ::testing::Test {
protected:
    // Services and consent flags are static and outlive a test, so they are reset here and again
    // in TearDown to keep one test's answers out of the next.
    void SetUp() override
    {
        ConsentManager::Reset();
        ConsentManager::SetService(consent);
        AnalyticsEventBase::SetService(analytics);
        AnalyticsEventBase::ResetShared();
    }
    void TearDown() override
    {
        ConsentManager::Reset();
        ConsentManager::SetService(nullptr);
        AnalyticsEventBase::SetService(nullptr);
        AnalyticsEventBase::ResetShared();
    }
    // Runs a whole consent request and expects the callback before RequestConsent returns. The
    // counter is a local captured by reference, so a callback arriving later would write to a dead
    // variable. A failed ASSERT leaves only this helper, not the test that called it.
    void Ask()
    {
        int calls = 0;
        ConsentManager::RequestConsent(0, {}, false, [&] { ++calls; });
        ASSERT_EQ(calls, 1) << "onReady runs exactly once";
        ASSERT_TRUE(ConsentManager::ready);
    }
    // The test keeps its own pointers to the registered fakes, so it can change answers and read
    // counters while the code under test uses them.
    std::shared_ptr<FakeConsent> consent = std::make_shared<FakeConsent>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
};

TEST_F(AnalyticsConsentTest, FailuresStillFinishTheRequestAndRefuseAnalytics)
{
    for (bool atUpdate : {true, false}) {
        // Without this, a ready flag left true by the first round could satisfy Ask's check in the
        // second.
        ConsentManager::Reset();
        ConsentManager::inEurope = false;
        // Exactly one failure is active in a round: first the update throws, then the update
        // answers and reading the requirement throws.
        consent->throwOnUpdate = atUpdate;
        consent->throwOnResult = !atUpdate;
        Ask();
        EXPECT_FALSE(ConsentManager::canRequestAds);
        EXPECT_FALSE(ConsentManager::inEurope);
    }
}

TEST_F(AnalyticsConsentTest, RequiredRegionRecordsNothingAndGrantedRecordsEveryEvent)
{
    consent->requirement = PrivacyOptionsRequirementStatus::Required;
    Ask();
    auto& events = AnalyticsEventBase::Instance();
    events.Init(true);
    events.ScreenVisit("TitleScreen", "");
    EXPECT_TRUE(analytics->recorded.empty());
    EXPECT_EQ(analytics->starts, 0);

    // The shared events object was initialised while refused, so it is reset and initialised again
    // under the new answer. Instance() is asked afresh from here on, and the earlier reference is
    // left alone.
    AnalyticsEventBase::ResetShared();
    consent->requirement = PrivacyOptionsRequirementStatus::NotRequired;
    Ask();
    AnalyticsEventBase::Instance().Init(true);
    AnalyticsEventBase::Instance().ScreenVisit("TitleScreen", "");
    AnalyticsEventBase::Instance().LevelStart("p001_1");
    AnalyticsEventBase::Instance().LevelComplete("p001_1");
    // ScreenVisit is recorded under the name "screenView", which differs from the method's name.
    EXPECT_EQ(analytics->recorded, (std::vector<std::string>{"screenView", "levelStart", "levelComplete"}));
    EXPECT_EQ(analytics->flushes, 3) << "every event is flushed on its own";
}

// The fake's default answer is NotRequired, so consent alone would allow recording. The false
// passed to Init is what blocks it.
TEST_F(AnalyticsConsentTest, SettingOffSendsNothingEvenWithConsent)
{
    Ask();
    AnalyticsEventBase::Instance().Init(false);
    AnalyticsEventBase::Instance().LevelStart("p001_1");
    EXPECT_TRUE(analytics->recorded.empty());
    EXPECT_EQ(analytics->starts, 0);
}

TEST_F(AnalyticsConsentTest, ConsentGrantedLaterStartsOnceAndRevokedStopsOnce)
{
    // The flag is set directly, without a request. In this test true means refused and false means
    // allowed, and the gate has to notice each change at the next event.
    ConsentManager::inEurope = true;
    auto& events = AnalyticsEventBase::Instance();
    events.Init(true);
    ConsentManager::inEurope = false;
    events.LevelStart("a"); // starts the service, is itself refused
    events.LevelStart("b");
    events.LevelStart("c");
    EXPECT_EQ(analytics->starts, 1);
    EXPECT_EQ(analytics->recorded, (std::vector<std::string>{"levelStart", "levelStart"}));

    ConsentManager::inEurope = true;
    events.LevelStart("d");
    events.LevelStart("e");
    // "d" meets the withdrawn consent and stops the service, while "e" finds it already stopped.
    // Neither is recorded, so the count stays at the two events "b" and "c".
    EXPECT_EQ(analytics->stops, 1);
    EXPECT_EQ(analytics->recorded.size(), 2u);
    EXPECT_FALSE(events.Enabled);
}

} // namespace

namespace {

// The desktop service appends one JSON line an event to the data folder's file, and never
// writes through a link put in its place.
TEST(LocalFileAnalyticsServiceTest, AppendsLinesAndRefusesALink)
{
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and the removal clears what an earlier process
    // with the same id may have left.
    const fs::path folder = fs::temp_directory_path() / ("vantor-analytics-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Set before FilePath() is asked, because the analytics file lies in the data folder.
    engine::Platform::SetPersistentDataPath(folder.string());
    const fs::path file = LocalFileAnalyticsService::FilePath();

    LocalFileAnalyticsService service;
    service.StartDataCollection();
    service.RecordEvent(LevelStartEvent("a"));
    service.Flush();
    // A second flush into the existing file shows that lines are appended: the first event must
    // still be there when the file is read.
    service.RecordEvent(LevelCompleteEvent("a"));
    service.Flush();
    std::ifstream in(file);
    std::string first, second, extra;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, R"({"event":"levelStart","levelName":"a"})");
    EXPECT_EQ(second, R"({"event":"levelComplete","levelName":"a"})");
    // A third read must fail, which proves the file holds exactly two lines.
    EXPECT_FALSE(std::getline(in, extra));
    in.close();

    const fs::path elsewhere = folder / "elsewhere.txt";
    std::ofstream(elsewhere) << "kept\n";
    // The real file has to go first, since create_symlink fails when the path already exists.
    fs::remove(file);
    fs::create_symlink(elsewhere, file);
    service.RecordEvent(LevelStartEvent("b"));
    // RecordEvent accepts the event without complaint; the refusal surfaces in Flush.
    EXPECT_THROW(service.Flush(), std::runtime_error);
    std::ifstream kept(elsewhere);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "kept\n");
    fs::remove_all(folder);
}

} // namespace
