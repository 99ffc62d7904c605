/*
 * Runs the engine in a desktop window, drawing through either an SDL render device or an OpenGL ES
 * 2 context. Opening picks one of the two, and later calls tell them apart by gles_ or glContext_.
 * The main loop alternates between draining SDL events, which become touches, keys, size changes
 * and background hooks, and stepping the Director by the measured time. Setting quit_ is how a
 * close request or a failed device rebuild ends that loop; the window itself stays until it is
 * closed explicitly. Teardown runs from the renderer down to the device or context, then the
 * window, then SDL video.
 */
#include "engine/platform/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/view.h"
#include "engine/event/event_dispatcher.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {

// The engine's code of an SDL key; None for keys the engine does not pass on.
EventKeyboard::KeyCode keyCodeOf(SDL_Keycode k) {
    using Code = EventKeyboard::KeyCode;
    // Relies on the engine's letter and digit codes following ASCII order: SDLK_c is two past
    // SDLK_a and becomes 'A' + 2, which is 'C'.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Code>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Code>('0' + (k - SDLK_0));
    // SDL places keypad 0 after keypad 9, not before 1, so it needs its own test below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<Code>('1' + (k - SDLK_KP_1));
    if (k == SDLK_KP_0) return Code::Digit0;
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return Code::Back;
        case SDLK_TAB:
            return Code::Tab;
        case SDLK_LEFT:
            return Code::Left;
        case SDLK_RIGHT:
            return Code::Right;
        case SDLK_UP:
            return Code::Up;
        case SDLK_DOWN:
            return Code::Down;
        default:
            return Code::None;
    }
}

}  // namespace

WindowBackend::WindowBackend(const Options& options) : options_(options) {}
WindowBackend::~WindowBackend() {
    close();
}

