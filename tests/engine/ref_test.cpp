// Reference counting and the autorelease pool.
#include "engine/core/ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/autorelease_pool.h"

using namespace engine;

namespace {

// Logs its destruction; may hand another object to the pool as it goes, the
// way a node's destructor releases what it made.
class Tracked : public Ref {
public:
    Tracked(std::string name, std::vector<std::string>* log, Tracked* dropOnDestroy = nullptr)
        : name_(std::move(name)), log_(log), drop_(dropOnDestroy) {}
    ~Tracked() override {
        log_->push_back(name_);
        if (drop_) drop_->autorelease();
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    Tracked* drop_;
};

// One drain releases what the drained objects hand to the pool as they go,
// however deep; a second drain then has nothing left to release.
TEST(AutoreleasePoolTest, DrainReleasesWhatDestructorsAddAndASecondDrainNothing) {
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    pool->clear();
    std::vector<std::string> log;
    auto* last = new Tracked("last", &log);
    auto* middle = new Tracked("middle", &log, last);
    auto* kept = new Tracked("kept", &log);
    kept->retain();  // someone else holds it
    kept->autorelease();
    (new Tracked("first", &log, middle))->autorelease();
    pool->clear();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "middle", "last"}));
    EXPECT_EQ(pool->size(), 0u);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    pool->clear();
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "released twice";
    EXPECT_EQ(log.size(), 3u);
    kept->release();
    EXPECT_EQ(log.back(), "kept");
}

// A factory's object: in the pool when its set-up succeeds, destroyed at once
// (never handed out) when it fails.
TEST(AutoreleasedTest, HandsOutOnlyWhatSetUpAndPoolsIt) {
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    pool->clear();
    std::vector<std::string> log;
    for (const bool ok : {true, false}) {
        Tracked* made =
            autoreleased(new Tracked(ok ? "made" : "failed", &log), [ok](Tracked*) { return ok; });
        EXPECT_EQ(made != nullptr, ok);
        EXPECT_EQ(pool->size(), ok ? 1u : 0u);
        EXPECT_EQ(log, ok ? std::vector<std::string>{} : std::vector<std::string>{"failed"});
        pool->clear();
        log.clear();
    }
}

}  // namespace
