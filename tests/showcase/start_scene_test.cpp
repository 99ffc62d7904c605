// The start screen, stepped headless with the built resources.
#include "ui/start_scene.h"

#include <SDL_ttf.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../app/host_recorder.h"
#include "../engine/log_capture.h"
#include "../res/picture_package.h"
#include "../support/kept_state.h"
#include "app/download_mgr.h"
#include "app/enviroment.h"
#include "app/native_bridge.h"
#include "app/scene_callback.h"
#include "data/crypt.h"
#include "data/file_package.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/view.h"
#include "engine/event/event_dispatcher.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"
#include "res/frame_mgr.h"
#include "ui/icon_with_label.h"
#include "ui/localize.h"
#include "ui/page_label.h"
#include "ui/start_item.h"

namespace {
// Nothing sets this count back to zero, so it runs on across the tests of the program; a test
// takes its value first and checks the difference.
int g_ttfRenders = 0;
}  // namespace

// Every TrueType render of this program passes through here on its way to
// SDL_ttf, so that a test can count what the start screen costs in renders.
extern "C" SDL_Surface* TTF_RenderUTF8_Blended_Wrapped(TTF_Font* font, const char* text,
                                                       SDL_Color fg, Uint32 wrapLength) {
    using Render = SDL_Surface* (*)(TTF_Font*, const char*, SDL_Color, Uint32);
    // RTLD_NEXT looks past this definition to the one in the SDL_ttf library. An ordinary lookup
    // of the name could find this function again and recurse without end. The static keeps the
    // answer, so the lookup happens on the first render alone.
    static const auto real =
        reinterpret_cast<Render>(dlsym(RTLD_NEXT, "TTF_RenderUTF8_Blended_Wrapped"));
    // Counted before the call is passed on, so a render that SDL_ttf fails counts as well.
    ++g_ttfRenders;
    // When the lookup found nothing the caller gets null, which is also how SDL_ttf reports a
    // failed render.
    return real ? real(font, text, fg, wrapLength) : nullptr;
}

namespace {

// The suite gives the environment this id as the game's own, and SevenGames() puts it in one
// record, so that record is the one the start screen has to leave out.
const char kMe[] = "org.hophome.start";

// The process id keeps test programs running at the same time out of each other's files. The
// closing slash is needed, because More() appends to this directly.
std::string Storage() {
    return testing::TempDir() + "hophome_start_" + std::to_string(::getpid()) + "/";
}
std::string More() {
    return Storage() + kMe + "/More/";
}

// Keeps the code of each scene end in order, so a test can check both that the screen ended and
// that it ended just once.
struct Ends final : CSceneCallBack {
    std::vector<int> codes;
    void OnSceneEnd(engine::Scene*, SceneCode code, int) override {
        codes.push_back(static_cast<int>(code));
    }
};

// The texts go into the XML as they are, so they must already be escaped: a line break in a name
// is written &#10;. The icon is both the attribute's value and the name of the picture's entry in
// the package.
struct ShowcaseGame {
    std::string icon, name, info, appid;
};

// A showcase package of the given games (each icon a distinct colour).
void WriteShowcase(const std::string& path, int version, const std::vector<ShowcaseGame>& games) {
    std::string xml = "<s><Info><i version=\"" + std::to_string(version) + "\"/></Info><en>";
    std::vector<CFilePackage::Entry> entries;
    for (size_t i = 0; i < games.size(); ++i) {
        const ShowcaseGame& g = games[i];
        xml += "<g icon=\"" + g.icon + "\" name=\"" + g.name + "\" info=\"" + g.info +
               "\" appid=\"" + g.appid + "\"/>";
        // The cast wraps above 255, as 20 * 13 = 260 becomes 4, but multiples of 20 repeat modulo
        // 256 only after 64 games, more than any test here writes.
        entries.emplace_back(g.icon,
                             restest::Png(100, 100, static_cast<unsigned char>(20 * i), 200, 0));
    }
    xml += "</en></s>";
    // The XML is complete only after the loop, so its entry is inserted in front of the icons
    // already collected.
    entries.insert(entries.begin(),
                   CFilePackage::Entry("zzz.xml", restest::Bytes(xml.begin(), xml.end())));
    restest::Bytes framed;
    // A failed ASSERT leaves this helper but not the test that called it: no file is written, and
    // the test goes on and reports further failures.
    ASSERT_TRUE(CFilePackage::Build(entries, framed, nullptr));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(framed.data()),
               static_cast<std::streamsize>(framed.size()));
}

