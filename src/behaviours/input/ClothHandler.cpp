#include "behaviours/input/ClothHandler.h"

#include <cmath>

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"

using namespace rs;

RS_REGISTER_TYPE(ClothHandler)
RS_REGISTER_METHOD(ClothHandler, ApplyCut)
RS_REGISTER_METHOD(ClothHandler, ApplyFabric)
RS_REGISTER_METHOD(ClothHandler, ResetCoefficients)
RS_REGISTER_METHOD(ClothHandler, StartStiffenFabric)
RS_REGISTER_METHOD(ClothHandler, StartStiffenBottomFabric)
RS_REGISTER_METHOD(ClothHandler, StartStiffenTopFabric)

namespace {
// The progressive routines pause after vertices 0, 15, 30, ...
constexpr size_t kBatch = 15;
bool EndsBatch(size_t i) { return i % kBatch == 0; }
// About one frame: a fifth of the current frame step of scaled time.
WaitSeconds BatchWait() { return WaitSeconds(Time::step() / 5.0f); }
}  // namespace

void ClothHandler::Reflect(Fields& f) { f("cloth", cloth)("initialPoints", initialPoints); }

void ClothHandler::OnEnable() {
    cloth = GetBehaviour<Cloth>();
    if (Cloth* c = cloth.Get())
        initialPoints = c->GetCoefficients();
    else
        Log::Error(Cat("ClothHandler on \"", sceneObject()->Path(), "\": no Cloth on the object"));
}

Cloth* ClothHandler::Target(const char* operation) const {
    Cloth* c = cloth.Get();
    if (!c) Log::Error(Cat("ClothHandler.", operation, " on \"", sceneObject()->Path(), "\": no Cloth on the object"));
    return c;
}

float ClothHandler::ColliderHalfHeight(const char* operation, bool& ok) const {
    const Collider* col = GetBehaviour<Collider>();
    ok = col != nullptr;
    if (!col) {
        Log::Error(Cat("ClothHandler.", operation, " on \"", sceneObject()->Path(), "\": no collider on the object"));
        return 0;
    }
    return col->bounds().extents.y;
}

void ClothHandler::ApplyCut() {
    Cloth* c = Target("ApplyCut");
    if (!c) return;
    auto coeffs = c->GetCoefficients();
    const auto& v = c->vertices();
    for (size_t i = 0; i < coeffs.size() && i < v.size(); ++i)
        if (std::fabs(v[i].y) < 1) coeffs[i].maxDistance = 0;
    c->SetCoefficients(coeffs);
    c->bendingStiffness = 0;
    c->worldAccelerationScale = 1;
    c->worldVelocityScale = 1;
}

void ClothHandler::ApplyFabric() {
    Cloth* c = Target("ApplyFabric");
    if (!c) return;
    bool ok = false;
    const float threshold = ColliderHalfHeight("ApplyFabric", ok) * 0.5f;
    if (!ok) return;
    auto coeffs = c->GetCoefficients();
    const auto& v = c->vertices();
    for (size_t i = 0; i < coeffs.size() && i < v.size(); ++i)
        if (v[i].y >= threshold) coeffs[i].maxDistance = 0;
    c->SetCoefficients(coeffs);
    c->bendingStiffness = 1;
    c->worldAccelerationScale = 0.5f;
    c->worldVelocityScale = 0.5f;
    c->randomAcceleration = Vec3(0, 0, 10);
}

void ClothHandler::ResetCoefficients() {
    if (Cloth* c = Target("ResetCoefficients")) c->SetCoefficients(initialPoints);
}

// The routines change a copy vertex by vertex and hand it to the cloth before every pause and at
// the end: nothing reads the coefficients in between, so the cloth sees the same as with a write
// per vertex, without copying the whole list for each one.

Routine ClothHandler::StiffenFabric() { return PinPass(PinMode::Everything, "StiffenFabric"); }
Routine ClothHandler::StiffenBottomFabric() { return PinPass(PinMode::Bottom, "StiffenBottomFabric"); }
Routine ClothHandler::StiffenTopFabric() { return PinPass(PinMode::Top, "StiffenTopFabric"); }

// The pass the three share: vertices in index order, each pinned one ending a batch at every
// multiple of 15, where the copy goes to the cloth and the pass pauses.
Routine ClothHandler::PinPass(PinMode mode, const char* operation) {
    Cloth* c = Target(operation);
    if (!c) co_return;
    float threshold = 0;
    if (mode == PinMode::Top) {
        bool ok = false;
        threshold = ColliderHalfHeight(operation, ok) * 2.0f;  // the collider's height
        if (!ok) co_return;
    }
    const Ref<Cloth> ref = c;
    auto coeffs = c->GetCoefficients();
    for (size_t i = 0; i < coeffs.size() && (mode == PinMode::Everything || i < ref->vertexCount()); ++i) {
        if (mode == PinMode::Bottom) {
            const Vec3 v = ref->vertices()[i];
            if (!(v.y < 1)) continue;
            Log::Info(math::ToString(v));
        } else if (mode == PinMode::Top && !(ref->vertices()[i].y > threshold * 0.98f)) {
            coeffs[i].maxDistance = 1;
            continue;
        }
        coeffs[i].maxDistance = 0;
        if (EndsBatch(i)) {
            ref->SetCoefficients(coeffs);
            co_await BatchWait();
            if (!ref) co_return;
            coeffs = ref->GetCoefficients();
        }
    }
    ref->SetCoefficients(coeffs);
    if (mode != PinMode::Top) co_return;
    ref->stretchingStiffness = 1;
    ref->bendingStiffness = 0;
    ref->worldVelocityScale = 0.5f;
    ref->worldAccelerationScale = 1;
    ref->randomAcceleration = Vec3(20, 20, 20);
}

void ClothHandler::StartStiffenFabric() { StartRoutine(StiffenFabric()); }
void ClothHandler::StartStiffenBottomFabric() { StartRoutine(StiffenBottomFabric()); }
void ClothHandler::StartStiffenTopFabric() { StartRoutine(StiffenTopFabric()); }
