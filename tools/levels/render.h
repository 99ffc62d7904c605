// Drawing a level to a PNG with the game's own board and art.
#pragma once

#include <string>

// Builds the board of level (1-based) of mode from the level file in
// levelsDir, with the sprite sheets of resourcesDir (the built Resources
// tree), on the offscreen backend, and writes one frame to outPng. False with
// *error set when something is missing.
bool RenderLevel(const std::string& levelsDir, const std::string& resourcesDir, int mode, int level,
                 const std::string& outPng, std::string* error);
