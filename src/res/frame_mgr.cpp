/*
 * Composes file names from base names, probes the engine's sprite-frame cache until a number is
 * missing, and keeps the resulting lists in two maps, one for plain animations and one for
 * characters. Later requests are answered from the maps, so a sheet must be in the cache before
 * the first request for its names. The lists hold references to their frames, so ClearUnused can
 * free a forgotten sheet only after ForgetSheet has dropped them. The free functions at the end
 * turn a finished list into an animation or a looping sprite.
 */
#include "res/frame_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"

// The manager's invariants hold in every build, release included: a broken
// one names the expression and this file, and stops the program.
#define FRAME_MGR_ASSERT(expr)                                                                \
    do {                                                                                      \
        if (!(expr)) {                                                                        \
            std::fprintf(stderr, "assertion failed: \"%s\" in %s line %d\n", #expr, __FILE__, \
                         __LINE__);                                                           \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

CFrameMgr* CFrameMgr::s_Ins_ = nullptr;

// Needs no fallback between directions, because GetCharFrames has already filled the lists that
// borrow.
const FRAMES& CFrameMgr::CharFrames::ForDirection(int direction) const {
    switch (direction) {
        case 1:
            return right;
        case 2:
            return up;
        case 3:
            return down;
        default:
            return left;
    }
}

CFrameMgr* CFrameMgr::Instance() {
    if (!s_Ins_) s_Ins_ = new CFrameMgr();
    return s_Ins_;
}

CFrameMgr::~CFrameMgr() {
    ClearUnused();
}

engine::SpriteFrame* CFrameMgr::GetFrame(const std::string& name) const {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name + ".png");
}

// Numbering starts at 1 on every call, whatever frames already holds. With name_l_1, name_l_2 and
// name_l_4 present, the loop stops at k = 3 and the fourth picture is never looked for.
int CFrameMgr::LoadFrame(FRAMES& frames, const std::string& name, const std::string& dir) const {
    for (int k = 1;; ++k) {
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
            name + "_" + dir + "_" + std::to_string(k) + ".png");
        if (!frame) break;
        frames.emplace_back(frame);
    }
    return static_cast<int>(frames.size());
}

CFrameMgr::CharFrames* CFrameMgr::GetCharFrames(const std::string& name) {
    auto found = CharFrames_.find(name);
    if (found != CharFrames_.end()) return &found->second;
    // The entry goes in before any frame is looked up, so a name without frames is remembered too.
    // Map nodes do not move, so the returned pointer survives later insertions.
    CharFrames_.emplace(name, CharFrames());
    auto it = CharFrames_.find(name);
    FRAME_MGR_ASSERT(it != CharFrames_.end());
    CharFrames& c = it->second;
    LoadFrame(c.left, name, "l");
    LoadFrame(c.right, name, "r");
    LoadFrame(c.up, name, "u");
    LoadFrame(c.down, name, "d");
    // The order matters: right must be settled before up and down borrow from it. A character with
    // only "l" frames ends with the same frames in all four lists, while a missing left list stays
    // empty.
    if (c.right.empty()) c.right = c.left;
    if (c.up.empty()) c.up = c.right;
    if (c.down.empty()) c.down = c.right;
    return &c;
}

FRAMES* CFrameMgr::GetFrames(const std::string& name) {
    auto found = Frames_.find(name);
    if (found != Frames_.end()) return &found->second;
    Frames_.emplace(name, FRAMES());
    auto it = Frames_.find(name);
    FRAME_MGR_ASSERT(it != Frames_.end());
    FRAMES& frames = it->second;
    for (int k = 1;; ++k) {
        engine::SpriteFrame* frame = GetFrame(name + "-" + std::to_string(k));
        if (!frame) break;
        frames.emplace_back(frame);
    }
    // The plain name.png is tried only when name-1.png is missing, so numbered frames win when
    // both exist.
    if (frames.empty()) {
        if (engine::SpriteFrame* single = GetFrame(name)) frames.emplace_back(single);
    }
    return &frames;
}

void CFrameMgr::ForgetSheet(const engine::Texture2D* texture) {
    if (!texture) return;
    // One matching frame condemns the whole list. An empty list never matches, so a name
    // remembered as empty stays empty even after its sheet is forgotten.
    auto holds = [texture](const FRAMES& frames) {
        for (const auto& f : frames)
            if (f && f->getTexture() == texture) return true;
        return false;
    };
    for (auto it = Frames_.begin(); it != Frames_.end();)
        it = holds(it->second) ? Frames_.erase(it) : std::next(it);
    for (auto it = CharFrames_.begin(); it != CharFrames_.end();) {
        const CharFrames& c = it->second;
        // The four directions go together, since a partly cleared entry would still be found by
        // GetCharFrames and not be rebuilt.
        const bool drop = holds(c.down) || holds(c.left) || holds(c.right) || holds(c.up);
        it = drop ? CharFrames_.erase(it) : std::next(it);
    }
}

void CFrameMgr::ClearUnused() {
    engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
}

namespace frame_mgr_testing {

void StartNewRun() {
    CFrameMgr* mgr = CFrameMgr::Instance();
    mgr->CharFrames_.clear();
    mgr->Frames_.clear();
}

}  // namespace frame_mgr_testing

engine::Animate* AnimateFrames(const FRAMES& frames, float delay) {
    engine::Animation* animation = engine::Animation::create(delay);
    for (const auto& frame : frames) animation->addSpriteFrame(frame.get());
    return engine::Animate::create(animation);
}

engine::Sprite* CreateLoopingSprite(const FRAMES& frames, float delay) {
    // Needed before front(), which is undefined on an empty vector.
    if (frames.empty()) return nullptr;
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frames.front().get());
    if (sprite) sprite->runAction(engine::RepeatForever::create(AnimateFrames(frames, delay)));
    return sprite;
}
