#pragma once
// A view of the world: orthographic (orthographicSize = half the view height) or perspective.
// Screen points are pixels of the render target with the origin at the bottom-left, y up.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;   // half the view height in world units
    float fieldOfView = 60;       // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor = Color(0.19f, 0.3f, 0.47f, 1);
    bool clearToBackground = true; // clears the target before drawing (the first camera always does)
    float depth = 0;               // cameras draw in increasing depth
    uint32_t cullingMask = 0xFFFFFFFFu; // layers this camera draws
    Rect viewportRect{0, 0, 1, 1};  // fraction of the target

    // The camera tagged as main: the first enabled, active camera that was set as main, else the first camera.
    static Camera* main();
    static void SetMain(Camera* camera);
    static const std::vector<Camera*>& AllCameras();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // x, y in screen pixels, z the distance from the camera (orthographic: ignored but kept).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // x, y in screen pixels, z the distance from the camera along its forward axis.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // World to normalised device coordinates (-1..1, y up).
    Matrix4x4 viewProjection() const;

    Camera() = default;
    Camera(const Camera& o);
    ~Camera() override;
    std::unique_ptr<Component> Clone() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
