// The first scene of every launch: this game's tile and the showcase.
#pragma once

#include <string>
#include <vector>

#include "app/timer_mgr.h"
#include "app/touch_record.h"
#include "engine/core/geometry.h"
#include "ui/base_scene.h"
#include "ui/featured_item.h"

class CFilePackage;
class CIconWithLabel;
class CImagePackages;
class CPageLabel;
class CRecord;
class CSceneCallBack;
class CSection;

namespace engine {
class Node;
class Ref;
}  // namespace engine

// CStartScene shows this game's tile (CStartItem, "Play Now" leads to the
// company splash, SceneCode::Company) and a showcase of the maker's other games
// from "startitems.pkg": the package downloaded into the private storage's
// "More/" when it shows any game, else the built-in one. The showcase is a
// strip of icons, five a page, that the player drags sideways (a swipe of 20
// design units pages) and taps (opening the game's store page), with a dot
// per page, and a featured tile that opens its game's store page. Every 7 s
// the strip turns to the next page, until the player first pages by hand,
// and the featured tile shows the next game. This game's own store reference
// is never shown. Building the scene asks, once per process, for a newer
// showcase, which the next launch shows. Main thread only.
class CStartScene : public CBaseScene, public TimeCallback {
public:
    explicit CStartScene(CSceneCallBack* callback);
    // Starts decoding the screen's two pictures (the background and the
    // sheet's) side by side on the texture cache's loader threads; the
    // constructor's synchronous loads then take them, so the launch need not
    // decode one after the other. Called just before the scene is built, and
    // earlier by a host that can (CSceneMgr::Preload): a second call joins the
    // loads under way, or finds the pictures cached. A picture the search
    // paths do not find is not asked for (the scene reads it, or says it is
    // missing, with the paths it is built with).
    static void Preload();

    // Loads the showcase package of dir (empty: the built-in one) and builds
    // the strip, the dots and the featured tile from it; when version is given
    // it receives the package's version (left alone when the package has
    // none). Returns the number of icons shown.
    int Init(const std::string& dir, int* version);
    // The records of section that are games the screen may show, in order:
    // an appid that is a reverse-DNS name, a name of at most 64 and a
    // description of at most 256 bytes, at most 40 games, and icons of at most
    // 2.6 million pixels in all. Each refused game writes a log line naming
    // the package in dir ("" for the built-in one).
    static std::vector<CRecord*> AcceptedGames(CFilePackage* package, CSection* section,
                                               const std::string& dir);
    // dir + name, or the search-path resolution of name when dir is empty.
    static std::string GetFileName(const std::string& dir, const std::string& name);
    // True when appid is this game's own, byte for byte.
    static bool IsMe(const std::string& appid);
    // Asks for a newer showcase; only the first call of a process sends, and
    // nothing is asked for without a storage directory to put it in.
    static void Download(int version);
    // For tests: lets the next Download send again.
    static void ResetDownloadFlag();

    // Moves the strip to page (the current page when out of range).
    void ShowPage(int page);
    // The next page, or the first after the last.
    void NextPage();
    // point relative to the lower left corner of a node centred on rect's
    // origin with rect's size.
    static engine::Vec2 Convert(const engine::Vec2& point, const engine::Rect& rect);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // Timer 1, every 7 s.
    void onTime(int id) override;

    virtual void OnStart(engine::Ref* sender);
    virtual void OnFeatured(engine::Ref* sender);
    // The back key only clicks here.
    void OnClose() override;

    engine::Node* GetIconStrip() const { return iconStrip_; }
    const std::vector<CIconWithLabel*>& GetIcons() const { return icons_; }
    CPageLabel* GetPageLabel() const { return pageLabel_; }
    CFeaturedItem* GetFeaturedItem() const { return featuredItem_; }
    const std::vector<FeatredItemInfo>& GetFeaturedList() const { return featuredList_; }
    int GetFeaturedIndex() const { return featuredIndex_; }
    bool IsPagedByHand() const { return pagedByHand_; }

protected:
    ~CStartScene() override;

private:
    void ClearShowcase();

    CImagePackages* imagePackages_ = nullptr;
    engine::Node* iconStrip_ = nullptr;
    std::vector<CIconWithLabel*> icons_;
    engine::Rect backgroundRect_;
    TouchRecord touchRecord_;
    int dragStartX_ = 0;
    CPageLabel* pageLabel_ = nullptr;
    std::vector<FeatredItemInfo> featuredList_;
    int featuredIndex_ = 0;
    CFeaturedItem* featuredItem_ = nullptr;
    bool pagedByHand_ = false;
};
