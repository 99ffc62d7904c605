/*
 * Turns a host's surface, touch, key and lifecycle calls into engine calls. The first good surface
 * opens the backend and launches the application; later ones keep both and restore the graphics. A
 * set backend_ marks that first time as past, hasSurface_ gates drawing, and launched_ gates
 * input, pause and resume.
 */
#include "engine/platform/surface_host.h"

#include <string>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_keyboard.h"
#include "engine/platform/gles_backend.h"

namespace engine {

namespace {

Vec2 designPoint(float x, float y) {
    return Director::getInstance()->convertToGL(Vec2(x, y));
}

}  // namespace

SurfaceHost::SurfaceHost() = default;

SurfaceHost* SurfaceHost::getInstance() {
    // Created on first use and never freed; the deleted destructor rules out a plain static
    // object.
    static SurfaceHost* host = new SurfaceHost();
    return host;
}

void SurfaceHost::setApplication(Application application) {
    application_ = std::move(application);
}

bool SurfaceHost::surfaceCreated(int width, int height) {
    const Size size(static_cast<float>(width), static_cast<float>(height));
    if (width <= 0 || height <= 0) {
        Log::error("host", "surface of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels refused");
        return false;
    }
    if (!backend_) {
        backend_.reset(new GlesBackend(size));
        if (!backend_->open()) {
            Log::error("host", "the surface's GL context cannot run the GLES2 renderer");
            backend_.reset();
            return false;
        }
        // application_ is read when the hook fires, so a graphicsRestored set later still counts.
        backend_->setDeviceResetHook([this] {
            if (application_.graphicsRestored) application_.graphicsRestored();
        });
        hasSurface_ = true;
        // Without a launch function the launch counts as done. A false result keeps touches, the
        // back key, pause and resume ignored.
        launched_ = application_.launch ? application_.launch() : true;
        return launched_;
    }
    // A new context: whatever the old one held went with it, whether or not
    // the host said so first.
    backend_->contextLost();
    // The new surface may differ in size from the lost one, so the size is set before the restore.
    backend_->resize(size);
    hasSurface_ = backend_->contextRestored();
    if (!hasSurface_) Log::error("host", "the new GL context cannot run the GLES2 renderer");
    return hasSurface_;
}

void SurfaceHost::surfaceChanged(int width, int height) {
    if (!backend_ || width <= 0 || height <= 0) return;
    backend_->resize(Size(static_cast<float>(width), static_cast<float>(height)));
}

void SurfaceHost::surfaceLost() {
    if (!backend_) return;
    backend_->contextLost();
    hasSurface_ = false;
}

void SurfaceHost::drawFrame(float seconds) {
    if (!backend_ || !hasSurface_) return;
    // Negative and NaN times both fail the comparison and become 0, so mainLoop never steps
    // backwards.
    Director::getInstance()->mainLoop(seconds > 0 ? seconds : 0.0f);
}

void SurfaceHost::touchBegan(int id, float x, float y) {
    if (launched_) Director::getInstance()->getEventDispatcher()->touchBegan(id, designPoint(x, y));
}
void SurfaceHost::touchMoved(int id, float x, float y) {
    if (launched_) Director::getInstance()->getEventDispatcher()->touchMoved(id, designPoint(x, y));
}
void SurfaceHost::touchEnded(int id, float x, float y) {
    if (launched_) Director::getInstance()->getEventDispatcher()->touchEnded(id, designPoint(x, y));
}
void SurfaceHost::touchCancelled(int id, float x, float y) {
    if (launched_)
        Director::getInstance()->getEventDispatcher()->touchCancelled(id, designPoint(x, y));
}

void SurfaceHost::backKey() {
    if (!launched_) return;
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // The host reports one back event, so press and release go out together and the key is not
    // left held.
    events->keyPressed(EventKeyboard::KeyCode::Back);
    events->keyReleased(EventKeyboard::KeyCode::Back);
}

void SurfaceHost::pause() {
    if (launched_ && application_.enterBackground) application_.enterBackground();
}

void SurfaceHost::resume() {
    if (launched_ && application_.enterForeground) application_.enterForeground();
}

}  // namespace engine
