// The tip shown over a level where a piece of the board first appears.
#pragma once

#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/ref.h"

namespace engine {
class EventListenerTouchOneByOne;
}

// TipLayer teaches one piece of the board: a picture of what the piece does
// (the result scenes' pictures of a rabbit in a trap or caught by a wolf) and
// one line of text in the player's language, on a panel over the board. While it is open it
// swallows every touch and holds the nodes it was given (the board's wolves) where they stand; a
// tap closes it and lets them go, so the level starts for the wolves, as for the clock, when the
// player has read the tip. It never changes the board. Which level shows which tip is written in
// the mode's level file (LevelReader::ReadTip); the tips known are named after their piece, "trap"
// and "wolf", with the text "tip_<name>" of the dictionary.
class TipLayer : public engine::Layer {
public:
    // A tip over the whole design space; null for a tip name it does not
    // know. Autoreleased.
    static TipLayer* create(const std::string& tip, const std::vector<engine::Node*>& held);
    // Whether the tip has a picture and text.
    static bool Knows(const std::string& tip);

    // Holds the nodes: they enter before this layer (a lower z), which would
    // start them.
    void onEnter() override;

    bool IsOpen() const { return open_; }
    // Hides the tip and lets the held nodes go; nothing when closed.
    void Close();
    const std::string& GetTip() const { return tip_; }

private:
    TipLayer(const std::string& tip, const std::vector<engine::Node*>& held);
    ~TipLayer() override;
    void build();
    void hold(bool on);

    std::string tip_;
    std::vector<engine::RefPtr<engine::Node>> held_;
    engine::EventListenerTouchOneByOne* listener_ = nullptr;
    bool open_ = true;
};
