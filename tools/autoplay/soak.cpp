/*
 * Plays the game with seeded random input for a span of simulated time and checks its state as it
 * goes. Act performs one action at a time through the headless driver, while Check hangs on the
 * director's frame-start hook and so runs inside the frames those actions step. Check picks up new
 * boards and loads their solutions, which Act then follows; both draw from one random generator,
 * so the order of frames and actions is part of what a seed reproduces. The first broken rule is
 * kept by Fail and ends the loop in Run, which prints a result line and returns the exit code.
 */
#include "soak.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include "app/gdata.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/menu_item.h"
#include "game/board_grid.h"
#include "game/game_layer.h"
#include "game/level_reader.h"
#include "game/play_scene.h"
#include "game/rabbit.h"
#include "game/solution_replay.h"
#include "game/wolf.h"
#include "game_session.h"
#include "ui/end_scene.h"
#include "ui/menu_item_frame.h"
#include "ui/stage_clear_scene.h"

namespace {

// Random play finds its way to a level well within this (simulated minutes).
constexpr double kMinutesToALevel = 3.0;

// The constructor picks an entry with seed % 5, so the length of this list and that divisor must
// change together. Seed 7 gives index 2, "fr".
const char* const kLanguages[] = {"en", "de", "fr", "es", "ru"};

engine::Scene* Running() {
    return engine::Director::getInstance()->getRunningScene();
}

// The buttons a finger could press now: enabled items whose whole ancestry
// is visible.
void CollectItems(engine::Node* node, std::vector<engine::MenuItem*>& out) {
    // A hidden node ends the search for its whole subtree, which is how the visibility of the
    // ancestry is enforced without walking upwards.
    if (!node || !node->isVisible()) return;
    if (auto* item = dynamic_cast<engine::MenuItem*>(node))
        if (item->isEnabled()) out.push_back(item);
    // The children of a disabled item are still searched, since only the item itself is left out.
    for (engine::Node* child : node->getChildren()) CollectItems(child, out);
}

// The bounding box is in the parent's coordinates, so the parent does the conversion to world
// space. A node without a parent has its box used as it stands.
engine::Vec2 CentreOf(engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    const engine::Vec2 mid(box.getMidX(), box.origin.y + box.size.height * 0.5f);
    return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
}

// The soak's player and checker; see RunSoak.
class Soak {
public:
    // Members are initialised in the order they are declared, and StorageDir() reads storage_ and
    // may set removeStorage_. Both must therefore stay declared before session_, or their own
    // initialisers would run after the call and undo its result.
    explicit Soak(const SoakOptions& o)
        : o_(o),
          random_(o.seed),
          storage_(o.storage),
          language_(kLanguages[o.seed % 5]),
          session_(StorageDir(), language_) {}

    int Run();
    // The storage directory when the soak made it (to be removed), else empty.
    std::string TemporaryStorage() const { return removeStorage_ ? storage_ : ""; }

private:
    std::string StorageDir() {
        if (storage_.empty()) {
            // mkdtemp writes the chosen name over the X's, so this has to be a writable array. If
            // it fails, storage_ stays empty and Run gives up before launching.
            char pattern[] = "/tmp/hophome-soak-XXXXXX";
            if (::mkdtemp(pattern)) {
                storage_ = pattern;
                removeStorage_ = true;
            }
        }
        return storage_;
    }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    double Real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random_);
    }
    void Trace(const char* what, double a = 0, double b = 0, double c = 0, double d = 0) {
        if (o_.trace)
            std::printf("frame %ld: %s %.1f %.1f %.1f %.1f\n", session_.Driver().getFrameCount(),
                        what, a, b, c, d);
        // The digest follows every action, so two runs of one seed can be
        // compared with one number.
        for (const char* p = what; *p; ++p)
            digest_ = (digest_ ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
        // Unsigned arithmetic wraps, so the mixing is well defined, and multiplying after each xor
        // makes the order of actions count. The name and the frame number go in; the values a to d
        // appear in the trace alone.
        digest_ =
            (digest_ ^ static_cast<uint64_t>(session_.Driver().getFrameCount())) * 1099511628211ull;
    }

    void Act();
    void Check();
    void Fail(const std::string& what);
    void CheckBoard(GameLayer* board);
    void CheckSave();

    SoakOptions o_;
    std::mt19937 random_;
    std::string storage_;
    bool removeStorage_ = false;
    std::string language_;
    GameSession session_;

    // Empty means that nothing has failed yet; Run's loop tests this after each action.
    std::string failure_;
    long failedFrame_ = 0;
    uint64_t digest_ = 14695981039346656037ull;
    // The board being played and whether the stored solution is being followed.
    GameLayer* board_ = nullptr;
    // Empty while a level is played purely at random; otherwise nextSwipe_ is the index of the
    // next swipe to make.
    std::vector<LevelSwipe> solution_;
    std::size_t nextSwipe_ = 0;
    engine::Scene* lastScene_ = nullptr;
    // The save on disk as last read.
    struct stat saveStat_ = {};
    bool saveSeen_ = false;
    std::set<int> savedWon_;
    // Figures.
    long actions_ = 0;
    int levelsPlayed_ = 0, wins_ = 0, losses_ = 0, resets_ = 0, backgrounds_ = 0, saves_ = 0;
};

