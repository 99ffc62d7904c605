/*
 * Implements the scene tree: ownership of children, placement, inherited colour and opacity,
 * entering and leaving the stage, and drawing. Setters store a value and mark the transform dirty;
 * visit later rebuilds what changed and passes the dirty state down, while child order is sorted
 * lazily when somebody needs it. Colour and opacity instead spread to the children at once.
 * Timers, actions and listeners live in the Director's services with the node as their target, and
 * onEnter, onExit, cleanup and the destructor keep those entries in step with the node's life.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cassert>

#include "engine/action/action.h"
#include "engine/action/action_manager.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"

namespace engine {

namespace {

// Arrival stamps order equal-z siblings; one counter for all nodes is enough.
std::uint64_t nextArrival() {
    static std::uint64_t counter = 0;
    return ++counter;
}

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actionManager() {
    return Director::getInstance()->getActionManager();
}

// Multiplies two 0..255 fractions and rounds to nearest: 200 by 128 gives 100. A factor of 255
// leaves the value unchanged, which is why callers pass 255 or white for "no parent influence".
uint8_t scaleChannel(uint8_t value, uint8_t by) {
    return static_cast<uint8_t>((static_cast<unsigned>(value) * by + 127) / 255);
}

}  // namespace

Node::Node() = default;

Node* Node::create() {
    return autoreleased(new Node(), [&](Node* node) { return node->init(); });
}

Node::~Node() {
    // Children are told they lost their parent before they are released, so
    // one that outlives us (retained elsewhere) does not point back here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The services hold entries made with this node as target; they are removed here so that none
    // refers to it after destruction.
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

// --- children ----------------------------------------------------------------

void Node::addChild(Node* child) {
    // The null test protects only the read of the child's stored z; insertChild does the
    // rejecting.
    insertChild(child, child ? child->localZOrder_ : 0, kInvalidTag, "");
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder, kInvalidTag, "");
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    insertChild(child, localZOrder, tag, "");
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    insertChild(child, localZOrder, kInvalidTag, name);
}

// Common end of the addChild forms. A null child, one that already has a parent, or the node
// itself trips an assert or is ignored, leaving the tree as it was.
void Node::insertChild(Node* child, int localZOrder, int tag, const std::string& name) {
    assert(child && "addChild of null");
    assert((!child || !child->parent_) && "child already has a parent");
    if (!child || child->parent_ || child == this) return;
    // This reference is the parent's share of ownership, given back in detachChild or the
    // destructor.
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    // kInvalidTag and an empty name mean "not given", so the child keeps what it had.
    if (tag != kInvalidTag) child->tag_ = tag;
    if (!name.empty()) child->name_ = name;
    // A fresh stamp puts a child that is removed and added again behind its siblings of equal z.
    child->arrival_ = nextArrival();
    child->transformDirty_ = true;
    // A lone child is in order by definition; otherwise the sort waits until the order is needed.
    if (!children_.empty()) childrenSorted_ = false;
    children_.push_back(child);
    // Inherited opacity and colour are settled before onEnter, so code run there sees the final
    // values.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    // Comes last because onEnter can change the tree, and by now the child is fully linked.
    if (running_) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
    // Sorting first makes duplicates predictable: of two children tagged 7 at z 2 and z 0, the one
    // at z 0 is returned.
    sortAllChildren();
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    sortAllChildren();
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// Returns the live list, not a copy. Adding or removing children while iterating over it can
// invalidate the caller's iterators.
const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() const {
    if (childrenSorted_) return;
    // std::sort is not stable, so the arrival stamp breaks ties; stamps are unique, hence equal z
    // keeps the order of adding.
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->localZOrder_ != r->localZOrder_ ? l->localZOrder_ < r->localZOrder_
                                                  : l->arrival_ < r->arrival_;
    });
    childrenSorted_ = true;
}

void Node::detachChild(Node* child, bool cleanup) {
    // The child stays in the list (and alive) through its own onExit and
    // cleanup, which may change this node's children; find it again after.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    // The callbacks above may already have removed the child. Its reference was given back then,
    // so a second release must not happen.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // Last, because this may destroy the child.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

// Checks the list afresh on each pass, since a child's onExit may add or remove siblings; a
// sibling added that way is removed too.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.back(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // The parent may hold the last reference, so this node can be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // The arrival stamp is kept. A child moved to a z that others share is therefore placed by
    // when it was added, not by when it was moved.
    childrenSorted_ = false;
}

// With a parent, the change must go through it so its list is marked unsorted. Without one the
// value is just stored, and addChild(child) uses it later.
void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

// --- geometry ----------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    position_ = position;
    transformDirty_ = true;
}

void Node::setPosition(float x, float y) {
    // The qualified name calls this class's version without virtual dispatch, unlike the calls in
    // setPositionX and setPositionY.
    Node::setPosition(Vec2(x, y));
}

void Node::getPosition(float* x, float* y) const {
    const Vec2& p = getPosition();
    if (x) *x = p.x;
    if (y) *y = p.y;
}

void Node::setPositionX(float x) {
    setPosition(Vec2(x, getPosition().y));
}

void Node::setPositionY(float y) {
    setPosition(Vec2(getPosition().x, y));
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    transformDirty_ = true;
}

// The anchor is a fraction of the content size: (0.5, 0.5) on 100 x 40 gives (50, 20).
Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float scale) {
    Node::setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    transformDirty_ = true;
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    transformDirty_ = true;
}

void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

AffineTransform Node::getNodeToParentTransform() const {
    // position * rotation * scale * (-anchor): scale and rotation turn about the
    // anchor point, which lands on the position.
    const Vec2 anchor = getAnchorPointInPoints();
    const Vec2& position = position_;
    AffineTransform t;
    // The common unrotated case skips the trigonometry and leaves b and c exactly zero.
    if (rotation_ == 0.0f) {
        t.a = scaleX_;
        t.d = scaleY_;
    } else {
        const AffineTransform r = AffineTransform::rotationClockwise(rotation_);
        // Scale applies before rotation, so scaleX multiplies the whole first column (a, b) and
        // scaleY the second (c, d).
        t.a = r.a * scaleX_;
        t.b = r.b * scaleX_;
        t.c = r.c * scaleY_;
        t.d = r.d * scaleY_;
    }
    // Solves for the offset that puts the anchor on the position. With position (100, 50), anchor
    // (20, 10) and scale 2, the offset is (60, 30), and 2 * 20 + 60 is 100 again.
    t.tx = position.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = position.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Climbs to the root, putting each ancestor on the left so that it applies after its
    // descendants. It works from the current fields rather than visitTransform_, so the answer is
    // right even before the next visit, at a cost that grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    // If this node or an ancestor has a zero scale there is no inverse, and every world point
    // converts to (0, 0).
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

// --- opacity and colour --------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    // A parent counts only while it cascades. Opacity 128 under a displayed 128 shows as 64, while
    // opacity_ itself stays 128.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color) {
    color_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_
                                                           : Color3B::white());
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    // Only the children need updating, as the node's own displayed value does not depend on this
    // flag. On switching off, 255 gives them back their own opacity.
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    for (Node* child : children_)
        child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = scaleChannel(opacity_, parentOpacity);
    // Called once the new value is stored, and before the children are updated.
    updateColor();
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ =
        Color3B(scaleChannel(color_.r, parentColor.r), scaleChannel(color_.g, parentColor.g),
                scaleChannel(color_.b, parentColor.b));
    updateColor();
    if (cascadeColor_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

// --- stage -------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added during the loop enters through insertChild;
    // the running_ test below then keeps it from entering twice.
    running_ = true;
    resume();
    // Index loop: an onEnter may add children to this node.
    sortAllChildren();
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->running_) children_[i]->onEnter();
}

// Pauses without discarding: actions and callbacks survive and continue if the node enters again.
// Dropping them is left to cleanup.
void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added meanwhile is not entered into a node that
    // is leaving.
    running_ = false;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->running_) children_[i]->onExit();
}

// Drops actions and scheduled callbacks for the whole subtree, running or not. Event listeners are
// not touched here; the destructor removes them.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// Affects this node alone. A subtree goes quiet through the recursion in onExit, not through
// pause.
void Node::pause() {
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
    director->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* director = Director::getInstance();
    director->getScheduler()->resumeTarget(this);
    director->getActionManager()->resumeTarget(this);
    director->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- frame -------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // The last argument starts the entry paused while the node is off stage; resume in onEnter
    // sets it going. The other scheduling calls and runAction do the same.
    scheduler()->scheduleUpdate(this, priority, !running_);
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval,
                    const std::string& key) {
    scheduler()->schedule(callback, this, interval, Scheduler::kRepeatForever, 0.0f, !running_,
                          key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay,
                        const std::string& key) {
    // Zero repeats after the delay means a single call, where schedule repeats forever with no
    // initial delay.
    scheduler()->schedule(callback, this, 0.0f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

// --- actions -----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // No target is passed, so unlike the tag forms this is not limited to actions running on this
    // node.
    actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- drawing -----------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentDirty) {
    if (!visible_) return;
    // A child's world transform depends on this one, so the combined flag goes down to the
    // children; unchanged branches reuse the cached visitTransform_.
    const bool dirty = parentDirty || transformDirty_;
    if (dirty) {
        visitTransform_ = parentTransform * getNodeToParentTransform();
        transformDirty_ = false;
    }
    sortAllChildren();
    std::size_t i = 0;
    // Relies on the sort above: negative z comes first and is drawn beneath the node. The index
    // carries on after draw, so children at z -1, 0 and 2 give the order -1, the node itself, 0,
    // 2.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, visitTransform_, dirty);
    draw(renderer, visitTransform_);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, visitTransform_, dirty);
}

}  // namespace engine
