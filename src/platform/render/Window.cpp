/*
 * Turns SDL events into engine input, pause, quit and screen-size changes, and forwards window
 * operations to the surface it owns. PollEvents drains the queue into HandleEvent, which offers
 * each event to the filter, then sorts it by type and leaves the types it has no case for to the
 * gamepad. Mouse and touch share one pointer: mouseDown_ and finger_ record which of them holds
 * it, and the other is ignored until it lets go. SetPaused clears both when it lets the pointer
 * go. PaceFrame stands apart and keeps the frame clock.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/render/detail/SdlGamepad.h"
#include "platform/render/detail/SdlWindowSurface.h"

namespace rs {

namespace {
// The three ranges are mapped by offset, so Key must keep its letters, digits and F-keys
// consecutive and in SDL's order: SDLK_c is SDLK_a + 2 and becomes Key::A + 2. A key without a
// mapping gives Key::None, which HandleEvent drops.
Key KeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        default: return Key::None;
    }
}
}  // namespace

Window::Window(const WindowSettings& settings) {
    // Touches are handled as touches; SDL must not also turn them into mouse clicks (or the
    // mouse into touches), or one tap would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    surface_ = std::make_unique<detail::SdlWindowSurface>(settings);
    gamepad_ = std::make_unique<detail::SdlGamepad>();
}

// Defined here because the header only forward-declares the two backends, and unique_ptr needs the
// complete types to delete them. The gamepad goes before the surface, in reverse order of
// declaration.
Window::~Window() = default;

void Window::SetFullscreen(bool on) { surface_->SetFullscreen(on); }
void Window::ToggleFullscreen() { surface_->ToggleFullscreen(); }
bool Window::fullscreen() const { return surface_->fullscreen(); }
void Window::SetTitle(const std::string& title) { surface_->SetTitle(title); }
WindowPlacement Window::placement() const { return surface_->placement(); }
SDL_Window* Window::sdlWindow() const { return surface_->window(); }
uint32_t Window::windowId() const { return surface_->windowId(); }
bool Window::gamepadConnected() const { return gamepad_->connected(); }

// Flips y in window points, then scales to pixels; the height is in points too, so the flip has to
// come first. In a 540×960 window at scale 2, (100, 60) becomes (200, 1800).
Vec2 Window::ToScreen(float x, float y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(surface_->window(), &w, &h);
    const Vec2 scale = surface_->PixelScale();
    return {x * scale.x, (static_cast<float>(h) - y) * scale.y};
}

void Window::SetPaused(Engine& engine, bool paused) {
    // Minimising can bring both a focus loss and a minimise event; only the first changes
    // anything.
    if (paused == paused_) return;
    paused_ = paused;
    // A finger or button held as the window went away is let go, so nothing drives on by itself
    // when the game comes back.
    if (paused && (mouseDown_ || finger_ >= 0)) {
        InputState& in = engine.input();
        // No event position exists here, so the release happens where the pointer last was. With
        // the flags cleared, the real button-up or finger-up that may follow is ignored.
        in.PointerRelease(in.pointerPosition());
        mouseDown_ = false;
        finger_ = -1;
    }
    engine.SetPaused(Engine::PauseReason::Focus, paused);
}

void Window::PollEvents(Engine& engine) {
    const detail::RenderTarget t = surface_->Target();
    // Brings the engine's size up to date before any event is handled, even when no window event
    // announced a change.
    if (t.width != engine.screenWidth() || t.height != engine.screenHeight()) engine.SetScreenSize(t.width, t.height);
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, engine);
}

void Window::HandleEvent(const SDL_Event& e, Engine& engine) {
    if (eventFilter_ && eventFilter_(e)) return;
    InputState& in = engine.input();
    switch (e.type) {
        case SDL_QUIT: engine.Quit(); break;
        case SDL_WINDOWEVENT:
            // SDL has one event queue for all windows, so events of a tool's own window are
            // skipped.
            if (e.window.windowID != surface_->windowId()) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: engine.Quit(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: SetPaused(engine, true); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: SetPaused(engine, false); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: {
                    // The size is read from the surface because the event carries window points,
                    // not pixels.
                    const detail::RenderTarget t = surface_->Target();
                    engine.SetScreenSize(t.width, t.height);
                    surface_->NotePlacement();
                    break;
                }
                case SDL_WINDOWEVENT_MOVED: surface_->NotePlacement(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && finger_ < 0) {
                mouseDown_ = true;
                in.PointerPress(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // Only a press accepted above is released; a click ignored while a finger held the
            // pointer ends here unnoticed.
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                in.PointerRelease(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (finger_ < 0) in.PointerMove(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 over the window, y down.
            const detail::RenderTarget t = surface_->Target();
            // On a 1080×1920 target a touch at (0.25, 0.25) lands at (270, 1440).
            const Vec2 p(e.tfinger.x * static_cast<float>(t.width), (1.0f - e.tfinger.y) * static_cast<float>(t.height));
            if (e.type == SDL_FINGERDOWN && finger_ < 0 && !mouseDown_) {
                finger_ = static_cast<int64_t>(e.tfinger.fingerId);
                in.PointerPress(p);
            } else if (static_cast<int64_t>(e.tfinger.fingerId) == finger_) {
                if (e.type == SDL_FINGERMOTION) {
                    in.PointerMove(p);
                } else if (e.type == SDL_FINGERUP) {
                    finger_ = -1;
                    in.PointerRelease(p);
                }
            }
            break;
        }
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            const bool altEnter = k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT);
            // Key repeats are skipped, or holding F11 would keep switching the mode back and
            // forth.
            if (!e.key.repeat && (k == SDLK_F11 || altEnter)) ToggleFullscreen();
            // Alt+Enter is the window's; Enter alone presses the focused button.
            if (altEnter) break;
            const Key key = KeyFromSdl(k);
            if (key != Key::None && !e.key.repeat) in.KeyPress(key);
            break;
        }
        case SDL_KEYUP: {
            const Key key = KeyFromSdl(e.key.keysym.sym);
            if (key != Key::None) in.KeyRelease(key);
            break;
        }
        default: gamepad_->HandleEvent(e, in); break;
    }
}

void Window::PaceFrame(int framesPerSecond) {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t now = SDL_GetPerformanceCounter();
    if (framesPerSecond > 0 && lastFrame_ != 0) {
        const uint64_t frame = freq / static_cast<uint64_t>(framesPerSecond);
        const uint64_t due = lastFrame_ + frame;
        if (now < due) {
            // The wait is rounded down to whole milliseconds: at 10,000,000 ticks a second and 60
            // frames, a frame is 166,666 ticks, and with 66,666 left the sleep is 6 ms.
            SDL_Delay(static_cast<Uint32>((due - now) * 1000 / freq));
            // Counting from the due time rather than the wake-up time keeps sleep errors from
            // adding up over frames.
            lastFrame_ = due;
            return;
        }
    }
    // The first call, an unlimited rate or a late frame restarts the clock from now, so lost time
    // is not made up with a burst of short frames.
    lastFrame_ = now;
}

}  // namespace rs
