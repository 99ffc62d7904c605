// Where frames go: a window, an offscreen surface, or nowhere.
#pragma once

#include <functional>
#include <string>

#include "engine/core/geometry.h"

namespace engine {

class Image;
class Renderer;

// A Backend gives the Director its renderer and view size and handles what
// the platform sends (window events, input, a lost render device). open()
// installs it: the Director's renderer, the view's frame size (a view is
// created when the application has not made one yet), the render device that
// textures upload to, and the screenshot handler where pictures can be made.
// close() takes all of that out again; the destructor closes.
//
// Only one backend is open at a time. Main thread only.
class Backend {
public:
    virtual ~Backend() = default;

    virtual bool open() = 0;
    virtual void close() = 0;
    bool isOpen() const { return open_; }

    // Handles pending platform events (input, resizes, device resets). False
    // once the user asked to quit.
    virtual bool pollEvents() { return true; }

    Renderer* getRenderer() const { return renderer_; }
    // The frame size in pixels.
    Size getFrameSize() const { return frameSize_; }

    // Draws the running scene as it stands now (no frame is stepped) and copies
    // the pixels. False where nothing can be drawn (the null backend).
    virtual bool capture(Image& out) {
        (void)out;
        return false;
    }
    // capture(), written as a PNG file.
    bool saveScreenshot(const std::string& path);

    // Called after a render-device reset once every cached texture is back, so
    // the application can rebuild what it drew into textures itself.
    void setDeviceResetHook(std::function<void()> hook) { resetHook_ = std::move(hook); }
    // What a device reset does: textures re-upload, the texture cache reloads,
    // then the hook runs. Backends call it on the platform's notice; tests may too.
    void handleDeviceReset();

protected:
    // Shared part of open(): view size, renderer and screenshot handler. A
    // headless backend also makes every frame wait for the texture loads
    // requested before it (TextureCache::setWaitForLoadsEachFrame), so its
    // runs are the same every time; a window takes loads as they come.
    void install(Renderer* renderer, const Size& frameSize, bool screenshots, bool headless);
    void uninstall();

    bool open_ = false;
    Renderer* renderer_ = nullptr;
    Size frameSize_;
    std::function<void()> resetHook_;
};

}  // namespace engine
