/*
 * Ties a GlesRenderer's life to a GL context that the caller has made current. open() builds the
 * renderer and installs it in the base class; after that contextLost() and contextRestored() keep
 * the same renderer object across contexts, until close() removes it.
 */
#include "engine/platform/gles_backend.h"

#include "engine/core/director.h"
#include "engine/core/view.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

namespace engine {

GlesBackend::GlesBackend(const Size& frameSize, bool headless)
    : size_(frameSize), headless_(headless) {}

GlesBackend::~GlesBackend() {
    close();
}

bool GlesBackend::open() {
    if (open_) return true;
    Image::initDecoders();
    owned_.reset(new GlesRenderer());
    if (!owned_->contextCreated()) {
        // The failed renderer goes at once, so owned_ stays null and a later open() starts afresh.
        owned_.reset();
        return false;
    }
    owned_->setOutputSize(static_cast<int>(size_.width), static_cast<int>(size_.height));
    // SDL render devices have nothing to do here; pictures upload to GL.
    Texture2D::setDevice(nullptr);
    install(owned_.get(), size_, true, headless_);
    return true;
}

void GlesBackend::close() {
    if (!open_) return;
    // The base class was given a bare pointer to the renderer, so it is uninstalled before owned_
    // frees it, and renderer_ is cleared afterwards so that it does not dangle.
    uninstall();
    owned_->contextLost();
    owned_.reset();
    renderer_ = nullptr;
}

void GlesBackend::resize(const Size& frameSize) {
    // Kept even while closed, so the next open() uses the new size.
    size_ = frameSize;
    frameSize_ = frameSize;
    if (owned_)
        owned_->setOutputSize(static_cast<int>(frameSize.width),
                              static_cast<int>(frameSize.height));
    if (View* view = Director::getInstance()->getView()) view->setFrameSize(frameSize);
}

void GlesBackend::contextLost() {
    if (owned_) owned_->contextLost();
}

bool GlesBackend::contextRestored() {
    // The renderer's own GL objects must exist before the device reset; if they cannot be made,
    // the reset is not run.
    if (!owned_ || !owned_->contextCreated()) return false;
    handleDeviceReset();
    return true;
}

bool GlesBackend::capture(Image& out) {
    if (!open_) return false;
    return owned_->capture(Director::getInstance()->getRunningScene(), out);
}

}  // namespace engine