// Keeps the first failure and its frame. Checks go on for the rest of the current action, and what
// they report later is often just a consequence of the first.
void Soak::Fail(const std::string& what) {
    if (!failure_.empty()) return;
    failure_ = what;
    failedFrame_ = session_.Driver().getFrameCount();
}

void Soak::CheckBoard(GameLayer* board) {
    const BoardGrid& grid = board->Grid();
    const std::vector<Rabbit*>& rabbits = board->GetRabbits();
    const int n = static_cast<int>(rabbits.size());
    const int home = board->GetHomeCount();
    // GetLevel() counts from 1 and the key's round from 0, hence the subtraction: mode 0, level 3
    // gives key 2, "Easy 3".
    const std::string where =
        SaveProbe::Name(SaveProbe::Key(board->GetMode(), board->GetLevel() - 1));
    if (home < 0 || home > n)
        Fail(where + ": home count " + std::to_string(home) + " of " + std::to_string(n) +
             " rabbits");
    if (board->GetGameOverCount() > 1)
        Fail(where + ": " + std::to_string(board->GetGameOverCount()) +
             " outcomes of one level (last reason " + std::to_string(board->GetLastReason()) + ")");
    // Every rabbit stands on its own code, in an occupied house, in a trap,
    // or where a wolf is walking over it (a catch); every rabbit code on the
    // grid is some rabbit's cell.
    int atHome = 0;
    // Filled from the rabbits and then compared with the grid below, so a mismatch shows from
    // either side: a rabbit without its code, or a code without its rabbit.
    std::set<std::pair<int, int>> rabbitCells;
    for (Rabbit* r : rabbits) {
        const BoardCell cell = r->GetCell();
        const int code = grid.At(cell);
        if (code == BoardGrid::Rabbit) {
            rabbitCells.insert({cell.row, cell.col});
        } else if (code == BoardGrid::Blocked) {
            ++atHome;
        } else if (code != BoardGrid::Trap) {
            // Distance is taken between drawn positions, not cells, because a walking wolf can be
            // between two cells. One and a half cells leaves room for that.
            bool wolfThere = false;
            for (Wolf* w : board->GetWolves())
                wolfThere = wolfThere || w->getPosition().distance(r->getPosition()) <
                                             1.5f * BoardRules::kCellUnits;
            if (!wolfThere)
                Fail(where + ": a rabbit at (" + std::to_string(cell.row) + ", " +
                     std::to_string(cell.col) + ") stands on code " + std::to_string(code));
        }
    }
    // Compares the board's own counter with a count taken from the grid codes under the rabbits,
    // so the two cannot drift apart unnoticed.
    if (atHome != home)
        Fail(where + ": home count " + std::to_string(home) + " but " + std::to_string(atHome) +
             " rabbits in houses");
    for (int row = 0; row < grid.Size(); ++row)
        for (int col = 0; col < grid.Size(); ++col)
            if (grid.At(row, col) == BoardGrid::Rabbit && !rabbitCells.count({row, col}))
                Fail(where + ": rabbit code at (" + std::to_string(row) + ", " +
                     std::to_string(col) + ") with no rabbit there");
    for (Wolf* w : board->GetWolves()) {
        const int code = grid.At(w->GetCell());
        if (!BoardRules::WolfMayEnter(code))
            Fail(where + ": a wolf stands on code " + std::to_string(code));
    }
}

// Runs each frame, so it costs one stat unless the file has changed. A missing file is normal
// until the first save has been seen and a failure afterwards.
void Soak::CheckSave() {
    const std::string& path = session_.SavePath();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        if (saveSeen_) Fail(path + " vanished");
        return;
    }
    // The inode is compared as well as size and time, because a save replaced by a renamed file
    // can have the same size and a very close time.
    if (saveSeen_ && st.st_ino == saveStat_.st_ino && st.st_size == saveStat_.st_size &&
        st.st_mtim.tv_sec == saveStat_.st_mtim.tv_sec &&
        st.st_mtim.tv_nsec == saveStat_.st_mtim.tv_nsec)
        return;
    saveSeen_ = true;
    saveStat_ = st;
    ++saves_;
    const SaveProbe probe = SaveProbe::Read(path);
    if (!probe.loads) {
        Fail(path + " does not load");
        return;
    }
    // Wins may be added but not dropped: after {0, 2}, a save holding {0, 5} fails for key 2. The
    // new set then becomes the one the next save is measured against.
    for (int k : savedWon_)
        if (!probe.won.count(k)) Fail(path + " lost the win of " + SaveProbe::Name(k));
    savedWon_ = probe.won;
}

