// Process-wide state a test changes, put back when it ends, so the tests of a
// program pass in any order and all in one process.
#pragma once

#include <string>
#include <vector>

#include "app/enviroment.h"
#include "data/storage_data.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "res/async_load_mgr.h"
#include "res/frame_mgr.h"
#include "ui/localize.h"

namespace kept {

// The file search paths and the writable directory.
class SearchPaths {
public:
    SearchPaths()
        : paths_(engine::FileUtils::getInstance()->getSearchPaths()),
          writable_(engine::FileUtils::getInstance()->getWritablePath()) {}
    ~SearchPaths() {
        engine::FileUtils::getInstance()->setSearchPaths(paths_);
        engine::FileUtils::getInstance()->setWritablePath(writable_);
    }
    SearchPaths(const SearchPaths&) = delete;
    SearchPaths& operator=(const SearchPaths&) = delete;

private:
    std::vector<std::string> paths_;
    std::string writable_;
};

// What the host passed in and the screen facts (CEnviroment).
class Environment {
public:
    Environment() : saved_(*CEnviroment::Instance()) {}
    ~Environment() { *CEnviroment::Instance() = saved_; }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    CEnviroment saved_;
};

// The player's progress, statistics and save file name (CGStorageData).
class Progress {
public:
    Progress()
        : progress_(CGStorageData::Instance()->GameData_),
          statistics_(CGStorageData::Instance()->Statistics_),
          fileName_(CGStorageData::Instance()->GetFileName()) {}
    ~Progress() {
        CGStorageData* save = CGStorageData::Instance();
        save->GameData_ = progress_;
        save->Statistics_ = statistics_;
        save->SetFileName(fileName_.c_str());
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    CGameData progress_;
    CStatistics statistics_;
    std::string fileName_;
};

// The engine's caches and what the game builds from them, empty as a new run
// finds them, when a test starts and again when it ends: no scene (nor
// notification node), every background load answered, a drained pool, no
// sprite frame, no frame list, no text sheet chosen, no texture that only the
// cache holds. A test that needs sheets loads them itself, so what it sees
// never depends on which test ran before it, and one that removes a sheet
// need not put it back.
class Caches {
public:
    Caches() { Clear(); }
    ~Caches() { Clear(); }
    Caches(const Caches&) = delete;
    Caches& operator=(const Caches&) = delete;

    static void Clear() {
        engine::Director::getInstance()->endAllScenes();
        // Answered here rather than in a frame of the next test; the scenes
        // that asked are gone, so only the loader's counts move. An answer
        // may ask for more (a fallback sheet).
        engine::TextureCache* textures = engine::TextureCache::getInstance();
        while (textures->getPendingAsyncCount() > 0) {
            textures->waitForAsyncLoads();
            textures->deliverAsyncLoads();
        }
        engine::AutoreleasePool::getInstance()->clear();
        frame_mgr_testing::StartNewRun();
        CAsyncLoadMgr::Instance()->SetTextSheet("");
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        textures->removeUnusedTextures();
    }
};

// The loaded dictionary and its fonts (CLocalize). A test that draws texts
// loads the dictionary it needs (see sceneworld::SceneTest).
class Texts {
public:
    Texts() : saved_(*CLocalize::Instance()) {}
    ~Texts() { *CLocalize::Instance() = saved_; }
    Texts(const Texts&) = delete;
    Texts& operator=(const Texts&) = delete;

private:
    CLocalize saved_;
};

// Everything above, put back in an order that holds: the caches first (the
// scenes they end may still save progress).
struct All {
    const Texts texts;
    const SearchPaths paths;
    const Environment environment;
    const Progress progress;
    const Caches caches;
};

}  // namespace kept
