// Animated colours reach the UI: the colour of the object's graphic (image, text, meter).
#include "platform/anim/AnimatedColor.h"
#include "platform/ui/Graphic.h"

namespace rs {
namespace {

void Apply(SceneObject& g, const std::string&, const Color& c, unsigned channels) {
    Graphic* gr = g.GetBehaviour<Graphic>();
    if (!gr) return;
    if (channels & AnimatedColor::kRed) gr->color.r = c.r;
    if (channels & AnimatedColor::kGreen) gr->color.g = c.g;
    if (channels & AnimatedColor::kBlue) gr->color.b = c.b;
    if (channels & AnimatedColor::kAlpha) gr->color.a = c.a;
}

struct Registrar {
    Registrar() { AnimatedColor::AddApplier(&Apply); }
};
const Registrar registrar;

}  // namespace
}  // namespace rs
