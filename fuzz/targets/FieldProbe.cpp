#include "FieldProbe.h"

#include "platform/core/TypeRegistry.h"

namespace rs::fuzz {

void FieldProbe::Reflect(Fields& f) {
    f("flag", flag)("whole", whole)("wide", wide)("number", number)("precise", precise)("text", text)("v2", v2)(
        "v3", v3)("v4", v4)("turn", turn)("colour", colour)("mode", mode)("object", object)("peer", peer)(
        "asset", asset)("wholes", wholes)("peers", peers)("record", record)("records", records)("onPoke", onPoke)(
        "onCount", onCount);
}

// Firing the events in the first frame runs the listeners the file bound, constants and all.
void FieldProbe::OnFirstFrame() {
    onPoke.Invoke();
    onCount.Invoke(whole);
}

}  // namespace rs::fuzz

namespace {
using rs::fuzz::FieldProbe;
using rs::fuzz::ProbeAsset;
RS_REGISTER_TYPE(FieldProbe)
RS_REGISTER_TYPE(ProbeAsset)
RS_REGISTER_METHOD(FieldProbe, Poke)
RS_REGISTER_METHOD(FieldProbe, Add)
}  // namespace
