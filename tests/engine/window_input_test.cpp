// The window backend's input table, fed through SDL's own event queue: the
// left mouse button is touch 0, Escape and Backspace are the back key,
// minimising is going to the background, losing the focus cancels a touch.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/event_listener.h"
#include "engine/event/touch.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/window_backend.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

using namespace engine;

namespace {

// A hidden 400 x 640 window on SDL's dummy video driver (no display needed),
// the design stretched over it, one running scene, and a log of what the
// game's listeners hear. The driver choice is put back afterwards.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string at once, because the pointer from getenv may not
        // survive the setenv below. The variable has to be set before open(), since SDL reads it
        // when its video part starts.
        if (const char* old = std::getenv("SDL_VIDEODRIVER")) oldDriver_ = old;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        WindowBackend::Options options;
        options.windowSize = Size(400, 640);
        options.vsync = false;
        options.hidden = true;
        backend_ = std::make_unique<WindowBackend>(options);
        ASSERT_TRUE(backend_->open()) << SDL_GetError();
        Director* director = Director::getInstance();
        // Twice the window size on both axes, so ExactFit scales x and y by the same factor of 2.
        director->getView()->setDesignResolutionSize(800, 1280, ResolutionPolicy::ExactFit);
        director->runWithScene(Scene::create());
        backend_->setBackgroundHook(
            [this](bool background) { log.push_back(background ? "background" : "foreground"); });

        auto* touches = EventListenerTouchOneByOne::create();
        // Formats a touch as whole design units, cutting off any fraction. The handlers below take
        // a copy of this lambda, as they run long after SetUp has returned.
        auto where = [](Touch* t) {
            return std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                   std::to_string(static_cast<int>(t->getLocation().y));
        };
        // Returning true claims the touch; a listener that declines one is not told of its later
        // moves, end or cancel.
        touches->onTouchBegan = [this, where](Touch* t, Event*) {
            log.push_back("began " + std::to_string(t->getId()) + " " + where(t));
            return true;
        };
        touches->onTouchMoved = [this, where](Touch* t, Event*) {
            log.push_back("moved " + where(t));
        };
        touches->onTouchEnded = [this, where](Touch* t, Event*) {
            log.push_back("ended " + where(t));
        };
        touches->onTouchCancelled = [this](Touch*, Event*) { log.push_back("cancelled"); };
        events()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
            log.push_back("pressed " + std::to_string(static_cast<int>(code)));
        };
        keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
            log.push_back("released " + std::to_string(static_cast<int>(code)));
        };
        events()->addEventListenerWithFixedPriority(keys, 1);
        // Runs after the hooks and listeners are in place and before any test body, so the first
        // poll sees only what the test queued. A leftover show or focus event could otherwise add
        // an entry to the log.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own opening events
    }
    void TearDown() override {
        // The listeners hold a pointer to this fixture, so they must go before it does. The scene
        // is ended next, while the backend still exists.
        events()->removeAllEventListeners();
        Director::getInstance()->endAllScenes();
        backend_.reset();
        AutoreleasePool::getInstance()->clear();
        // An empty optional means the variable was not set at all, which is different from set to
        // an empty string; each case is put back as it was.
        if (oldDriver_) {
            setenv("SDL_VIDEODRIVER", oldDriver_->c_str(), 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
    }

    EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }

    // Queues the events with SDL, then lets the backend take them as a frame does.
    void deliver(std::vector<SDL_Event> queue) {
        // SDL_PushEvent copies the event and returns 1 when it was queued, 0 when a filter dropped
        // it and a negative value on error. A failed ASSERT here leaves only this helper, not the
        // test that called it.
        for (SDL_Event& e : queue) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        // A true result means the loop goes on, so a quit event can't be sent through this helper.
        EXPECT_TRUE(backend_->pollEvents());
    }
    SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(backend_->getWindow());
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // The button mask in motion.state stays 0 even for a drag. A move that a test expects in the
    // log can therefore only come from the backend remembering the earlier button press.
    SDL_Event motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(backend_->getWindow());
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // Only the keycode is filled in and the scancode stays 0, so the mapping under test has to go
    // by keysym.sym.
    SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(backend_->getWindow());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        return e;
    }
    // Pushing the event doesn't change the real window: it is not minimised or unfocused, the
    // backend is only told so.
    SDL_Event window(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(backend_->getWindow());
        e.window.event = what;
        return e;
    }

    std::unique_ptr<WindowBackend> backend_;
    // Empty when SDL_VIDEODRIVER was not set before the test.
    std::optional<std::string> oldDriver_;
    std::vector<std::string> log;
};

// Window points (400 x 640, y down) become design points (800 x 1280, y up).
TEST_F(WindowInputTest, LeftMouseButtonIsTouchZeroInDesignPoints) {
    deliver({motion(10, 10),  // no button held: nothing
             button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10),
             button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 160), motion(150, 160),
             button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 320),
             button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 320)});  // a second up: nothing
    // x doubles, and y doubles and is taken from 1280: (100, 160) gives 200 and 1280 - 320 = 960,
    // and (200, 320) gives 400 and 1280 - 640 = 640. The right button leaves no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"began 0 200,960", "moved 300,960", "ended 400,640"}));
}

