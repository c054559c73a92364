// Animated colours reach what the renderer draws: the object's own material instances (the
// named colour property), its sprite and its world text.
#include "platform/anim/AnimatedColor.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"

namespace rs {
namespace {

Color Masked(Color base, const Color& c, unsigned channels) {
    if (channels & AnimatedColor::kRed) base.r = c.r;
    if (channels & AnimatedColor::kGreen) base.g = c.g;
    if (channels & AnimatedColor::kBlue) base.b = c.b;
    if (channels & AnimatedColor::kAlpha) base.a = c.a;
    return base;
}

void Apply(SceneObject& g, const std::string& property, const Color& c, unsigned channels) {
    if (auto* mr = g.GetBehaviour<MeshRenderer>())
        for (Material* m : mr->materials()) m->SetColor(property, Masked(m->GetColor(property), c, channels));
    if (auto* sr = g.GetBehaviour<SpriteRenderer>()) sr->color = Masked(sr->color, c, channels);
    if (auto* tm = g.GetBehaviour<WorldText>()) tm->color = Masked(tm->color, c, channels);
}

struct Registrar {
    Registrar() { AnimatedColor::AddApplier(&Apply); }
};
const Registrar registrar;

}  // namespace
}  // namespace rs
