#pragma once
// A camera: what the renderer draws from and what screen input is converted through. The main
// camera is the first active one with its `main` flag set (or, failing that, the first active camera).
//
// Conventions: camera space looks down +z with +y up; screen space is pixels with the origin at the
// bottom-left; viewport space is 0..1 over the screen; a screen/viewport point's z is the distance
// in front of the camera in world units.
#include "Behaviour.h"
#include "Math.h"

namespace rs {

class Fields;

class Camera : public Behaviour {
public:
    bool main = false;            // the one the renderer draws from and picking looks through
    float fieldOfView = 60.0f;    // vertical, degrees
    float nearClipPlane = 0.3f;   // world units
    float farClipPlane = 1000.0f;  // world units, beyond the near plane (ValidateFields)
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units, when orthographic
    Color backgroundColor{0.53f, 0.74f, 0.92f, 1.0f};
    float aspectOverride = 0;     // width / height; 0 follows the screen

    void Reflect(Fields& f) override;
    std::string ValidateFields() const override;
    void OnEnable() override;
    void OnDisable() override;

    // The current engine's main camera, for game code; platform code asks for its own engine's.
    static Camera* Main();
    static Camera* Main(Engine& engine);

    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;  // clip z in −1..1

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    // From the near plane through the point, unit direction.
    Ray ScreenPointToRay(const Vec3& screen) const;
    Ray ViewportPointToRay(const Vec3& viewport) const;
};

}  // namespace rs
