/*
 * Connects a backend to the shared Director, view and texture cache, and detaches it again.
 * install and uninstall are the common halves of opening and closing, while saveScreenshot relies
 * on the subclass's capture for its pixels.
 */
#include "engine/platform/backend.h"

#include "engine/core/director.h"
#include "engine/core/view.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"

namespace engine {

bool Backend::saveScreenshot(const std::string& path) {
    Image image;
    return capture(image) && image.saveToFile(path);
}

void Backend::handleDeviceReset() {
    Texture2D::deviceReset();
    TextureCache::getInstance()->reloadAllTextures();
    // Runs last so that the hook can draw with textures that have been reloaded.
    if (resetHook_) resetHook_();
}

void Backend::install(Renderer* renderer, const Size& frameSize, bool screenshots,
                      bool headless) {
    Director* director = Director::getInstance();
    TextureCache::getInstance()->setWaitForLoadsEachFrame(headless);
    renderer_ = renderer;
    frameSize_ = frameSize;
    if (!director->getView()) director->setView(View::create("hophome", frameSize));
    director->getView()->setFrameSize(frameSize);
    director->setRenderer(renderer);
    if (screenshots)
        director->setScreenshotHandler(
            [this](const std::string& file) { return saveScreenshot(file); });
    else
        director->setScreenshotHandler(nullptr);
    open_ = true;
}

void Backend::uninstall() {
    Director* director = Director::getInstance();
    // A renderer that someone else has set since stays in place.
    if (director->getRenderer() == renderer_) director->setRenderer(nullptr);
    // The handler captures this, so it must be gone before the backend is destroyed.
    director->setScreenshotHandler(nullptr);
    open_ = false;
}

}  // namespace engine
