#pragma once
// One move count on the level-complete screen: a number, its caption and an icon, shown bright
// when the count was achieved and muted when not.
#include <string>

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
    int XpValue = 0;
    engine::Label* Value = nullptr;
    engine::Label* Title = nullptr;
    engine::Image* Icon = nullptr;
    engine::CanvasGroup* CanvasGroup = nullptr;

    // Transparent, coloured Fg when applied and Deco otherwise; an unknown count (negative) shows a dash.
    void Init(int value, bool isApplied);
    // Changes the number only, keeping colour and fade.
    void ShowValue(int value);
    void FadeIn(float duration);
    bool IsApplied() const { return applied; }

    // Caption from `titleKey`, laid out in a box of the given size under `parent`.
    static LevelCompleteMovesIndicator* Build(const std::string& name, engine::Node* parent,
                                              const std::string& titleKey, float width);

private:
    bool applied = false;
    engine::Tween fade;
};

} // namespace vantor::menu
