#include "behaviours/view/KeepSpriteInView.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(KeepSpriteInView)

void KeepSpriteInView::Reflect(Fields& f) { f("player", player)("originalPosition", originalPosition); }

void KeepSpriteInView::OnFirstFrame() {
    player = Engine::Current().FindFirstWithTag("Player");
    originalPosition = transform()->position();
    mainCamera = Camera::Main();
}

void KeepSpriteInView::OnFrame() {
    Camera* cam = mainCamera.Get();
    SceneObject* p = player.Get();
    if (!cam || !p) return;
    const Vec3 v = cam->WorldToViewportPoint(p->transform()->position());
    const Vec3 own = transform()->position();
    // The screen's edge at the marker's own distance from the camera: with a perspective camera a
    // distance of 0 would be the camera's eye, where every edge meets.
    const float depth = cam->WorldToViewportPoint(own).z;
    float x = own.x, y = own.y;
    if (v.x > 1)
        x = cam->ViewportToWorldPoint({1, 0.5f, depth}).x;
    else if (v.x < 0)
        x = cam->ViewportToWorldPoint({0, 0.5f, depth}).x;
    if (v.y > 1)
        y = cam->ViewportToWorldPoint({0.5f, 1, depth}).y;
    else if (v.y < 0)
        y = cam->ViewportToWorldPoint({0.5f, 0, depth}).y;
    transform()->SetPosition({x, y, own.z});
    if (v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1) transform()->SetPosition(originalPosition);
}
