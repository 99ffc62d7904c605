#include "engine/render/texture_cache.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>

#include "engine/core/cores.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {
constexpr unsigned kMaxLoaderThreads = 16;
// The cache the fork handlers guard (null once it is destroyed at exit), and
// the one a fork under way holds locked.
std::atomic<TextureCache*> g_forkGuarded{nullptr};
TextureCache* g_lockedForFork = nullptr;
}  // namespace

TextureCache* TextureCache::getInstance() {
    static TextureCache instance;
    return &instance;
}

TextureCache::~TextureCache() {
    g_forkGuarded = nullptr;
    shutdown();
}

void TextureCache::hookFrameStart() {
    if (hooked_) return;
    hooked_ = true;
    Director* director = Director::getInstance();
    sceneChanges_ = director->getSceneChanges();
    director->addFrameStartHook([this, director] {
        // A scene left that only the autorelease pool still holds goes at the
        // end of the frame that changed scenes, so its pictures are let go
        // one frame on.
        if (dropPending_) {
            dropPending_ = false;
            removeUnusedFileTextures();
            size_t bytes = 0;
            for (const auto& entry : textures_)
                if (entry.second->getSource()) bytes += entry.second->getSource()->getDataLen();
            // What a scene costs in pictures, for a --verbose run to show.
            Log::info("textures", std::to_string(textures_.size()) + " held, " +
                                      std::to_string(bytes) + " bytes of pixels");
        }
        if (director->getSceneChanges() != sceneChanges_) {
            sceneChanges_ = director->getSceneChanges();
            dropPending_ = true;
            // A scene left that nothing holds any more is gone already: its
            // pictures go now, before this frame waits for the loads the new
            // scene asked for, so the two never take memory side by side.
            removeUnusedFileTextures();
        }
        deliverAsyncLoads();
    });
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    hookFrameStart();
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    std::shared_ptr<Image> image;
    auto flight = inFlight_.find(file);
    if (flight != inFlight_.end()) {
        // Requested in the background already: the file is read once. A load
        // no worker has taken yet is done here; one under way is waited for.
        // Its answers still come at the next delivery, with this texture.
        const std::shared_ptr<Job> job = flight->second;
        std::unique_lock<std::mutex> lock(mutex_);
        auto queued = std::find(queue_.begin(), queue_.end(), job);
        if (queued != queue_.end()) {
            queue_.erase(queued);
            runJob(lock, job);
        } else {
            workDone_.wait(lock, [&] { return job->done; });
        }
        image = job->image;
        if (!image || image->isEmpty()) return nullptr;  // the reading said why
    } else {
        image = std::make_shared<Image>();
        if (!image->initWithImageFile(file)) return nullptr;
    }
    Texture2D* t = new Texture2D();
    t->initWithImage(std::shared_ptr<const Image>(std::move(image)));
    textures_[file] = t;
    t->release();
    return t;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    hookFrameStart();
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    Texture2D* t = new Texture2D();
    if (!t->initWithImage(image)) {
        t->release();
        return nullptr;
    }
    textures_[key] = t;
    fromMemory_.insert(key);
    t->release();
    return t;
}

void TextureCache::addImageAsync(const std::string& file, Callback callback) {
    addImageAsync(file, std::move(callback), nullptr);
}

void TextureCache::addImageAsync(const std::string& file, Callback callback,
                                 std::function<void()> prepare) {
    Image::initDecoders();
    hookFrameStart();
    // A request that starts no load of its own prepares on the main thread,
    // just before its answer.
    auto preparedHere = [&] {
        if (!prepare) return std::move(callback);
        return Callback(
            [prepare = std::move(prepare), callback = std::move(callback)](Texture2D* texture) {
                prepare();
                if (callback) callback(texture);
            });
    };
    auto flight = inFlight_.find(file);
    if (flight != inFlight_.end()) {
        flight->second->callbacks.push_back(preparedHere());
        return;
    }
    auto job = std::make_shared<Job>();
    job->file = file;
    job->serial = nextSerial_++;
    requests_.push_back(job);
    if (textures_.count(file)) {
        // Already cached: answered at the next delivery like any other request.
        job->callbacks.push_back(preparedHere());
        job->done = true;
        return;
    }
    job->callbacks.push_back(std::move(callback));
    job->prepare = std::move(prepare);
    job->bytes = FileUtils::getInstance()->getFileSize(file);
    inFlight_[file] = job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Largest file first: of a batch asked for at once (the splash's
        // sheets), the longest load starts first instead of waiting for a
        // thread behind the short ones, and the loads end together.
        auto at = std::find_if(
            queue_.begin(), queue_.end(),
            [&](const std::shared_ptr<Job>& queued) { return queued->bytes < job->bytes; });
        queue_.insert(at, job);
        startWorkers();
    }
    workAvailable_.notify_one();
}

void TextureCache::setLoaderThreadCount(unsigned count) {
    threadCount_ = std::max(1u, std::min(count, kMaxLoaderThreads));
}

void TextureCache::startWorkers() {
    unsigned want = threadCount_;
    if (want == 0) want = std::min(usableCores(), kMaxLoaderThreads);
    stopping_ = false;
    // A thread more only while the queue holds more loads than threads wait
    // for work, up to the limit: a start screen's two pictures or a splash's
    // few sheets start as many threads, not one for every core.
    if (queue_.size() > idle_ && workers_.size() < want) {
        static const bool hooked = [] {
            pthread_atfork(beforeFork, afterFork, afterFork);
            return true;
        }();
        (void)hooked;
        g_forkGuarded = this;
        workers_.emplace_back([this] { workerLoop(); });
    }
}

