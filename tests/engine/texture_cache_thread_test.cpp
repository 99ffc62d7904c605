// Background texture loading: every request answered once, on the main thread.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/crypt.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "log_capture.h"

using namespace engine;

namespace {

// Loads real PNG files, written by makeSheet into a directory of its own, through the shared
// TextureCache. The cache, the director and the file utilities are singletons, so a setting made
// by one test outlasts it unless undone: TearDown resets the waiting mode, and tests that change
// the loader thread count set it to 0 at their end.
class TextureCacheThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ =
            std::string(HOPHOME_BINARY_DIR) + "/texture_cache_thread_" + std::to_string(getpid());
        FileUtils::getInstance()->createDirectory(dir_);
        // Lets the tests ask for sheets by bare name, as makeSheet returns them.
        FileUtils::getInstance()->setSearchPaths({dir_});
        // The cipher and the decoders are set up before the first request, because a load may need
        // both as soon as it starts.
        Crypt::InstallResourceCipher();
        Image::initDecoders();
    }
    void TearDown() override {
        // Comes before the files are deleted, so that no load is still reading them.
        TextureCache::getInstance()->shutdown();
        TextureCache::getInstance()->setWaitForLoadsEachFrame(false);
        AutoreleasePool::getInstance()->clear();
        // rmdir removes only an empty directory, so every file a test writes must be listed in
        // files_ or the directory stays behind.
        for (const auto& f : files_) std::remove(f.c_str());
        ::rmdir(dir_.c_str());
    }

    // A w x h picture; enciphered files get ".cpt" appended to their name.
    std::string makeSheet(int index, bool ciphered, int w = 64, int h = 48) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
        // The cast wraps modulo 256: with index 3, byte 40 is 280 + 3 = 283, stored as 27. Sheets
        // with neighbouring indices differ in every byte.
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 7 + index);
        Image image;
        EXPECT_TRUE(image.initWithRawData(px.data(), w, h, 32));
        const std::string name = "sheet" + std::to_string(index) + ".png";
        const std::string path = dir_ + "/" + name;
        EXPECT_TRUE(image.saveToFile(path));
        files_.push_back(path);
        if (!ciphered) return name;
        // The cipher covers the bytes of the finished PNG file, not the raw pixels, so the plain
        // file is written first and read back. Both files stay on disk until TearDown.
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> plain((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const std::vector<unsigned char> framed =
            Crypt::EncipherResource(plain.data(), static_cast<int>(plain.size()));
        // The stream closes when the function returns, so the file is complete before the caller
        // can request it.
        std::ofstream out(path + ".cpt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(framed.data()),
                  static_cast<std::streamsize>(framed.size()));
        files_.push_back(path + ".cpt");
        return name + ".cpt";
    }

    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(TextureCacheThreadTest, TwentySheetsAnswerOnceEachOnTheMainThreadNextFrame) {
    TextureCache* cache = TextureCache::getInstance();
    // With this on, one drawScene waits for the loads and hands out their answers; without it the
    // number of frames needed would depend on the speed of the workers.
    cache->setWaitForLoadsEachFrame(true);
    std::vector<std::string> names;
    // The width 64 + i ties each texture to its request: sheet 5 must come back 69 pixels wide.
    // Odd sheets are enciphered, so both kinds are in flight together.
    for (int i = 0; i < 20; ++i) names.push_back(makeSheet(i, i % 2 == 1, 64 + i, 48));
    // Sheets take indices 0 to 19, so the missing file is request 20 and the repeated one is
    // request 21.
    names.push_back("missing.png.cpt");
    names.push_back(names[3]);  // a second request for a file already loading

    const std::thread::id mainThread = std::this_thread::get_id();
    std::map<size_t, int> calls;
    std::map<size_t, Texture2D*> results;
    bool offMain = false;
    for (size_t i = 0; i < names.size(); ++i) {
        // i is captured by value because the loop changes it before the callback runs; the maps
        // are captured by reference and outlive the frames drawn below.
        cache->addImageAsync(names[i], [&, i](Texture2D* t) {
            ++calls[i];
            results[i] = t;
            if (std::this_thread::get_id() != mainThread) offMain = true;
        });
    }
    EXPECT_TRUE(calls.empty()) << "callbacks must wait for a frame";

    Director::getInstance()->drawScene(1.0f / 60);
    EXPECT_FALSE(offMain);
    ASSERT_EQ(calls.size(), names.size());
    for (const auto& c : calls) EXPECT_EQ(c.second, 1) << names[c.first];
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(results[i], nullptr) << names[i];
        EXPECT_EQ(results[i]->getPixelsWide(), 64 + i);
        EXPECT_EQ(results[i], cache->getTextureForKey(names[i]));
    }
    // A failed load is still answered, with null, and leaves no entry in the cache.
    EXPECT_EQ(results[20], nullptr);
    // The same pointer, not just an equal picture: the second request joined the first load.
    EXPECT_EQ(results[21], results[3]);
    EXPECT_EQ(cache->getTextureForKey("missing.png.cpt"), nullptr);

    // Another frame shows that delivered answers are not repeated and that no request is left
    // pending.
    Director::getInstance()->drawScene(1.0f / 60);
    for (const auto& c : calls) EXPECT_EQ(c.second, 1);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
}

