/*
 * Checks the node tree: drawing order, lookup, transforms, cascading opacity and colour, and
 * entering and leaving the stage. Trees are built by hand and either visited directly with an
 * identity transform or attached to a running scene and stepped by the driver. LogNode writes its
 * calls into the fixture's log, so order is tested by comparing whole lists of strings. Nodes
 * start out in the autorelease pool, and a driver step drains it, so a node that must survive a
 * step needs a parent or a retain.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

using namespace engine;
using enginetest::CountingRenderer;
using enginetest::EngineTest;
using enginetest::LogNode;

namespace {

class NodeTest : public EngineTest {};

// Compares with a tolerance because rotation goes through float sines and cosines, which rarely
// give exact zeros.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(NodeTest, VisitDrawsByZThenArrivalWithNegativeZBeforeParent) {
    CountingRenderer renderer;
    LogNode* root = LogNode::create("root", &log);
    root->addChild(LogNode::create("a z1", &log), 1);
    root->addChild(LogNode::create("b z-1", &log), -1);
    root->addChild(LogNode::create("c z0", &log), 0);
    root->addChild(LogNode::create("d z1", &log), 1);
    root->addChild(LogNode::create("e z-1", &log), -1);
    LogNode* f = LogNode::create("f z-5->1", &log);
    root->addChild(f, -5);
    // A later z change keeps f's arrival: it stays behind a and d, which came first.
    f->setLocalZOrder(1);

    root->visit(&renderer, AffineTransform::identity(), true);
    // Negative z comes first, then the parent, then the rest. Within z 1 the order is that of
    // arrival: a, d, then f, although f only got that z after all had been added.
    const std::vector<std::string> expected = {"draw b z-1",   "draw e z-1", "draw root",
                                               "draw c z0",    "draw a z1",  "draw d z1",
                                               "draw f z-5->1"};
    EXPECT_EQ(log, expected);

    log.clear();
    root->getChildByTag(Node::kInvalidTag);  // lookups sort too; nothing changes
    root->visit(&renderer, AffineTransform::identity(), false);
    EXPECT_EQ(log, expected);
}

TEST_F(NodeTest, InvisibleNodeSkipsItsSubtree) {
    CountingRenderer renderer;
    LogNode* root = LogNode::create("root", &log);
    LogNode* hidden = LogNode::create("hidden", &log);
    hidden->addChild(LogNode::create("child", &log));
    hidden->setVisible(false);
    root->addChild(hidden);
    root->visit(&renderer, AffineTransform::identity(), true);
    EXPECT_EQ(log, std::vector<std::string>{"draw root"});
}

TEST_F(NodeTest, ChildrenFoundByTagAndNameAndRemoved) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    root->addChild(a, 0, 7);
    root->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("bee"), b);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    EXPECT_EQ(a->getParent(), root);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    // Reading a after its removal is valid because the pool has not been drained since create()
    // and still holds it.
    EXPECT_EQ(a->getParent(), nullptr);
}

// Each case is checked in both directions, world from local and local from world, so neither scale
// may be zero.
struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY, rotation;
    Vec2 local;  // a point in the node's space
    Vec2 world;  // where it lands in the parent's (here: world) space
};

TEST_F(NodeTest, WorldTransformsOfSingleNodes) {
    // In "scale about anchor" the anchor is at (20, 10) in the node, so the local origin is (-20,
    // -10) from it, scaled to (-40, -30), and lands at (60, 70). In "rotate about anchor" the
    // point is (10, 0) from the anchor, turns clockwise to (0, -10), and lands at (50, 40).
    const TransformCase cases[] = {
        {"translation", {10, 20}, {0, 0}, {0, 0}, 1, 1, 0, {1, 2}, {11, 22}},
        {"anchor centre", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {0, 0}, {80, 90}},
        {"scale about anchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 3, 0, {0, 0}, {60, 70}},
        {"rotation is clockwise", {0, 0}, {0, 0}, {0, 0}, 1, 1, 90, {1, 0}, {0, -1}},
        {"rotate about anchor", {50, 50}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, {20, 10}, {50, 40}},
        {"mirror", {0, 0}, {0, 0}, {0, 0}, -1, 1, 0, {3, 4}, {-3, 4}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        expectNear(node->convertToWorldSpace(c.local), c.world);
        expectNear(node->convertToNodeSpace(c.world), c.local);
    }
}

TEST_F(NodeTest, WorldTransformComposesParents) {
    // A board-like layer: scaled 0.5 at (100, 200), a piece on it at (140, 70)
    // anchored at its centre, and a marker inside the piece.
    Node* board = Node::create();
    board->setPosition(100, 200);
    board->setScale(0.5f);
    Node* piece = Node::create();
    piece->setContentSize(Size(140, 140));
    piece->setAnchorPoint(Vec2(0.5f, 0.5f));
    piece->setPosition(140, 70);
    board->addChild(piece);
    Node* marker = Node::create();
    marker->setPosition(70, 70);  // the piece's centre in its own space
    piece->addChild(marker);

    // The marker's origin is at (70, 70) in the piece, which is its anchor, so it falls on the
    // piece's position (140, 70). The board halves that to (70, 35) and adds (100, 200).
    expectNear(marker->convertToWorldSpace(Vec2()), Vec2(170, 235));
    expectNear(board->convertToNodeSpace(Vec2(170, 235)), Vec2(140, 70));
    expectNear(piece->convertToNodeSpace(Vec2(170, 235)), Vec2(70, 70));
    // The box applies only the piece's own transform: 140 - 70 gives 70 and 70 - 70 gives 0, and
    // the board's scale of 0.5 leaves the width at 140.
    const Rect box = piece->getBoundingBox();  // in the board's space
    EXPECT_FLOAT_EQ(box.getMinX(), 70);
    EXPECT_FLOAT_EQ(box.getMinY(), 0);
    EXPECT_FLOAT_EQ(box.size.width, 140);

    // The visit hands the same transform to draw.
    CountingRenderer renderer;
    board->visit(&renderer, AffineTransform::identity(), false);
    expectNear(marker->getVisitTransform().apply(Vec2()), Vec2(170, 235));
    // Moving the board reaches the marker's cached transform on the next visit.
    board->setPosition(0, 0);
    // The flag passed in is false, so the board's own move has to be what refreshes its
    // descendants. With the offset gone, (140, 70) halved gives (70, 35).
    board->visit(&renderer, AffineTransform::identity(), false);
    expectNear(marker->getVisitTransform().apply(Vec2()), Vec2(70, 35));
}

TEST_F(NodeTest, ZeroScaleCollapsesInsteadOfDividingByZero) {
    Node* node = Node::create();
    node->setScale(0);
    // A zero scale has no inverse, and a plain division by the determinant would give infinity or
    // NaN. The test asks only for finite numbers, not for a certain point.
    const Vec2 p = node->convertToNodeSpace(Vec2(5, 5));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // no cascade by default

    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // child does not cascade
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 x 128 / 255 is about 64. The grandchild, at full
    // opacity itself, takes over the 64 unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // Cascading changes the displayed value only; the node's own setting stays as it was.
    EXPECT_EQ(child->getOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    // A child added later picks the displayed values up at once.
    Node* late = Node::create();
    parent->addChild(late);
    // The parent's flags decide what is passed down, so the new child needs none of its own.
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    Scene* scene = runScene();
    LogNode* a = LogNode::create("a", &log);
    a->addChild(LogNode::create("a1", &log));
    scene->addChild(a);  // running parent: enters at once, parent first
    EXPECT_TRUE(a->isRunning());
    a->scheduleUpdate();
    // Besides running the update, the step drains the pool, which leaves the scene as the only
    // owner of a. That is why the removal below destroys it at once.
    driver.step();
    scene->removeChild(a);  // exits, cleans up, is destroyed
    // LogNode logs before it calls the base class, which passes enter and exit on to the children,
    // so the parent comes first. Its destructor body also runs before the base lets go of the
    // children, so a is destroyed before a1.
    const std::vector<std::string> expected = {"enter a", "enter a1",  "update a",  "exit a",
                                               "exit a1", "destroy a", "destroy a1"};
    EXPECT_EQ(log, expected);
}

TEST_F(NodeTest, NodeScheduledBeforeEnteringWaitsForTheStage) {
    LogNode* a = LogNode::create("a", &log);
    // With no parent, a would be destroyed when the step drains the pool, and "destroy a" would
    // appear in the log expected to be empty.
    a->retain();
    a->scheduleUpdate();
    driver.step();
    EXPECT_TRUE(log.empty());
    runScene()->addChild(a);
    driver.step();
    // Entering has already logged "enter a", so only the last entry is compared.
    EXPECT_EQ(log.back(), "update a");
    // Gives up the test's own reference; the scene still holds the node until TearDown.
    a->release();
}

}  // namespace
