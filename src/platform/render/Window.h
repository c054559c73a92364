#pragma once
// The game window as a platform backend: draws through the renderer and feeds the engine.
//   - mouse (left button) and touch (first finger) drive the one pointer, in drawable pixels
//     with the origin at the bottom-left and +y up;
//   - keys go to the input state; F11 or Alt+Enter toggles fullscreen;
//   - gamepads (SDL game controllers, plugged in at any time) give the pad stick and buttons;
//   - focus loss or minimising raises the application-pause hook (and regaining it, the resume);
//   - closing the window sets the engine's quit request (the runner then runs the quit hook);
//   - a resize updates the engine's screen size;
//   - moves and resizes out of fullscreen are noted, so the runner can remember the placement.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/WindowSettings.h"

union SDL_Event;
struct SDL_Window;

namespace rs {

class Engine;
namespace detail {
class SdlGamepad;
class SdlWindowSurface;
}  // namespace detail

class Window {
public:
    // Throws std::runtime_error when no window can be opened (e.g. there is no display).
    explicit Window(const WindowSettings& settings = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event. Call once per frame, before Engine::Step.
    void PollEvents(Engine& engine);
    // Handles one event (PollEvents' work; exposed so tests can push synthetic events).
    void HandleEvent(const SDL_Event& e, Engine& engine);
    // Sleeps what is left of a frame at `framesPerSecond` since the previous call (nothing for
    // a rate <= 0).
    void PaceFrame(int framesPerSecond);

    void SetFullscreen(bool on);
    void ToggleFullscreen();
    bool fullscreen() const;
    bool paused() const { return paused_; }
    void SetTitle(const std::string& title);
    // The last place and size the window had while not fullscreen.
    WindowPlacement placement() const;

    // SDL's window and its id (what SDL's window events carry), for tools that draw into the
    // window themselves and for tests that send it events.
    SDL_Window* sdlWindow() const;
    uint32_t windowId() const;
    // A game controller is plugged in and is the pad.
    bool gamepadConnected() const;

    // The backends underneath, for the render module and its tests.
    detail::SdlWindowSurface& surface() { return *surface_; }
    detail::SdlGamepad& gamepad() { return *gamepad_; }

    // Sees every event first (the inspector); returning true keeps it from the game.
    using EventFilter = std::function<bool(const SDL_Event&)>;
    void SetEventFilter(EventFilter filter) { eventFilter_ = std::move(filter); }

private:
    Vec2 ToScreen(float windowX, float windowY) const;
    void SetPaused(Engine& engine, bool paused);

    std::unique_ptr<detail::SdlWindowSurface> surface_;
    std::unique_ptr<detail::SdlGamepad> gamepad_;
    bool paused_ = false;
    bool mouseDown_ = false;
    int64_t finger_ = -1;  // the touch that is the pointer, or −1
    uint64_t lastFrame_ = 0;
    EventFilter eventFilter_;
};

}  // namespace rs
