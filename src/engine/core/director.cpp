/*
 * Drives the frame and owns the scene stack. drawScene applies queued scene changes, runs the
 * frame hooks, updates the scheduler (which also advances actions), draws, and finally drains the
 * autorelease pool. Scene requests are only queued, each holding a reference, so a scene is not
 * torn down in the middle of its own update. applyPendingScenes moves that reference to the stack,
 * and setNextScene runs the exit and enter callbacks.
 */
#include "engine/core/director.h"

#include <algorithm>

#include "engine/action/action_manager.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/view.h"
#include "engine/event/event_dispatcher.h"
#include "engine/render/renderer.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes released by static destructors elsewhere still
    // reach the scheduler and the action manager through it.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()) {
    ActionManager* actions = actionManager_;
    // Registers the action manager with the scheduler, so actions advance inside
    // scheduler_->update and need no step of their own in drawScene.
    scheduler_->scheduleUpdate(actions, Scheduler::kActionPriority, false,
                               [actions](float dt) { actions->update(dt); });
}

// --- scenes ------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // Only the very first scene starts at once; if one is running, stacked or queued, the request
    // becomes a replacement at the next frame.
    if (runningScene_ || !pending_.empty() || !sceneStack_.empty()) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    sceneStack_.push_back(scene);
    runningScene_ = scene;
    ++sceneChanges_;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // This reference keeps the scene alive in the queue, even after the autorelease pool drains.
    scene->retain();
    pending_.push_back({SceneOp::Replace, scene});
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    pending_.push_back({SceneOp::Push, scene});
}

void Director::popScene() {
    pending_.push_back({SceneOp::Pop, nullptr});
}

// Example: with A on the stack, pushing B exits A but keeps it, giving A, B. A pop then exits,
// cleans up and releases B, and A enters again.
void Director::applyPendingScenes() {
    // Changes queued by the scenes' own onEnter/onExit join the queue and are
    // applied in the same pass, in order.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // Copied, and looped by index, because callbacks may append to pending_ and move its
        // storage.
        const PendingScene change = pending_[i];
        Scene* leaving = sceneStack_.empty() ? nullptr : sceneStack_.back();
        if (change.scene && change.scene == leaving) {
            // Drops the reference taken when the change was queued, as the stack already holds its
            // own.
            change.scene->release();  // already on top: nothing changes
            continue;
        }
        switch (change.op) {
            case SceneOp::Replace:
                if (leaving) sceneStack_.pop_back();
                sceneStack_.push_back(change.scene);  // takes the pending reference
                setNextScene(change.scene, leaving, false);
                break;
            case SceneOp::Push:
                sceneStack_.push_back(change.scene);
                setNextScene(change.scene, leaving, true);
                break;
            case SceneOp::Pop:
                // A pop with an empty stack is ignored; popping the last scene leaves none
                // running.
                if (!leaving) break;
                sceneStack_.pop_back();
                setNextScene(sceneStack_.empty() ? nullptr : sceneStack_.back(), leaving, false);
                break;
        }
    }
    pending_.clear();
}

void Director::setNextScene(Scene* scene, Scene* leaving, bool leavingStays) {
    // Order: the old scene exits, the new one enters, then the old one is
    // released (and destroyed unless someone else holds it).
    if (leaving && leaving->isRunning()) leaving->onExit();
    // A scene covered by a push skips cleanup and release, since it stays on the stack and may
    // come back.
    if (leaving && !leavingStays) leaving->cleanup();
    runningScene_ = scene;
    ++sceneChanges_;
    if (scene && !scene->isRunning()) scene->onEnter();
    if (leaving && !leavingStays) leaving->release();
}

