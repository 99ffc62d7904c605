// Arbitrary bytes as a level file: build the board and play it for a while.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/ini.h"
#include "game/board_rules.h"
#include "game/level_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CIni doc;
    // The first byte picks the mode and level; the rest is the document.
    int mode = data[0] & 3;
    int level = 1 + (data[0] >> 2) % LevelReader::kLevelsPerMode;
    doc.Load(data + 1, static_cast<int>(size - 1));
    BoardGrid grid;
    struct Piece {
        BoardCell cell;
        DIRENTION dir;
    };
    std::vector<Piece> wolves;
    LevelReader::Load(doc, level, BoardGrid::SizeForMode(mode), grid, [&](const WolfRecord& w) {
        wolves.push_back({w.cell, w.dir});
    });
    std::vector<BoardCell> rabbits;
    for (int r = 0; r < grid.Size(); ++r)
        for (int c = 0; c < grid.Size(); ++c)
            if (grid.At(r, c) == BoardGrid::Rabbit) rabbits.push_back({r, c});
    LevelReader::ReadTips(doc, static_cast<int>(rabbits.size()));
    // A few hundred rounds: each wolf takes a step, one rabbit slides.
    for (int frame = 0; frame < 300; ++frame) {
        for (Piece& w : wolves) {
            BoardRules::WolfStep s = BoardRules::WolfNextStep(grid, w.cell, w.dir);
            if (!grid.Inside(w.cell) || (s.moves && !grid.Inside(s.to))) __builtin_trap();
            if (!s.moves) continue;
            BoardRules::WolfArrive(grid, w.cell, s.to);
            w.cell = s.to;
            w.dir = s.dir;
        }
        if (rabbits.empty()) continue;
        BoardCell& r = rabbits[static_cast<size_t>(frame) % rabbits.size()];
        BoardRules::SlideResult res =
            BoardRules::Slide(grid, r, static_cast<DIRENTION>((frame / 3) & 3));
        if (!grid.Inside(res.end)) __builtin_trap();
        r = res.end;
    }
    return 0;
}
