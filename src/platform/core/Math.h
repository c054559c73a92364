#pragma once
// Vector math for the game: GLM types under the engine's names, plus the rotation conventions of
// our left-handed world (+x right, +y up, +z forward; Euler angles in degrees applied z, x, y).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>
#include <string>

namespace rs {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Mat3 = glm::mat3;

// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};
Color Lerp(const Color& a, const Color& b, float t);

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Axis-aligned box.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool Contains(const Vec3& p) const;
    bool Intersects(const Bounds& o) const;
    void Encapsulate(const Vec3& p);
    void Encapsulate(const Bounds& b);
    static Bounds FromMinMax(const Vec3& mn, const Vec3& mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr float kEpsilon = 1e-6f;

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees: z first, then x, then y, about world axes (Ry·Rx·Rz).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 EulerOf(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// The rotation whose +z is `forward` and whose +y is as close to `up` as possible. A zero forward
// gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);       // t clamped to 0..1
Quat Lerp(const Quat& a, const Quat& b, float t);        // normalised lerp, t clamped
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);               // degrees, 0..180
float Angle(const Vec3& from, const Vec3& to);           // degrees, 0..180
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Quat Inverse(const Quat& q);

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
int Clamp(int v, int lo, int hi);
float Lerp(float a, float b, float t);  // t clamped
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
// Shortest signed difference target − current in degrees, in (−180, 180].
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
float PingPong(float t, float length);
float Sign(float v);  // 1 for v >= 0, else −1
bool Approximately(float a, float b);

// One critically damped smoothing step of `current` towards `target`. `velocity` is the caller's
// state between steps; `smoothTime` (s) is clamped to at least 0.0001; `maxSpeed` limits the change.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float step);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                float step);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float step);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 Normalized(const Vec3& v);  // zero stays zero

std::string ToString(const Vec3& v);

}  // namespace math
}  // namespace rs
