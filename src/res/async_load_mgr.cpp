/*
 * Queues sprite sheets for asynchronous loading and counts how many were asked for and how many
 * have finished. Every variant goes through Request, which logs a missing picture and still runs
 * its completion step, so a failed sheet counts as finished too.
 */
#include "res/async_load_mgr.h"

#include "engine/core/log.h"
#include "engine/render/sprite_frame_cache.h"

CAsyncLoadMgr* CAsyncLoadMgr::Instance() {
    static CAsyncLoadMgr instance;
    return &instance;
}

void CAsyncLoadMgr::Request(const std::string& plist, const std::string& image,
                            std::function<void()> done) {
    // The frame list is read and parsed on the loader thread beside its
    // picture, so the main thread only adds the frames.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesAsync(
        plist, image, [plist, image, done = std::move(done)](engine::Texture2D* texture) {
            if (!texture)
                engine::Log::error("res", "cannot load the sheet " + plist + ": its picture " +
                                              image + " cannot be read");
            done();
        });
}

int CAsyncLoadMgr::AddPlist(const std::string& plist, const std::string& image) {
    // Counted before the request, so completeCount_ can't run ahead of totalCount_.
    ++totalCount_;
    Request(plist, image, [this] { ++completeCount_; });
    return totalCount_;
}

int CAsyncLoadMgr::AddPlistWithFallback(const std::string& plist, const std::string& image,
                                        std::function<void()> onFailure) {
    ++totalCount_;
    // Asks the frame cache rather than the texture, and runs the fallback before counting, so a
    // finished count implies the fallback has already been called.
    Request(plist, image, [this, plist, onFailure = std::move(onFailure)] {
        if (!engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(plist) &&
            onFailure)
            onFailure();
        ++completeCount_;
    });
    return totalCount_;
}

// Leaves both counters alone; the callback also runs after a failed load, without being told.
void CAsyncLoadMgr::AddPlist(const std::string& plist, const std::string& image,
                             Callback callback) {
    Request(plist, image, [plist, image, callback = std::move(callback)] {
        if (callback) callback(plist, image);
    });
}
