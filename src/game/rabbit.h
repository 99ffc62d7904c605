// The player's piece.
#pragma once

#include <vector>

#include "game/animal.h"

// Rabbit is the piece a swipe sends running, one cell per step, until
// BoardRules stops it, the house takes it or a trap swallows it; every frame
// while it is on the board it tests its hit box against every wolf's. It keeps
// its resting places so that swipes can be undone, and it reports the end of
// the game to the shared state and, through the board, to the play scene.
class Rabbit : public Animal {
public:
    // A rabbit standing at position (board units) on layer, facing direction;
    // attached to the layer (z 2), its cell marked, its update running.
    // Autoreleased; the layer keeps it as a child.
    static Rabbit* create(GameLayer* layer, const engine::Vec2& position, DIRENTION direction);
    ~Rabbit() override;

    bool IsRunning() const { return running_; }
    // Starts a run; ignored while running. A rabbit that cannot leave its cell
    // rests again at once and still records a resting place.
    void MoveTo(DIRENTION direction) override;
    // Drops the latest resting place and gives the one before it (where the
    // rabbit stood before its latest run). False, with nothing changed, when
    // there is no earlier place.
    bool GetLastPos(engine::Vec2& position, DIRENTION& direction);
    // After an undo took the rabbit back out of the house: it rests on the
    // board again and can be caught again.
    void ReturnFromHome();

    void update(float dt) override;

    // The outcomes. Each plays its sound and animation and reports to the
    // board when done; only the first that ends the game (GameLayer::EndGame)
    // stores the result with setCurRecord.
    void goHome();
    void fallIntoTrap(const engine::Vec2& cell);
    void catchByWolf();
    void setCurRecord(bool success);

    std::size_t GetHistorySize() const { return history_.size(); }

private:
    struct Place {
        engine::Vec2 position;
        DIRENTION direction;
    };

    Rabbit(GameLayer* layer, DIRENTION direction);
    bool initRabbit(const engine::Vec2& position);
    void onMoveEnd(const engine::Vec2& target) override;
    void rest();

    bool running_ = false;
    std::vector<Place> history_;
};
