/*
 * Turns SDL controller events into pad state on an InputState, following one open pad at a time.
 * HandleEvent is the way in: it opens a pad when a device appears and none is held, filters stick
 * and button events by that pad's instance id, and moves on to another pad when the held one is
 * removed. The two stick axes come in separate events, so raw_ keeps the latest of both and the
 * dead zone is applied to the pair.
 */
#include "platform/render/detail/SdlGamepad.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace rs::detail {

namespace {
PadButton ButtonFromSdl(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Menu;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
        default: return PadButton::Count;
    }
}
}  // namespace

SdlGamepad::SdlGamepad() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // The game plays without a pad; say why there is none.
        Log::Warning(std::string("gamepads: SDL's game controller support does not start: ") + SDL_GetError());
        return;
    }
    started_ = true;
    // Pads plugged in before the start arrive as "added" events too.
}

SdlGamepad::~SdlGamepad() {
    // The pad must be closed while the subsystem still runs; started_ keeps the quit paired with
    // an init that succeeded.
    Close();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Vec2 SdlGamepad::ApplyDeadZone(Vec2 raw) {
    const Vec2 v = glm::clamp(raw, Vec2(-1), Vec2(1));
    const float length = glm::length(v);
    // Zero length ends here too, so the division below never sees it.
    if (length <= kDeadZone) return Vec2(0);
    // A push of 0.6 along one axis gives 0.35 / 0.75, about 0.47; a corner at (1, 1) is 1.41 long
    // and is capped to length 1.
    const float stretched = std::min(1.0f, (length - kDeadZone) / (1.0f - kDeadZone));
    return v / length * stretched;
}

void SdlGamepad::Close() {
    if (pad_) SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
    raw_ = Vec2(0);
}

void SdlGamepad::OpenFirstAvailable() {
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
            pad_ = c;
            // Device indices shift as pads come and go; later events carry the instance id, so
            // that is what is kept.
            padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            Log::Info(std::string("gamepad: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed"));
        }
    }
}

bool SdlGamepad::HandleEvent(const SDL_Event& e, InputState& input) {
    if (!started_) return false;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (!pad_) OpenFirstAvailable();
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which == padId_) {
                // Close comes first because OpenFirstAvailable does nothing while pad_ is set.
                Close();
                input.PadDisconnected();
                OpenFirstAvailable();
            }
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.which != padId_) return true;
            // SDL's range reaches −32768, which would land just below −1.
            const float value = std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) raw_.x = value;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) raw_.y = value;
            else return true;
            input.SetPadStick(ApplyDeadZone(Vec2(raw_.x, -raw_.y)));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (e.cbutton.which != padId_) return true;
            const PadButton b = ButtonFromSdl(e.cbutton.button);
            if (e.type == SDL_CONTROLLERBUTTONDOWN) input.PadPress(b);
            else input.PadRelease(b);
            return true;
        }
        default: return false;
    }
}

}  // namespace rs::detail