// Seven showable games, this game's own record among them, the fourth with
// an empty description (shown, never featured).
std::vector<ShowcaseGame> SevenGames() {
    std::vector<ShowcaseGame> games;
    for (int i = 1; i <= 7; ++i)
        games.push_back({"g" + std::to_string(i) + ".png", "Game&#10;" + std::to_string(i),
                         i == 4 ? "" : "About " + std::to_string(i),
                         "com.example.g" + std::to_string(i)});
    // Goes in at index 2, between g2 and g3, making eight records. A screen that merely hid it
    // would leave a gap or shift the later icons, which a record at the end would not reveal.
    games.insert(games.begin() + 2, {"me.png", "Me", "This one", kMe});
    return games;
}

// The suite set-up changes process-wide state once for all the tests, while SetUp and TearDown
// give each test a new view, no package on disk and no scene left over. A test writes its package
// first and then calls Run(), since the scene reads the showcase while it is being built.
class StartScene : public testing::Test {
protected:
    // The shipped tree on the search paths, the suite's storage in the
    // environment and the dictionary it loads, put back after the suite.
    static void SetUpTestSuite() {
        // The three keepers copy the present state when they are made, so they come before the
        // first change below.
        texts_.emplace();
        paths_.emplace();
        environment_.emplace();
        Crypt::InstallResourceCipher();
        engine::AudioEngine::getInstance()->setBackend(
            std::make_unique<engine::RecordingAudioBackend>());
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOPHOME_BINARY_DIR) +
                                                        "/Resources/");
        ::mkdir(Storage().c_str(), 0777);
        NativeSetEnviroment(Storage().c_str(), kMe, "u", "en");
        ::mkdir(More().c_str(), 0777);
        // Comes last, once the search path and the language "en" are in place.
        CLocalize::Instance()->Reload();
    }
    static void TearDownTestSuite() {
        // Resetting an optional runs the keeper's destructor, which puts the state back now. Left
        // to the end of the program, it would write to singletons that may already be gone.
        environment_.reset();
        paths_.reset();
        texts_.reset();
    }
    static std::optional<kept::Texts> texts_;
    static std::optional<kept::SearchPaths> paths_;
    static std::optional<kept::Environment> environment_;

    void SetUp() override {
        director = engine::Director::getInstance();
        engine::View* view = engine::View::create("test", engine::Size(800, 1280));
        view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::ExactFit);
        director->setView(view);
        director->setRenderer(nullptr);
        director->startAnimation();
        // The download is asked for once per process until this flag is reset; without it only the
        // first test would see a request. Removing the package as well lets a test that writes
        // none start from the built-in showcase.
        CStartScene::ResetDownloadFlag();
        std::remove((More() + "startitems.pkg").c_str());
    }
    void TearDown() override {
        director->endAllScenes();
        director->getEventDispatcher()->removeAllEventListeners();
        engine::AutoreleasePool::getInstance()->clear();
        // A recorded request starts with the URL, followed by a comma, so "...&version=3,..." is
        // answered as "...&version=3". The manager outlives the test, and this leaves it no
        // request still waiting.
        for (const std::string& url : host.On("@download@"))
            CDownloadMgr::Instance()->OnComplete(url.substr(0, url.find(',')), true);
    }

    // The director holds the scene once it runs, so the creating reference is released here. The
    // pointer returned is good only until the scenes are ended, and callers must not release it.
    CStartScene* Run() {
        auto* scene = new CStartScene(&ends);
        director->runWithScene(scene);
        scene->release();
        driver.step();
        return scene;
    }
    // Where icon k (from 0) of page p stands on the screen.
    static engine::Vec2 IconAt(int k, int page) {
        // Icons stand 136 apart, five to a page, so a page is 5 * 136 = 680 wide. Icon 6 on page 1
        // is at 120 + 816 - 680 = 256.
        return engine::Vec2(120 + 136 * k - 680 * page, 185);
    }

    engine::Director* director = nullptr;
    engine::HeadlessDriver driver;
    HostRecorder host;
    Ends ends;
};
std::optional<kept::Texts> StartScene::texts_;
std::optional<kept::SearchPaths> StartScene::paths_;
std::optional<kept::Environment> StartScene::environment_;

