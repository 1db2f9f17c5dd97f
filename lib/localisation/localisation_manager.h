#pragma once
// Picks the run's language, loads its text set from "localisation" and answers lookups by key.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "lib/localisation/country_code.h"
#include "lib/localisation/localised_text.h"
#include "lib/localisation/system_language.h"

namespace spectrel::application {
class ContentManager;
}

namespace spectrel::localisation {

class LocalisationManager : public engine::SingletonComponent<LocalisationManager> {
public:
    application::ContentManager* ContentManager = nullptr; // empty: ContentManager::Instance()
    localisation::CountryCode CountryCode = localisation::CountryCode::enUK;
    // The device locale ("zh_TW"); tests replace it.
    std::function<std::string()> SystemLocaleSource = DeviceLocale;

    // Chooses the language, then loads its text set and waits for it.
    engine::Routine Init();

    // The text for a key, or the visible missing-key text; with no text set loaded, the missing-key
    // text under the language code.
    std::string GetValueByKey(const std::string& key) const;
    const LocalisedText* GetLocalisedText() const { return localisedText.get(); }

    static std::vector<localisation::CountryCode> GetCountryCodes() { return AllCountryCodes(); }
    // Japanese and Chinese labels keep their largest size instead of shrinking to fit.
    static bool IgnoreBestFit(localisation::CountryCode code);

protected:
    void OnAwake() override;

private:
    std::shared_ptr<LocalisedText> localisedText;

    localisation::CountryCode getSystemLanguageAsCountryCode() const;
    engine::Routine loadLocalisedText();
    void OnGetLocalisedText(std::shared_ptr<LocalisedText> asset);
};

} // namespace spectrel::localisation
