// What the backends that draw through an SDL render device share.
#pragma once

#include <memory>

#include "engine/platform/backend.h"

struct SDL_Renderer;

namespace engine {

class SdlRenderer;

// SdlBackend holds an SDL render device and the engine's renderer over it.
// Subclasses make the device (on a window or a surface) and hand it over;
// installing points texture uploads at it, and releasing takes everything out
// again in the reverse order. Main thread only.
class SdlBackend : public Backend {
public:
    // Both out of line: the renderer's type is complete only there.
    SdlBackend();
    ~SdlBackend() override;

    // The SDL renderer this backend draws with (null while closed).
    SdlRenderer* getSdlRenderer() const { return owned_.get(); }

protected:
    // Takes device, makes the renderer over it (rasterising every frame when
    // asked, else only for pictures), points texture uploads at it and
    // installs the backend with the frame size.
    void installDevice(SDL_Renderer* device, bool rasterizeEachFrame, const Size& frameSize,
                       bool headless);
    // Uninstalls, then frees the renderer and destroys the device.
    void releaseDevice();
    // Draws the running scene into the device as it stands (no frame is
    // stepped), so its pixels can be read back for a picture.
    void drawRunningScene();

    SDL_Renderer* device_ = nullptr;
    std::unique_ptr<SdlRenderer> owned_;
};

}  // namespace engine