TEST_F(StartScene, SevenIconsMakeTwoPagesAndThisGameIsNeverShown) {
    WriteShowcase(More() + "startitems.pkg", 3, SevenGames());
    CStartScene* scene = Run();
    ASSERT_EQ(scene->GetIcons().size(), 7u);
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(scene->GetIcons()[k]->GetData(), "com.example.g" + std::to_string(k + 1));
        // Positions are within the strip and run on across pages; turning a page moves the strip,
        // not the icons.
        EXPECT_EQ(scene->GetIcons()[k]->getPositionX(), 136.0f * k);
    }
    for (const FeatredItemInfo& f : scene->GetFeaturedList()) {
        EXPECT_NE(f.appid, kMe);
        EXPECT_NE(f.appid, "com.example.g4") << "an empty description is never featured";
    }
    // Seven shown games less g4, whose description is empty.
    EXPECT_EQ(scene->GetFeaturedList().size(), 6u);
    CPageLabel* dots = scene->GetPageLabel();
    ASSERT_NE(dots, nullptr);
    ASSERT_EQ(dots->GetSize(), 2);
    EXPECT_EQ(dots->GetDot(0)->getPositionX(), -18);
    EXPECT_EQ(dots->GetDot(1)->getPositionX(), 18);
    scene->ShowPage(1);
    // The strip rests at 120 on page 0 and one page width further left on page 1: 120 - 680 =
    // -560.
    EXPECT_EQ(scene->GetIconStrip()->getPositionX(), -560);
    EXPECT_EQ(dots->GetCurPage(), 1);
    scene->ShowPage(7);  // out of range: stays
    EXPECT_EQ(scene->GetIconStrip()->getPositionX(), -560);
    EXPECT_EQ(host.On("@download@").size(), 1u);
    EXPECT_NE(host.On("@download@")[0].find("&version=3,"), std::string::npos);
}

// A downloaded showcase is bounded where it is read: a 100,000-character
// name once froze the start screen for most of a minute. Refused games are
// left out with a line each, and at most 40 are shown.
TEST_F(StartScene, OversizedOrHostileGamesAreLeftOutAndAtMostFortyShown) {
    enginetest::LogCapture log;
    std::vector<ShowcaseGame> games = {
        {"long.png", std::string(100000, 'N'), "About", "com.example.longname"},
        {"wordy.png", "Wordy", std::string(300, 'i'), "com.example.wordy"},
        {"space.png", "Space", "About", "com.example.a b"},
    };
    // Forty-five good games follow three refused ones. The last shown is g40, so a refused game
    // takes up none of the 40 places.
    for (int i = 1; i <= 45; ++i)
        games.push_back({"g" + std::to_string(i) + ".png", "Game " + std::to_string(i), "About",
                         "com.example.g" + std::to_string(i)});
    WriteShowcase(More() + "startitems.pkg", 3, games);
    CStartScene* scene = Run();
    ASSERT_EQ(scene->GetIcons().size(), 40u);
    EXPECT_EQ(scene->GetIcons().front()->GetData(), "com.example.g1");
    EXPECT_EQ(scene->GetIcons().back()->GetData(), "com.example.g40");
    for (const FeatredItemInfo& f : scene->GetFeaturedList())
        EXPECT_EQ(f.appid.rfind("com.example.g", 0), 0u) << f.appid;
    // Each reason is expected exactly once, even the last, although five games are over the limit.
    for (const char* why : {"com.example.longname's name is longer than 64 bytes",
                            "com.example.wordy's description is longer than 256 bytes",
                            "its appid is not a reverse-DNS name", "more than 40 games"})
        EXPECT_EQ(
            log.count({"warning: res: refused a game of " + More() + "startitems.pkg: " + why}), 1u)
            << why << "\n"
            << log.joined();
}