// Pictures of sheet size dropped while the next ones load leave their stores
// to those loads (the loader threads take them as the main thread frees
// them): each new texture still shows its own file's pixels, and the kept
// stores go back to the system with the last answer.
TEST_F(TextureCacheThreadTest, LoadsTakeTheStoresOfPicturesDroppedMeanwhileWithTheirOwnPixels) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setWaitForLoadsEachFrame(true);
    const int w = 1024, h = 520;  // just over a huge page of pixels
    std::vector<std::string> first, second;
    for (int i = 0; i < 6; ++i) first.push_back(makeSheet(60 + i, i % 2 == 0, w, h));
    for (int i = 0; i < 6; ++i) second.push_back(makeSheet(70 + i, i % 2 == 1, w, h - i));
    for (const auto& n : first) cache->addImageAsync(n, nullptr);
    Director::getInstance()->drawScene(1.0f / 60);
    for (const auto& n : first) ASSERT_NE(cache->getTextureForKey(n), nullptr) << n;

    for (const auto& n : second) cache->addImageAsync(n, nullptr);
    for (const auto& n : first) cache->removeTextureForKey(n);
    AutoreleasePool::getInstance()->clear();
    Director::getInstance()->drawScene(1.0f / 60);

    for (int i = 0; i < 6; ++i) {
        Texture2D* t = cache->getTextureForKey(second[i]);
        ASSERT_NE(t, nullptr) << second[i];
        ASSERT_NE(t->getSource(), nullptr);
        const Image& got = *t->getSource();
        ASSERT_EQ(got.getHeight(), h - i);
        bool same = true;
        for (size_t k = 0; k < got.getDataLen() && same; ++k)
            same = got.getData()[k] == static_cast<unsigned char>(k * 7 + 70 + i);
        EXPECT_TRUE(same) << second[i];
    }
    EXPECT_EQ(Image::freedStoreBytes(), 0u);
}

TEST_F(TextureCacheThreadTest, ACachedFileOrARequestFromACallbackIsAnsweredOnALaterFrame) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setWaitForLoadsEachFrame(true);
    const std::string a = makeSheet(40, true), b = makeSheet(41, false);
    // Puts the file in the cache first, so the request below has nothing to load, yet its callback
    // must still wait for a frame.
    Texture2D* first = cache->addImage(a);
    ASSERT_NE(first, nullptr);
    std::vector<std::string> order;
    cache->addImageAsync(a, [&](Texture2D* t) {
        EXPECT_EQ(t, first);
        order.push_back("a");
        // Requested while answers are being handed out. Even in waiting mode it belongs to the
        // next frame, so a chain of such requests cannot keep one frame busy.
        cache->addImageAsync(b, [&](Texture2D* tb) {
            EXPECT_NE(tb, nullptr);
            order.push_back("b");
        });
    });
    EXPECT_TRUE(order.empty());
    Director::getInstance()->drawScene(1.0f / 60);
    EXPECT_EQ(order, std::vector<std::string>({"a"}));
    Director::getInstance()->drawScene(1.0f / 60);
    EXPECT_EQ(order, std::vector<std::string>({"a", "b"}));
}

// What an answer needs besides its picture is prepared once per request, always
// before the answer: where the picture is decoded for the request that starts
// the load, on the main thread just before the answer for one that finds the
// file loading or cached.
TEST_F(TextureCacheThreadTest, EachRequestPreparesOnceBeforeItsAnswer) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setWaitForLoadsEachFrame(true);
    const std::string loading = makeSheet(60, true), cached = makeSheet(61, false);
    ASSERT_NE(cache->addImage(cached), nullptr);
    const std::thread::id mainThread = std::this_thread::get_id();
    struct Request {
        std::string file;
        int prepared = 0;
        bool preparedOnMain = false;
        bool preparedBeforeAnswer = false;
        bool answered = false;
    };
    // In order: the request that starts a load, one that finds the file loading, and one that
    // finds it cached. The callbacks hold references to these elements, so the vector must not
    // grow afterwards.
    std::vector<Request> requests = {{loading}, {loading}, {cached}};
    for (Request& r : requests)
        cache->addImageAsync(
            r.file,
            [&r](Texture2D* t) {
                EXPECT_NE(t, nullptr) << r.file;
                // True only if the preparation has run exactly once by now; a late or doubled one
                // leaves it false.
                r.preparedBeforeAnswer = r.prepared == 1;
                r.answered = true;
            },
            [&r, mainThread] {
                ++r.prepared;
                r.preparedOnMain = std::this_thread::get_id() == mainThread;
            });
    Director::getInstance()->drawScene(1.0f / 60);
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_TRUE(requests[i].answered) << i;
        EXPECT_EQ(requests[i].prepared, 1) << i;
        EXPECT_TRUE(requests[i].preparedBeforeAnswer) << i;
        // Request 0 starts the load, so the thread of its preparation is left open here.
        if (i > 0) {
            EXPECT_TRUE(requests[i].preparedOnMain) << i;
        }
    }
}

