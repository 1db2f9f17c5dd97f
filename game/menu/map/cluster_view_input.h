#pragma once
// Drags, flicks and the wheel move the map along its line of clusters (upwards in portrait,
// rightwards in landscape); beyond the first or last cluster it eases back.
#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"
#include "game/menu/map/map_types.h"

namespace vantor::menu {

class ClusterViewInputManager : public engine::Component,
                                public engine::IBeginDragHandler,
                                public engine::IDragHandler,
                                public engine::IEndDragHandler {
public:
    // Moves `view`; `taps` is the group of everything on the map a tap can reach.
    static ClusterViewInputManager* Build(engine::Node* on, engine::RectTransform* view, engine::CanvasGroup* taps);

    float minScrollYPosition = 0, maxScrollYPosition = 0;
    float WheelStep = 120;

    // Drags, the wheel and taps on the map's packs and clusters; while off, a touch on the map
    // reaches none of them.
    bool IsInputEnabled() const { return inputEnabled; }
    void SetInputEnabled(bool on);
    // The line the clusters stand on and the view's scale: positions along it stay the same
    // whichever way it runs.
    void SetLayout(bool sideways, float scale, engine::Vector2 offset);
    bool Sideways() const { return sideways; }

    void SetPosition(float initialY, float bottomY, float topY);
    void SetPosition(float y);
    engine::Routine ScrollToPosition(float y);
    // The view's place along the line (the negative of the position shown at the centre).
    float ViewY() const { return viewY; }
    bool IsDragging() const { return dragging; }
    // One frame of the free movement: limits, friction, glide.
    void Glide(float deltaTime);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

protected:
    void Update() override;

private:
    void SetViewY(float y);

    engine::RectTransform* view = nullptr; // the moving content
    engine::CanvasGroup* taps = nullptr;
    bool inputEnabled = false;
    bool sideways = false;
    float scale = 1;
    engine::Vector2 offset;
    float viewY = 0;
    bool dragging = false;
    float velocity = 0;
    float previousY = 0;
};

} // namespace vantor::menu
