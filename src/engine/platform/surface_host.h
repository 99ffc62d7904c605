// The engine's side of a host that owns a GL surface and calls in on its renderer thread.
#pragma once

#include <functional>
#include <memory>

namespace engine {

class GlesBackend;
class Image;

// SurfaceHost is what a phone's host drives: the host owns the window, the GL
// surface and a renderer thread, makes its context current on that thread,
// and calls these in the order its surface lives. Everything here, and
// everything the game does as a result, runs on that thread; none of it may
// be called from another one.
//
//   surfaceCreated(w, h)  a context is current on a new surface. The first
//                         time the GLES2 backend opens and the application
//                         launches; every later time the old context is gone
//                         and this is a new one: the renderer makes its GL
//                         objects again, every texture uploads again (cached
//                         ones reload from their files), then the application
//                         rebuilds what it drew into textures itself.
//   surfaceChanged(w, h)  the surface's size in pixels changed.
//   drawFrame(seconds)    one frame, seconds after the previous one.
//   touch...(id, x, y)    a finger, in surface pixels from the top left.
//   backKey()             the back key was released.
//   pause(), resume()     the application goes to the background and back.
//   surfaceLost()         the surface and its context are gone (their GL
//                         objects with them); nothing is drawn until the next
//                         surfaceCreated.
//
// Calls that need a surface before the first surfaceCreated do nothing.
class SurfaceHost {
public:
    // What the application does at the host's events (installed by the host
    // layer before the first surface).
    struct Application {
        std::function<bool()> launch;
        std::function<void()> enterBackground;
        std::function<void()> enterForeground;
        // After a new context, once the engine's own textures are back.
        std::function<void()> graphicsRestored;
    };

    static SurfaceHost* getInstance();
    void setApplication(Application application);

    bool surfaceCreated(int width, int height);
    void surfaceChanged(int width, int height);
    void surfaceLost();
    void drawFrame(float seconds);
    void touchBegan(int id, float x, float y);
    void touchMoved(int id, float x, float y);
    void touchEnded(int id, float x, float y);
    void touchCancelled(int id, float x, float y);
    void backKey();
    void pause();
    void resume();

    bool isLaunched() const { return launched_; }
    bool hasSurface() const { return hasSurface_; }
    // The backend over the host's surface; null before the first surface.
    GlesBackend* getBackend() const { return backend_.get(); }

private:
    SurfaceHost();
    ~SurfaceHost() = delete;

    Application application_;
    std::unique_ptr<GlesBackend> backend_;
    bool launched_ = false;
    bool hasSurface_ = false;
};

}  // namespace engine
