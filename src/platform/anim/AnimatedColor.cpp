/*
 * Holds a colour and passes each accepted change to every registered applier, together with the
 * owning object, the property and the channel mask.
 */
#include "AnimatedColor.h"

#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

namespace rs {

RS_REGISTER_TYPE(AnimatedColor)

namespace {
std::vector<AnimatedColor::Applier>& Appliers() {
    static std::vector<AnimatedColor::Applier> list;
    return list;
}
}  // namespace

void AnimatedColor::Reflect(Fields& f) { f("color", color)("property", property); }

void AnimatedColor::SetColor(const Color& c, unsigned channels) {
    Color next = color;
    if (channels & kRed) next.r = c.r;
    if (channels & kGreen) next.g = c.g;
    if (channels & kBlue) next.b = c.b;
    if (channels & kAlpha) next.a = c.a;
    // The first call goes through even if the colour is unchanged, as version_ is still 0; so does
    // the same colour under a different mask.
    if (next == color && version_ > 0 && channels == lastChannels_) return;
    color = next;
    lastChannels_ = channels;
    ++version_;
    for (Applier fn : Appliers()) fn(*sceneObject(), property, color, channels);
}

void AnimatedColor::AddApplier(Applier fn) { Appliers().push_back(fn); }

}  // namespace rs
