#pragma once
// Opacity and touch switches for a subtree; nested groups multiply alpha and AND their switches.
#include "engine/scene/component.h"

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
};

} // namespace engine
