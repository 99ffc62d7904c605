// A horizontal bar filled from the left in proportion to a value.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/nodes/sprite.h"

// CProgressBar shows the empty bar (frame N + "1.png") and, as a child, the
// part of its fill (frame N + "2.png") that stands for the value: the fill is
// cut on its right, its left edge stays put, and the full fill sits centred
// over the empty bar's trimmed picture however the two frames were trimmed
// when their sheet was packed. Values are clamped to 0..max; a bar of max 0
// never shows any fill. Main thread only.
class CProgressBar : public engine::Sprite {
public:
    // Autoreleased, at value 0; null when the empty-bar frame is missing (a
    // missing fill frame leaves a bar that never fills).
    static CProgressBar* Create(const std::string& name, int max);

    // Redraws the fill unless value equals the current one.
    void SetVal(int value) { SetVal(value, false); }
    // With force, redraws even when the value did not change.
    void SetVal(int value, bool force);
    int GetVal() const { return value_; }
    int GetMax() const { return maximum_; }
    // A new maximum (a loader that added a fallback request); redraws.
    void SetMax(int max);
    engine::Sprite* GetFill() const { return fill_; }
    // How often the fill was redrawn (a diagnostic for tests and tools).
    int GetRedrawCount() const { return redraws_; }

    // Takes the fill's texture rectangle, trim offset and turn from frame.
    void FillRect(engine::SpriteFrame* frame);

private:
    explicit CProgressBar(int max);
    bool initBar(const std::string& name);

    int maximum_;
    int scale_;
    int value_ = -1;
    engine::Sprite* fill_ = nullptr;  // child of the bar
    engine::Vec2 barOrigin_;
    engine::Rect barRect_;
    engine::Rect fillRect_;
    engine::Vec2 fillOffset_;
    bool fillRotated_ = false;
    int redraws_ = 0;
};
