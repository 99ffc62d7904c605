// The backend that draws with OpenGL ES 2 into the GL context its host made current.
#pragma once

#include <memory>

#include "engine/platform/backend.h"

namespace engine {

class GlesRenderer;

// GlesBackend installs a GlesRenderer for a GL surface someone else owns: the
// phone host's (through SurfaceHost), an SDL window's GLES2 context, or an
// offscreen EGL surface in tests. The context must be current whenever the
// backend is opened, a frame runs or a picture is taken.
//
// The surface's life is the host's: resize() follows a change of its size;
// contextLost() says the context went with every GL object in it; and
// contextRestored(), with a new context current, makes the renderer's objects
// again and runs the device reset (textures reload and upload again, then the
// application rebuilds what it drew into textures itself). Main thread (the
// thread the context is current on).
class GlesBackend : public Backend {
public:
    // headless: frames wait for the texture loads requested before them, so a
    // run is the same every time (tests); a live surface takes loads as they come.
    explicit GlesBackend(const Size& frameSize, bool headless = false);
    ~GlesBackend() override;

    // False (nothing installed) when the current context cannot run the renderer.
    bool open() override;
    void close() override;
    // Draws the running scene as it stands into the current surface and reads
    // it back (rows from the top).
    bool capture(Image& out) override;

    void resize(const Size& frameSize);
    void contextLost();
    bool contextRestored();

    GlesRenderer* getGlesRenderer() const { return owned_.get(); }

private:
    Size size_;
    bool headless_;
    std::unique_ptr<GlesRenderer> owned_;
};

}  // namespace engine