// A sheet in the background: picture and list read off the main thread, the
// frames there when the answer comes; a missing list adds nothing and says so.
TEST_F(TextureCacheThreadTest, ASheetLoadsInTheBackgroundWithItsFrames) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setWaitForLoadsEachFrame(true);
    const std::string picture = makeSheet(70, true);
    const std::string list = "sheet70.plist.cpt";
    const std::string text =
        "<plist><dict><key>frames</key><dict><key>bg.png</key><dict><key>frame</key>"
        "<string>{{1,2},{30,20}}</string></dict></dict></dict></plist>";
    const std::vector<unsigned char> framed =
        Crypt::EncipherResource(text.data(), static_cast<int>(text.size()));
    // The temporary stream is destroyed at the end of the statement, so the list is fully written
    // before it is requested.
    std::ofstream(dir_ + "/" + list, std::ios::binary)
        .write(reinterpret_cast<const char*>(framed.data()),
               static_cast<std::streamsize>(framed.size()));
    files_.push_back(dir_ + "/" + list);

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    int answers = 0;
    Texture2D* got = nullptr;
    frames->addSpriteFramesAsync(list, picture, [&](Texture2D* t) {
        // Counted before the assertion, since a failing ASSERT_NE returns from the callback at
        // once.
        ++answers;
        got = t;
        ASSERT_NE(frames->getSpriteFrameByName("bg.png"), nullptr);
        EXPECT_EQ(frames->getSpriteFrameByName("bg.png")->getRect(), Rect(1, 2, 30, 20));
    });
    frames->addSpriteFramesAsync("none.plist.cpt", picture, [&](Texture2D* t) {
        ++answers;
        // got was set by the first callback, so this also relies on answers arriving in request
        // order. The missing list does not cost the request its picture.
        EXPECT_EQ(t, got);
        EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("none.plist.cpt"));
    });
    // Neither request may add frames before a frame is drawn.
    EXPECT_EQ(frames->getSpriteFrameByName("bg.png"), nullptr);
    Director::getInstance()->drawScene(1.0f / 60);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(got, cache->getTextureForKey(picture));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(list));
    // The frame cache is shared as well, and TearDown does not touch it; bg.png would otherwise
    // remain for later tests.
    frames->removeSpriteFramesFromFile(list);
}

// A picture requested in the background and then synchronously is read once,
// whether a worker has it already or it still waits in the queue (one worker,
// busy with a bigger picture); the synchronous load and the background answer
// give the same texture.
TEST_F(TextureCacheThreadTest, ASyncLoadTakesTheBackgroundLoadOfTheSameFile) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setWaitForLoadsEachFrame(true);
    cache->setLoaderThreadCount(1);
    // The big sheet has 1024 x 1024 x 4 = 4194304 bytes of pixels against 12288 for the others,
    // which keeps the single worker busy while the last one waits in the queue.
    const std::string big = makeSheet(80, true, 1024, 1024), first = makeSheet(81, true),
                      queued = makeSheet(82, false);
    // The captured log is the witness for the number of reads: one "read " line is expected for
    // each file.
    enginetest::LogCapture log(Log::Level::Info);
    std::map<std::string, Texture2D*> answers;
    // f is copied into the callback because the list looped over is gone by the time the answer
    // comes.
    for (const std::string& f : {first, big, queued})
        cache->addImageAsync(f, [&answers, f](Texture2D* t) { answers[f] = t; });
    // Both calls must return a finished texture before any frame is drawn; the callbacks for the
    // same files are checked after drawScene and must carry the same pointers.
    Texture2D* a = cache->addImage(first);
    Texture2D* b = cache->addImage(queued);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 64);
    Director::getInstance()->drawScene(1.0f / 60);
    EXPECT_EQ(answers[first], a);
    EXPECT_EQ(answers[queued], b);
    EXPECT_NE(answers[big], nullptr);
    for (const std::string& f : {first, big, queued}) EXPECT_EQ(log.count({"read ", f}), 1u) << f;
    cache->setLoaderThreadCount(0);
}

