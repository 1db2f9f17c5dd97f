/*
 * Keeps a component in the renderer's list between enable and disable, its destructor removing one
 * still registered, and sorts it by node z.
 */
#include "engine/render/renderer_component.h"

#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace engine {

RendererComponent::~RendererComponent()
{
    if (registered) Renderer::Unregister(this);
}

float RendererComponent::SortDepth() const
{
    return node() ? node()->position().z : 0.0f;
}

void RendererComponent::OnEnable()
{
    Renderer::Register(this);
}

void RendererComponent::OnDisable()
{
    Renderer::Unregister(this);
}

} // namespace engine