TEST_F(WindowInputTest, EscapeAndBackspaceAreTheBackKeyAndRepeatsAreNot) {
    const std::string back = std::to_string(static_cast<int>(EventKeyboard::KeyCode::Back));
    const std::string a = std::to_string(static_cast<int>(EventKeyboard::KeyCode::A));
    deliver({key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true),
             key(SDL_KEYUP, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_BACKSPACE),
             key(SDL_KEYUP, SDLK_BACKSPACE), key(SDL_KEYDOWN, SDLK_a),
             key(SDL_KEYDOWN, SDLK_a, true), key(SDL_KEYUP, SDLK_a)});
    // Eight events make six entries, because the two repeats are dropped. Both keys give the same
    // code, so a listener can't tell Escape from Backspace.
    EXPECT_EQ(log,
              (std::vector<std::string>{"pressed " + back, "released " + back, "pressed " + back,
                                        "released " + back, "pressed " + a, "released " + a}));
}

TEST_F(WindowInputTest, PlayKeysArriveAsTheEngineCodes) {
    using Code = EventKeyboard::KeyCode;
    // Code::None marks a key without an engine code, for which the listener must hear nothing.
    const struct {
        SDL_Keycode sdl;
        Code code;
    } keys[] = {{SDLK_LEFT, Code::Left}, {SDLK_RIGHT, Code::Right}, {SDLK_UP, Code::Up},
                {SDLK_DOWN, Code::Down}, {SDLK_TAB, Code::Tab},     {SDLK_w, Code::W},
                {SDLK_z, Code::Z},       {SDLK_1, Code::Digit1},    {SDLK_KP_9, Code::Digit9},
                {SDLK_F1, Code::None}};
    for (const auto& k : keys) {
        log.clear();
        // A release with no press before it must still be reported, so key releases don't depend
        // on a remembered press.
        deliver({key(SDL_KEYUP, k.sdl)});
        if (k.code == Code::None) {
            EXPECT_TRUE(log.empty()) << k.sdl;
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"released " +
                                                     std::to_string(static_cast<int>(k.code))}))
                << k.sdl;
        }
    }
}

TEST_F(WindowInputTest, MinimisingIsTheBackgroundAndRestoringTheForeground) {
    // Each state is sent twice but logged once: the hook runs on a change, not on every event.
    deliver({window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_MINIMIZED)});
    EXPECT_TRUE(backend_->isInBackground());
    deliver({window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_FALSE(backend_->isInBackground());
    // SHOWN ends the background just as RESTORED does.
    deliver({window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_SHOWN)});
    EXPECT_EQ(log,
              (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
}

TEST_F(WindowInputTest, LosingTheFocusCancelsTheTouchAndTheReleaseIsIgnored) {
    deliver({window(SDL_WINDOWEVENT_FOCUS_LOST),  // no touch: nothing
             button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 160),
             window(SDL_WINDOWEVENT_FOCUS_LOST), motion(150, 160),
             button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 160)});
    // The button is still down after the cancel, yet neither the move nor the release may reach
    // the listener: the touch is over until a new press.
    EXPECT_EQ(log, (std::vector<std::string>{"began 0 200,960", "cancelled"}));
}

// A rebuilt device is a new SDL renderer: every texture's old copy went with
// the old one, the pictures upload again, and the screen is as before.
TEST_F(WindowInputTest, RebuildingTheDeviceDrawsTheSamePictureOnANewRenderer) {
    std::vector<unsigned char> px(16 * 16 * 4);
    // Alpha 255 makes the picture opaque, so the colour read back doesn't depend on what lies
    // behind it.
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = 250, px[i + 1] = 20, px[i + 2] = 90, px[i + 3] = 255;
    Image picture;
    ASSERT_TRUE(picture.initWithRawData(px.data(), 16, 16, 32));
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(picture));
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Gives up the reference that came with new; from here the sprite keeps the texture alive.
    texture->release();
    sprite->setPosition(400, 640);
    // 16 pixels become 160 design units, which is 80 window points across.
    sprite->setScale(10);
    Director::getInstance()->getRunningScene()->addChild(sprite);
    // Reads the pixel at column 200, row 320, the middle of the 400 x 640 window. With four bytes
    // a pixel and a shot 400 wide, that is byte (320 * 400 + 200) * 4 = 512800. The check inside
    // is an EXPECT because a gtest ASSERT can't be used in a function that returns a value.
    auto middle = [this] {
        Image shot;
        EXPECT_TRUE(backend_->capture(shot));
        const unsigned char* p = shot.getData() + (320 * shot.getWidth() + 200) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(middle(), (std::vector<int>{250, 20, 90}));
    int resets = 0;
    backend_->setDeviceResetHook([&] { ++resets; });
    ASSERT_TRUE(backend_->rebuildDevice());
    EXPECT_NE(SDL_GetRenderer(backend_->getWindow()), nullptr);
    // Textures must upload to the renderer the window has now. Comparing with the old pointer
    // would prove little, as a new renderer may get the same address.
    EXPECT_EQ(Texture2D::getDevice(), SDL_GetRenderer(backend_->getWindow()));
    EXPECT_EQ(resets, 1);
    // The test makes no new texture or sprite, so the same colour means the existing texture was
    // uploaded again.
    EXPECT_EQ(middle(), (std::vector<int>{250, 20, 90}));
    // The hook refers to the local counter, so it is removed before the counter goes out of scope;
    // the backend lives on until TearDown.
    backend_->setDeviceResetHook(nullptr);
}

TEST_F(WindowInputTest, ClosingTheWindowEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Pushed directly and not with deliver(), which expects pollEvents() to return true.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(backend_->pollEvents());
}

}  // namespace
