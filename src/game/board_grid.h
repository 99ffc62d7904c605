// The board's grid of cell codes, with no engine behind it.
#pragma once

#include <cstdint>

#include "game/direction.h"

// A cell of the grid: row 0 at the top, column 0 at the left.
struct BoardCell {
    int row = 0;
    int col = 0;

    constexpr BoardCell() = default;
    constexpr BoardCell(int r, int c) : row(r), col(c) {}
    constexpr bool operator==(const BoardCell& o) const { return row == o.row && col == o.col; }
    constexpr bool operator!=(const BoardCell& o) const { return !(*this == o); }
};

// BoardGrid is the square grid of cell codes every move rule reads and
// writes: N x N cells (N = 6 to 9, the ring of trees included) stored inline,
// so copying or stepping a board never touches the heap. Reads outside the
// grid see a tree (Blocked) and writes outside it are dropped, so no piece
// standing on an opened border cell can ever run or walk off the board.
class BoardGrid {
public:
    // Cell codes, as the level files and the pieces use them.
    enum Type : int32_t {
        Empty = 0,
        Rabbit = 1,
        Roadblock = 2,
        Home = 3,
        Trap = 4,
        Blocked = 5,  // the ring of trees, and a house a rabbit has entered
        Wolf = 6,
    };

    static constexpr int kMinSize = 6;
    static constexpr int kMaxSize = 9;

    // The board of a mode: N = mode + 6. Modes outside 0..3 are clamped so
    // that a bad shared mode can never size a grid beyond kMaxSize.
    static int SizeForMode(int mode);

    BoardGrid() { Reset(kMinSize); }
    explicit BoardGrid(int n) { Reset(n); }

    // n (clamped to kMinSize..kMaxSize) cells a side: the outer ring Blocked,
    // every other cell Empty.
    void Reset(int n);

    int Size() const { return n_; }
    bool Inside(int row, int col) const { return row >= 0 && col >= 0 && row < n_ && col < n_; }
    bool Inside(const BoardCell& c) const { return Inside(c.row, c.col); }

    // The code of a cell; Blocked outside the grid.
    int32_t At(int row, int col) const { return Inside(row, col) ? cells_[row][col] : Blocked; }
    int32_t At(const BoardCell& c) const { return At(c.row, c.col); }

    // Writes a code; returns false (and writes nothing) outside the grid.
    bool Set(int row, int col, int32_t code) {
        if (!Inside(row, col)) return false;
        cells_[row][col] = code;
        return true;
    }
    bool Set(const BoardCell& c, int32_t code) { return Set(c.row, c.col, code); }

    bool operator==(const BoardGrid& o) const;
    bool operator!=(const BoardGrid& o) const { return !(*this == o); }

private:
    int n_ = kMinSize;
    int32_t cells_[kMaxSize][kMaxSize] = {};
};
