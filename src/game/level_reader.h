// Reading a level of a mode's level file onto a BoardGrid.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/board_grid.h"
#include "game/direction.h"

class CIni;
class CSection;

// A wolf as its level record gives it.
struct WolfRecord {
    BoardCell cell;
    DIRENTION dir = DIR_LEFT;
    float speed = 1.0f;  // time factor of one step; always finite and > 0
};

// One tutorial step: the rabbit (by board order) and the swipe expected.
struct TipStep {
    int index = 0;
    DIRENTION dir = DIR_LEFT;
};

// LevelReader turns level files into boards. It owns the file and section
// naming and the record rules, and hands each wolf to a callback the moment
// its record is read, so that a wolf choosing its first step sees exactly the
// records before it, as in the running game. The game's board and the level
// tools both build their grids through it.
class LevelReader {
public:
    static constexpr int kModes = 4;
    static constexpr int kLevelsPerMode = 25;

    // "Easy", "Normal", "Hard", "Crazy" for modes 0 to 3; null otherwise.
    static const char* ModeName(int mode);
    // The mode whose name this is (exact), or -1.
    static int ModeByName(const std::string& name);
    // The level file's resource name, e.g. "Hard.txt"; empty for a bad mode.
    static std::string FileName(int mode);
    // "level" + the 1-based level number in decimal.
    static std::string SectionName(int level);

    // Resets the grid to size n with its ring of trees, then applies the
    // records of section (null: none) in file order: a record with a known
    // "type" writes its code into cell ("x" row, "y" column), border cells
    // included; a record whose cell lies outside the grid, or whose type is
    // unknown, changes nothing. After a wolf's cell is written, onWolf (when
    // set) gets its record. Returns the number of records applied.
    static int Apply(CSection* section, int n, BoardGrid& grid,
                     const std::function<void(const WolfRecord&)>& onWolf);

    // Builds the grid of level (1-based) from a loaded level document; a
    // missing section leaves only the ring of trees.
    static int Load(CIni& doc, int level, int n, BoardGrid& grid,
                    const std::function<void(const WolfRecord&)>& onWolf);

    // The tutorial steps of the "help" section, in file order. A tutorial
    // that names a rabbit the board does not have (index outside
    // 0..rabbitCount-1) or a direction outside 0..3 cannot be followed, so it
    // is dropped whole: the level is then played freely.
    static std::vector<TipStep> ReadTips(CIni& doc, int rabbitCount);

    // The teaching tip level (1-based) shows, from the section "tips": one
    // record per level that has one, "level" (1-based) and "tip" (the
    // piece it teaches, e.g. "trap"). Empty for every other level.
    static std::string ReadTip(CIni& doc, int level);
};
