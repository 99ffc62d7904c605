// The four directions a piece faces and moves in.
#pragma once

// Numbered as the level files' tutorial steps write them; level records use
// the words "left", "right", "up" and "down" instead.
enum DIRENTION { DIR_LEFT = 0, DIR_RIGHT = 1, DIR_UP = 2, DIR_DOWN = 3 };

// True for the four named directions.
inline bool IsDirention(int d) {
    return d >= DIR_LEFT && d <= DIR_DOWN;
}

// The opposite direction; any other value comes back unchanged.
inline DIRENTION OppositeDirention(DIRENTION d) {
    switch (d) {
        case DIR_LEFT:
            return DIR_RIGHT;
        case DIR_RIGHT:
            return DIR_LEFT;
        case DIR_UP:
            return DIR_DOWN;
        case DIR_DOWN:
            return DIR_UP;
    }
    return d;
}
