#include "ui/company_scene.h"

#include <string>
#include <utility>
#include <vector>

#include "app/audio.h"
#include "app/enviroment.h"
#include "app/scene_callback.h"
#include "data/ini.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/core/log.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "res/async_load_mgr.h"
#include "res/frame_mgr.h"
#include "res/progress_bar.h"
#include "res/rect.h"
#include "ui/main_scene.h"

namespace {
const char kLogoPlist[] = "company.plist.cpt";
const char kLogoImage[] = "company.png.cpt";
constexpr float kPollSeconds = 0.3f;
}  // namespace

CCompanyScene::CCompanyScene(CSceneCallBack* callback)
    : callback_(callback), alive_(std::make_shared<bool>(true)) {
    // Drawn centred on its position: twice 400 x 640 covers the design area.
    CRect* backdrop = CRect::CreateInstance(800, 1280, engine::Color4B(255, 255, 255, 255), true);
    addChild(backdrop, 0);
    backdrop->setPosition(400, 640);

    // The logo first, so a loader thread takes it before the sheets; the
    // sheets at once beside it rather than after its answer, so the longest
    // of them does not wait for the logo's decode.
    std::weak_ptr<bool> alive = alive_;
    CAsyncLoadMgr::Instance()->AddPlist(
        kLogoPlist, kLogoImage, [this, alive](const std::string& plist, const std::string& image) {
            if (alive.lock()) OnPlistAsyncCallback(plist, image);
        });
    RequestSheets();
    // The main menu's background decodes beside the sheets; held here, so the
    // drop of what the start screen alone used cannot take it before the
    // menu does.
    CMainScene::Preload([this, alive](engine::Texture2D* texture) {
        if (alive.lock()) menuBackground_ = texture;
    });
}

CCompanyScene::~CCompanyScene() {
    *alive_ = false;
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kLogoPlist);
}

void CCompanyScene::RequestSheets() {
    CIni resources("res.txt");
    if (!resources.GetSection("resource"))
        engine::Log::error("res", "res.txt.cpt lists no sheets: the game's sheets are not loaded");
    LoadResource(resources.GetSection("resource"), nullptr);
    // The language's texts, or the English ones when that language has none
    // or its sheet does not load.
    CSection* english = resources.GetSection("en");
    const std::string language = CEnviroment::Instance()->GetLanguage();
    CSection* own = language == "en" ? nullptr : resources.GetSection(language);
    if (!LoadResource(own, english)) LoadResource(english, nullptr);
}

void CCompanyScene::OnPlistAsyncCallback(const std::string& plist, const std::string& image) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (!cache->isSpriteFramesWithFileLoaded(plist)) cache->addSpriteFramesWithFile(plist, image);

    engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("company.png");
    CFrameMgr::Instance();
    if (logo) {
        addChild(logo, 0);
        logo->setPosition(400, 640);
        logo->setOpacity(0);
        logo->setScaleX(CEnviroment::Instance()->GetScaleX());
        logo->setScaleY(CEnviroment::Instance()->GetScaleY());
        logo->runAction(engine::Sequence::create(engine::FadeIn::create(1.0f),
                                                 engine::CallFunc::create([this] { OnEnd(); })));
        CAudio::Instance()->StartMusic();
    } else {
        CAudio::Instance()->StartMusic();
        CTimerMgr::Instance()->addTimer(this, 0, kPollSeconds);
    }

    // Every sheet was requested already; a fallback that joined since counts.
    progressBar_ = CProgressBar::Create("company_bar", CAsyncLoadMgr::Instance()->GetTotalCount());
    if (progressBar_) {
        addChild(progressBar_, 0);
        progressBar_->setPosition(400, 50);
    }
}

namespace {

using Sheets = std::vector<std::pair<std::string, std::string>>;  // (list, picture)

// A section's sheets in order; a record without a name ends it.
Sheets SheetsOf(CSection* section) {
    Sheets sheets;
    if (!section) return sheets;
    // First and Next step through a position kept in the section, so the list is collected
    // completely before anyone works with it.
    for (CRecord* record = section->First(); record; record = section->Next()) {
        const std::string name = record->ToString("name");
        if (name.empty()) break;
        std::string format = record->ToString("format");
        if (format.empty()) format = "png";
        // A record named "menu" without a format gives "menu.plist.cpt" and "menu.png.cpt"; with
        // the format "jpg" the picture is "menu.jpg.cpt".
        sheets.emplace_back(name + ".plist" + ".cpt", name + "." + format + ".cpt");
    }
    return sheets;
}

}  // namespace

bool CCompanyScene::LoadResource(CSection* section, CSection* fallback) {
    if (!section) return false;
    const bool texts = section->GetName() != "resource";
    CAsyncLoadMgr* loader = CAsyncLoadMgr::Instance();
    for (const auto& sheet : SheetsOf(section)) {
        if (texts) loader->SetTextSheet(sheet.first);
        if (!fallback) {
            loader->AddPlist(sheet.first, sheet.second);
            continue;
        }
        // Copied: the fallback runs after this document is gone, and may
        // come after the bar is made (its maximum then follows at once).
        loader->AddPlistWithFallback(
            sheet.first, sheet.second,
            [this, alive = std::weak_ptr<bool>(alive_), list = sheet.first,
             english = SheetsOf(fallback)] {
                engine::Log::warning(
                    "res", "the texts of " + list + " did not load: falling back to English");
                for (const auto& f : english) {
                    CAsyncLoadMgr::Instance()->AddPlist(f.first, f.second);
                    CAsyncLoadMgr::Instance()->SetTextSheet(f.first);
                }
                if (alive.lock() && progressBar_)
                    progressBar_->SetMax(CAsyncLoadMgr::Instance()->GetTotalCount());
            });
    }
    return true;
}

void CCompanyScene::OnEnd() {
    CTimerMgr::Instance()->addTimer(this, 0, kPollSeconds);
}

void CCompanyScene::onTime(int) {
    CAsyncLoadMgr* loader = CAsyncLoadMgr::Instance();
    if (progressBar_) {
        progressBar_->SetMax(loader->GetTotalCount());  // a fallback may have joined
        progressBar_->SetVal(loader->GetCompleteCount());
    }
    // The bar is updated before this test, so it also shows the final count.
    if (!loader->IsCompleted()) return;
    // Removed before the report, so no further tick can report the end a second time.
    CTimerMgr::Instance()->delTimer(this);
    if (callback_) callback_->OnSceneEnd(this, SceneCode::MainMenu, 0);
}