// Loads asked for at once start with the largest file, so the longest does not
// wait behind short ones; each is answered once. One worker, held in its
// first load until the others are queued, and answers polled rather than
// waited for (a waiting main thread would take loads too).
TEST_F(TextureCacheThreadTest, QueuedLoadsStartWithTheLargestFileAndEachIsAnsweredOnce) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setWaitForLoadsEachFrame(false);
    cache->setLoaderThreadCount(1);
    const std::string hold = makeSheet(90, false), small = makeSheet(91, false),
                      large = makeSheet(92, false, 512, 512),
                      medium = makeSheet(93, true, 256, 256);
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, go = false;
    std::vector<std::string> started, answered;
    cache->addImageAsync(
        hold, [&](Texture2D*) { answered.push_back(hold); },
        [&] {
            std::unique_lock<std::mutex> lock(m);
            entered = true;
            cv.notify_all();
            cv.wait(lock, [&] { return go; });
        });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return entered; });
    }
    for (const std::string& f : {small, large, medium})
        cache->addImageAsync(
            f,
            [&answered, f](Texture2D* t) {
                EXPECT_NE(t, nullptr) << f;
                answered.push_back(f);
            },
            [&m, &started, f] {
                std::lock_guard<std::mutex> lock(m);
                started.push_back(f);
            });
    {
        std::lock_guard<std::mutex> lock(m);
        go = true;
    }
    cv.notify_all();
    for (int i = 0; i < 5000 && cache->getPendingAsyncCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cache->deliverAsyncLoads();
    }
    EXPECT_EQ(started, (std::vector<std::string>{large, medium, small}));
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<std::string>{hold, small, large, medium}));
    cache->setLoaderThreadCount(0);
}

// Stores kept from dropped pictures go back to the system once every load
// still running has made its own store, not only when the answers are
// delivered: small loads cannot use a sheet's store, and it must not sit
// beside them.
TEST_F(TextureCacheThreadTest, KeptStoresGoBackOnceEveryRunningLoadHasItsStore) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setWaitForLoadsEachFrame(false);
    Image::releaseFreedStores();
    const std::string big = makeSheet(95, false, 1024, 520);
    ASSERT_NE(cache->addImage(big), nullptr);
    cache->removeTextureForKey(big);
    AutoreleasePool::getInstance()->clear();
    ASSERT_GT(Image::freedStoreBytes(), 0u);

    int answered = 0;
    for (int i = 0; i < 3; ++i)
        cache->addImageAsync(makeSheet(96 + i, i == 1), [&](Texture2D*) { ++answered; });
    cache->waitForAsyncLoads();
    // Given back by the thread that ended the last load, just after its answer
    // was marked ready.
    for (int i = 0; i < 1000 && Image::freedStoreBytes() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Image::freedStoreBytes(), 0u);
    EXPECT_EQ(answered, 0) << "before any delivery";
    cache->deliverAsyncLoads();
    EXPECT_EQ(answered, 3);
}

// A fork waits for the loads under way, so the child never inherits a loader
// halfway through an allocation (AddressSanitizer's allocator would leave it
// hung at its first one); the child allocates and ends, the load is answered
// in the parent.
TEST_F(TextureCacheThreadTest, AForkWaitsForTheLoadsUnderWay) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setWaitForLoadsEachFrame(true);
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    std::atomic<bool> finished{false};
    cache->addImageAsync(makeSheet(99, true), nullptr, [&] {
        {
            std::lock_guard<std::mutex> lock(m);
            entered = true;
        }
        cv.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return entered; });
    }
    const pid_t child = fork();
    if (child == 0) {
        std::vector<int> allocated(1000, 7);
        _exit(allocated[999] == 7 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    EXPECT_TRUE(finished) << "the fork did not wait for the load under way";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Director::getInstance()->drawScene(1.0f / 60);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
}

TEST_F(TextureCacheThreadTest, WithoutWaitingAnswersComeWhenReady) {
    TextureCache* cache = TextureCache::getInstance();
    cache->setLoaderThreadCount(2);
    int answered = 0;
    for (int i = 0; i < 6; ++i)
        cache->addImageAsync(makeSheet(50 + i, i % 2 == 0), [&](Texture2D* t) {
            EXPECT_NE(t, nullptr);
            ++answered;
        });
    cache->addImageAsync("nowhere.png", [&](Texture2D* t) {
        EXPECT_EQ(t, nullptr);
        ++answered;
    });
    // These two calls take the place of a drawn frame: the first waits for the loads to end, the
    // second hands out the answers on this thread.
    cache->waitForAsyncLoads();
    cache->deliverAsyncLoads();
    // Six sheets and the missing file, which is answered with null.
    EXPECT_EQ(answered, 7);
    cache->setLoaderThreadCount(0);
}

}  // namespace