void Director::setNotificationNode(Node* node) {
    if (node == notificationNode_) return;
    if (node) {
        // The new node is retained and entered before the old one goes.
        node->retain();
        node->onEnter();
    }
    if (Node* old = notificationNode_) {
        // Cleared first, so the old node's callbacks no longer find it installed.
        notificationNode_ = nullptr;
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    notificationNode_ = node;
}

void Director::visitScene(Renderer* renderer, bool forceTransforms) {
    // The notification node is visited after the scene, which draws it on top.
    if (runningScene_) runningScene_->visit(renderer, AffineTransform::identity(), forceTransforms);
    if (notificationNode_)
        notificationNode_->visit(renderer, AffineTransform::identity(), forceTransforms);
}

// Tears everything down: the notification node, queued references, the running scene, then the
// stack from the top. The pool is drained last to release objects the teardown left in it.
void Director::endAllScenes() {
    setNotificationNode(nullptr);
    for (PendingScene& change : pending_)
        if (change.scene) change.scene->release();
    pending_.clear();
    if (runningScene_ && runningScene_->isRunning()) runningScene_->onExit();
    runningScene_ = nullptr;
    while (!sceneStack_.empty()) {
        Scene* scene = sceneStack_.back();
        sceneStack_.pop_back();
        scene->cleanup();
        scene->release();
    }
    eventDispatcher_->cancelAllTouches();
    AutoreleasePool::getInstance()->clear();
}

// --- frame -------------------------------------------------------------------

void Director::drawScene(float dt) {
    deltaTime_ = dt;
    applyPendingScenes();

    runningHooks_ = true;
    // The count is fixed up front, so a hook added during this pass first runs in the next frame.
    const std::size_t hookCount = hooks_.size();
    for (std::size_t i = 0; i < hookCount; ++i) {
        if (hooks_[i].removed) continue;
        // Copy: the hook may add hooks (reallocating the list) while it runs.
        std::function<void()> hook = hooks_[i].hook;
        hook();
    }
    runningHooks_ = false;
    // Hooks removed during the pass were only marked, and are erased now that no index depends on
    // their place.
    hooks_.erase(
        std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.removed; }),
        hooks_.end());

    scheduler_->update(dt);

    // Only drawing is skipped without a ready renderer; hooks, scheduler and the frame count carry
    // on.
    if (renderer_ && renderer_->takesFrames()) {
        renderer_->beginFrame();
        visitScene(renderer_, false);
        renderer_->endFrame();
    }

    ++totalFrames_;
    // Drained after drawing, so objects autoreleased during the frame last until its end.
    AutoreleasePool::getInstance()->clear();
}

void Director::mainLoop(float dt) {
    if (animating_) drawScene(dt);
}

void Director::setAnimationInterval(double seconds) {
    // Zero and negative intervals are ignored and the previous value stays.
    if (seconds > 0) animationInterval_ = seconds;
}

int Director::addFrameStartHook(std::function<void()> hook) {
    const int id = nextHookId_++;
    hooks_.push_back({id, std::move(hook), false});
    return id;
}

void Director::removeFrameStartHook(int id) {
    // Marking also stops a hook that is still due in the current pass. Erasing during the pass
    // would shift the entries drawScene is indexing.
    for (Hook& h : hooks_)
        if (h.id == id) h.removed = true;
    if (!runningHooks_)
        hooks_.erase(
            std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.removed; }),
            hooks_.end());
}

// --- view ----------------------------------------------------------------------

void Director::setView(View* view) {
    if (view == view_) return;
    // The new view is retained before the old one is released, in case the old one holds the last
    // other reference to it.
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const {
    // Without a view, both size getters return a default Size and convertToGL returns its point
    // unchanged.
    return view_ ? view_->getDesignResolutionSize() : Size();
}

Size Director::getFrameSize() const {
    return view_ ? view_->getFrameSize() : Size();
}

Vec2 Director::convertToGL(const Vec2& windowPoint) const {
    return view_ ? view_->convertToDesignPoint(windowPoint) : windowPoint;
}

void Director::setScreenshotHandler(std::function<bool(const std::string&)> handler) {
    screenshotHandler_ = std::move(handler);
}

bool Director::screenshot(const std::string& file) {
    // With no handler installed nothing is captured, yet the result is true.
    return screenshotHandler_ ? screenshotHandler_(file) : true;
}

}  // namespace engine
