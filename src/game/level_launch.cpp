/*
 * Turns a MODE:LEVEL argument into a mode and a zero-based round, and puts the play scene up for
 * them. ParseLevelLaunch only reads its argument and touches no shared state, so it can reject bad
 * input before anything is loaded. StartLevel trusts the values it is given: it requests the
 * sheets, stores mode and round in CGData, and only then asks for the scene.
 */
#include "game/level_launch.h"

#include <algorithm>
#include <cctype>

#include "app/enviroment.h"
#include "app/gdata.h"
#include "app/scene_mgr.h"
#include "data/ini.h"
#include "engine/render/sprite_frame_cache.h"
#include "game/level_reader.h"

namespace {

// One section of the resource list; a record without a name ends it.
int loadSheets(CSection* section) {
    // -1 means no such section, while 0 means a section that names no sheet; LoadLevelSheets needs
    // the two apart.
    if (!section) return -1;
    int requested = 0;
    for (CRecord* rec = section->First(); rec; rec = section->Next()) {
        std::string name = rec->ToString("name");
        if (name.empty()) break;
        std::string format = rec->ToString("format");
        if (format.empty()) format = "png";
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            name + ".plist.cpt", name + "." + format + ".cpt");
        ++requested;
    }
    return requested;
}

}  // namespace

bool ParseLevelLaunch(const std::string& arg, LevelLaunch* out, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    size_t colon = arg.find(':');
    if (colon == std::string::npos)
        return fail("--level wants MODE:LEVEL, for example Hard:12 (got \"" + arg + "\")");
    std::string name = arg.substr(0, colon);
    std::string number = arg.substr(colon + 1);
    int mode = -1;
    for (int m = 0; m < LevelReader::kModes; ++m) {
        std::string known = LevelReader::ModeName(m);
        // Equal lengths keep the index below inside both strings.
        if (known.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < known.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(known[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) mode = m;
    }
    if (mode < 0) return fail("unknown mode \"" + name + "\": use Easy, Normal, Hard or Crazy");
    // Three digits at most keep std::stoi from overflowing. "007" passes as 7, while "", "+5" and
    // "1000" become level 0 and fail the range check below.
    bool digits = !number.empty() && number.size() <= 3;
    for (char c : number) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    int level = digits ? std::stoi(number) : 0;
    if (level < 1 || level > LevelReader::kLevelsPerMode)
        return fail("level \"" + number + "\" is not a level number: use 1 to " +
                    std::to_string(LevelReader::kLevelsPerMode));
    if (out) *out = {mode, level - 1};
    return true;
}

int LoadLevelSheets() {
    CIni list("res.txt");
    int total = std::max(0, loadSheets(list.GetSection("resource")));
    int language = loadSheets(list.GetSection(CEnviroment::Instance()->GetLanguage()));
    // Only a missing language section falls back to "en"; one that is present but empty gives 0
    // and stays.
    if (language < 0) language = loadSheets(list.GetSection("en"));
    return total + std::max(0, language);
}

void StartLevel(const LevelLaunch& launch) {
    LoadLevelSheets();
    CGData::Instance()->SetMode(launch.mode);
    CGData::Instance()->SetRound(launch.round);
    CSceneMgr::Instance()->ShowPlay();
}
