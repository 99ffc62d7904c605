// respack's "sheet" command: packs a folder of PNG frames into one sprite sheet.
#pragma once

// argv[0] is "sheet"; the rest are the command's arguments. Returns the exit code.
int runSheetCommand(int argc, char** argv);
