/*
 * Builds the start screen: this game's own tile, a paged strip of other games' icons and one
 * featured game. The constructor reads the downloaded showcase through Init, falls back to the
 * shipped one when that gave no icon, and only then asks for a newer download, so the answer
 * cannot change the screen being built. Init fills the icon list, the page dots and the featured
 * list, which the touch handlers and the timer share. Page changes go through ShowPage, which
 * keeps strip and dots in step. A tap on an icon or on the featured tile sends the host an
 * "openstore" command.
 */
#include "ui/start_scene.h"

#include <cstdlib>

#include "app/analytics.h"
#include "app/audio.h"
#include "app/download_mgr.h"
#include "app/enviroment.h"
#include "app/host_command.h"
#include "app/host_query.h"
#include "app/screen_scale.h"
#include "app/startup_tasks.h"
#include "data/file_package.h"
#include "data/ini.h"
#include "engine/core/log.h"
#include "engine/event/touch.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "res/frame_mgr.h"
#include "res/image_packages.h"
#include "ui/icon_with_label.h"
#include "ui/localize.h"
#include "ui/page_label.h"
#include "ui/showcase_section.h"
#include "ui/start_item.h"

namespace {

constexpr int kAtlasSide = 512;
constexpr int kIconsPerPage = 5;
constexpr float kIconSpacing = 136.0f;
constexpr float kStripX = 120.0f;
// The strip moves left by this much per page: page 0 rests at x 120, page 1 at -560.
constexpr float kPageWidth = kIconsPerPage * kIconSpacing;  // 680
constexpr int kIconTitleWidth = 126;
// The strip's area in background coordinates; a touch there drags it.
constexpr float kStripLeft = 60, kStripRight = 740, kStripBottom = 60, kStripTop = 260;
// Serves twice: a touch that stayed under it is a tap, and a sideways drag must reach it to turn
// the page.
constexpr float kSwipe = 20.0f;
constexpr int kTimerId = 1;
constexpr float kTimerSeconds = 7.0f;

// Bounds on a showcase document (it comes from a download): more is refused
// with a log line, so no document can stall the start screen.
constexpr size_t kMaxGames = 40;
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxInfoBytes = 256;
// 2,621,440 pixels, shared by the accepted games; AcceptedGames keeps the running sum.
constexpr unsigned long long kMaxIconPixels = 40ull * 256 * 256;  // all icons together

const char kSheet[] = "start_game.plist.cpt";
const char kSheetImage[] = "start_game.png.cpt";
const char kBackground[] = "start_background.jpg";  // the base scene adds ".cpt"

// Process-wide, so a start scene built again does not repeat the request; ResetDownloadFlag arms
// it again.
bool g_downloadPending = true;

}  // namespace

// Only warms caches: nothing waits for the loads and no result is kept here. The sheet is
// requested under the same file name the constructor passes on.
void CStartScene::Preload() {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A picture the search paths do not find yet is left to the scene: the
    // launch adds a path of its own before the scene is built.
    for (const std::string& file : {std::string(kBackground) + ".cpt", std::string(kSheetImage)})
        if (!files->fullPathForFilename(file).empty()) cache->addImageAsync(file, nullptr);
    // Captions are the screen's first use of a font; its file is read and
    // deciphered, and opened at the captions' sizes, meanwhile. The
    // dictionaries, which name the start font, are not read yet: the shipped
    // font is the likely one, and another costs only this work.
    engine::Label::preloadFont(CLocalize::GetShippedFontName(),
                               {CStartItem::kCaptionPoints, CIconWithLabel::kTitlePoints,
                                CFeaturedItem::kNamePoints, CFeaturedItem::kInfoPoints});
}

