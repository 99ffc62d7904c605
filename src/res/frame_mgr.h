// Sprite frames fetched by the game's naming conventions, cached per name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture2d.h"

namespace engine {
class Animate;
class Sprite;
}  // namespace engine

namespace frame_mgr_testing {
// For tests only: no list built yet, as a new run of the application starts.
// Call it only when nothing holds a list (no scene, a drained pool).
void StartNewRun();
}  // namespace frame_mgr_testing

// Frames in play order; each holds a reference while it is in the list.
using FRAMES = std::vector<engine::RefPtr<engine::SpriteFrame>>;

// CFrameMgr turns base names into frame lists from the engine's sprite-frame
// cache: a single frame (name.png), an animation (name-1.png, name-2.png, ...
// up to the first gap, or the single frame when none is numbered) and a
// character with one animation per direction (name_l_1.png, ...). The first
// request for a name decides its lists for the rest of the process, empty
// ones included, unless their sheet is forgotten (ForgetSheet); returned
// pointers stay valid until then. Main thread only.
class CFrameMgr {
public:
    // The four direction lists of a character.
    struct CharFrames {
        FRAMES down;
        FRAMES left;
        FRAMES right;
        FRAMES up;
        // The list for a direction: 0 left, 1 right, 2 up, 3 down; any other
        // value gives the left list.
        const FRAMES& ForDirection(int direction) const;
    };

    static CFrameMgr* Instance();
    ~CFrameMgr();

    // The frame name + ".png", or null. Not cached.
    engine::SpriteFrame* GetFrame(const std::string& name) const;
    // Appends name_dir_1.png, name_dir_2.png, ... up to the first missing one;
    // returns the size of frames afterwards.
    int LoadFrame(FRAMES& frames, const std::string& name, const std::string& dir) const;
    // Built on first request; missing directions borrow: right from left, up
    // and down from right. Never null.
    CharFrames* GetCharFrames(const std::string& name);
    // The animation or single frame of name, built on first request. Never
    // null: a name without frames gives an empty list, and keeps it.
    FRAMES* GetFrames(const std::string& name);
    // Removes every frame of the engine's cache that nothing else holds.
    void ClearUnused();
    // Drops every list holding a frame of texture, so the sheet a left scene
    // alone used can go (a list would hold its texture for the rest of the
    // run); a later request builds the list again. Pointers to the dropped
    // lists become invalid: call it only when nothing that uses them lives on.
    void ForgetSheet(const engine::Texture2D* texture);

private:
    friend void frame_mgr_testing::StartNewRun();
    CFrameMgr() = default;

    static CFrameMgr* s_Ins_;
    std::map<std::string, CharFrames> CharFrames_;
    std::map<std::string, FRAMES> Frames_;
};

// One run through frames in order, delay seconds each (an empty list takes no
// time): how the scenes and the animals animate a frame list.
engine::Animate* AnimateFrames(const FRAMES& frames, float delay);
// A sprite on the first of frames that runs through them for ever; null when
// the list is empty.
engine::Sprite* CreateLoopingSprite(const FRAMES& frames, float delay);
