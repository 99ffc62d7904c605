// Shared set-up for the engine tests: a design-sized view, and a clean
// director (no scenes, drained pool) after every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/headless_driver.h"
#include "engine/render/renderer.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = engine::Director::getInstance();
        engine::View* view = engine::View::create("test", engine::Size(400, 640));
        view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::ExactFit);
        director->setView(view);
        director->setRenderer(nullptr);
        director->startAnimation();
    }
    void TearDown() override {
        director->endAllScenes();
        director->getEventDispatcher()->removeAllEventListeners();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // A running scene, entered at once.
    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        return scene;
    }

    engine::Director* director = nullptr;
    engine::HeadlessDriver driver;
    // Outlives every node of the test (they are destroyed in TearDown).
    std::vector<std::string> log;
};

// A renderer that only counts frames.
class CountingRenderer : public engine::Renderer {
public:
    void beginFrame() override { ++begun; }
    void endFrame() override { ++ended; }
    int begun = 0;
    int ended = 0;
};

// A node that writes its name into a shared log on the calls tests watch.
class LogNode : public engine::Node {
public:
    static LogNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new LogNode(name, log);
        node->autorelease();
        return node;
    }
    void draw(engine::Renderer*, const engine::AffineTransform&) override {
        log_->push_back("draw " + label_);
    }
    void onEnter() override {
        log_->push_back("enter " + label_);
        engine::Node::onEnter();
    }
    void onExit() override {
        log_->push_back("exit " + label_);
        engine::Node::onExit();
    }
    void update(float) override { log_->push_back("update " + label_); }
    ~LogNode() override { log_->push_back("destroy " + label_); }

private:
    LogNode(const std::string& name, std::vector<std::string>* log) : label_(name), log_(log) {}
    std::string label_;
    std::vector<std::string>* log_;
};

}  // namespace enginetest
