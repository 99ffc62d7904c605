#include "res/shelf_packer.h"

ShelfPacker::Result ShelfPacker::Check(int width, int height) const {
    if (width < 1 || height < 1 || width > width_ || height > height_) return Result::kTooLarge;
    // Subtractions, not sums, so no size can overflow the comparison.
    if (width <= width_ - cursorX_) {
        if (height <= height_ - shelfY_) return Result::kPlaced;
        // A new shelf would start lower still: the atlas is full for it.
        return Result::kFull;
    }
    if (height > height_ - shelfY_ - shelfHeight_) return Result::kFull;
    return Result::kPlaced;
}

ShelfPacker::Result ShelfPacker::Add(int width, int height, Place* place) {
    const Result result = Check(width, height);
    if (result != Result::kPlaced) return result;
    if (width > width_ - cursorX_) {
        shelfY_ += shelfHeight_;
        cursorX_ = 0;
        shelfHeight_ = height;
    } else if (height > shelfHeight_) {
        shelfHeight_ = height;
    }
    if (place) *place = Place{cursorX_, shelfY_, width, height};
    cursorX_ += width;
    return Result::kPlaced;
}