bool WindowBackend::open() {
    if (open_) return true;
    openError_.clear();
    // Without a display SDL falls back to its offscreen driver, and the game
    // would run unseen and never end: that counts as no window, unless
    // SDL_VIDEODRIVER asked for such a driver.
    const bool driverAsked = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverAsked && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        openError_ = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        openError_ = std::string("no video: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Catches a display that is named but cannot be reached: SDL starts all the same, on a driver
    // that shows nothing. Video is already up here, so it has to be shut down before returning.
    if (!driverAsked && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        const char* display = SDL_getenv("DISPLAY");
        openError_ = std::string("no display could be opened") +
                     (display ? std::string(" at DISPLAY=") + display : std::string());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Image::initDecoders();
    int w = static_cast<int>(options_.windowSize.width);
    int h = static_cast<int>(options_.windowSize.height);
    if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 800, 1280};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 800, 1280};
        // Without a requested size the window is a 5:8 portrait at nine tenths of the usable
        // height. 1080 usable rows give h = 972 and w = 607. If that is too wide, the width leads
        // instead: 600 x 1280 first gives 720 x 1152, then 540 x 864.
        h = std::max(320, usable.h * 9 / 10);
        w = h * 5 / 8;
        if (w > usable.w) {
            w = std::max(200, usable.w * 9 / 10);
            h = w * 8 / 5;
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (options_.gles2) return openGles2(w, h, flags);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        openError_ = std::string("no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // From here a failure must undo the window as well as SDL video, and window_ must go back to
    // null because close() takes it as the sign that there is something to tear down.
    SDL_Renderer* device = createDevice();
    if (!device) {
        openError_ = std::string("no renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    int ow = w, oh = h;
    SDL_GetRendererOutputSize(device, &ow, &oh);
    installDevice(device, true, Size(static_cast<float>(ow), static_cast<float>(oh)), false);
    quit_ = false;
    return true;
}

SDL_Renderer* WindowBackend::createDevice() {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* device = SDL_CreateRenderer(window_, -1, rflags);
    // The fallback does not ask for vsync.
    if (!device) device = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    return device;
}

bool WindowBackend::rebuildDevice() {
    if (!open_) return false;
    if (gles_) {
        // The renderer is told while its old context still exists; only then is the context
        // unbound, deleted and replaced.
        gles_->contextLost();
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(glContext_);
        glContext_ = SDL_GL_CreateContext(window_);
        if (!glContext_ || SDL_GL_MakeCurrent(window_, glContext_) != 0 ||
            !gles_->contextCreated()) {
            Log::error("window", std::string("no new OpenGL ES 2 context: ") + SDL_GetError() +
                                     "; the window closes");
            quit_ = true;
            return false;
        }
        SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
    } else {
        // Every SDL texture goes with its renderer; the engine's textures
        // keep their pixels and upload again to the new device.
        releaseDevice();
        SDL_Renderer* device = createDevice();
        if (!device) {
            Log::error("window",
                       std::string("no new renderer: ") + SDL_GetError() + "; the window closes");
            // The old device is already gone, so drawing cannot go on. quit_ makes the next
            // pollEvents() return false, and close() still finds the window to destroy.
            quit_ = true;
            return false;
        }
        // The last known frame size serves for the install; updateFrameSize() then reads the real
        // one from the new device.
        installDevice(device, true, frameSize_, false);
    }
    updateFrameSize();
    handleDeviceReset();
    Log::info("window", "render device rebuilt (" + getDeviceName() + "), textures upload again");
    return true;
}

bool WindowBackend::openGles2(int w, int h, Uint32 flags) {
    // SDL applies these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, w, h, flags | SDL_WINDOW_OPENGL);
    if (window_) glContext_ = SDL_GL_CreateContext(window_);
    gles_.reset(new GlesRenderer());
    // One test covers three failures. Its order matters: without a window glContext_ is still null
    // and the test stops there, and contextCreated() runs only once the context is current.
    if (!glContext_ || SDL_GL_MakeCurrent(window_, glContext_) != 0 || !gles_->contextCreated()) {
        openError_ = std::string("no OpenGL ES 2 context for the window: ") + SDL_GetError();
        Log::error("window", openError_);
        // The renderer goes before its context, so its destructor does not run after the context
        // is deleted.
        gles_.reset();
        if (glContext_) SDL_GL_DeleteContext(glContext_);
        glContext_ = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
    int ow = w, oh = h;
    SDL_GL_GetDrawableSize(window_, &ow, &oh);
    gles_->setOutputSize(ow, oh);
    // There is no SDL render device on this path, so texture uploads must not keep pointing at
    // one.
    Texture2D::setDevice(nullptr);
    install(gles_.get(), Size(static_cast<float>(ow), static_cast<float>(oh)), true, false);
    quit_ = false;
    return true;
}

void WindowBackend::close() {
    if (!window_) return;  // also after a failed rebuildDevice(), which left it uninstalled
    if (gles_) {
        uninstall();
        gles_->contextLost();
        gles_.reset();
        // It would otherwise still point at the renderer just freed.
        renderer_ = nullptr;
        SDL_GL_DeleteContext(glContext_);
        glContext_ = nullptr;
    }
    // Null on the GLES2 path and after a rebuild that failed to make a new device.
    if (device_) releaseDevice();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string WindowBackend::getDeviceName() const {
    if (glContext_) return "gles2";
    SDL_RendererInfo info;
    if (!device_ || SDL_GetRendererInfo(device_, &info) != 0) return std::string();
    return info.name ? info.name : "";
}

void WindowBackend::updateFrameSize() {
    int w = 0, h = 0;
    if (glContext_)
        SDL_GL_GetDrawableSize(window_, &w, &h);
    else
        SDL_GetRendererOutputSize(device_, &w, &h);
    // An empty output keeps the last good size, so the view is never given a zero frame.
    if (w <= 0 || h <= 0) return;
    if (gles_) gles_->setOutputSize(w, h);
    frameSize_ = Size(static_cast<float>(w), static_cast<float>(h));
    if (View* view = Director::getInstance()->getView()) view->setFrameSize(frameSize_);
}

bool WindowBackend::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    return !quit_;
}

void WindowBackend::handle(const SDL_Event& e) {
    Director* director = Director::getInstance();
    EventDispatcher* events = director->getEventDispatcher();
    // Mouse points are window points; the output may differ on a dense display.
    auto toDesign = [&](int x, int y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        // Scales window points to output pixels: with a 1600 pixel frame on an 800 point window, x
        // = 100 becomes 200. The max() avoids dividing by zero.
        const float px = x * frameSize_.width / std::max(1, ww);
        const float py = y * frameSize_.height / std::max(1, wh);
        return director->convertToGL(Vec2(px, py));
    };
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                updateFrameSize();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                // The button may be released over another window and never reported here, so the
                // touch is cancelled now. Clearing the flag also makes later motion and a late
                // release do nothing.
                mouseDown_ = false;
                events->cancelAllTouches();
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !inBackground_) {
                // The flag pairs the hook calls: a repeated minimise is dropped, and the SHOWN
                // event of a newly opened window does not count as a return from the background.
                inBackground_ = true;
                if (backgroundHook_) backgroundHook_(true);
            } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                        e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                       inBackground_) {
                inBackground_ = false;
                if (backgroundHook_) backgroundHook_(false);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a finger as a mouse press under this id; such presses are
            // ignored. The real mouse plays a single finger, always with id 0.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = true;
                events->touchBegan(0, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) events->touchMoved(0, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                events->touchEnded(0, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const EventKeyboard::KeyCode code = keyCodeOf(e.key.keysym.sym);
            // A held key gives one press and one release; the repeats SDL sends in between are
            // dropped.
            if (code != EventKeyboard::KeyCode::None && !e.key.repeat) {
                if (e.type == SDL_KEYDOWN)
                    events->keyPressed(code);
                else
                    events->keyReleased(code);
            }
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            handleDeviceReset();
            break;
        default:
            break;
    }
}

// Returns the number of frames stepped. A maxFrames of 0 or less means no limit. Events are polled
// before each frame, so a quit request ends the loop without stepping another one.
long WindowBackend::run(long maxFrames, bool unthrottled) {
    Director* director = Director::getInstance();
    long frames = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (pollEvents() && (maxFrames <= 0 || frames < maxFrames)) {
        const Uint64 now = SDL_GetPerformanceCounter();
        // A long stall, such as a dragged window or a debugger stop, advances the game by at most
        // 0.1 s instead of making it jump.
        const double dt = std::min(0.1, (now - last) / freq);
        last = now;
        director->mainLoop(static_cast<float>(dt));
        // A swap leaves the back buffer undefined, so buffers are swapped only while the Director
        // is animating.
        if (glContext_ && director->isAnimating()) SDL_GL_SwapWindow(window_);
        ++frames;
        // A minimised window draws nothing; wait for events instead of spinning.
        if (inBackground_) SDL_WaitEventTimeout(nullptr, 100);
        if (!options_.vsync && !unthrottled) {
            const double spent = (SDL_GetPerformanceCounter() - now) / freq;
            // Sleeps off the rest of the frame when vsync does not pace it. At an interval of 1/60
            // s with 4 ms spent, 12.67 ms remain and the delay is 12 ms; a remainder of 1 ms or
            // less is not slept.
            const double wait = director->getAnimationInterval() - spent;
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
        }
    }
    return frames;
}

bool WindowBackend::capture(Image& out) {
    if (!open_) return false;
    if (gles_) return gles_->capture(Director::getInstance()->getRunningScene(), out);
    drawRunningScene();
    const int w = static_cast<int>(frameSize_.width), h = static_cast<int>(frameSize_.height);
    // Four bytes a pixel in rows of w * 4 without padding, matching the pitch passed below. The
    // cast comes first so that the product is computed in size_t and not in int.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(device_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0)
        return false;
    return out.initWithRawData(pixels.data(), w, h, 32);
}

}  // namespace engine
