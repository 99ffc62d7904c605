#include "ui/stage_clear_scene.h"

#include <vector>

#include "app/gdata.h"
#include "data/globaldef.h"
#include "data/storage_data.h"
#include "engine/action/animate.h"
#include "engine/action/composite_actions.h"
#include "engine/core/layer_color.h"
#include "engine/nodes/sprite.h"
#include "res/frame_mgr.h"
#include "ui/end_scene.h"
#include "ui/menu_item_frame.h"

namespace {
constexpr int kLastMode = Globaldef::kModeCount - 1;
}

StageClearScene::StageClearScene(CSceneCallBack* back)
    : CBaseScene(back, "bg3.png", false, true, true) {
    const int mode = CGData::Instance()->GetMode();
    AddSprite(Globaldef::ModeName(mode), engine::Vec2(400, 1180));
    // A veil over the whole design area: added directly, so that the
    // proportion correction does not shrink it.
    engine::LayerColor* veil =
        engine::LayerColor::create(engine::Color4B(255, 255, 255, 207), 800, 1280);
    addChild(veil, 0);
    veil->setPosition(0, 0);

    if (mode < kLastMode) {
        AddMenuItem(
            "Return", [this](engine::Ref* s) { OnReturn(s); }, engine::Vec2(245, 370));
        AddMenuItem(
            "next-", [this](engine::Ref* s) { OnNext(s); }, engine::Vec2(525, 370));
    } else {
        AddMenuItem(
            "Return", [this](engine::Ref* s) { OnReturn(s); }, engine::Vec2(380, 160));
    }
    AddSprite("Congratulation", engine::Vec2(400, 1000));

    AddNode(CreateLoopingSprite(*CFrameMgr::Instance()->GetFrames("rab"), 0.3f),
            engine::Vec2(400, 670));
    SaveData();
}

void StageClearScene::SaveData() {
    // The first clear is a win like any other: the record, the radishes and
    // the total with its score, the next round and the achievements (the
    // mode's among them), then the celebration. The flag goes into the same
    // save, so every later win of the level is an ordinary result.
    CGStorageData::Instance()->GameData_.SetStageClear(CGData::Instance()->GetMode(), true);
    ResultBook::RecordWin();
}

void StageClearScene::OnClose() {
    ShowScene(SceneCode::MainMenu, 0);
}

void StageClearScene::OnReturn(engine::Ref*) {
    ShowScene(SceneCode::Play, 0);
}

void StageClearScene::OnNext(engine::Ref*) {
    CGData* shared = CGData::Instance();
    shared->SetMode(shared->GetMode() + 1);
    shared->SetRound(0);
    ShowScene(SceneCode::Play, 0);
}
