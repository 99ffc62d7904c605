// A patrolling wolf.
#pragma once

#include "game/animal.h"

// Wolf walks cell by cell along its row or column from the moment the level
// is built and turns round where BoardRules closes the way; one cell takes
// kStepTime x its time factor. It never looks at the rabbits: their own
// per-frame test decides a catch. A wolf closed in on both sides of its axis
// stands still for good (the cells that close it in never open).
class Wolf : public Animal {
public:
    // A wolf at position (board units) on layer, facing direction, taking its
    // first step at once against the grid as it stands now. Autoreleased;
    // the layer keeps it as a child (z 2).
    static Wolf* create(GameLayer* layer, DIRENTION direction, const engine::Vec2& position,
                        float factor);

    // Takes the next step in the stored direction (after any turn); the
    // argument is not used.
    void MoveTo(DIRENTION direction) override;
    // The centre of the cell the wolf will step to, turning it round when its
    // way is closed; its own position when it cannot move at all.
    engine::Vec2 nextPoint();
    float GetFactor() const { return factor_; }
    bool IsStandingStill() const { return still_; }

private:
    Wolf(GameLayer* layer, DIRENTION direction, float factor);
    bool initWolf(const engine::Vec2& position);
    void onMoveEnd(const engine::Vec2& target) override;

    float factor_;
    bool still_ = false;
};
