#pragma once
// Something drawn in screen pixels over the world, or behind it with a negative sorting order. The
// interface's canvases are screen layers; rendering draws whatever the installed source lists and
// knows nothing else of the interface.
#include <vector>

namespace engine {

struct RenderBatch;

class ScreenLayer {
public:
    // Lays the layer out for the current screen and adds its triangles to the batch.
    virtual void SubmitScreen(RenderBatch& batch) = 0;
    virtual int ScreenSortingOrder() const = 0;

protected:
    ~ScreenLayer() = default;
};

// The screen layers to draw this frame, in draw order.
using ScreenLayerSource = std::vector<ScreenLayer*> (*)();

} // namespace engine
