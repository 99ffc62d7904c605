#include "kill_test.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "game_session.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// One child running the win loop, its stdout read line by line.
class Child {
public:
    Child(const KillTestOptions& o, const std::string& storage) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string log = o.work + "/children.log";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<std::string> args = {o.self,  "wins",     "--storage",
                                             storage, "--levels", o.levelsDir};
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            ::execv(o.self.c_str(), argv.data());
            _exit(127);
        }
        ::close(fds[1]);
        fd_ = fds[0];
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            Reap();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool Started() const { return pid_ > 0 && fd_ >= 0; }

    // Waits up to `seconds` for output; returns the complete lines read.
    // Sets Ended() once the child closed its output.
    std::vector<std::string> Read(double seconds) {
        std::vector<std::string> lines;
        pollfd p{fd_, POLLIN, 0};
        if (!eof_ && ::poll(&p, 1, static_cast<int>(seconds * 1000)) > 0) Drain();
        std::size_t nl;
        while ((nl = buffer_.find('\n')) != std::string::npos) {
            lines.push_back(buffer_.substr(0, nl));
            buffer_.erase(0, nl + 1);
        }
        return lines;
    }
    bool Ended() const { return eof_; }

    void Kill() {
        ::kill(pid_, SIGKILL);
        Reap();
        Drain();
    }
    // The exit status once ended (waits for it).
    int Reap() {
        if (!reaped_) {
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
        return status_;
    }

private:
    void Drain() {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) eof_ = true;
            break;
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool eof_ = false;
    bool reaped_ = false;
    int status_ = 0;
    std::string buffer_;
};

std::set<int> ParseList(const std::string& list) {
    std::set<int> keys;
    if (list == "-") return keys;
    std::istringstream in(list);
    for (std::string k; std::getline(in, k, ',');) keys.insert(std::atoi(k.c_str()));
    return keys;
}

std::string Field(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "";
    const std::size_t b = at + name.size() + 2;
    return line.substr(b, line.find(' ', b) - b);
}

std::string Missing(const std::set<int>& want, const std::set<int>& have) {
    std::string out;
    for (int k : want)
        if (!have.count(k)) out += (out.empty() ? "" : ", ") + SaveProbe::Name(k);
    return out;
}

// Whether a kill cut a save short: the crash-safe writer's temporary file
// ("save.dat.tmp<pid>") was left beside the save. Removes it, so the next
// kill is judged on its own.
bool TempFileLeft(const std::string& savePath) {
    const std::size_t slash = savePath.rfind('/');
    const std::string dir = savePath.substr(0, slash);
    const std::string prefix = savePath.substr(slash + 1) + ".tmp";
    bool found = false;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) {
                found = true;
                ::unlink((dir + "/" + e->d_name).c_str());
            }
        ::closedir(d);
    }
    return found;
}

}  // namespace

