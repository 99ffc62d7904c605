// The scene-graph node every drawable and container derives from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

class Action;
class Renderer;
class Touch;

// Node is one element of the scene graph: a transform (position, anchor,
// content size, scale, rotation), an ordered list of children it owns
// (retained), a tag and a name to find them by, visibility, opacity and
// colour, and its share of the frame: per-frame updates and interval callbacks
// through the Scheduler, actions through the ActionManager.
//
// Children are kept in draw order: ascending local z-order, and among equal z
// in the order they were added (their arrival); changing a child's z keeps its
// arrival. Children with z < 0 are drawn before their parent, the rest after.
//
// A node is "running" between onEnter and onExit, i.e. while it belongs to
// the running scene. Its updates, callbacks, actions and scene-graph event
// listeners are paused while it is not running and resume when it enters.
// Main thread only.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // An autoreleased empty node, or null if init fails.
    static Node* create();
    ~Node() override;

    // Second construction phase for subclasses; called by create factories.
    virtual bool init() { return true; }

    // --- children ----------------------------------------------------------
    // Each overload retains child; a child that already has a parent is refused
    // (debug assertion, ignored in release). Adding to a running parent enters
    // the child at once.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);

    // The first child with this tag (or name) in draw order, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In draw order (sorted on access).
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    // Removing a running child calls its onExit; with cleanup, also its cleanup
    // (stops its actions and callbacks). The child is then released, which may
    // destroy it. Safe to call from the child's own callbacks: the scheduler and
    // the action manager hold the objects they are calling.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Changes child's z-order (keeping its arrival) and re-sorts.
    void reorderChild(Node* child, int localZOrder);
    // Sorts children into draw order if an add or a z change left them unsorted.
    void sortAllChildren() const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    // Stored for the renderer, which orders its commands by it; the scene graph
    // itself ignores it.
    void setGlobalZOrder(float z) { globalZOrder_ = z; }
    float getGlobalZOrder() const { return globalZOrder_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- geometry ------------------------------------------------------------
    // Position of the anchor point in the parent's space. The two setPosition
    // overloads do not call each other (a subclass that adjusts positions
    // overrides both); setPositionX/Y go through the virtual getPosition and
    // setPosition(const Vec2&).
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    virtual const Vec2& getPosition() const { return position_; }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    float getPositionX() const { return getPosition().x; }
    float getPositionY() const { return getPosition().y; }

    // Normalised (0..1) point of the content rectangle that sits on the
    // position and that scale and rotation turn about. Node default (0, 0).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;

    // Untransformed size in the node's own space.
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);  // both axes
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The X scale (the common value when both are equal).
    virtual float getScale() const { return scaleX_; }
    // Virtual so that a node that shows a corrected scale (a localised label)
    // reports the scale its caller set.
    virtual float getScaleX() const { return scaleX_; }
    virtual float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // An invisible node is not drawn, nor are its children; it still updates,
    // runs actions and receives events.
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // The content rectangle (0, 0, width, height) in the parent's space.
    Rect getBoundingBox() const;

    // From this node's space to the parent's, and to the world (the scene,
    // i.e. design coordinates). Computed from the current values, never stale.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The touch's design-space location in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- opacity and colour -----------------------------------------------
    // The displayed value is the node's own, multiplied (x / 255) by its
    // parent's displayed value when the parent cascades. Cascading is off by
    // default.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Recomputes the displayed values from the parent's and passes them on to
    // the children when this node cascades.
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);

    // --- stage --------------------------------------------------------------
    // Called when the node joins the running scene (parent first, then its
    // children) and when it leaves it. Overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    // Stops every action and scheduled callback of this node and its children.
    // Called when a node is removed with cleanup and when a scene ends.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // Pauses or resumes this node's updates, callbacks, actions and scene-graph
    // listeners (not its children's). onEnter resumes, onExit pauses.
    void pause();
    void resume();

    // --- frame ------------------------------------------------------------
    // Called once per frame with the frame time in seconds after
    // scheduleUpdate; lower priorities run first.
    virtual void update(float dt) { (void)dt; }
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Calls callback every `interval` seconds (0: every frame) under `key`; a
    // second schedule with the same key replaces the first. The callback gets
    // the interval (or the frame time when the interval is 0).
    void schedule(const std::function<void(float)>& callback, float interval,
                  const std::string& key);
    // Calls callback once after `delay` seconds.
    void scheduleOnce(const std::function<void(float)>& callback, float delay,
                      const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();  // the update included

    // --- actions ------------------------------------------------------------
    // Starts action on this node at once (it samples its start values now) and
    // returns it. Its first step comes with the next frame. Null is ignored.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- drawing ----------------------------------------------------------
    // Draws this subtree: children with z < 0, then this node, then the rest.
    // parentTransform maps the parent's space to design space; parentDirty says
    // it changed since the last visit. Invisible nodes return at once.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform,
                       bool parentDirty);
    // Draws this node alone; transform maps its space to design space.
    // Default: nothing.
    virtual void draw(Renderer* renderer, const AffineTransform& transform) {
        (void)renderer;
        (void)transform;
    }
    // The node-to-design transform of the last visit.
    const AffineTransform& getVisitTransform() const { return visitTransform_; }

protected:
    Node();
    // Called after the displayed colour or opacity changed (to refresh cached
    // vertex colours and the like). Default: nothing.
    virtual void updateColor() {}
    void markTransformDirty() { transformDirty_ = true; }

private:
    void insertChild(Node* child, int localZOrder, int tag, const std::string& name);
    void detachChild(Node* child, bool cleanup);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenSorted_ = true;
    std::uint64_t arrival_ = 0;
    int localZOrder_ = 0;
    float globalZOrder_ = 0.0f;
    int tag_ = kInvalidTag;
    std::string name_;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool visible_ = true;
    bool transformDirty_ = true;
    AffineTransform visitTransform_;

    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    Color3B color_;
    Color3B displayedColor_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
};

}  // namespace engine
