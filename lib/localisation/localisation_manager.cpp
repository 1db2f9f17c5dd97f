/*
 * Chooses the language and holds the text set that key lookups read. Init first settles
 * CountryCode, from the settings override or else from the device locale, then waits while the
 * content manager loads the set of that name. The load's callback stores the set for
 * GetValueByKey. Until one is stored, a lookup returns a visible missing-key text built from
 * CountryCode.
 */
#include "lib/localisation/localisation_manager.h"

#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "lib/application/content_manager.h"
#include "lib/settings/game_config.h"

namespace spectrel::localisation {

void LocalisationManager::OnAwake() { engine::SceneManager::DontDestroyOnLoad(node()); }

engine::Routine LocalisationManager::Init()
{
    // Has to come before the load, which uses CountryCode as the asset name.
    CountryCode = getSystemLanguageAsCountryCode();
    co_await loadLocalisedText();
}

localisation::CountryCode LocalisationManager::getSystemLanguageAsCountryCode() const
{
    if (auto* config = settings::GameConfigManager::Instance())
        if (auto gameSettings = config->GameSettings(); gameSettings && gameSettings->OverrideLanguage) {
            engine::Log::Info("LocalisationManager: text set " + ToString(gameSettings->Language) +
                              " from the language setting");
            return gameSettings->Language;
        }
    // Without a source the locale is empty, which maps to Unknown and from there to enUK.
    const std::string locale = SystemLocaleSource ? SystemLocaleSource() : std::string();
    const localisation::CountryCode code = CountryCodeForSystemLanguage(SystemLanguageFromLocale(locale));
    engine::Log::Info("LocalisationManager: text set " + ToString(code) + " for the system locale \"" + locale + "\"");
    return code;
}

engine::Routine LocalisationManager::loadLocalisedText()
{
    application::ContentManager* content = ContentManager ? ContentManager : application::ContentManager::Instance();
    if (content == nullptr) co_return;
    // The callback captures a raw this, so the manager has to outlive the load; OnAwake keeps it
    // across scene changes.
    co_await content->LoadAsset<LocalisedText>(
        application::ContentManager::LocalisationAssetBundleName, ToString(CountryCode),
        [this](std::shared_ptr<LocalisedText> asset) { OnGetLocalisedText(std::move(asset)); }, false, false);
}

void LocalisationManager::OnGetLocalisedText(std::shared_ptr<LocalisedText> asset)
{
    // A null asset leaves the set already held in place.
    if (asset) localisedText = std::move(asset);
}

std::string LocalisationManager::GetValueByKey(const std::string& key) const
{
    // No set loaded (a missing archive): show the key as missing rather than fail.
    if (!localisedText) return ToString(CountryCode) + " - " + key + " MISSING";
    return localisedText->GetValueById(key);
}

bool LocalisationManager::IgnoreBestFit(localisation::CountryCode code)
{
    return code == localisation::CountryCode::jaJP || code == localisation::CountryCode::zhCN ||
           code == localisation::CountryCode::zhHK;
}

} // namespace spectrel::localisation