CStartScene::CStartScene(CSceneCallBack* callback)
    : CBaseScene(callback, kBackground, false, true, false) {
    imagePackages_ = new CImagePackages(kAtlasSide, kAtlasSide, true);
    // The sheet goes in before the tile and the page dots are created, because they look their
    // frames up by name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetImage);
    RequireSheet(kSheet);

    if (engine::Sprite* background = GetBackground()) {
        const engine::Size size = background->getTexture()
                                      ? background->getTexture()->getContentSize()
                                      : background->getContentSize();
        // The origin stored here is the sprite's position, which Convert treats as the rectangle's
        // centre, not its corner.
        backgroundRect_ = engine::Rect(background->getPosition(), size);
        iconStrip_ = AddNode(engine::Node::create(), engine::Vec2(kStripX, 185), background, 0);
        // Two pieces of the background itself cover the strip's ends, so icons
        // sliding past them disappear under the background.
        const float w = size.width, h = size.height;
        // Texture rectangles count y from the top, so h - 260 with height 200 is the band from 60
        // to 260 above the bottom, the same band the strip's touch area uses.
        const engine::Rect masks[] = {{0, h - 260, 60, 200}, {740, h - 260, w - 740, 200}};
        for (const engine::Rect& mask : masks) {
            // A background no wider than 740 leaves nothing to cut for the right end.
            if (mask.size.width <= 0 || !background->getTexture()) continue;
            engine::Sprite* piece =
                engine::Sprite::createWithTexture(background->getTexture(), mask);
            if (!piece) continue;
            // Anchored at the lower left corner, the piece lands exactly on the part of the
            // background it was cut from. It is added after the strip, so it is drawn over the
            // icons.
            piece->setAnchorPoint(engine::Vec2(0, 0));
            AddNode(piece, engine::Vec2(mask.origin.x, 60), background, 0);
        }
    }

    AddNode(CStartItem::Create([this](engine::Ref* sender) { OnStart(sender); }),
            engine::Vec2(50, 730), nullptr, 0);

    int version = 0;
    // The downloaded showcase lives in the private storage; without one only
    // the shipped showcase is shown (an empty directory means the shipped one).
    const bool storage = CEnviroment::Instance()->HasStorage();
    const int icons =
        storage ? Init(CEnviroment::Instance()->GetSelfStorageDir() + "More/", &version) : 0;
    // The null keeps version as the downloaded package set it, or 0 when none was read; that is
    // the number Download reports.
    if (icons < 1) Init("", nullptr);
    Download(version);
    CTimerMgr::Instance()->addTimer(this, kTimerId, kTimerSeconds);
}

