// The notice a player sees when progress cannot be saved.
#pragma once

#include <string>

// Shows "your progress could not be saved" (the dictionary's "save_failed"
// text) over whatever scene runs, for five seconds, as the director's
// notification node, so it stays while the scene under it is replaced. The
// game goes on; what the player wins stays in memory for the run. The scene
// manager installs it as the save data's failed-save handler, which calls it
// at most once a run. Main thread only.
void ShowSaveFailedNotice(const std::string& path);
