// The backend that draws into a memory surface, with no display.
#pragma once

#include "engine/platform/sdl_backend.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

// OffscreenBackend owns a 32-bit software surface of the frame size and
// SDL's software renderer on it; it needs no display and no video driver.
// Every frame queues its commands (and runs the custom ones) but pixels are
// made only when a picture is asked for: capture() and the screenshot handler
// redraw the running scene as it stands and read the surface. Output is the
// same bytes in every run.
class OffscreenBackend : public SdlBackend {
public:
    explicit OffscreenBackend(const Size& frameSize = Size(800, 1280));
    ~OffscreenBackend() override;
    bool open() override;
    void close() override;
    bool capture(Image& out) override;

private:
    Size size_;
    SDL_Surface* surface_ = nullptr;
};

}  // namespace engine
