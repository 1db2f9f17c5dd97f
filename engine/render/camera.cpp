/*
 * Keeps the list of enabled cameras and turns each camera's settings into matrices and point
 * conversions. A world point goes through the view matrix, then the projection to -1..1, then to
 * viewport fractions and finally pixels; the way back undoes those steps by hand instead of
 * inverting the projection. TargetTransform::ForCamera folds the whole forward chain into one
 * matrix for drawing. Both directions must use the same aspect and field of view, or picking no
 * longer agrees with what is drawn.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_math.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace engine {

namespace {
std::vector<Camera*>& Cameras()
{
    static std::vector<Camera*> list;
    return list;
}
// May point to a disabled camera, so main() checks it against the list before returning it.
Camera* mainCamera = nullptr;
} // namespace

// Copies the settings only: the new camera joins the list when its own OnEnable runs, and it does
// not become the main one.
Camera::Camera(const Camera& o)
    : Component(o), orthographic(o.orthographic), orthographicSize(o.orthographicSize), fieldOfView(o.fieldOfView),
      nearClipPlane(o.nearClipPlane), farClipPlane(o.farClipPlane), backgroundColor(o.backgroundColor),
      clearToBackground(o.clearToBackground), depth(o.depth), cullingMask(o.cullingMask), viewportRect(o.viewportRect)
{
}

// Both the list entry and the main pointer must go, or main() and AllCameras() would hand out a
// dangling pointer. Erasing is harmless when OnDisable has already removed the camera.
Camera::~Camera()
{
    auto& list = Cameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (mainCamera == this) mainCamera = nullptr;
}

std::unique_ptr<Component> Camera::Clone() const { return std::make_unique<Camera>(*this); }

void Camera::OnEnable()
{
    auto& list = Cameras();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

// Leaves mainCamera alone, so a main camera that is switched off and on again is main once more.
void Camera::OnDisable()
{
    auto& list = Cameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera* Camera::main()
{
    auto& list = Cameras();
    if (mainCamera && std::find(list.begin(), list.end(), mainCamera) != list.end()) return mainCamera;
    return list.empty() ? nullptr : list.front();
}

void Camera::SetMain(Camera* camera) { mainCamera = camera; }

const std::vector<Camera*>& Camera::AllCameras() { return Cameras(); }

// A width of 0.5 on a 540 pixel target gives 270. The minimum of 1 keeps aspect() and
// ScreenToViewportPoint from dividing by zero.
int Camera::pixelWidth() const { return std::max(1, int(std::lround(viewportRect.width * Renderer::ScreenWidth()))); }
int Camera::pixelHeight() const { return std::max(1, int(std::lround(viewportRect.height * Renderer::ScreenHeight()))); }
float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const
{
    if (!node()) return Matrix4x4::Identity();
    // The node's scale is left out, so scaling a camera's node does not zoom its view.
    return Matrix4x4::TRS(node()->position(), node()->rotation(), Vector3::one()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const
{
    // Camera space looks along +z with y up; clip w is 1 (orthographic) or the view depth.
    Matrix4x4 p;
    float n = nearClipPlane, f = farClipPlane;
    // Equal clip planes would divide by zero below.
    float range = (f - n) != 0 ? (f - n) : 1;
    if (orthographic) {
        float half = orthographicSize != 0 ? orthographicSize : 1e-6f;
        p.at(0, 0) = 1.0f / (half * aspect());
        p.at(1, 1) = 1.0f / half;
        // Depth n lands on -1 and depth f on 1, here and in the perspective branch after its
        // divide.
        p.at(2, 2) = 2.0f / range;
        p.at(2, 3) = -(f + n) / range;
    } else {
        float t = std::tan(fieldOfView * 0.5f * Deg2Rad);
        p.at(0, 0) = 1.0f / (t * aspect());
        p.at(1, 1) = 1.0f / t;
        p.at(2, 2) = (f + n) / range;
        p.at(2, 3) = -2.0f * f * n / range;
        // Puts the view depth into clip w, so the later divide shrinks distant points.
        p.at(3, 2) = 1;
        p.at(3, 3) = 0;
    }
    return p;
}

Matrix4x4 Camera::viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

Vector3 Camera::WorldToViewportPoint(Vector3 world) const
{
    Vector3 cam = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector3 ndc = projectionMatrix().MultiplyPoint(cam);
    // z is the distance in camera space, not the projected depth, which is what
    // ViewportToWorldPoint expects back.
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, cam.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const
{
    Vector3 v = WorldToViewportPoint(world);
    return {viewportRect.x * Renderer::ScreenWidth() + v.x * pixelWidth(),
            viewportRect.y * Renderer::ScreenHeight() + v.y * pixelHeight(), v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const
{
    return {(screen.x - viewportRect.x * Renderer::ScreenWidth()) / pixelWidth(),
            (screen.y - viewportRect.y * Renderer::ScreenHeight()) / pixelHeight(), screen.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const
{
    float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
    Vector3 cam;
    if (orthographic) {
        // With size 5, a viewport y of 0.75 becomes ny 0.5 and lies 2.5 units above the centre.
        cam = {nx * orthographicSize * aspect(), ny * orthographicSize, viewport.z};
    } else {
        float t = std::tan(fieldOfView * 0.5f * Deg2Rad);
        // The half height of the view grows with distance: at 60 degrees and z 10 it is about
        // 5.77. At z 0 every point falls on the camera itself.
        cam = {nx * viewport.z * t * aspect(), ny * viewport.z * t, viewport.z};
    }
    if (!node()) return cam;
    return Matrix4x4::TRS(node()->position(), node()->rotation(), Vector3::one()).MultiplyPoint3x4(cam);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

TargetTransform TargetTransform::ForCamera(const Camera& camera, int targetWidth, int targetHeight)
{
    // Clip space to SDL pixels (y down). The offsets are added as multiples of clip w, so the
    // same matrix is exact after the perspective divide.
    float pw = camera.viewportRect.width * targetWidth, ph = camera.viewportRect.height * targetHeight;
    // The offsets are the viewport's centre, with y measured from the top. For the lower half of a
    // 540 by 960 target they are 270 and 720.
    float offX = camera.viewportRect.x * targetWidth + 0.5f * pw;
    float offY = float(targetHeight) - camera.viewportRect.y * targetHeight - 0.5f * ph;
    // The aspect in this matrix comes from the Renderer's screen size, so the target size passed
    // in has to have the same proportions.
    Matrix4x4 vp = camera.viewProjection();
    TargetTransform out;
    for (int col = 0; col < 4; ++col) {
        out.m.at(0, col) = 0.5f * pw * vp.at(0, col) + offX * vp.at(3, col);
        out.m.at(1, col) = -0.5f * ph * vp.at(1, col) + offY * vp.at(3, col);
        out.m.at(2, col) = vp.at(2, col);
        out.m.at(3, col) = vp.at(3, col);
    }
    out.perspective = !camera.orthographic;
    return out;
}

} // namespace engine
