#pragma once
// A thick polyline (optionally closed) drawn as triangles with mitred joins.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer_component.h"
#include "engine/scene/node.h"

namespace engine {

enum class LineAlignment { View, TransformZ };

class LineRenderer : public RendererComponent {
public:
    std::vector<Vector3> positions; // local to the node unless useWorldSpace
    bool loop = false;              // joins the last point back to the first
    bool useWorldSpace = false;
    float startWidth = 1;           // world units
    float endWidth = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    LineAlignment alignment = LineAlignment::View; // both face the 2D view here

    int positionCount() const { return int(positions.size()); }
    void SetPositions(std::vector<Vector3> points)
    {
        positions = std::move(points);
        Node::MarkChanged();
    }
    void SetPosition(int index, Vector3 p)
    {
        if (index < 0 || index >= positionCount()) return;
        positions[index] = p;
        Node::MarkChanged();
    }
    Vector3 GetPosition(int index) const { return index >= 0 && index < positionCount() ? positions[index] : Vector3{}; }
    void SetWidth(float w)
    {
        startWidth = endWidth = w;
        Node::MarkChanged();
    }
    void SetColor(Color c)
    {
        startColor = endColor = c;
        Node::MarkChanged();
    }

    void Submit(RenderBatch& batch, const TargetTransform& view) override;
    float SortDepth() const override;
    std::unique_ptr<Component> Clone() const override;

private:
    // Reused between frames so drawing does not allocate.
    std::vector<Vector3> worldPoints, stripVertices;
    std::vector<float> stripAlong;
};

// Builds the outline strip of a polyline in the x-y plane: two vertices per point (left, right),
// so segment i uses vertices 2i, 2i+1, 2i+2, 2i+3. Mitres are limited so sharp corners do not spike.
void BuildLineStrip(const std::vector<Vector3>& points, bool loop, float startWidth, float endWidth,
                    std::vector<Vector3>& outVertices, std::vector<float>& outAlong);

} // namespace engine
