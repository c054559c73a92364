#pragma once
// A behaviour and an asset with one field of every kind the reflection supports, so that hostile
// scene files reach every field loader, not only those of the types the game happens to register.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"

namespace rs::fuzz {

enum class ProbeMode { Idle, Busy, Done };

class ProbeAsset : public Asset {
public:
    float amount = 0;
    std::vector<std::string> names;
    void Reflect(Fields& f) override { f("amount", amount)("names", names); }
};

struct ProbeRecord {
    int count = 0;
    Color tint{1, 1, 1, 1};
    std::vector<Ref<SceneObject>> others;
    void Reflect(Fields& f) { f("count", count)("tint", tint)("others", others); }
};

class FieldProbe : public Behaviour {
public:
    bool flag = false;
    int whole = 0;
    int64_t wide = 0;
    float number = 0;
    double precise = 0;
    std::string text;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat turn{1, 0, 0, 0};
    Color colour{1, 1, 1, 1};
    ProbeMode mode = ProbeMode::Idle;
    Ref<SceneObject> object;
    Ref<FieldProbe> peer;
    Ref<ProbeAsset> asset;
    std::vector<int> wholes;
    std::vector<Ref<FieldProbe>> peers;
    ProbeRecord record;
    std::vector<ProbeRecord> records;
    Event<> onPoke;
    Event<int> onCount;
    int pokes = 0;

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;
    void Poke() { ++pokes; }
    void Add(int n) { whole += n; }
};

}  // namespace rs::fuzz

RS_ENUM_NAMES(rs::fuzz::ProbeMode, "Idle", "Busy", "Done")
