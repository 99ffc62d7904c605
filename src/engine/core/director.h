// The frame loop: the running scene, the scene stack and the per-frame services.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;
class View;

// The Director owns the scene stack and the frame's services (scheduler,
// action manager, event dispatcher) and runs one frame per drawScene call:
//
//   1. pending scene changes are applied (old scene onExit and, unless it was
//      pushed, cleanup; new scene onEnter; then the old scene is released);
//   2. the frame-start hooks run, in the order they were added (the texture
//      cache delivers finished asynchronous loads here);
//   3. the scheduler ticks (actions first, then updates by priority, then
//      interval callbacks);
//   4. with a renderer that takes frames: beginFrame, visit of the running
//      scene, endFrame;
//   5. the autorelease pool is drained.
//
// replaceScene, pushScene and popScene only queue the change, so a scene may
// end itself from inside its own callbacks and is never destroyed while one
// of them runs. A process-wide singleton, never destroyed. Main thread only.
class Director {
public:
    static Director* getInstance();

    // --- scenes -------------------------------------------------------------
    // Starts with scene as the first one: it enters at once. When a scene is
    // already running (or queued) this behaves as replaceScene. Retains scene.
    void runWithScene(Scene* scene);
    // Queues scene to take the running scene's place at the next frame, with
    // no transition. Retains scene; the replaced one is released after the new
    // one has entered.
    void replaceScene(Scene* scene);
    // Queues scene on top of the stack; the current one exits but is kept.
    void pushScene(Scene* scene);
    // Queues removal of the top scene; the one below enters again. Popping the
    // last scene leaves no running scene.
    void popScene();
    // The scene that has entered and not yet been replaced; null before the
    // first. Queued changes are not reflected until they are applied.
    Scene* getRunningScene() const { return runningScene_; }
    std::size_t getSceneStackSize() const { return sceneStack_.size(); }
    // A node drawn above every scene, kept across scene changes (a notice
    // the player must see even while the scene under it is replaced). It
    // enters at once, so its actions run; the one it replaces exits, is
    // cleaned up and released. Retains node; null removes it.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_; }
    // Queues what a frame draws on renderer: the running scene, then the
    // notification node. forceTransforms recomputes every world transform.
    void visitScene(Renderer* renderer, bool forceTransforms);
    // Ends every scene (onExit, cleanup, release), removes the notification
    // node, drops queued changes and drains the autorelease pool. Scheduler entries and listeners
    // of objects that are not nodes stay. For tests, tools and shutdown.
    void endAllScenes();

    // --- frame --------------------------------------------------------------
    // One frame of dt seconds, as described above.
    void drawScene(float dt);
    // drawScene(dt) while the animation runs; nothing while it is stopped.
    void mainLoop(float dt);
    // Seconds per frame the window loop aims at; default 1/60.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    // While stopped nothing is drawn or ticked (the application is in the
    // background). Both are idempotent.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    std::uint64_t getTotalFrames() const { return totalFrames_; }
    // How many times the running scene has changed (run, replace, push, pop).
    std::uint64_t getSceneChanges() const { return sceneChanges_; }
    // The dt of the frame being (or last) run.
    float getDeltaTime() const { return deltaTime_; }
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }

    // Runs at the start of every frame (step 2) until removed. Returns an id
    // for removeFrameStartHook. Hooks added during a frame first run in the next.
    int addFrameStartHook(std::function<void()> hook);
    void removeFrameStartHook(int id);

    // --- view and coordinates -------------------------------------------------
    // Retains view; null until the application or a backend installs one.
    void setView(View* view);
    View* getView() const { return view_; }
    // The design size (the view's design resolution; zero without a view).
    // With exact fit the visible area is all of it, from (0, 0).
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    // The window size in pixels (zero without a view).
    Size getFrameSize() const;
    // Window pixels (origin top left, y down) to design units (origin bottom
    // left, y up); unchanged without a view.
    Vec2 convertToGL(const Vec2& windowPoint) const;

    // --- services -----------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    // Not owned; may be null (logic only: nothing is visited or drawn).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // The handler behind screenshot(): writes the next picture to the file.
    // Installed by a backend that can draw; returns false on failure.
    void setScreenshotHandler(std::function<bool(const std::string& file)> handler);
    // True when the picture was written, and also when no handler is installed
    // (nothing to draw, nothing to save).
    bool screenshot(const std::string& file);
    bool hasScreenshotHandler() const { return static_cast<bool>(screenshotHandler_); }

private:
    Director();
    ~Director() = delete;

    enum class SceneOp { Replace, Push, Pop };
    struct PendingScene {
        SceneOp op;
        Scene* scene;  // retained while pending
    };
    struct Hook {
        int id;
        std::function<void()> hook;
        bool removed;
    };

    void applyPendingScenes();
    void setNextScene(Scene* scene, Scene* leaving, bool leavingStays);

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
    Renderer* renderer_ = nullptr;
    View* view_ = nullptr;
    Scene* runningScene_ = nullptr;
    Node* notificationNode_ = nullptr;
    std::vector<Scene*> sceneStack_;  // retained; back() is the running scene
    std::vector<PendingScene> pending_;
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    bool runningHooks_ = false;
    std::function<bool(const std::string&)> screenshotHandler_;
    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool displayStats_ = false;
    std::uint64_t totalFrames_ = 0;
    std::uint64_t sceneChanges_ = 0;
    float deltaTime_ = 0.0f;
};

}  // namespace engine