TEST_F(StartScene, SwipesOfTwentyUnitsPageAndStopTheAutomaticPaging) {
    WriteShowcase(More() + "startitems.pkg", 4, SevenGames());
    // Twenty units is the least that pages: 19 springs back and leaves automatic paging on.
    // Dragging right goes to the page before and left to the one after. At either end the page
    // stays, yet the swipe still counts as paging by hand.
    const struct {
        float dx;
        int fromPage, toPage;
        bool byHand;
    } cases[] = {{19, 1, 1, false}, {-19, 0, 0, false}, {20, 1, 0, true},
                 {-20, 0, 1, true}, {20, 0, 0, true},   {-20, 1, 1, true}};
    for (const auto& c : cases) {
        CStartScene* scene = Run();
        scene->ShowPage(c.fromPage);
        const engine::Vec2 from(400, 100);  // on the strip, under the icons
        driver.swipe(from, engine::Vec2(from.x + c.dx, from.y), 0.2);
        EXPECT_EQ(scene->GetPageLabel()->GetCurPage(), c.toPage) << c.dx << " from " << c.fromPage;
        EXPECT_EQ(scene->GetIconStrip()->getPositionX(), 120 - 680 * c.toPage) << c.dx;
        EXPECT_EQ(scene->IsPagedByHand(), c.byHand) << c.dx;
        // Just over the seven-second period, so one automatic turn falls within it. With two pages
        // a turn leads from 0 to 1 or from 1 to 0, hence 1 - toPage below.
        driver.stepSeconds(7.05);
        EXPECT_EQ(scene->GetPageLabel()->GetCurPage(), c.byHand ? c.toPage : 1 - c.toPage)
            << c.dx << ": automatic paging after the swipe";
        // The cases share one fixture, so each ends its own scene before the next Run().
        director->endAllScenes();
        engine::AutoreleasePool::getInstance()->clear();
    }
    EXPECT_TRUE(host.On("@cmd@").empty()) << "a drag under the icons opened a store";
}

TEST_F(StartScene, TouchesOffTheStripNeverMoveIt) {
    WriteShowcase(More() + "startitems.pkg", 5, SevenGames());
    CStartScene* scene = Run();
    scene->ShowPage(0);
    // One point on each side of the strip: above, below, left and right. The move of 200 units is
    // ten times what pages when it starts on the strip.
    for (const engine::Vec2 from : {engine::Vec2(400, 515), engine::Vec2(400, 50),
                                    engine::Vec2(30, 150), engine::Vec2(760, 150)}) {
        driver.touchDown(from);
        driver.step();
        driver.touchMove(engine::Vec2(from.x - 200, from.y));
        driver.step();
        EXPECT_EQ(scene->GetIconStrip()->getPositionX(), 120) << from.x << "," << from.y;
        // Cancelled rather than lifted, so that no tap is completed and the next point starts with
        // no finger down.
        driver.touchCancel(engine::Vec2(from.x - 200, from.y));
        driver.step();
    }
    EXPECT_FALSE(scene->IsPagedByHand());
}

