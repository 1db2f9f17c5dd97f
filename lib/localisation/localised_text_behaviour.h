#pragma once
// Shows the localised text of a key on an interface label; LanguageOverridesBestFit keeps CJK labels
// at their largest size instead of shrinking them to fit.
#include <memory>
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Label;
}

namespace spectrel::localisation {

class LocalisedTextBehaviour : public engine::CloneableComponent<LocalisedTextBehaviour> {
public:
    engine::Label* text = nullptr; // empty: found on first use on this object or its children
    bool IsUppercase = false;
    std::string Key;
    std::string stringType;        // authoring category of the key

    // Sets the label from the loaded text set; nothing happens without a LocalisationManager.
    void Apply();
    void SetKey(const std::string& key);

    // A copy finds its own label: the original's belongs to another object.
    std::unique_ptr<engine::Component> Clone() const override;

protected:
    void Start() override { Apply(); }
};

class LanguageOverridesBestFit : public engine::CloneableComponent<LanguageOverridesBestFit> {
protected:
    void Start() override;
};

} // namespace spectrel::localisation