// A child forked while a loader allocates could inherit the allocator's lock
// held and hang at its first allocation before it execs: the C library's
// allocator guards against that, AddressSanitizer's does not, and SDL forks a
// session-bus launcher while a window's video starts (a windowed start that
// fails hung about 1 in 60 times under AddressSanitizer). The loads run for
// milliseconds; the fork waits for them, and idle loaders only wait on a
// condition.
void TextureCache::beforeFork() {
    TextureCache* cache = g_forkGuarded.load();
    if (!cache) return;  // gone at exit: no loader left
    std::unique_lock<std::mutex> lock(cache->mutex_);
    cache->workDone_.wait(lock, [cache] { return cache->running_ == 0; });
    lock.release();  // held across the fork; afterFork unlocks it in both processes
    g_lockedForFork = cache;
}

void TextureCache::afterFork() {
    if (TextureCache* cache = g_lockedForFork) {
        g_lockedForFork = nullptr;
        cache->mutex_.unlock();
    }
}

void TextureCache::runJob(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job) {
    ++running_;
    ++reading_;
    lock.unlock();
    const std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(job->file);
    auto image = std::make_shared<Image>();
    // An empty image marks a failure. The load counts as reading until its
    // store exists: a kept store given back before then would be one it could
    // have taken.
    image->initWithFileBytes(bytes, job->file, [&lock, this] {
        lock.lock();
        --reading_;
        lock.unlock();
    });
    // Set before the job was queued; read by the one thread that took it.
    if (job->prepare) job->prepare();
    lock.lock();
    job->image = std::move(image);
    job->done = true;
    workDone_.notify_all();
    // Every load still running has made its store: the freed stores kept now
    // would only sit beside them until the answers are delivered.
    if (queue_.empty() && reading_ == 0 && Image::freedStoreBytes() > 0) {
        lock.unlock();
        Image::releaseFreedStores();
        lock.lock();
    }
    if (--running_ == 0) workDone_.notify_all();
}

void TextureCache::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        workAvailable_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty()) return;
        const std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        runJob(lock, job);
    }
}

void TextureCache::waitForAsyncLoads() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto allDone = [this] {
        for (const auto& job : requests_)
            if (!job->done) return false;
        return true;
    };
    // The waiting thread decodes what no worker has taken yet rather than
    // idle: on a machine with few cores, or a busy one, a waiting main thread
    // is a core the loads would otherwise wait for.
    while (!allDone()) {
        if (!queue_.empty()) {
            const std::shared_ptr<Job> job = queue_.front();
            queue_.pop_front();
            runJob(lock, job);
        } else {
            workDone_.wait(lock);
        }
    }
}

size_t TextureCache::getPendingAsyncCount() const {
    return requests_.size();
}

void TextureCache::deliverAsyncLoads() {
    if (requests_.empty()) {
        Image::releaseFreedStores();
        return;
    }
    if (waitEachFrame_) waitForAsyncLoads();
    // Callbacks may ask for more loads; those belong to a later frame.
    std::vector<std::shared_ptr<Job>> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto keep = requests_.begin();
        for (auto& job : requests_) {
            if (job->done)
                ready.push_back(std::move(job));
            else
                *keep++ = std::move(job);
        }
        requests_.erase(keep, requests_.end());
    }
    for (auto& job : ready) {
        Texture2D* texture = nullptr;
        auto cached = textures_.find(job->file);
        if (cached != textures_.end()) {
            texture = cached->second.get();
        } else if (job->image && !job->image->isEmpty()) {
            texture = new Texture2D();
            texture->initWithImage(std::shared_ptr<const Image>(job->image));
            textures_[job->file] = texture;
            texture->release();
        }
        auto flight = inFlight_.find(job->file);
        if (flight != inFlight_.end() && flight->second == job) inFlight_.erase(flight);
        job->image.reset();
        // Held across the callbacks so one of them removing it from the cache
        // cannot free it under the others.
        RefPtr<Texture2D> hold(texture);
        for (auto& cb : job->callbacks)
            if (cb) cb(texture);
    }
    if (requests_.empty()) Image::releaseFreedStores();
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture) {
            fromMemory_.erase(it->first);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    textures_.erase(key);
    fromMemory_.erase(key);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    fromMemory_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            fromMemory_.erase(it->first);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeUnusedFileTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1 && !fromMemory_.count(it->first))
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::reloadAllTextures() {
    for (auto& entry : textures_) {
        auto image = std::make_shared<Image>();
        if (image->initWithImageFile(entry.first)) {
            entry.second->initWithImage(std::shared_ptr<const Image>(std::move(image)));
        } else if (entry.second->getSource()) {
            // Made from memory (or the file went away): upload what it has.
            entry.second->initWithImage(entry.second->getSource());
        }
    }
}

void TextureCache::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    workAvailable_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
    requests_.clear();
    inFlight_.clear();
    queue_.clear();
    textures_.clear();
    fromMemory_.clear();
    Image::releaseFreedStores();
}

}  // namespace engine
