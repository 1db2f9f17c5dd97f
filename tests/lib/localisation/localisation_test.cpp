/*
 * Follows a device locale string to the text a label shows: locale to country code, code to a text
 * set in an archive, key to string. The fixture writes a real archive into a temporary folder,
 * points the platform's streaming assets path at it and steps the manager's Init routine frame by
 * frame. Tests put sets, settings and locale source in place first and call RunInit after that,
 * then look texts up. Engine and platform state is shared by the whole process, so the fixture
 * resets it on both sides of a test.
 */
#include "lib/localisation/localisation_manager.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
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
#include "engine/ui/label.h"
#include "lib/application/content_manager.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/settings/game_config.h"
#include "tests/support/engine_state.h"

using namespace spectrel::localisation;
using spectrel::application::ContentManager;

namespace {

// GameSettings() hands out the same shared object on each call, so a field a test sets through
// provider->settings is seen by whoever asks the provider afterwards.
class FixedSettings : public spectrel::settings::IGameSettingsProvider {
public:
    std::shared_ptr<spectrel::settings::GameSettings> settings = std::make_shared<spectrel::settings::GameSettings>();
    std::string Version() const override { return "test"; }
    std::shared_ptr<spectrel::settings::GameSettings> GameSettings() const override { return settings; }
};

// Keeps the items in the given order and keeps duplicates, which the test for repeated keys
// depends on.
LocalisedText MakeSet(const std::string& language, std::vector<std::pair<std::string, std::string>> items)
{
    LocalisedText set;
    set.Language = language;
    for (auto& [key, value] : items) set.StringValues.push_back({key, value, "menu"});
    return set;
}

class LocalisationTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::shared_ptr<FixedSettings> provider = std::make_shared<FixedSettings>();
    // Points at a component on the "Managers" node and is assigned afresh by SetUp for each test.
    LocalisationManager* manager = nullptr;

    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        // The process id keeps test processes running at the same time out of each other's folder;
        // remove_all clears what an earlier process with the same id may have left.
        folder = std::filesystem::temp_directory_path() / ("vantor_localisation_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::Platform::SetStreamingAssetsPath(folder.string());
        engine::Node* root = engine::Node::Create("Managers");
        // The settings provider is in place before the localisation manager is added, so the
        // manager can find its settings from the start.
        root->AddComponent<spectrel::settings::GameConfigManager>()->GameSettingsProviderAsset = provider;
        root->AddComponent<ContentManager>();
        manager = root->AddComponent<LocalisationManager>();
    }
    void TearDown() override
    {
        // The engine state goes first, while the platform path and the folder its content came
        // from still exist.
        engine::testing::ResetEngineState();
        engine::Platform::Reset();
        std::filesystem::remove_all(folder);
    }

    // A "localisation" archive with one set per given language, each holding "greeting".
    void WriteSets(const std::vector<std::pair<std::string, std::string>>& greetings)
    {
        // A set becomes one archive entry named after its code: {"esMX", "Hola"} is stored as
        // LocalisedText/esMX.json with the single key "greeting".
        engine::ArchiveWriter writer;
        for (const auto& [code, greeting] : greetings)
            writer.AddText("LocalisedText/" + code + ".json", nlohmann::ordered_json(MakeSet(code, {{"greeting", greeting}})).dump());
        // A failed ASSERT returns from this helper alone; the test body goes on with the failure
        // recorded. The same holds for RunInit.
        ASSERT_TRUE(writer.Write((folder / "localisation").string()));
    }

    void Frame()
    {
        engine::StepFrame(1.0f / 60);
        engine::FinishFrame();
    }

    // Runs Init to its end by stepping frames. The limit of 10 frames turns an Init that does not
    // finish into a failed test instead of a hang. It can be called again in the same test to load
    // for another locale.
    void RunInit()
    {
        engine::RoutineHandle handle = manager->StartRoutine(manager->Init());
        for (int i = 0; i < 10 && handle.IsRunning(); ++i) Frame();
        ASSERT_FALSE(handle.IsRunning());
    }
};

