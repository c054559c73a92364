#pragma once
// The colour an animator's "color" track gives an object. The animator adds one to the animated
// object when it first writes a colour. Whoever draws the object reads it: modules register an
// applier that is called on every change with the channels the animation drives (so a "color.a"
// track fades a text without touching the colour game code gave it). The renderer's and the UI's
// appliers write the colour property of the object's own material instances, its sprite, its
// world text or its UI graphic.
#include <cstdint>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rs {

class AnimatedColor : public Behaviour {
public:
    Color color = Color::White();      // last colour written, each channel 0..1
    std::string property = "_BaseColor";  // material colour property an applier writes

    void Reflect(Fields& f) override;

    // Channel bits of SetColor's mask.
    static constexpr unsigned kRed = 1, kGreen = 2, kBlue = 4, kAlpha = 8, kAll = 15;

    // Sets the masked channels of `color` and tells the appliers (only when something changed).
    void SetColor(const Color& c, unsigned channels = kAll);
    uint64_t version() const { return version_; }

    // `channels`: which of r, g, b, a the animation drives; the others are the drawer's own.
    using Applier = void (*)(SceneObject& object, const std::string& property, const Color& color, unsigned channels);
    static void AddApplier(Applier fn);

private:
    uint64_t version_ = 0;
    unsigned lastChannels_ = 0;
};

}  // namespace rs