// The timer holds a pointer to this scene and must be gone before the members are torn down. The
// sheet's texture is looked up for ForgetSheet before the frames leave the cache.
CStartScene::~CStartScene() {
    CTimerMgr::Instance()->delTimer(this);
    delete imagePackages_;
    // The frame manager's lists of the play button, the focus frame and the
    // page dots would hold the sheet, 5 MiB, for the rest of the run.
    CFrameMgr::Instance()->ForgetSheet(
        engine::TextureCache::getInstance()->getTextureForKey(kSheetImage));
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

// Nulls each pointer after removing its node, since ShowPage, the touch handlers and onTime test
// these pointers to learn what exists. On a fresh scene it finds nothing to remove.
void CStartScene::ClearShowcase() {
    for (CIconWithLabel* icon : icons_) icon->removeFromParent();
    icons_.clear();
    if (pageLabel_) pageLabel_->removeFromParent();
    pageLabel_ = nullptr;
    if (featuredItem_) featuredItem_->removeFromParent();
    featuredItem_ = nullptr;
    featuredList_.clear();
    featuredIndex_ = 0;
}

// Returns the number of icons placed in the strip; 0 also stands for a missing or unreadable
// package or language section. A featured game alone does not count. version is written as soon as
// the document is read, before the section is chosen, and stays untouched without an "Info"
// record.
int CStartScene::Init(const std::string& dir, int* version) {
    // A second reading (the downloaded package showed nothing) replaces what
    // the first one built rather than stacking a second indicator or tile.
    ClearShowcase();
    CFilePackage package;
    const std::string file = GetFileName(dir, "startitems.pkg");
    if (file.empty()) {
        engine::Log::warning("res", "no resource startitems.pkg in the search paths");
        return 0;
    }
    if (!package.Load(file)) return 0;
    CIni document(&package, "zzz.xml");
    if (version) {
        CSection* info = document.GetSection("Info");
        if (CRecord* first = info ? info->First() : nullptr) *version = first->ToInt("version");
    }
    std::string font;
    CSection* section = ChooseShowcaseSection(document, &font);
    if (!section) return 0;

    const std::vector<CRecord*> games = AcceptedGames(&package, section, dir);
    std::vector<std::string> iconNames;
    for (CRecord* r : games) iconNames.push_back(r->ToString("icon"));
    // Icons are packed in one go before any sprite is asked for; both the strip and the featured
    // tile draw from these packages.
    imagePackages_->AddAll(&package, iconNames);
    for (CRecord* r : games) {
        FeatredItemInfo info{r->ToString("icon"), r->ToString("name"), r->ToString("info"),
                             r->ToString("appid")};
        if (!IsMe(info.appid) && info.Check()) featuredList_.push_back(info);
    }
    int n = 0;
    for (CRecord* r : games) {
        const std::string appid = r->ToString("appid");
        // This game has its own tile, so it is left out here. Without a background there is no
        // strip, so no icon is placed.
        if (IsMe(appid) || !iconStrip_) continue;
        CIconWithLabel* icon = CIconWithLabel::Create(
            imagePackages_, r->ToString("icon"), r->ToString("name"), appid, font, kIconTitleWidth);
        if (!icon || !icon->IsOk()) continue;
        iconStrip_->addChild(icon);
        icons_.push_back(icon);
        // n counts placed icons only, so a skipped game leaves no gap: the icons stand at 0, 136,
        // 272 and so on.
        icon->setPosition(engine::Vec2(n * kIconSpacing, 0));
        ++n;
    }
    // Rounds up: 11 icons give (11 + 4) / 5 = 3 pages, and no icons give 0 pages and no dots.
    pageLabel_ = AddNode(CPageLabel::Create("start_point", (n + kIconsPerPage - 1) / kIconsPerPage),
                         engine::Vec2(400, 20), nullptr, 0);
    // Opens on a random page. The size test also keeps the remainder from dividing by zero.
    if (pageLabel_->GetSize() > 0) ShowPage(static_cast<int>(lrand48() % pageLabel_->GetSize()));
    if (!featuredList_.empty()) {
        featuredIndex_ =
            static_cast<int>(static_cast<unsigned long>(lrand48()) % featuredList_.size());
        const FeatredItemInfo& featured = featuredList_[featuredIndex_];
        if (engine::Sprite* sprite = imagePackages_->CreateSprite(featured.icon)) {
            featuredItem_ =
                CFeaturedItem::Create([this](engine::Ref* sender) { OnFeatured(sender); }, sprite,
                                      featured.name, featured.info, font);
            if (featuredItem_) AddMenuItem(featuredItem_, engine::Vec2(400, 515));
        }
    }
    return static_cast<int>(icons_.size());
}

// Picks the records worth showing, in document order, before any icon is decoded. A refused game
// is logged and skipped, while a record without an appid is passed over silently.
std::vector<CRecord*> CStartScene::AcceptedGames(CFilePackage* package, CSection* section,
                                                 const std::string& dir) {
    const std::string where =
        (dir.empty() ? std::string("startitems.pkg") : dir + "startitems.pkg");
    std::vector<CRecord*> games;
    unsigned long long pixels = 0;
    for (CRecord* r = section->First(); r; r = section->Next()) {
        const std::string appid = r->ToString("appid");
        if (appid.empty()) continue;  // not a game
        auto refuse = [&](const std::string& why) {
            engine::Log::warning("res", "refused a game of " + where + ": " + why);
        };
        // Counts accepted games only. It breaks rather than continues, so an overlong document
        // costs one log line and no further reading.
        if (games.size() == kMaxGames) {
            refuse("more than " + std::to_string(kMaxGames) + " games");
            break;
        }
        if (!IsAppId(appid)) {
            refuse("its appid is not a reverse-DNS name");
            continue;
        }
        if (r->ToString("name").size() > kMaxNameBytes) {
            refuse(appid + "'s name is longer than " + std::to_string(kMaxNameBytes) + " bytes");
            continue;
        }
        if (r->ToString("info").size() > kMaxInfoBytes) {
            refuse(appid + "'s description is longer than " + std::to_string(kMaxInfoBytes) +
                   " bytes");
            continue;
        }
        unsigned w = 0, h = 0;
        const std::vector<unsigned char>* icon = package->Get(r->ToString("icon"));
        // Only the declared size is read here. An icon that is absent or declares no size uses
        // none of the budget and does not refuse the game; Init drops it from the strip later if
        // its icon node is not ok.
        if (icon && engine::Image::declaredSize(icon->data(), icon->size(), &w, &h)) {
            // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the
            // limit.
            const unsigned long long area = static_cast<unsigned long long>(w) * h;
            // pixels never exceeds the limit, so the subtraction cannot wrap. With 2,600,000 used,
            // 21,440 remain: a 256 x 256 icon (65,536) is refused, yet a smaller one further on
            // may still fit.
            if (area > kMaxIconPixels - pixels) {
                refuse(appid + "'s icon would pass " + std::to_string(kMaxIconPixels) +
                       " icon pixels in all");
                continue;
            }
            pixels += area;
        }
        games.push_back(r);
    }
    return games;
}

// With a directory the path is only joined, not checked, so a missing file shows up when Load
// fails. Without one the search paths decide, and empty means not found.
std::string CStartScene::GetFileName(const std::string& dir, const std::string& name) {
    if (!dir.empty()) return dir + name;
    return engine::FileUtils::getInstance()->fullPathForFilename(name);
}

bool CStartScene::IsMe(const std::string& appid) {
    return appid == CEnviroment::Instance()->GetAppID();
}

void CStartScene::Download(int version) {
    if (!g_downloadPending || !CEnviroment::Instance()->HasStorage()) return;
    // Cleared before the request goes out, so a failed download is not tried again in this run
    // unless the flag is reset.
    g_downloadPending = false;
    const std::string request =
        std::string(kShowcaseStartPage) + BuildHostQuery() + "&version=" + std::to_string(version);
    CDownloadMgr::Instance()->Download(
        request, CEnviroment::Instance()->GetSelfStorageDir() + "More/more.zip");
}

void CStartScene::ResetDownloadFlag() {
    g_downloadPending = true;
}

// A page out of range means the current one, and the strip is still moved to its resting place.
// Callers rely on this to undo a drag and to stop a swipe at either end.
void CStartScene::ShowPage(int page) {
    if (!pageLabel_) return;
    const int current = pageLabel_->GetCurPage();
    const int p = page >= 0 && page < pageLabel_->GetSize() ? page : current;
    if (iconStrip_) iconStrip_->setPositionX(kStripX - static_cast<float>(p) * kPageWidth);
    if (p != current) pageLabel_->ShowPage(p);
}

// Wraps from the last page to the first, unlike a swipe, which stops there.
void CStartScene::NextPage() {
    if (!pageLabel_) return;
    const int current = pageLabel_->GetCurPage();
    ShowPage(current + 1 < pageLabel_->GetSize() ? current + 1 : 0);
}

// Turns a point into coordinates counted from the rectangle's lower left corner, given its centre
// as origin. With centre (400, 640) and size 900 x 1280, the point (100, 200) becomes (150, 200).
engine::Vec2 CStartScene::Convert(const engine::Vec2& point, const engine::Rect& rect) {
    return engine::Vec2(point.x - rect.origin.x + rect.size.width / 2,
                        point.y - rect.origin.y + rect.size.height / 2);
}

bool CStartScene::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!touchRecord_.Beg(0, touch)) return false;
    const engine::Vec2 q = Convert(touchRecord_.start, backgroundRect_);
    // Id 1 marks a touch that drags the strip; with id 0 the touch is claimed but moves nothing.
    // Since 1 is set only when the strip exists, the later handlers use iconStrip_ without a test.
    if (iconStrip_ && q.x >= kStripLeft && q.x < kStripRight && q.y >= kStripBottom &&
        q.y < kStripTop)
        touchRecord_.id = 1;
    dragStartX_ = iconStrip_ ? static_cast<int>(iconStrip_->getPositionX()) : 0;
    return true;
}

