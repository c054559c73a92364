#include "behaviours/input/FourAxisSwipe.h"

#include "platform/core/Event.h"
#include "platform/core/Input.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(FourAxisSwipe)
RS_REGISTER_METHOD(FourAxisSwipe, Swipe)

void FourAxisSwipe::Reflect(Fields& f) {
    f("firstPressPos", firstPressPos)("secondPressPos", secondPressPos)("currentSwipe", currentSwipe)(
        "swipeAngle", swipeAngle);
}

void FourAxisSwipe::OnFrame() { Swipe(); }

void FourAxisSwipe::Swipe() {
    const Vec3 p = Input::pointerPosition();
    // The UI's mark of a press holds until the next press, so it still tells at the release.
    if (Input::State().pointerOverUi()) return;
    if (Input::PointerPressed()) firstPressPos = {p.x, p.y};
    if (!Input::PointerReleased()) return;
    secondPressPos = {p.x, p.y};
    const Vec2 d = secondPressPos - firstPressPos;
    const float len = glm::length(d);
    currentSwipe = len > 1e-5f ? d / len : Vec2(0);
    const float x = currentSwipe.x, y = currentSwipe.y;
    // Within 15 degrees of a diagonal none of these holds.
    if (y > 0 && x > -0.5f && x < 0.5f)
        swipeAngle = 0;
    else if (y < 0 && x > -0.5f && x < 0.5f)
        swipeAngle = 180;
    else if (y > -0.5f && y < 0.5f && x < 0)
        swipeAngle = 270;
    else if (y > -0.5f && y < 0.5f && x > 0)
        swipeAngle = 90;
}
