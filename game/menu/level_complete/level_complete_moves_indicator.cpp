/*
 * Builds and drives one captioned number on the level-complete screen. Build makes the widgets
 * that the other methods use without null checks, so it has to come first. Init then sets colours
 * and number and leaves the group transparent, so the count is seen only after FadeIn or
 * ShowAtOnce. These three share one fade tween and kill a live one before going on, so an old fade
 * cannot overwrite the new alpha.
 */
#include "game/menu/level_complete/level_complete_moves_indicator.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/scene/node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/menu/menu_widgets.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using spectrel::ui::ManagedColor;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::ui::UiFactory;

namespace {

// Keeps the element's style key in step, so a later theme change keeps the choice.
void Recolour(engine::Graphic* graphic, ManagedColorKey key)
{
    // The component is optional: a graphic without one has no key to update and just takes the
    // colour below.
    if (auto* managed = graphic->node()->GetComponent<ManagedColor>()) managed->Key = key;
    graphic->color = StyleManager::ThemeColor(key);
}

} // namespace

// Prepares the indicator for a new result and can be called again on the same widgets. The old
// fade is killed first, as it would go on raising the alpha after it is set to 0 here.
void LevelCompleteMovesIndicator::Init(int value, bool isApplied)
{
    applied = isApplied;
    if (fade.Valid()) fade.Kill();
    CanvasGroup->alpha = 0;
    const ManagedColorKey key = isApplied ? ManagedColorKey::Fg : ManagedColorKey::Muted;
    Recolour(Title, key);
    Recolour(Value, key);
    Recolour(Icon, key);
    ShowValue(value);
}

void LevelCompleteMovesIndicator::ShowValue(int value)
{
    // Zero is a real count and prints as 0; a negative one such as -1 gives the dash.
    Value->SetText(value < 0 ? std::string("\u2013") : std::to_string(value));
}

void LevelCompleteMovesIndicator::FadeIn(float duration)
{
    if (fade.Valid()) fade.Kill();
    // The handle is kept so that Init, ShowAtOnce or another FadeIn can stop this fade midway.
    fade = CanvasGroup->Fade(1, duration);
}

nlohmann::ordered_json LevelCompleteMovesIndicator::Described() const
{
    // Alpha is left out, so a half-faded colour still matches. Channels 0.5 and 0.50005 count as
    // equal, 0.5 and 0.501 do not.
    auto same = [](engine::Color a, engine::Color b) {
        return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
    };
    const engine::Color shown = Value->color;
    // Fg is tested first, so a theme that gives both keys one colour reports "fg".
    std::string colour = same(shown, StyleManager::ThemeColor(ManagedColorKey::Fg))      ? "fg"
                         : same(shown, StyleManager::ThemeColor(ManagedColorKey::Muted)) ? "muted"
                                                                                         : "other";
    // Overrides the name found for the number: a number in Fg beside an icon in Muted is "mixed".
    if (!same(Title->color, shown) || !same(Icon->color, shown)) colour = "mixed";
    return {{"shows", Value->text}, {"colour", colour}, {"alpha", CanvasGroup->alpha}};
}

void LevelCompleteMovesIndicator::ShowAtOnce()
{
    // A fade left running would set the alpha back to a partial value on its next step.
    if (fade.Valid()) fade.Kill();
    CanvasGroup->alpha = 1;
}

// The root starts at the middle of the parent; the caller moves it to its place in the row
// afterwards.
LevelCompleteMovesIndicator* LevelCompleteMovesIndicator::Build(const std::string& name, engine::Node* parent,
                                                                const std::string& titleKey, float width)
{
    engine::Node* root = UiFactory::Anchored(name, parent, {0.5f, 0.5f}, {width, 330});
    auto* indicator = root->AddComponent<LevelCompleteMovesIndicator>();
    indicator->CanvasGroup = UiFactory::Group(root);

    // A small mark under the caption; above the number it would read as part of a digit.
    engine::Node* icon = UiFactory::Anchored("Icon", root, {0.5f, 0}, {18, 18}, {0, 0});
    indicator->Icon = UiFactory::AddImage(icon, ManagedColorKey::Fg);
    MakeRound(indicator->Icon);
    indicator->Icon->raycastTarget = false;

    engine::Node* value = UiFactory::Anchored("Value", root, {0.5f, 1}, {width, 190}, {0, -20});
    indicator->Value = UiFactory::AddLabel(value, ManagedColorKey::Fg, spectrel::ui::Type::Hero);
    indicator->Value->enableWordWrapping = false;
    // With wrapping off, a long number shrinks from Hero towards Heading instead of breaking into
    // two lines.
    indicator->Value->enableAutoSizing = true;
    indicator->Value->fontSizeMin = spectrel::ui::Type::Heading;
    indicator->Value->fontSizeMax = spectrel::ui::Type::Hero;

    engine::Node* title = UiFactory::Anchored("Title", root, {0.5f, 0}, {width, 70}, {0, 30});
    indicator->Title = UiFactory::AddLabel(title, ManagedColorKey::Fg, spectrel::ui::Type::Label);
    indicator->Title->upperCase = true;
    indicator->Title->enableWordWrapping = false;
    indicator->Title->enableAutoSizing = true;
    indicator->Title->fontSizeMin = spectrel::ui::Type::Caption;
    indicator->Title->fontSizeMax = spectrel::ui::Type::Label;
    auto* localised = title->AddComponent<spectrel::localisation::LocalisedTextBehaviour>();
    // The label is handed over before SetKey, so the behaviour already has its target when the key
    // arrives.
    localised->text = indicator->Title;
    localised->IsUppercase = true;
    localised->SetKey(titleKey);
    return indicator;
}

} // namespace vantor::menu
