/*
 * Builds the main menu: four mode buttons, settings and ranking buttons, and the music and sound
 * switches that pop out of the settings button. The constructor places everything and reads the
 * saved options and progress; afterwards the button handlers do the work. Each mode button carries
 * its mode as its tag, which OnChooseMode reads back. The visibility of the music switch serves as
 * the open or closed state of the settings for both switches. Host functions such as the
 * leaderboard and leaving the game are requested by command.
 */
#include "ui/main_scene.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/analytics.h"
#include "app/audio.h"
#include "app/gdata.h"
#include "app/host_command.h"
#include "data/globaldef.h"
#include "data/la_id_mgr.h"
#include "data/options.h"
#include "data/storage_data.h"
#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "res/async_load_mgr.h"
#include "res/frame_mgr.h"
#include "ui/menu_item_frame.h"
#include "ui/switch_menu_item.h"

namespace {

bool g_recordPending = true;  // the record report is still to be sent this process

const char kBackground[] = "bg1.png";  // the base scene adds ".cpt"

CGameData& Progress() {
    return CGStorageData::Instance()->GameData_;
}

// A sprite that runs the frame list name for ever, or null without frames.
engine::Sprite* Animated(const std::string& name, float delay) {
    return CreateLoopingSprite(*CFrameMgr::Instance()->GetFrames(name), delay);
}

// The factors cancel out (0.8 x 1.25 = 1), so a bounce that runs its full 0.6 seconds ends at the
// scale it began with. One stopped midway does not.
engine::FiniteTimeAction* Bounce() {
    return engine::Sequence::create(engine::ScaleBy::create(0.3f, 0.8f),
                                    engine::ScaleBy::create(0.3f, 1.25f));
}

}  // namespace

namespace main_scene_testing {
void StartNewProcess() {
    g_recordPending = true;
}
}  // namespace main_scene_testing

const char* CMainScene::FormatPlayTime(int seconds, char separator) {
    static char buffer[48];
    // For 3725 seconds and ':' this gives " 1:02:05"; hours below ten are padded with a blank. The
    // buffer is shared, so each call overwrites the previous result.
    std::snprintf(buffer, sizeof buffer, "%2d%c%02d%c%02d", seconds / 3600, separator,
                  (seconds / 60) % 60, separator, seconds % 60);
    return buffer;
}

void CMainScene::Preload(std::function<void(engine::Texture2D*)> answer) {
    // The suffix is added by hand because this request does not pass through the base scene.
    engine::TextureCache::getInstance()->addImageAsync(std::string(kBackground) + ".cpt",
                                                       std::move(answer));
}

CMainScene::CMainScene(CSceneCallBack* back) : CBaseScene(back, kBackground, false, true, true) {
    // The mode buttons are on these sheets: without them the menu is dead.
    RequireSheet(kMenuSheet);
    RequireSheet(CAsyncLoadMgr::Instance()->GetTextSheet());
    submitAchievement();

    AddSprite("home", engine::Vec2(400, 1180));
    engine::Sprite* home1 = AddSprite("home1", engine::Vec2(400, 860));
    // A child of home1, so the position is measured in that sprite's own coordinates.
    if (home1) AddNode(Animated("foot", 0.1f), engine::Vec2(128, 123), home1);

    const char* modes[] = {"E", "N", "Ha", "C"};
    const float ys[] = {585, 452, 319, 187};
    for (int mode = 0; mode < Globaldef::kModeCount; ++mode) {
        CMenuItemFrame* item = AddMenuItem(
            modes[mode], [this](engine::Ref* s) { OnChooseMode(s); }, engine::Vec2(400, ys[mode]));
        if (item) item->setTag(mode);
    }
    setting_ = AddMenuItem(
        "setting", [this](engine::Ref* s) { OnSetting(s); }, engine::Vec2(710, 90));
    AddMenuItem(
        "rank", [this](engine::Ref* s) { OnLeaderboard(s); }, engine::Vec2(90, 90));

    music_ = AddSwitchMenuItem(
        "music", [this](engine::Ref* s) { OnMusic(s); }, engine::Vec2(710, 230));
    sound_ = AddSwitchMenuItem(
        "volume", [this](engine::Ref* s) { OnSound(s); }, engine::Vec2(710, 370));
    CGOptions* options = CGOptions::Instance();
    if (music_) {
        music_->setVisible(false);
        // Index 0 shows the option as on, 1 as off. The handlers flip index and option together,
        // so they stay in step only if they agree here.
        music_->Switch(options->GetMusic() ? 0 : 1, false);
        // The switch is still at rest here, so its position and scale can serve as the state that
        // showSetting returns to. The scale is used for both switches.
        musicHome_ = music_->getPosition();
        restScaleX_ = music_->getScaleX();
        restScaleY_ = music_->getScaleY();
    }
    if (sound_) {
        sound_->setVisible(false);
        sound_->Switch(options->GetSoundFx() ? 0 : 1, false);
        soundHome_ = sound_->getPosition();
    }

    // Shown while the tips are pending, when only the first mode opens; it sits just below that
    // mode's button (y 585) and above other nodes by its order of 1001.
    if (!Progress().HasShowTips())
        finger_ = AddNode(Animated("finger", 0.3f), engine::Vec2(400, 525), nullptr, 1001);

    // The flag lives outside the scene, so building the menu again in the same process does not
    // send the report twice.
    if (g_recordPending) {
        g_recordPending = false;
        const CStatistics& stats = CGStorageData::Instance()->Statistics_;
        Analytics::Event("Record", "info",
                         "resin=" + std::to_string(Progress().GetToolCountByType(TOOL_RESIN)) +
                             "|timbo=" + std::to_string(Progress().GetToolCountByType(TOOL_TIMBO)) +
                             "|playtime=" + FormatPlayTime(stats.PlayTime_, ':') +
                             "|RPT=" + std::to_string(stats.PromptCount_));
        for (int n = 0; n < Globaldef::kAchievementCount; ++n) {
            // One event is sent for each achievement already earned; the others are passed over.
            if (!Progress().GetAchievementByType(static_cast<Globaldef::ACHIEVEMENT>(n))) continue;
            Analytics::Event("Achievement", "info",
                             std::string("achievement name = ") + Globaldef::AchievementName(n) +
                                 "|complete=true");
        }
    }
}