void CStartScene::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!touchRecord_.Record(touch) || touchRecord_.id != 1) return;
    iconStrip_->setPositionX(static_cast<float>(dragStartX_) +
                             (touchRecord_.current.x - touchRecord_.start.x));
}

void CStartScene::onTouchEnded(engine::Touch* touch, engine::Event*) {
    touchRecord_.End(touch);
    if (touchRecord_.id != 1) return;
    touchRecord_.id = 0;
    if (touchRecord_.MaxDistance() < kSwipe) {
        // A tap hits where the finger last was while it moved, against the
        // strip where the finger had dragged it.
        engine::Vec2 q = Convert(touchRecord_.current, backgroundRect_);
        // Now relative to the strip, the space in which the icons' positions are given.
        q = q - iconStrip_->getPosition();
        for (size_t k = 0; k < icons_.size(); ++k) {
            CIconWithLabel* icon = icons_[k];
            const engine::Rect box(icon->getPosition(), icon->GetRect().size);
            if (icon->IsIn(Convert(q, box))) {
                SendHostCommand("openstore", icon->GetData());
                // Strip icons report their place from 1; 0 is the featured tile, sent by
                // OnFeatured.
                Analytics::Event("StartGame", static_cast<int>(k + 1), icon->GetData());
                break;
            }
        }
        // The drag of a tap moved the strip a little: put it back.
        if (pageLabel_) ShowPage(pageLabel_->GetCurPage());
        return;
    }
    if (!pageLabel_) return;
    const float dx = touchRecord_.current.x - touchRecord_.start.x;
    const int current = pageLabel_->GetCurPage();
    // Dragging right brings the earlier page. On page 0 this asks for -1, which ShowPage turns
    // into a snap back, but the drag still counts as paging by hand.
    if (dx >= kSwipe) {
        ShowPage(current - 1);
        pagedByHand_ = true;
    } else if (dx <= -kSwipe) {
        ShowPage(current + 1);
        pagedByHand_ = true;
    } else {
        // The finger strayed too far for a tap but ended less than 20 units to either side, for
        // example after a vertical drag.
        ShowPage(current);
    }
}

