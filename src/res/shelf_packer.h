// Where the next picture goes in a runtime texture atlas.
#pragma once

// ShelfPacker lays rectangles left to right on horizontal shelves, top to
// bottom; a new shelf starts under the tallest rectangle of the one before.
// Space left on earlier shelves is never reused. It only computes places (in
// pixels, y from the top) and owns no pixels, so the packing rules are
// checked without a texture or a decoder.
class ShelfPacker {
public:
    enum class Result {
        kPlaced,
        // Wider or taller than the whole atlas: it can never fit anywhere.
        kTooLarge,
        // It does not fit in the space left; an empty atlas would take it.
        kFull,
    };
    struct Place {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Sizes below 1 make an atlas that refuses everything as too large.
    ShelfPacker(int width, int height) : width_(width), height_(height) {}

    // Reserves a width x height rectangle and writes its place; on any other
    // result nothing changes (a refused picture never opens a shelf).
    Result Add(int width, int height, Place* place);
    // Like Add, but only says what Add would do.
    Result Check(int width, int height) const;

    int GetCursorX() const { return cursorX_; }
    int GetShelfY() const { return shelfY_; }
    int GetShelfHeight() const { return shelfHeight_; }

private:
    int width_;
    int height_;
    int cursorX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
};