// Chains both mappings, locale to system language and that to country code. A language without
// texts of its own, such as "nl_NL", and an empty locale both end at enUK.
TEST(SystemLanguageTest, DeviceLanguagesMapToTheGamesLanguages)
{
    struct Case {
        const char* locale;
        CountryCode code;
    };
    // Both separators and an encoding suffix are accepted. In this table region and script matter
    // for Chinese alone: "zh_TW" and "zh-Hant" give zhHK, plain "zh" gives zhCN, while "es" and
    // "es_AR" both give esMX.
    const Case cases[] = {
        {"ca_ES.UTF-8", CountryCode::esMX}, {"es", CountryCode::esMX},      {"es_AR", CountryCode::esMX},
        {"zh", CountryCode::zhCN},          {"zh_CN", CountryCode::zhCN},   {"zh-Hans", CountryCode::zhCN},
        {"zh-Hant", CountryCode::zhHK},     {"zh_TW", CountryCode::zhHK},   {"zh_HK.UTF-8", CountryCode::zhHK},
        {"fr_CA", CountryCode::frFR},       {"de", CountryCode::deDE},      {"it", CountryCode::itIT},
        {"ja_JP", CountryCode::jaJP},       {"ko", CountryCode::koKR},      {"pt_PT", CountryCode::ptBR},
        {"ru", CountryCode::ruRU},          {"nl_NL", CountryCode::enUK},   {"en_GB", CountryCode::enUK},
        {"sv", CountryCode::enUK},          {"", CountryCode::enUK},        {"C", CountryCode::enUK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountryCodeForSystemLanguage(SystemLanguageFromLocale(c.locale)), c.code) << "'" << c.locale << "'";
}

TEST(LocalisedTextTest, LookupIsExactAndTheFirstDuplicateWins)
{
    LocalisedText set = MakeSet("enUK", {{"menu_play", "Play"}, {"menu_play", "Later"}, {"Menu_Replay", "Replay"}});
    EXPECT_EQ(set.GetValueById("menu_play"), "Play");
    // Case counts: the stored key is "Menu_Replay", so "menu_replay" is missing. The fallback text
    // is built from the set's language and the key asked for.
    EXPECT_EQ(set.GetValueById("menu_replay"), "enUK - menu_replay MISSING");
    // An empty key goes through the same pattern, which leaves two spaces after the dash.
    EXPECT_EQ(set.GetValueById(""), "enUK -  MISSING");
    // The item lookup signals a missing key with null, where the value lookup returns a readable
    // message.
    ASSERT_NE(set.GetLocalisedTextItemById("Menu_Replay"), nullptr);
    EXPECT_EQ(set.GetLocalisedTextItemById("menu_replay"), nullptr);
}

TEST_F(LocalisationTest, TheDeviceLanguageChoosesTheSetAndItsTextsAreFound)
{
    WriteSets({{"enUK", "Hello"}, {"esMX", "Hola"}, {"koKR", "안녕하세요"}});
    // Replaces the system's own locale, so the result doesn't depend on the machine running the
    // test.
    manager->SystemLocaleSource = [] { return "ca_ES"; };
    RunInit();
    EXPECT_EQ(manager->CountryCode, CountryCode::esMX);
    EXPECT_EQ(manager->GetValueByKey("greeting"), "Hola");
    EXPECT_EQ(manager->GetValueByKey("farewell"), "esMX - farewell MISSING");
}

TEST_F(LocalisationTest, AnOverrideInTheSettingsWinsOverTheDevice)
{
    WriteSets({{"enUK", "Hello"}, {"koKR", "안녕하세요"}});
    provider->settings->OverrideLanguage = true;
    provider->settings->Language = CountryCode::koKR;
    // Without the override this locale would give enUK, whose set is in the archive too, so the
    // Korean text can come from the override alone.
    manager->SystemLocaleSource = [] { return "nl_NL"; };
    RunInit();
    EXPECT_EQ(manager->CountryCode, CountryCode::koKR);
    EXPECT_EQ(manager->GetValueByKey("greeting"), "안녕하세요");
}

TEST_F(LocalisationTest, MarkedTextsStartWithAStarAndMissingTextsDoNot)
{
    WriteSets({{"enUK", "Hello"}});
    provider->settings->MarkLocalizedText = true;
    manager->SystemLocaleSource = [] { return "nl_NL"; };
    RunInit();
    // The star goes in front of found texts; the message for a missing key stays as it is.
    EXPECT_EQ(manager->GetValueByKey("greeting"), "*Hello");
    EXPECT_EQ(manager->GetValueByKey("nope"), "enUK - nope MISSING");
}

TEST_F(LocalisationTest, WithoutASetForTheLanguageLookupsShowTheKeyAsMissing)
{
    WriteSets({{"enUK", "Hello"}}); // no German set in the archive
    manager->SystemLocaleSource = [] { return "de_DE"; };
    RunInit();
    // There is no fallback to the enUK set even though it was written. The country code stays
    // deDE, and the missing text names that code.
    EXPECT_EQ(manager->GetLocalisedText(), nullptr);
    EXPECT_EQ(manager->GetValueByKey("greeting"), "deDE - greeting MISSING");
}

TEST_F(LocalisationTest, LabelsShowTheirKeysTextAndChangeAtOnceWithSetKey)
{
    WriteSets({{"ruRU", "Привет"}});
    manager->SystemLocaleSource = [] { return "ru_RU.UTF-8"; };
    RunInit();

    engine::Node* labelNode = engine::Node::Create("Title");
    engine::Node* child = engine::Node::Create("Text", labelNode);
    auto* label = child->AddComponent<engine::Label>();
    // The behaviour sits on the parent and the label on its child, so the label has to be found
    // below the behaviour's node.
    auto* behaviour = labelNode->AddComponent<LocalisedTextBehaviour>();
    behaviour->Key = "greeting";
    behaviour->IsUppercase = true;
    Frame(); // first frame applies the key
    EXPECT_EQ(label->text, "ПРИВЕТ");
    behaviour->SetKey("other");
    // No frame runs between SetKey and this check, so the text must change inside the call.
    // Uppercasing covers the whole missing message, language code included, and above it covers
    // Cyrillic letters.
    EXPECT_EQ(label->text, "RURU - OTHER MISSING");

    // A copy of the label's object drives its own label, not the original's.
    engine::Node* copy = engine::Node::Instantiate(*labelNode);
    auto* copyBehaviour = copy->GetComponent<LocalisedTextBehaviour>();
    auto* copyLabel = copy->GetComponentInChildren<engine::Label>(true);
    ASSERT_NE(copyBehaviour, nullptr);
    ASSERT_NE(copyLabel, nullptr);
    copyBehaviour->SetKey("greeting");
    EXPECT_EQ(copyLabel->text, "ПРИВЕТ");
    EXPECT_EQ(label->text, "RURU - OTHER MISSING");
}

TEST_F(LocalisationTest, CjkLabelsKeepTheirLargestSize)
{
    struct Case {
        CountryCode code;
        bool ignoresBestFit;
    };
    // Korean is the exception among these East Asian languages: it keeps best fit, like English
    // and Russian.
    const Case cases[] = {{CountryCode::jaJP, true}, {CountryCode::zhCN, true}, {CountryCode::zhHK, true},
                          {CountryCode::koKR, false}, {CountryCode::enUK, false}, {CountryCode::ruRU, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.code));
        EXPECT_EQ(LocalisationManager::IgnoreBestFit(c.code), c.ignoresBestFit);
        // Sets the code directly, without archive or Init, since this behaviour needs no texts.
        manager->CountryCode = c.code;
        engine::Node* n = engine::Node::Create("Label");
        auto* label = n->AddComponent<engine::Label>();
        label->enableAutoSizing = true;
        label->fontSize = 30;
        label->fontSizeMax = 64;
        n->AddComponent<LanguageOverridesBestFit>();
        Frame();
        // For jaJP auto sizing goes off and the size rises from 30 to the maximum, 64; for enUK it
        // stays on and the size stays 30.
        EXPECT_EQ(label->enableAutoSizing, !c.ignoresBestFit);
        EXPECT_EQ(label->fontSize, c.ignoresBestFit ? 64 : 30);
    }
}

