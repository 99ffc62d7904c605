/*
 * Turns the records of a level document into grid codes, wolf records, tutorial steps and tips.
 * Load finds a level's section by name and leaves the work to Apply, which writes the grid and
 * reports wolves in one pass. The walk's position is kept in the section itself, so an onWolf
 * callback must not iterate the same section.
 */
#include "game/level_reader.h"

#include <cmath>

#include "data/ini.h"
#include "game/board_rules.h"

namespace {
const char* const kModeNames[LevelReader::kModes] = {"Easy", "Normal", "Hard", "Crazy"};
}

const char* LevelReader::ModeName(int mode) {
    if (mode < 0 || mode >= kModes) return nullptr;
    return kModeNames[mode];
}

int LevelReader::ModeByName(const std::string& name) {
    for (int m = 0; m < kModes; ++m)
        if (name == kModeNames[m]) return m;
    return -1;
}

std::string LevelReader::FileName(int mode) {
    const char* name = ModeName(mode);
    return name ? std::string(name) + ".txt" : std::string();
}

std::string LevelReader::SectionName(int level) {
    return "level" + std::to_string(level);
}

int LevelReader::Apply(CSection* section, int n, BoardGrid& grid,
                       const std::function<void(const WolfRecord&)>& onWolf) {
    // Resetting before the null test clears the previous level even when the section is missing.
    grid.Reset(n);
    if (!section) return 0;
    int applied = 0;
    for (CRecord* rec = section->First(); rec; rec = section->Next()) {
        int code = BoardRules::StrToType(rec->ToString("type"));
        // Because Empty is skipped, no record can clear a cell; a later record can only overwrite
        // it with another code. Both then count as applied.
        if (code == BoardGrid::Empty) continue;
        BoardCell cell(rec->ToInt("x"), rec->ToInt("y"));
        // Off-board records are a content error; dropping them keeps every
        // write inside the grid.
        if (!grid.Inside(cell)) continue;
        grid.Set(cell, code);
        ++applied;
        if (code != BoardGrid::Wolf || !onWolf) continue;
        WolfRecord wolf;
        wolf.cell = cell;
        wolf.dir = BoardRules::StrToDir(rec->ToString("dir"));
        // The check below works on the narrowed float, so a tiny positive double such as 1e-60,
        // which becomes 0 here, also ends up as speed 1.
        float speed = static_cast<float>(rec->ToDouble("speed"));
        // 0 or absent means 1; so do values no step duration can be made of.
        wolf.speed = (std::isfinite(speed) && speed > 0.0f) ? speed : 1.0f;
        onWolf(wolf);
    }
    return applied;
}

int LevelReader::Load(CIni& doc, int level, int n, BoardGrid& grid,
                      const std::function<void(const WolfRecord&)>& onWolf) {
    return Apply(doc.GetSection(SectionName(level)), n, grid, onWolf);
}

std::vector<TipStep> LevelReader::ReadTips(CIni& doc, int rabbitCount) {
    std::vector<TipStep> tips;
    CSection* help = doc.GetSection("help");
    if (!help) return tips;
    for (CRecord* rec = help->First(); rec; rec = help->Next()) {
        int index = rec->ToInt("index");
        int dir = rec->ToInt("dir");
        // This also discards steps already gathered: with two rabbits, indexes 0, 1, 2 give an
        // empty list.
        if (index < 0 || index >= rabbitCount || !IsDirention(dir)) return {};
        tips.push_back({index, static_cast<DIRENTION>(dir)});
    }
    return tips;
}

std::string LevelReader::ReadTip(CIni& doc, int level) {
    CSection* section = doc.GetSection("tips");
    if (!section) return std::string();
    // The text test keeps a record without "level" from matching by its numeric reading; the first
    // match wins.
    for (CRecord* r = section->First(); r; r = section->Next())
        if (!r->ToString("level").empty() && r->ToInt("level") == level) return r->ToString("tip");
    return std::string();
}
