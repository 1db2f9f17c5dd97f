/*
 * Combines the CanvasGroups from a node up to its root into one alpha or switch, and fades a
 * group's alpha. The queries share one upward walk that hands each enabled group to a callback;
 * with no groups they give 1 or true.
 */
#include "engine/ui/canvas_group.h"

#include "engine/scene/node.h"

namespace engine {

namespace {
template <typename F>
void ForGroups(const Node* node, F&& f)
{
    for (const Node* n = node; n; n = n->parent()) {
        bool stop = false;
        for (CanvasGroup* g : n->GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) continue;
            f(*g);
            // Stops only after this node's groups are done, so the group's own value still counts.
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::EffectiveAlpha(const Node* node)
{
    float a = 1;
    ForGroups(node, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const Node* node)
{
    bool on = true;
    ForGroups(node, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

Tween CanvasGroup::Fade(float to, float duration)
{
    // Must come before the new tween is made, or it could be stopped too.
    TweenManager::KillFreeTweens(static_cast<const Component*>(this));
    return Tween::Alpha([this] { return alpha; }, [this](float a) { alpha = a; }, to, duration).SetTarget(this);
}

bool CanvasGroup::EffectiveBlocksRaycasts(const Node* node)
{
    bool on = true;
    ForGroups(node, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

} // namespace engine
