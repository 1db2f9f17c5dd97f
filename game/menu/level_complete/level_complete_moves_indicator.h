#pragma once
// One move count on the level-complete screen: a number, its caption and an icon, shown bright
// when the count was achieved and muted when not.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace engine {
class CanvasGroup;
class Image;
class Label;
class Node;
} // namespace engine

namespace vantor::menu {

class LevelCompleteMovesIndicator : public engine::Component {
public:

    // Transparent, coloured Fg when applied and Deco otherwise; an unknown count (negative) shows a dash.
    void Init(int value, bool isApplied);
    // Changes the number only, keeping colour and fade.
    void ShowValue(int value);
    void FadeIn(float duration);
    // Shown in full at once, without the fade.
    void ShowAtOnce();
    bool IsApplied() const { return applied; }
    // The count as the player sees it: "shows" its number, "colour" "fg" or "muted" when number,
    // caption and mark all have that colour ("mixed" or "other" when not), "alpha" its fade.
    nlohmann::ordered_json Described() const;

    // Caption from `titleKey`, laid out in a box of the given size under `parent`.
    static LevelCompleteMovesIndicator* Build(const std::string& name, engine::Node* parent,
                                              const std::string& titleKey, float width);

private:
    engine::Label* Value = nullptr;
    engine::Label* Title = nullptr;
    engine::Image* Icon = nullptr;
    engine::CanvasGroup* CanvasGroup = nullptr;
    bool applied = false;
    engine::Tween fade;
};

} // namespace vantor::menu