TEST_F(StartScene, TapsOpenTheStoreOfTheIconOrTheFeaturedGame) {
    WriteShowcase(More() + "startitems.pkg", 6, SevenGames());
    CStartScene* scene = Run();
    scene->ShowPage(1);
    driver.tap(IconAt(6, 1));  // the seventh icon, second on page 1
    // A tap that drifted 19 units is still a tap, hit where the finger was.
    scene->ShowPage(0);
    // The finger goes from x = 80 to x = 99, one unit short of a swipe.
    driver.swipe(IconAt(0, 0) + engine::Vec2(-40, 0), IconAt(0, 0) + engine::Vec2(-21, 0), 0.1);
    EXPECT_EQ(scene->GetIconStrip()->getPositionX(), 120) << "a tap's drag springs back";
    // Half the icon spacing to the right of the fifth icon. The list of commands below has no
    // entry for this tap.
    driver.tap(engine::Vec2(IconAt(4, 0).x + 68, 185));  // between two icons
    ASSERT_NE(scene->GetFeaturedItem(), nullptr);
    // Read from the scene before the tap, so the test does not depend on which game is featured
    // first.
    const std::string featured = scene->GetFeaturedList()[scene->GetFeaturedIndex()].appid;
    driver.tap(engine::Vec2(400, 515));
    // A literal of its own: written straight before "com", the escape \x02 would take the c as
    // another hex digit.
    const std::string sep = "\x01\x02";
    EXPECT_EQ(host.On("@cmd@"), (std::vector<std::string>{"openstore" + sep + "com.example.g7",
                                                          "openstore" + sep + "com.example.g1",
                                                          "openstore" + sep + featured}));
    // The number is the icon's place counted from 1 over all pages, and 0 stands for the featured
    // tile.
    EXPECT_EQ(host.On("@analytics_event@"),
              (std::vector<std::string>{"StartGame,7,com.example.g7", "StartGame,1,com.example.g1",
                                        "StartGame,0," + featured}));
}

TEST_F(StartScene, TheFeaturedTileTurnsEverySevenSeconds) {
    WriteShowcase(More() + "startitems.pkg", 7, SevenGames());
    CStartScene* scene = Run();
    CFeaturedItem* tile = scene->GetFeaturedItem();
    ASSERT_NE(tile, nullptr);
    const auto& list = scene->GetFeaturedList();
    const int first = scene->GetFeaturedIndex();
    ASSERT_NE(tile->GetNameLabel(), nullptr);
    EXPECT_EQ(tile->GetNameLabel()->getString(), CFeaturedItem::NameStr(list[first].name));
    // Stopping at 6.9 seconds also puts the later checks shortly before a turn is due, at about
    // 13.9, 20.9 and so on, clear of the turn itself.
    driver.stepSeconds(6.9);
    EXPECT_EQ(scene->GetFeaturedIndex(), first);
    // Seven turns through six games, so the index also wraps: the last turn shows the game after
    // the first one again.
    for (int tick = 1; tick <= 7; ++tick) {
        driver.stepSeconds(7.0);
        const int want = (first + tick) % static_cast<int>(list.size());
        ASSERT_EQ(scene->GetFeaturedIndex(), want) << tick;
        EXPECT_EQ(tile->GetNameLabel()->getString(), CFeaturedItem::NameStr(list[want].name));
        EXPECT_EQ(tile->GetInfoLabel()->getString(), list[want].info);
    }
}

TEST_F(StartScene, PlayNowLeadsToTheSplashAndTheBackKeyOnlyClicks) {
    CStartScene* scene = Run();
    ASSERT_FALSE(scene->GetIcons().empty()) << "the built-in showcase";
    driver.key(engine::EventKeyboard::KeyCode::Back);
    EXPECT_TRUE(ends.codes.empty());
    driver.tap(engine::Vec2(50 + 460, 730 + 80));
    EXPECT_EQ(ends.codes, std::vector<int>{0});
}

TEST_F(StartScene, ACorruptDownloadFallsBackToTheBuiltInShowcase) {
    { std::ofstream(More() + "startitems.pkg", std::ios::binary) << "not a package at all"; }
    CStartScene* scene = Run();
    // Ten built-in games at five to a page give the two dots checked next.
    EXPECT_EQ(scene->GetIcons().size(), 10u);
    EXPECT_EQ(scene->GetPageLabel()->GetSize(), 2);
    ASSERT_EQ(host.On("@download@").size(), 1u);
    // An unreadable package has no version to send, so the request says 0.
    EXPECT_NE(host.On("@download@")[0].find("&version=0,"), std::string::npos);
    // A later scene of the same process asks no more.
    director->endAllScenes();
    engine::AutoreleasePool::getInstance()->clear();
    // The flag is not reset here, unlike in SetUp, so the number of requests must stay at one.
    auto* again = new CStartScene(&ends);
    again->release();
    EXPECT_EQ(host.On("@download@").size(), 1u);
}