int RunKillTest(const KillTestOptions& o) {
    std::mt19937 random(o.seed);
    std::system(("rm -rf '" + o.work + "' && mkdir -p '" + o.work + "'").c_str());
    int kills = 0, failures = 0, cycles = 0, saves = 0, launches = 0;
    int inLaunch = 0, midSave = 0;
    std::set<int> expected;  // levels reported saved on the current storage
    std::set<int> lossKills;
    std::string storage, savePath;
    bool fresh = true;
    // Running means, for the kill times: a launch, the way from the launch to
    // the first save (the level's sheets load first), one more won level.
    double launchSeconds = 0.5, firstSaveSeconds = 0.1, winSeconds = 0.05;
    const Clock::time_point began = Clock::now();

    while (kills < o.kills && failures == 0) {
        if (fresh) {
            storage = o.work + "/storage-" + std::to_string(cycles++);
            expected.clear();
            savePath.clear();
            fresh = false;
        }
        Child child(o, storage);
        if (!child.Started()) {
            std::fprintf(stderr, "kill test: cannot start %s\n", o.self.c_str());
            return 1;
        }
        ++launches;
        // One kill in five lands during the launch, one in five while the
        // first level is being opened, the rest among the wins and their
        // saves that follow (about ten of them).
        const int phase = std::uniform_int_distribution<int>(0, 4)(random);
        const bool duringLaunch = phase == 0;
        std::uniform_real_distribution<double> share(0.0, 1.0);
        const double delay = phase == 0   ? share(random) * launchSeconds
                             : phase == 1 ? share(random) * firstSaveSeconds
                                          : firstSaveSeconds + share(random) * 10.0 * winSeconds;
        const Clock::time_point spawned = Clock::now();
        Clock::time_point started = spawned, lastSave = spawned;
        bool startSeen = false, killed = false, savedYet = false;
        std::string problem;
        auto take = [&](const std::string& line) {
            if (line.rfind("start ", 0) == 0) {
                startSeen = true;
                started = lastSave = Clock::now();
                launchSeconds = 0.8 * launchSeconds + 0.2 * SecondsSince(spawned);
                savePath = Field(line, "save");
                const std::set<int> loaded = ParseList(Field(line, "won"));
                const std::string lost = Missing(expected, loaded);
                if (!expected.empty() && Field(line, "loaded") != "1")
                    problem = "the launch found no save";
                else if (!lost.empty())
                    problem = "the launch loaded a save without " + lost;
                // From here on what the game holds is what counts, so each
                // kill is judged on its own.
                expected = loaded;
            } else if (line.rfind("saved ", 0) == 0) {
                expected.insert(std::atoi(line.c_str() + 6));
                ++saves;
                if (savedYet)
                    winSeconds = 0.8 * winSeconds + 0.2 * SecondsSince(lastSave);
                else
                    firstSaveSeconds = 0.8 * firstSaveSeconds + 0.2 * SecondsSince(started);
                savedYet = true;
                lastSave = Clock::now();
            } else if (line == "all won") {
                fresh = true;
            }
        };
        while (!killed && !child.Ended()) {
            const double now =
                duringLaunch ? SecondsSince(spawned) : (startSeen ? SecondsSince(started) : -1.0);
            if (now >= delay) {
                child.Kill();
                killed = true;
            }
            for (const std::string& line : child.Read(0.002)) take(line);
        }
        for (const std::string& line : child.Read(0)) take(line);
        if (!killed) {
            const int status = child.Reap();
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && fresh)) {
                std::fprintf(stderr, "kill test: a child failed (status %d); see %s/children.log\n",
                             status, o.work.c_str());
                ++failures;
            }
        }
        if (!problem.empty()) {
            lossKills.insert(kills);
            std::fprintf(stderr, "kill test: loss at launch %d (after kill %d): %s\n", launches,
                         kills, problem.c_str());
        }
        if (!killed) continue;
        ++kills;
        if (!startSeen) ++inLaunch;
        if (!savePath.empty() && TempFileLeft(savePath)) ++midSave;
        // What the kill left on disk must load and hold every reported level.
        if (!expected.empty()) {
            const SaveProbe probe = SaveProbe::Read(savePath);
            std::string lost = probe.loads ? Missing(expected, probe.won) : "";
            if (!probe.loads || !lost.empty()) {
                lossKills.insert(kills);
                std::fprintf(stderr, "kill test: loss after kill %d: %s\n", kills,
                             probe.loads ? ("the save lacks " + lost).c_str()
                                         : (savePath + " does not load").c_str());
                expected = probe.won;
            }
        }
    }
    // A loss is a kill after which a reported level was missing, on disk or
    // at the next launch.
    const int losses = static_cast<int>(lossKills.size());
    std::printf(
        "kill test: kills %d (%d during launch, %d inside a save's write), losses %d, "
        "child failures %d, saves seen %d, storages %d, %.0f s\n",
        kills, inLaunch, midSave, losses, failures, saves, cycles, SecondsSince(began));
    return losses == 0 && failures == 0 ? 0 : 1;
}
