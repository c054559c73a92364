/*
 * Implements the engine's vector, box, rotation and smoothing arithmetic on top of GLM. The
 * functions keep no state; a smoothing step leaves its velocity in the caller's variable for the
 * next step. Many build on a few small helpers: Clamp01 limits blend factors, Normalized turns
 * tiny vectors into zero, and Repeat carries the wrapping of angles. Public angles are in degrees
 * and are converted to radians only around the trigonometric calls.
 */
#include "Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtx/quaternion.hpp>

namespace rs {

Color Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Bounds::Contains(const Vec3& p) const {
    Vec3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}
// Boxes that only touch count as intersecting; a gap on one axis is enough to part them.
bool Bounds::Intersects(const Bounds& o) const {
    Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}
void Bounds::Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
void Bounds::Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
}

namespace math {

namespace {
// fmod keeps the sign of its input, so -90 stays -90 and needs the shift to 270, while 725 gives 5
// directly.
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // fmod of a tiny negative gives 360 after the shift; fold it back so the range stays [0, 360).
    if (r >= 360.0f) r = 0.0f;
    return r + 0.0f;  // no negative zero
}
}  // namespace

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

Quat Euler(const Vec3& d) {
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

// The angles may differ from those given to Euler though the rotation is the same, because asin
// keeps x within ±90 before wrapping: Euler(100, 0, 0) reads back as about (80, 180, 180).
Vec3 EulerOf(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    Mat3 m = glm::mat3_cast(q);  // m[col][row]
    // With R = Ry·Rx·Rz: R(1,2) = −sin x, R(0,2) = sin y cos x, R(2,2) = cos y cos x,
    // R(1,0) = cos x sin z, R(1,1) = cos x cos z.
    float m12 = m[2][1];
    // Rounding can push the sine just past 1, where asin would give NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(sx) < 0.999999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y ± z is defined; put it all in y.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        z = 0;
        // With z = 0, R(0,0) is cos y and R(2,0) is −sin y. Euler(90, 30, 10) therefore reads back
        // as about (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < kEpsilon) return Identity();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // A zero up vector ends in this branch too.
    if (glm::length(r) < kEpsilon) {
        // Forward parallel to up: any right works; keep it stable.
        r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
    }
    r = glm::normalize(r);
    // The order matters: +z cross +x gives +y. Swapped, the matrix would be a mirror image, which
    // no quaternion can stand for.
    Vec3 u = glm::cross(f, r);
    Mat3 m(r, u, f);  // columns
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    // Normalized gives exact zero for a vector too short to have a direction, and glm::rotation
    // needs unit vectors.
    if (glm::length(a) < kEpsilon || glm::length(b) < kEpsilon) return Identity();
    return glm::rotation(a, b);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation, so the sign is chosen for the shorter way round. Without it,
    // blending q with -q halfway would cancel to zero.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                               a.z + (bb.z - a.z) * t));
}

float Angle(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // The dot product is the cosine of half the angle, hence the doubling: 0.7071 means 45, so 90
    // degrees. Angles under about 0.16 degrees read as 0, which makes RotateTowards finish on its
    // target.
    return d > 1.0f - kEpsilon ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegrees / angle)));
}

float Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0;
    return std::acos(std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = Angle(from, to);
    // Only the sign of the dot product counts, so the axis need not be unit length. From forward
    // to right about up is +90.
    return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works for a falling range: a = 10, b = 0, v = 7.5 gives 0.25.
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len < kEpsilon) return target;
    return current + d / len * maxDistance;
}

// floor makes negative values wrap upwards: Repeat(-30, 360) is 330. The clamp catches rounding at
// the ends; length must be above zero.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // With length 3, t = 4 stays 4 within the doubled period of 6 and folds back to 2.
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
bool Approximately(float a, float b) {
    // The fixed floor of 8e-6 decides while both values are below 8 in size; above that the
    // tolerance grows with them.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}

float SmoothDamp(float c, float g, float& v, float T, float M, float dt) {
    T = std::max(0.0001f, T);
    float omega = 2.0f / T;
    float x = omega * dt;
    float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = c - g;
    float maxChange = M * T;
    change = Clamp(change, -maxChange, maxChange);
    float gp = c - change;
    float temp = (v + omega * change) * dt;
    v = (v - omega * temp) * k;
    float result = gp + (change + temp) * k;
    // The step reached or passed the goal, so it stops there at rest instead of swinging back.
    if ((g - c > 0.0f) == (result > g)) {
        result = g;
        v = 0.0f;
    }
    return result;
}

Vec3 SmoothDamp(const Vec3& c, const Vec3& g, Vec3& v, float T, float M, float dt) {
    T = std::max(0.0001f, T);
    float omega = 2.0f / T;
    float x = omega * dt;
    float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = c - g;
    float maxChange = M * T;
    float len = glm::length(change);
    // Limited by length and not per axis, so the direction of travel is kept.
    if (len > maxChange && len > 0.0f) change = change / len * maxChange;
    Vec3 gp = c - change;
    Vec3 temp = (v + omega * change) * dt;
    v = (v - omega * temp) * k;
    Vec3 result = gp + (change + temp) * k;
    if (glm::dot(g - c, result - g) > 0.0f) {
        result = g;
        v = Vec3(0);
    }
    return result;
}

float SmoothDampAngle(float c, float g, float& v, float T, float M, float dt) {
    // The goal is restated next to the current angle, so the result is not wrapped: from 350
    // towards 10 it heads for 370.
    return SmoothDamp(c, c + DeltaAngle(c, g), v, T, M, dt);
}

Mat4 TRS(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns applies the scale before the rotation, along the object's own axes.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}

Vec3 Project(const Vec3& v, const Vec3& n) {
    float d = glm::dot(n, n);
    // Dividing by n·n lets the normal have any length. A zero normal projects to zero, so
    // ProjectOnPlane then returns v unchanged.
    return d < 1e-12f ? Vec3(0) : n * (glm::dot(v, n) / d);
}
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& n) { return v - Project(v, n); }
Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    float l = glm::length(v);
    return l > maxLength && l > 0 ? v / l * maxLength : v;
}
Vec3 Normalized(const Vec3& v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec3(0);
}

std::string ToString(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

}  // namespace math
}  // namespace rs