// The save is examined before the scene change, so a save that has lost an earlier win is reported
// ahead of anything about the result screen.
void Soak::Check() {
    engine::Scene* scene = Running();
    if (auto* play = dynamic_cast<CPlayScene*>(scene)) {
        GameLayer* board = play->GetBoard();
        // A new pointer means a new level. The old solution is dropped first, so the three levels
        // in ten that get none are played at random and not with the previous level's swipes.
        if (board && board != board_) {
            board_ = board;
            ++levelsPlayed_;
            solution_.clear();
            nextSwipe_ = 0;
            // Most levels are played from their solution, so the run gets on.
            if (Uniform(0, 9) < 7)
                solution_ = SolutionReplay::Read(o_.levelsDir, board->GetMode(), board->GetLevel());
        }
        if (board) CheckBoard(board);
    } else {
        // Forgetting the board here lets the next one count as new even if it is allocated at the
        // same address.
        board_ = nullptr;
    }
    CheckSave();
    // Acting on the change alone counts each result screen once, however many frames it stays up.
    if (scene != lastScene_) {
        lastScene_ = scene;
        // A win's result shows only once its save holds it.
        if (dynamic_cast<CEndScene*>(scene) || dynamic_cast<StageClearScene*>(scene)) {
            const GameRecord record = CGData::Instance()->GetGameRecord();
            const int key =
                SaveProbe::Key(CGData::Instance()->GetMode(), CGData::Instance()->GetRound());
            // Both result scenes count towards the figures, but the save is checked for CEndScene
            // only.
            if (record.homed) {
                ++wins_;
                if (dynamic_cast<CEndScene*>(scene) &&
                    !SaveProbe::Read(session_.SavePath()).won.count(key))
                    Fail("the result of " + SaveProbe::Name(key) + " shows but the save lacks it");
            } else {
                ++losses_;
            }
        }
    }
}

void Soak::Act() {
    engine::HeadlessDriver& driver = session_.Driver();
    ++actions_;
    auto* play = dynamic_cast<CPlayScene*>(Running());
    GameLayer* board = play ? play->GetBoard() : nullptr;
    // Following a solution: mostly its next swipe, now and then anything else.
    if (board && board == board_ && nextSwipe_ < solution_.size() && Uniform(0, 99) < 92) {
        // The index moves on before the swipe is made, so a swipe cut off by a scene change is not
        // tried again.
        const LevelSwipe s = solution_[nextSwipe_++];
        Trace("solution", s.rabbit, s.dir, s.waitFrames);
        driver.step(s.waitFrames);
        // The level may end during the wait, and the board must not be touched once its scene has
        // gone. The condition below tests the scene first for the same reason.
        if (Running() != play) return;
        SolutionReplay::Swipe(driver, board, s.rabbit, s.dir);
        driver.runUntil([&] { return Running() != play || !board->AnyRabbitRunning(); },
                        SolutionReplay::kMaxRunFrames);
        return;
    }
    // A roll whose branch does not apply falls to the next one that does. With no items a roll
    // under 30 becomes a plain tap, 50 without a board becomes a free swipe, and 75 without an
    // undo button becomes a wait.
    const int roll = Uniform(0, 99);
    if (roll < 30) {
        std::vector<engine::MenuItem*> items;
        CollectItems(Running(), items);
        if (!items.empty()) {
            const engine::Vec2 at = CentreOf(
                items[static_cast<size_t>(Uniform(0, static_cast<int>(items.size()) - 1))]);
            Trace("tap item", at.x, at.y);
            driver.tap(at);
            return;
        }
    }
    if (roll < 40) {
        const engine::Vec2 at(static_cast<float>(Real(0, 800)), static_cast<float>(Real(0, 1280)));
        Trace("tap", at.x, at.y);
        driver.tap(at);
    } else if (roll < 62 && board && !board->GetRabbits().empty()) {
        Rabbit* r = board->GetRabbits()[static_cast<size_t>(
            Uniform(0, static_cast<int>(board->GetRabbits().size()) - 1))];
        const double angle = Real(0, 2 * M_PI), length = Real(20, 300);
        const engine::Vec2 from = board->convertToWorldSpace(r->getPosition());
        // The offset is added in board coordinates and each end converted separately, so the
        // board's scale and position apply to the swipe's length too.
        const engine::Vec2 to = board->convertToWorldSpace(
            r->getPosition() + engine::Vec2(static_cast<float>(std::cos(angle) * length),
                                            static_cast<float>(std::sin(angle) * length)));
        const double seconds = Real(0.02, 0.6);
        Trace("swipe rabbit", from.x, from.y, to.x, to.y);
        driver.swipe(from, to, seconds);
    } else if (roll < 68) {
        const engine::Vec2 from(static_cast<float>(Real(0, 800)),
                                static_cast<float>(Real(0, 1280)));
        const engine::Vec2 to(static_cast<float>(Real(0, 800)), static_cast<float>(Real(0, 1280)));
        Trace("swipe", from.x, from.y, to.x, to.y);
        driver.swipe(from, to, Real(0.02, 0.8));
    } else if (roll < 73) {
        Trace("back");
        driver.key(engine::EventKeyboard::KeyCode::Back);
    } else if (roll < 79 && play && play->GetUndoButton()) {
        const engine::Vec2 at = CentreOf(play->GetUndoButton());
        Trace("undo", at.x, at.y);
        driver.tap(at);
    } else if (roll < 94) {
        const int frames = Uniform(1, 240);
        Trace("wait", frames);
        driver.step(frames);
    } else if (roll < 98) {
        const int frames = Uniform(1, 180);
        Trace("background", frames);
        ++backgrounds_;
        session_.Host().EnterBackground();
        // Frames are stepped while in the background as well, so the checks keep running there;
        // the single step after the return lets them see the resumed game before the next action.
        driver.step(frames);
        session_.Host().EnterForeground();
        driver.step(1);
    } else {
        Trace("device reset");
        ++resets_;
        session_.Backend().handleDeviceReset();
        driver.step(1);
    }
}