// Visits a node before its children and appends to the vector without clearing it.
void CollectLabels(engine::Node* node, std::vector<engine::Label*>* labels) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) labels->push_back(label);
    for (engine::Node* child : node->getChildren()) CollectLabels(child, labels);
}

// A render hints and shapes every glyph, the bulk of the screen's start-up:
// each caption is rendered once, with its colour and width, and a turn of the
// featured tile renders its name and description once each.
TEST_F(StartScene, EachCaptionIsRenderedOnce) {
    WriteShowcase(More() + "startitems.pkg", 3, SevenGames());
    const int before = g_ttfRenders;
    CStartScene* scene = Run();
    std::vector<engine::Label*> labels;
    CollectLabels(scene, &labels);
    // The game's name, "Play Now", seven icons' titles, the featured name and
    // description.
    ASSERT_EQ(labels.size(), 11u);
    for (engine::Label* label : labels) {
        EXPECT_NE(label->getTexture(), nullptr) << label->getString();
        EXPECT_GT(label->getContentSize().width, 0) << label->getString();
    }
    EXPECT_EQ(g_ttfRenders - before, 11);
    driver.stepSeconds(7.0);
    // Two more renders, for the new name and description; the other nine captions keep their
    // textures.
    EXPECT_EQ(g_ttfRenders - before, 13) << "the tile turned to the next game";
}

TEST_F(StartScene, DotsAreCentredThirtySixApartAndShowTheCurrentPage) {
    Run();  // loads the sheet with the dot frames
    const FRAMES* frames = CFrameMgr::Instance()->GetFrames("start_point");
    ASSERT_GE(frames->size(), 2u);
    const struct {
        int pages;
        // Dot i of n stands at 36 * i - 18 * (n - 1): for four dots that is -54, -18, 18 and 54.
        std::vector<float> xs;
    } cases[] = {{0, {}}, {1, {0}}, {2, {-18, 18}}, {3, {-36, 0, 36}}, {4, {-54, -18, 18, 54}}};
    for (const auto& c : cases) {
        CPageLabel* dots = CPageLabel::Create("start_point", c.pages);
        ASSERT_EQ(dots->GetSize(), c.pages);
        // With no pages there is no current page, which reads as -1.
        EXPECT_EQ(dots->GetCurPage(), c.pages ? 0 : -1);
        for (int i = 0; i < c.pages; ++i) {
            EXPECT_EQ(dots->GetDot(i)->getPositionX(), c.xs[i]) << c.pages;
            EXPECT_EQ(dots->GetDot(i)->getPositionY(), 56) << c.pages;
        }
        // With no pages both calls are out of range, -1 and 0, and must do no harm.
        dots->ShowPage(c.pages - 1);
        dots->ShowPage(c.pages);  // out of range: no change
        // Frame 1 marks the current page and frame 0 the others. The last dot must still be marked
        // after the refused call.
        for (int i = 0; i < c.pages; ++i)
            EXPECT_TRUE(
                dots->GetDot(i)->isFrameDisplayed((*frames)[i == c.pages - 1 ? 1 : 0].get()))
                << c.pages << " pages, dot " << i;
    }
}

// Each line is trimmed, a carriage return included, and the lines are joined by one space; a line
// break at the end adds no trailing space.
TEST(FeaturedItem, NameStrJoinsTheTrimmedLines) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Puzzle\nRabbit", "Puzzle Rabbit"},
                 {"Moss &\nMortar\n", "Moss & Mortar"},
                 {" One \r\n Two ", "One Two"},
                 {"Single", "Single"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(CFeaturedItem::NameStr(c.in), c.out) << c.in;
}

TEST(FeaturedItem, CheckNeedsEveryField) {
    // The extra parentheses keep the commas in the braces from splitting the macro's argument.
    EXPECT_TRUE((FeatredItemInfo{"i", "n", "d", "a"}.Check()));
    EXPECT_FALSE((FeatredItemInfo{"i", "n", "", "a"}.Check()));
    EXPECT_FALSE((FeatredItemInfo{"", "n", "d", "a"}.Check()));
}

}  // namespace
