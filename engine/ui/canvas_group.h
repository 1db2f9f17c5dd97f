#pragma once
// Opacity and touch switches for a subtree; nested groups multiply alpha and AND their switches.
#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace engine {

class Node;

class CanvasGroup : public CloneableComponent<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;  // false: the subtree is invisible to pointers
    bool ignoreParentGroups = false;

    // Products over the node and its ancestors' enabled groups (stopping at ignoreParentGroups).
    static float EffectiveAlpha(const Node* node);
    static bool EffectiveInteractable(const Node* node);
    static bool EffectiveBlocksRaycasts(const Node* node);

    // Tweens alpha to `to`. The fade's target is this group, so it dies with the group (or its node)
    // and KillTarget(group) stops it. A new fade replaces the group's earlier fades that play on their
    // own, so two owners never fight over the alpha; fades inside a sequence keep to its timeline.
    Tween Fade(float to, float duration);
};

} // namespace engine