int Soak::Run() {
    if (storage_.empty()) {
        std::fprintf(stderr, "soak: no storage directory\n");
        return 1;
    }
    if (!session_.Launch()) return 1;
    engine::Director* director = engine::Director::getInstance();
    // The hook captures this and the director outlives the Soak, so it must be removed before Run
    // returns. It is added after Launch so that Check starts with a launched game.
    const int hook = director->addFrameStartHook([this] { Check(); });
    const double limit = o_.minutes * 60.0;
    while (session_.Seconds() < limit && failure_.empty()) Act();
    // Checks run at the start of a frame, so one more frame is needed to see what the last action
    // left behind.
    session_.Driver().step(1);
    director->removeFrameStartHook(hook);
    // A run that never got to a board has tested little: the resources are
    // missing or the way from the start screen is broken.
    if (failure_.empty() && o_.minutes >= kMinutesToALevel && levelsPlayed_ == 0)
        Fail("no level was played in " + std::to_string(o_.minutes) + " minutes");
    const double minutes = session_.Seconds() / 60.0;
    int rc = 0;
    if (!failure_.empty()) {
        // At 60 frames a second 3600 frames make a minute, so a failure at frame 5400 is printed
        // as 1.5 minutes.
        std::printf(
            "soak: seed %u: FAILED at frame %ld (%.1f simulated minutes, language %s): %s\n"
            "  replay: hophome-autoplay soak --seed %u --minutes %g --trace\n",
            o_.seed, failedFrame_, failedFrame_ / 3600.0, language_.c_str(), failure_.c_str(),
            o_.seed, o_.minutes);
        rc = 1;
    } else {
        std::printf(
            "soak: seed %u: %.1f simulated minutes, %ld frames, %ld actions, %d levels played, "
            "%d won, %d lost, %d saves checked, %d backgrounds, %d device resets, language %s, "
            "errors 0, digest %016llx\n",
            o_.seed, minutes, session_.Driver().getFrameCount(), actions_, levelsPlayed_, wins_,
            losses_, saves_, backgrounds_, resets_, language_.c_str(),
            static_cast<unsigned long long>(digest_));
    }
    // Gets the result line out before RunSoak tears the session down.
    std::fflush(stdout);
    return rc;
}

}  // namespace

int RunSoak(const SoakOptions& options) {
    std::string removeAfter;
    int rc = 0;
    {
        // The game ends with the session (its last scenes save), before
        // its storage goes.
        Soak soak(options);
        rc = soak.Run();
        // Copied out while the Soak still exists, because the removal has to wait until after its
        // destructor. It stays empty for a directory the caller named, which is then left in
        // place.
        removeAfter = soak.TemporaryStorage();
    }
    if (!removeAfter.empty()) std::system(("rm -rf '" + removeAfter + "'").c_str());
    return rc;
}
