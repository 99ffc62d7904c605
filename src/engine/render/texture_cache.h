// Loads pictures by file name, once each, now or in the background.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Image;
class Texture2D;

// TextureCache owns one texture per file name. Files are read whole through
// FileUtils, so names ending in ".cpt" are deciphered by the installed filter.
//
// Asynchronous loads: worker threads read and decode; the main thread makes
// the texture in deliverAsyncLoads(), which the Director calls at the start of
// every frame, and only there are callbacks run. Every request is answered
// exactly once, a failed one with a null texture. Several requests for one
// file share one load and one texture. Queued loads start with the largest
// file, so the longest of a batch does not wait behind short ones. With
// waitForLoadsEachFrame set (the headless mode), a frame does not start until
// every load requested before it has finished, so each answer arrives on the
// frame after its request, in request order, whatever the machine's speed;
// otherwise answers come when they are ready.
//
// A texture read from a file that only the cache holds once the running
// scene has changed (the scene left used it and the one entered does not) is
// dropped at the start of the frame that makes the change, before that frame
// waits for loads, or of the next one when the autorelease pool still held
// the scene left; so a start screen's or a logo's pictures do not stay for
// the rest of the run, nor beside the next scene's loads. Asking for the file
// again loads it again; a picture loaded ahead for a later scene must be held
// until that scene takes it. Textures made from images in memory stay until
// removed.
//
// Everything except the workers' own reading is main thread only.
class TextureCache {
public:
    using Callback = std::function<void(Texture2D* texture)>;

    static TextureCache* getInstance();

    // Synchronous load; the cached texture when the name is already known, null
    // when the file is missing or does not decode. The cache holds the texture.
    // A file already requested in the background is not read again: the load
    // is finished here (or waited for when a worker has it), so a caller can
    // request its pictures early and take them synchronously later.
    Texture2D* addImage(const std::string& file);
    // Caches a texture made from an already decoded image under key.
    Texture2D* addImage(const Image& image, const std::string& key);
    // Queues a background load; callback runs on the main thread in a later
    // deliverAsyncLoads(), also when the texture is cached already.
    void addImageAsync(const std::string& file, Callback callback);
    // The same, and prepare runs before callback: where the picture is
    // decoded, just after it, when this request starts the load (a loader
    // thread, or a thread waiting for the loads; so what the answer needs
    // besides the picture, a sheet's frame list, is read there too); on the
    // main thread just before callback when the file is cached already or is
    // loading for an earlier request.
    void addImageAsync(const std::string& file, Callback callback, std::function<void()> prepare);

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();

    // Reads every cached file again and rebuilds its texture (after the render
    // device was lost); textures made from images in memory re-upload theirs.
    void reloadAllTextures();

    // Main thread, at the start of a frame: makes the textures that finished
    // loading and runs their callbacks, in request order.
    void deliverAsyncLoads();
    // Blocks until every load requested so far has been read and decoded,
    // doing the queued ones no worker has taken yet itself.
    void waitForAsyncLoads();
    // Requests made and not yet answered.
    size_t getPendingAsyncCount() const;

    void setWaitForLoadsEachFrame(bool wait) { waitEachFrame_ = wait; }
    bool getWaitForLoadsEachFrame() const { return waitEachFrame_; }
    // The most worker threads for later loads (at least 1); defaults to the
    // cores the process may use (usableCores). Threads start as loads queue up.
    void setLoaderThreadCount(unsigned count);

    // Finishes the workers (queued reads complete first) and empties the cache;
    // requests not yet answered are dropped without a callback (the program is
    // ending). The cache can be used again afterwards.
    void shutdown();

    ~TextureCache();

private:
    struct Job {
        std::string file;
        std::shared_ptr<Image> image;  // null until decoded; empty Image = failed
        bool done = false;
        std::vector<Callback> callbacks;
        std::function<void()> prepare;  // the first request's, run by the worker
        unsigned long long serial = 0;
        size_t bytes = 0;  // the file's size: the larger loads are taken first
    };

    TextureCache() = default;
    // Joins the Director's frame start (once): deliveries, and the drop of
    // what a scene change left unused.
    void hookFrameStart();
    // With mutex_ held, after a load was queued.
    void startWorkers();
    void workerLoop();
    // Reads and decodes a job taken off the queue, with lock released
    // meanwhile, and marks it done (lock held again on return).
    void runJob(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job);

    // fork() handlers (installed with the first loader thread): a fork waits
    // until no load runs, and keeps new ones from starting until it is made.
    static void beforeFork();
    static void afterFork();

    // Drops what removeUnusedTextures would, except what was made from memory.
    void removeUnusedFileTextures();

    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::set<std::string> fromMemory_;  // keys of addImage(image, key)

    // Guarded by mutex_: the job queue and each job's image/done fields.
    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable workDone_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    size_t idle_ = 0;     // workers waiting for a load
    size_t reading_ = 0;  // loads reading their file, their stores not made yet
    size_t running_ = 0;  // loads taken off the queue and not yet finished
    unsigned threadCount_ = 0;

    // Main thread only: requests in order, and the in-flight job per file.
    std::vector<std::shared_ptr<Job>> requests_;
    std::map<std::string, std::shared_ptr<Job>> inFlight_;
    unsigned long long nextSerial_ = 1;
    bool waitEachFrame_ = false;
    bool hooked_ = false;             // joined the Director's frame start
    std::uint64_t sceneChanges_ = 0;  // the Director's count at the last frame start
    bool dropPending_ = false;        // a scene change awaits its drop
};

}  // namespace engine
