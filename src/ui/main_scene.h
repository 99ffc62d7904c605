// The main menu: the four modes, the sound switches and the leaderboard.
#pragma once

#include <functional>

#include "engine/core/geometry.h"
#include "ui/base_scene.h"

namespace engine {
class Texture2D;
}

class CMenuItemFrame;
class CSceneCallBack;
class CSwitchMenuItem;

// CMainScene is the game's main menu. Each construction re-sends the set
// achievements to the host; the first one in a process also sends the
// player's record to analytics. Until the tutorial tips have been shown only
// the first mode opens, and an animated finger points at it. The setting
// button pops the music and sound switches out and folds them away again (a
// touch elsewhere folds them too); each switch toggles and saves its option
// at once. The back key asks the host to end the application; the scene
// stays. Main thread only.
class CMainScene : public CBaseScene {
public:
    explicit CMainScene(CSceneCallBack* back);

    // Starts decoding the menu's background off the main thread; answer runs
    // on the main thread with its texture (null when the file cannot be
    // read). Whoever holds that texture until a menu is built spares the
    // menu the decode: the menu then finds it in the texture cache.
    static void Preload(std::function<void(engine::Texture2D*)> answer);

    // Hours (at least two characters, space-padded), minutes and seconds
    // (two digits each) joined by separator, e.g. " 0:12:05" for 725. The
    // text lives in one static buffer that the next call overwrites.
    static const char* FormatPlayTime(int seconds, char separator);

    // EnableAchievement for every achievement the progress record has set.
    void submitAchievement();
    // Pops the switches out of the setting button (true) or folds them away.
    void showSetting(bool show);

    void OnClose() override;
    // Any touch no button takes: folds the switches away. Always claims it.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void OnMain(engine::Ref* sender);
    void OnRank(engine::Ref* sender);
    // The mode buttons; the sender's tag is the mode.
    void OnChooseMode(engine::Ref* sender);
    void OnSetting(engine::Ref* sender);
    void OnHelp(engine::Ref* sender);
    void OnUrl(engine::Ref* sender);
    void OnPlay(engine::Ref* sender);
    void OnMusic(engine::Ref* sender);
    void OnSound(engine::Ref* sender);
    void OnLeaderboard(engine::Ref* sender);
    void OnAchievement(engine::Ref* sender);

    CSwitchMenuItem* GetSoundSwitch() const { return sound_; }
    CSwitchMenuItem* GetMusicSwitch() const { return music_; }
    CMenuItemFrame* GetSettingButton() const { return setting_; }
    engine::Sprite* GetFinger() const { return finger_; }

private:
    // Back to the resting scale, with no action running.
    void settle(CSwitchMenuItem* item) const;

    CSwitchMenuItem* sound_ = nullptr;
    CSwitchMenuItem* music_ = nullptr;
    CMenuItemFrame* setting_ = nullptr;
    engine::Sprite* finger_ = nullptr;
    // Where the switches rest and how large, as placed at construction.
    engine::Vec2 musicHome_;
    engine::Vec2 soundHome_;
    float restScaleX_ = 1.0f;
    float restScaleY_ = 1.0f;
};

namespace main_scene_testing {

// For tests only: the next main menu sends the once-per-process record again.
void StartNewProcess();

}  // namespace main_scene_testing