// Puts the strip back on its page; a cancelled touch neither opens a game nor turns a page.
void CStartScene::onTouchCancelled(engine::Touch* touch, engine::Event*) {
    touchRecord_.End(touch);
    if (touchRecord_.id != 1) return;
    touchRecord_.id = 0;
    if (pageLabel_) ShowPage(pageLabel_->GetCurPage());
}

void CStartScene::onTime(int id) {
    if (id != kTimerId) return;
    // Once the player has swiped, the strip no longer turns by itself, while the featured game
    // below keeps changing.
    if (!pagedByHand_) NextPage();
    if (!featuredItem_ || featuredList_.empty()) return;
    featuredIndex_ =
        featuredIndex_ + 1 < static_cast<int>(featuredList_.size()) ? featuredIndex_ + 1 : 0;
    const FeatredItemInfo& featured = featuredList_[featuredIndex_];
    if (engine::Sprite* sprite = imagePackages_->CreateSprite(featured.icon))
        featuredItem_->Set(sprite, featured.name, featured.info);
}

void CStartScene::OnStart(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    ShowScene(SceneCode::Company, 0);
}

void CStartScene::OnFeatured(engine::Ref*) {
    CAudio::Instance()->ButtonClick();
    if (featuredIndex_ < 0 || featuredIndex_ >= static_cast<int>(featuredList_.size())) return;
    const std::string& appid = featuredList_[featuredIndex_].appid;
    SendHostCommand("openstore", appid);
    Analytics::Event("StartGame", 0, appid);
}

void CStartScene::OnClose() {}
