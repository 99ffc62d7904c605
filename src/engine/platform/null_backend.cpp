/*
 * Installs an SdlRenderer that has no SDL device, so frames run without a drawing target; close()
 * uninstalls it before freeing it, since the base class holds its bare pointer.
 */
#include "engine/platform/null_backend.h"

#include "engine/render/sdl_renderer.h"
#include "engine/render/texture2d.h"

namespace engine {

NullBackend::NullBackend(const Size& frameSize) : size_(frameSize) {}
NullBackend::~NullBackend() {
    close();
}

bool NullBackend::open() {
    if (open_) return true;
    owned_.reset(new SdlRenderer(nullptr));
    Texture2D::setDevice(nullptr);
    install(owned_.get(), size_, false, true);
    return true;
}

void NullBackend::close() {
    if (!open_) return;
    uninstall();
    owned_.reset();
    renderer_ = nullptr;
}

}  // namespace engine
