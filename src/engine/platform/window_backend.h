// The backend that opens a desktop window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/sdl_backend.h"

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;
typedef unsigned int Uint32;

namespace engine {

class GlesRenderer;

// WindowBackend opens a resizable window and draws every frame into it with
// SDL's accelerated renderer (the software one when none is available). The
// design area is stretched over the whole window (exact fit), however it is
// resized. The left mouse button is touch 0 (down, drag, up); Escape,
// Backspace and the Android back key are the back key. A render-device reset
// reloads every texture and then runs the device-reset hook.
class WindowBackend : public SdlBackend {
public:
    struct Options {
        std::string title = "Hop Home";
        // (0, 0): as large as fits the display at the design's 0.625 proportion.
        Size windowSize;
        bool vsync = true;
        bool hidden = false;
        // Draw with the GLES2 renderer into an OpenGL ES 2 context of the
        // window (what the phone draws with) instead of SDL's renderer.
        bool gles2 = false;
    };

    explicit WindowBackend(const Options& options);
    ~WindowBackend() override;

    // False without a display (SDL's offscreen or dummy driver counts as none
    // unless SDL_VIDEODRIVER names it), a window or a renderer; openError()
    // then says which.
    bool open() override;
    const std::string& openError() const { return openError_; }
    void close() override;
    bool pollEvents() override;
    bool capture(Image& out) override;

    // Runs frames until the window closes, or for maxFrames frames when that is
    // positive; dt comes from the clock (clamped to 0.1 s). Without vsync the
    // loop waits out the Director's animation interval unless unthrottled.
    // Returns the number of frames run.
    long run(long maxFrames = -1, bool unthrottled = false);

    // Makes pollEvents report a quit, as closing the window does.
    void requestQuit() { quit_ = true; }

    // Called with true when the window is minimised and false when it comes
    // back: the desktop's going to the background and returning. Main thread.
    void setBackgroundHook(std::function<void(bool inBackground)> hook) {
        backgroundHook_ = std::move(hook);
    }
    bool isInBackground() const { return inBackground_; }

    // Throws the render device away and makes a new one on the same window
    // (a new SDL renderer, or a new GLES2 context), so every texture's device
    // copy is gone, then runs the device reset as the platform's notice does.
    // What a phone does when it loses its graphics context, on a desktop,
    // where nothing else loses the device. False (the window keeps no device
    // and the reason is logged) when the new device cannot be made.
    bool rebuildDevice();

    SDL_Window* getWindow() const { return window_; }
    // The SDL renderer's name ("opengl", "software", ...), or "gles2".
    std::string getDeviceName() const;

private:
    bool openGles2(int width, int height, Uint32 flags);
    // A new SDL renderer on the window (accelerated, else software); null
    // with SDL's error when none can be made.
    SDL_Renderer* createDevice();
    void handle(const SDL_Event& event);
    void updateFrameSize();

    Options options_;
    std::string openError_;
    SDL_Window* window_ = nullptr;
    bool quit_ = false;
    bool mouseDown_ = false;
    bool inBackground_ = false;
    std::function<void(bool)> backgroundHook_;
    // The GLES2 mode's context and renderer (null in the SDL renderer's mode).
    void* glContext_ = nullptr;
    std::unique_ptr<GlesRenderer> gles_;
};

}  // namespace engine