TEST_F(LocalisationTest, TheManagerSurvivesASceneChange)
{
    WriteSets({{"enUK", "Hello"}});
    manager->SystemLocaleSource = [] { return "en_GB"; };
    RunInit();
    engine::SceneManager::RegisterScene(1, "Menu", [] { engine::Node::Create("MenuRoot"); });
    engine::SceneManager::LoadScene(1);
    Frame();
    // The same instance must still answer with its loaded text, without a second RunInit. Finding
    // MenuRoot below proves that the scene really changed.
    ASSERT_EQ(LocalisationManager::Instance(), manager);
    EXPECT_EQ(manager->GetValueByKey("greeting"), "Hello");
    EXPECT_NE(engine::SceneManager::FindNode("MenuRoot"), nullptr);
}

// From the locale the system reports to the text set loaded, through the platform's own reading of it.
TEST_F(LocalisationTest, TheSystemLocaleChoosesTheTextSetWithItsRegion)
{
    WriteSets({{"enUK", "Hello"}, {"zhCN", "你好"}, {"zhHK", "妳好"}});
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    // The other variables could take precedence over LANG, so all four are cleared. An empty
    // optional records a variable that was not set, as distinct from one set to an empty string.
    for (const char* v : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        const char* value = std::getenv(v);
        saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(v);
    }
    struct Case {
        const char* lang;
        CountryCode code;
        const char* locale; // as the log names it
    };
    const Case cases[] = {
        {"zh_TW.UTF-8", CountryCode::zhHK, "zh_TW"}, {"zh_HK", CountryCode::zhHK, "zh_HK"},
        {"zh_MO.UTF-8", CountryCode::zhHK, "zh_MO"}, {"zh_Hant", CountryCode::zhHK, "zh_Hant"},
        {"zh_CN.UTF-8", CountryCode::zhCN, "zh_CN"}, {"zh_SG", CountryCode::zhCN, "zh_SG"},
        {"zh", CountryCode::zhCN, "zh"},             {"zh_Hans", CountryCode::zhCN, "zh_Hans"},
        {"en_US.UTF-8", CountryCode::enUK, "en_US"},
    };
    engine::Log::SetCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        setenv("LANG", c.lang, 1);
        // Without this, a log line from an earlier pass could satisfy the check below.
        engine::Log::ClearCaptured();
        // The same manager is initialised again on each pass, so a new locale must replace the set
        // loaded before, as in the step from "zh_Hant" to "zh_CN.UTF-8".
        RunInit();
        EXPECT_EQ(manager->CountryCode, c.code);
        EXPECT_EQ(manager->GetValueByKey("greeting"), c.code == CountryCode::zhHK   ? "妳好"
                                                      : c.code == CountryCode::zhCN ? "你好"
                                                                                    : "Hello");
        EXPECT_TRUE(engine::Log::CapturedContains("LocalisationManager: text set " + ToString(c.code) +
                                                  " for the system locale \"" + c.locale + "\""));
    }
    engine::Log::SetCapture(false);
    // The environment belongs to the whole process, so later tests would otherwise run with the
    // last locale set here.
    for (const auto& [name, value] : saved)
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
}

} // namespace
