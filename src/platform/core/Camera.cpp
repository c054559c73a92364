/*
 * Picks an engine's main camera and converts points between world, viewport and screen space. Each
 * engine's list of cameras grows in OnEnable and shrinks in OnDisable, so it keeps enabling order.
 * Screen conversions go through viewport space, and rays are built from two converted viewport
 * points.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>

#include "Engine.h"
#include "Log.h"
#include "Reflect.h"
#include "TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(Camera)

namespace {
// One engine's enabled cameras, in enabling order; each engine keeps its own, so one engine's
// main camera is never the other's.
struct EnabledCameras : EngineSystem {
    using EngineSystem::EngineSystem;
    std::vector<Camera*> items;
};
}  // namespace

void Camera::Reflect(Fields& f) {
    f("main", main)("fieldOfView", fieldOfView).Within(1, 179);
    f("nearClipPlane", nearClipPlane).Above(0)("farClipPlane", farClipPlane);
    f("orthographic", orthographic)("orthographicSize", orthographicSize)("backgroundColor", backgroundColor);
    f("aspectOverride", aspectOverride);
}

std::string Camera::ValidateFields() const {
    // Written as a negated comparison so that a NaN plane fails too. Equal planes also fail, since
    // projectionMatrix divides by their difference.
    if (!(farClipPlane > nearClipPlane))
        return Cat("field \"farClipPlane\": must be beyond nearClipPlane (", nearClipPlane, "), got ", farClipPlane);
    return {};
}

void Camera::OnEnable() { engine().GetSystem<EnabledCameras>().items.push_back(this); }
void Camera::OnDisable() {
    EnabledCameras* cams = engine().FindSystem<EnabledCameras>();
    if (!cams) return;
    auto& v = cams->items;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

Camera* Camera::Main() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Main(*e) : nullptr;
}

Camera* Camera::Main(Engine& engine) {
    EnabledCameras* cams = engine.FindSystem<EnabledCameras>();
    if (!cams) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : cams->items) {
        // While a subtree is being deactivated, a camera whose OnDisable is still to come is
        // listed but already inactive.
        if (!c->enabledInTree()) continue;
        if (c->main) return c;
        if (!first) first = c;
    }
    return first;
}

int Camera::pixelWidth() const { return engine().screenWidth(); }
int Camera::pixelHeight() const { return engine().screenHeight(); }
float Camera::aspect() const {
    return aspectOverride > 0 ? aspectOverride : static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Mat4 Camera::worldToCameraMatrix() const {
    // Scale is left at 1, so a scaled object does not stretch the view.
    Mat4 camToWorld = math::TRS(transform()->position(), transform()->rotation(), Vec3(1));
    return glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
    float n = nearClipPlane, f = farClipPlane;
    Mat4 p(0.0f);
    if (orthographic) {
        // With orthographicSize 5 and aspect 2 the view spans y −5..5 and x −10..10.
        float h = orthographicSize, w = h * aspect();
        p[0][0] = 1.0f / w;
        p[1][1] = 1.0f / h;
        p[2][2] = 2.0f / (f - n);
        p[3][2] = -(f + n) / (f - n);
        p[3][3] = 1.0f;
    } else {
        // Left-handed: points in front have positive camera z, and w = z.
        float t = 1.0f / std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
        p[0][0] = t / aspect();
        p[1][1] = t;
        // Together with p[3][2] this takes z = n to −1 and z = f to 1 after the divide by w. For n
        // = 1, f = 3 the terms are 2 and −3: z = 1 gives −1 / 1, z = 3 gives 3 / 3.
        p[2][2] = (f + n) / (f - n);
        p[2][3] = 1.0f;
        p[3][2] = -2.0f * f * n / (f - n);
    }
    return p;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 c = worldToCameraMatrix() * Vec4(world, 1.0f);
    Vec4 clip = projectionMatrix() * c;
    float w = orthographic ? 1.0f : clip.w;
    // A point level with the camera has w = 0, which would divide by zero. The z returned is
    // camera depth, negative behind the camera.
    if (std::fabs(w) < 1e-8f) w = 1e-8f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, c.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    Vec3 local;
    if (orthographic) {
        local = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
    } else {
        float th = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
        // Half the view height at depth z is z · tan(fov / 2): with a 90° field and z = 10,
        // viewport y = 1 lies 10 units up.
        local = {nx * v.z * th * aspect(), ny * v.z * th, v.z};
    }
    return transform()->position() + transform()->rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}
Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Ray Camera::ViewportPointToRay(const Vec3& v) const {
    Vec3 a = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    // Taking a second point on the far plane serves both projections: rays spread in perspective
    // and run parallel in orthographic.
    Vec3 b = ViewportToWorldPoint({v.x, v.y, farClipPlane});
    return {a, math::Normalized(b - a)};
}

Ray Camera::ScreenPointToRay(const Vec3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

}  // namespace rs