void CMainScene::submitAchievement() {
    // Runs each time the menu is built, and so hands over all earned achievements again, not just
    // new ones.
    for (int n = 0; n < Globaldef::kAchievementCount; ++n)
        if (Progress().GetAchievementByType(static_cast<Globaldef::ACHIEVEMENT>(n)))
            EnableAchievement(n);
}

void CMainScene::settle(CSwitchMenuItem* item) const {
    // Stopping the actions also cancels a fold's closing step, which would otherwise hide the
    // switches after they had been opened again. The position is not restored here; showSetting
    // sets it.
    item->stopAllActions();
    item->setScale(restScaleX_, restScaleY_);
}

void CMainScene::showSetting(bool show) {
    if (!music_ || !sound_) return;
    // An interrupted pop or fold would leave a switch shrunk or half-way:
    // each one starts from the resting state.
    settle(music_);
    settle(sound_);
    if (show) {
        // The switches fly out of the settings button; if that is missing, both start from the
        // music switch's place.
        const engine::Vec2 origin = setting_ ? setting_->getPosition() : musicHome_;
        struct {
            CSwitchMenuItem* item;
            engine::Vec2 home;
        } items[] = {{music_, musicHome_}, {sound_, soundHome_}};
        for (auto& it : items) {
            it.item->setPosition(origin);
            it.item->setVisible(true);
            // Both actions start together: the move is over after 0.2 seconds, while the bounce
            // goes on to 0.6.
            it.item->runAction(
                engine::Spawn::create(Bounce(), engine::MoveTo::create(0.2f, it.home)));
        }
    } else {
        // An opening that was interrupted may have left the switches on their way, so they are put
        // in place before folding.
        music_->setPosition(musicHome_);
        sound_->setPosition(soundHome_);
        // One closing step hides both switches, as the sound switch's bounce takes just as long.
        // Until then they still count as visible.
        music_->runAction(engine::Sequence::create(Bounce(), engine::CallFunc::create([this] {
                                                       music_->setVisible(false);
                                                       sound_->setVisible(false);
                                                   })));
        sound_->runAction(Bounce());
    }
}

void CMainScene::OnClose() {
    SendHostCommand("exit", "");
}

bool CMainScene::onTouchBegan(engine::Touch*, engine::Event*) {
    // A touch that reaches the scene while the settings are open folds them away.
    if (music_ && music_->isVisible()) showSetting(false);
    return true;
}

void CMainScene::OnChooseMode(engine::Ref* sender) {
    CAudio::Instance()->ButtonClick();
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    // The tag set in the constructor, 0 for the first button to 3 for the last.
    const int mode = node->getTag();
    CGData::Instance()->SetMode(mode);
    // While the tips are pending only the first mode opens.
    if (!Progress().HasShowTips() && mode != 0) return;
    CGData::Instance()->SetMode(mode);
    ShowScene(SceneCode::Mode, 0);
}

void CMainScene::OnSetting(engine::Ref*) {
    // Without a music switch this asks to open, and showSetting then does nothing.
    showSetting(!(music_ && music_->isVisible()));
}

void CMainScene::OnMusic(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    // Flips between 0 and 1 without regard to the option, which is toggled separately below and
    // saved at once.
    if (music_) music_->Switch((music_->GetIndex() + 1) % 2, false);
    CGOptions::Instance()->ToggleMusic();
    CGOptions::Instance()->Save();
}

void CMainScene::OnSound(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    if (sound_) sound_->Switch((sound_->GetIndex() + 1) % 2, false);
    CGOptions::Instance()->ToggleSoundFx();
    CGOptions::Instance()->Save();
}

void CMainScene::OnLeaderboard(engine::Ref*) {
    SendHostCommand("show_leaderboard", "");
}

// No control is bound to these.
void CMainScene::OnMain(engine::Ref*) {}
void CMainScene::OnRank(engine::Ref*) {}
void CMainScene::OnHelp(engine::Ref*) {}
void CMainScene::OnUrl(engine::Ref*) {}
void CMainScene::OnPlay(engine::Ref*) {}
void CMainScene::OnAchievement(engine::Ref*) {}
