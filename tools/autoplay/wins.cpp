/*
 * Plays stored solutions back to back in one process and compares the progress in memory with the
 * save file after each win. The loop asks memory which level comes next, opens it, replays its
 * swipes until a result scene runs, then reads the file from disk again to report whether the win
 * reached it. Memory decides when the loop ends; the file decides which event line is printed.
 */
#include "wins.h"

#include <cstdio>

#include "app/gdata.h"
#include "data/storage_data.h"
#include "engine/core/director.h"
#include "game/level_launch.h"
#include "game/level_reader.h"
#include "game/play_scene.h"
#include "game/solution_replay.h"
#include "game/tip_layer.h"
#include "game_session.h"
#include "ui/end_scene.h"
#include "ui/stage_clear_scene.h"

namespace {

engine::Scene* Running() {
    return engine::Director::getInstance()->getRunningScene();
}

// The first level the game's progress in memory has not won, or -1.
int FirstUnwon() {
    // Each call scans from the first mode again, so a level whose win did not stick in memory
    // comes up again at once.
    CGameData& progress = CGStorageData::Instance()->GameData_;
    for (int mode = 0; mode < LevelReader::kModes; ++mode)
        for (int round = 0; round < LevelReader::kLevelsPerMode; ++round)
            if (!progress.GetGameRecord(mode, round).homed) return SaveProbe::Key(mode, round);
    return -1;
}

std::string WonList() {
    std::string list;
    CGameData& progress = CGStorageData::Instance()->GameData_;
    for (int mode = 0; mode < LevelReader::kModes; ++mode)
        for (int round = 0; round < LevelReader::kLevelsPerMode; ++round)
            if (progress.GetGameRecord(mode, round).homed)
                list += (list.empty() ? "" : ",") + std::to_string(SaveProbe::Key(mode, round));
    // The dash keeps the won= field filled when there is nothing to list.
    return list.empty() ? "-" : list;
}

}  // namespace

int RunWins(const std::string& storageDir, const std::string& levelsDir) {
    GameSession session(storageDir, "en");
    if (!session.Launch()) return 1;
    engine::HeadlessDriver& driver = session.Driver();
    std::printf("start save=%s loaded=%d won=%s\n", session.SavePath().c_str(),
                CGData::Instance()->GetFirstPlay() ? 0 : 1, WonList().c_str());
    std::fflush(stdout);
    int unrecorded = -1;
    for (int key; (key = FirstUnwon()) >= 0;) {
        const int mode = key / LevelReader::kLevelsPerMode;
        const int round = key % LevelReader::kLevelsPerMode;
        StartLevel({mode, round});
        // The running scene is looked up right after this frame, so the scene StartLevel asked for
        // must be in place by then.
        driver.step(1);
        auto* play = dynamic_cast<CPlayScene*>(Running());
        // Solutions count levels from 1, while the progress counts rounds from 0.
        const std::vector<LevelSwipe> solution = SolutionReplay::Read(levelsDir, mode, round + 1);
        if (!play || solution.empty()) {
            std::fprintf(stderr, "hophome-autoplay: %s: no play scene or no stored solution\n",
                         SaveProbe::Name(key).c_str());
            return 1;
        }
        // A level that teaches a piece opens with its tip; a tap closes it.
        if (play->GetTip()) {
            driver.touchDown({400, 640});
            driver.touchUp({400, 640});
        }
        // The callback tells the replay that the play scene has gone, so that the rest of the line
        // is not swiped into a result scene.
        SolutionReplay::Play(driver, play->GetBoard(), solution, [&] { return Running() != play; });
        const bool ended = driver.runUntil(
            [] {
                return dynamic_cast<CEndScene*>(Running()) ||
                       dynamic_cast<StageClearScene*>(Running());
            },
            600);
        if (!ended || !CGData::Instance()->GetGameRecord().homed) {
            std::fprintf(stderr, "hophome-autoplay: %s: the stored solution did not win\n",
                         SaveProbe::Name(key).c_str());
            return 1;
        }
        const SaveProbe probe = SaveProbe::Read(session.SavePath());
        if (!probe.loads) {
            std::fprintf(stderr, "hophome-autoplay: %s does not load after winning %s\n",
                         session.SavePath().c_str(), SaveProbe::Name(key).c_str());
            return 1;
        }
        const bool saved = probe.won.count(key) > 0;
        std::printf("%s %d\n", saved ? "saved" : "unrecorded", key);
        std::fflush(stdout);
        // A mode's first clear may leave the last level to its second win;
        // a level that stays unrecorded after that is a fault.
        if (!saved && unrecorded == key) {
            std::fprintf(stderr, "hophome-autoplay: %s won twice and never saved\n",
                         SaveProbe::Name(key).c_str());
            return 1;
        }
        // Holds one key for one more turn: a first unrecorded win of level 24 stores 24 here, and
        // a second one in a row ends the run with an error above.
        unrecorded = saved ? -1 : key;
    }
    std::printf("all won\n");
    std::fflush(stdout);
    return 0;
}
