// Plays the windowed program as a person does, through the X server: it starts
// hophome (with --verbose, so the game's info lines name each scene), finds its
// window, and plays a script of lines with real pointer and key events made by
// the XTest extension, at a person's pace. The script's lines:
//
//   tap X Y                    press and release at a design point
//   drag X1 Y1 X2 Y2 [S]       press, move over S seconds (0.35), release
//   key NAME                   press and release a key (an X keysym name: Escape, r, Left)
//   wait S                     let S seconds pass
//   expect TEXT... [in S]      wait (up to S seconds, default 30) for an output line
//                              holding TEXT, after the line the last expect found
//   below TEXT... N [in S]     as expect, for a line where a number below N follows TEXT
//   never TEXT...              no output line so far holds TEXT
//   shot NAME                  the window's picture, as SHOTS/NAME.png
//   same A B PERCENT           the shots A and B differ in at most PERCENT % of pixels
//   differ A B PERCENT         ... in more than PERCENT % of pixels
//   drawn A                    shot A is a picture, not one flat colour (an empty
//                              or black window): a fifth of it differs from its corner
//   minimise / restore         the window is unmapped / mapped again, as a window
//                              manager does when it iconifies and restores it
//   reset                      SIGUSR1: the program rebuilds its render device
//   close                      the window is asked to close; the program must end with 0
//
// Design points are the game's: 800 x 1280 with y up, stretched over the window.
// usage: hophome-xtest SCRIPT SHOTS HOPHOME [ARGS...]
// SHOTS is made anew for each run (give the program a --storage inside it for a
// first launch every time); it also receives run.log, the program's output.
// Exit 0 when every line held; 1 (saying which line and why, with the program's
// last output lines) when one did not.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A picture of the window, 8-bit RGB.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool WritePng(const Picture& p, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&p.rgb[static_cast<size_t>(y) * p.width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// The share of pixels (in %) where some channel differs by more than 48: the
// GL renderer's filtering and an animation's few pixels stay under a small share,
// a missing picture does not.
double DifferingPercent(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 100.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 48) {
                ++differing;
                break;
            }
    return 100.0 * differing / (a.rgb.size() / 3);
}

// The program under test: its output lines, read on a thread as they come.
class Program {
public:
    bool Start(const std::vector<std::string>& args, const std::string& logPath) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::perror("hophome-xtest: exec");
            ::_exit(127);
        }
        ::close(fds[1]);
        log_.open(logPath);
        reader_ = std::thread([this, fd = fds[0]] { Read(fd); });
        return true;
    }

    ~Program() {
        Kill();
        if (reader_.joinable()) reader_.join();
    }

    pid_t Pid() const { return pid_; }

    // Waits for a line that holds (as holds() says) after the last one found;
    // true when it came.
    bool Expect(const std::function<bool(const std::string&)>& holds, double seconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        for (;;) {
            for (size_t i = cursor_; i < lines_.size(); ++i)
                if (holds(lines_[i])) {
                    cursor_ = i + 1;
                    return true;
                }
            if (ended_ || Clock::now() >= until) return false;
            changed_.wait_until(lock, until);
        }
    }

    // A line of the driver's own in run.log, among the program's, so that
    // the log shows when each script line ran.
    void Note(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        Stamp();
        log_ << "> " << text << "\n" << std::flush;
    }

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

    // Waits up to seconds for the program to end; its exit status, or -1.
    int Wait(double seconds) {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        while (pid_ > 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() > until) return -1;
            Sleep(0.05);
        }
        return -1;
    }

    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (Wait(5) < 0 && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = 0;
    }

private:
    void Read(int fd) {
        std::string partial;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            partial.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = partial.find('\n')) != std::string::npos) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(partial.substr(0, end));
                Stamp();
                log_ << lines_.back() << "\n" << std::flush;
                partial.erase(0, end + 1);
                changed_.notify_all();
            }
        }
        ::close(fd);
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    // The seconds since the start, before each line of run.log.
    void Stamp() {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%8.3f ",
                      std::chrono::duration<double>(Clock::now() - started_).count());
        log_ << stamp;
    }

    pid_t pid_ = 0;
    const Clock::time_point started_ = Clock::now();
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    size_t cursor_ = 0;
    bool ended_ = false;
    std::ofstream log_;
};

// The X side: the display, the program's window, and input through XTest.
class XSession {
public:
    ~XSession() {
        if (display_) XCloseDisplay(display_);
    }

    bool Open(std::string* error) {
        // A request on a window that went away (the program ended) fails that
        // request instead of ending the driver.
        XSetErrorHandler([](Display*, XErrorEvent* e) {
            std::fprintf(stderr, "hophome-xtest: X error %d on request %d\n", e->error_code,
                         e->request_code);
            return 0;
        });
        display_ = XOpenDisplay(nullptr);
        if (!display_) {
            *error = "cannot open the X display (DISPLAY is not set or not reachable)";
            return false;
        }
        int event, errorBase, major, minor;
        if (!XTestQueryExtension(display_, &event, &errorBase, &major, &minor)) {
            *error = "the X server has no XTest extension";
            return false;
        }
        return true;
    }

    // Waits for the viewable top-level window of process pid.
    bool FindWindow(pid_t pid, double seconds) {
        const Atom wmPid = XInternAtom(display_, "_NET_WM_PID", False);
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        while (Clock::now() < until) {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children,
                           &count)) {
                for (unsigned i = 0; i < count && !window_; ++i) {
                    Atom type;
                    int format;
                    unsigned long items, after;
                    unsigned char* data = nullptr;
                    if (XGetWindowProperty(display_, children[i], wmPid, 0, 1, False, XA_CARDINAL,
                                           &type, &format, &items, &after, &data) == Success &&
                        data && items == 1 && format == 32 &&
                        static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
                        XWindowAttributes a;
                        if (XGetWindowAttributes(display_, children[i], &a) &&
                            a.map_state == IsViewable)
                            window_ = children[i];
                    }
                    if (data) XFree(data);
                }
                if (children) XFree(children);
            }
            if (window_) return true;
            Sleep(0.1);
        }
        return false;
    }

    // A design point (800 x 1280, y up) on the root window, by the window's
    // place and size now.
    bool RootPoint(double x, double y, int* rx, int* ry) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, window_, &a)) return false;
        Window child;
        int ox = 0, oy = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &ox, &oy,
                              &child);
        *rx = ox + static_cast<int>(x * a.width / 800.0);
        *ry = oy + static_cast<int>((1280.0 - y) * a.height / 1280.0);
        return true;
    }

    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
        XFlush(display_);
        px_ = x;
        py_ = y;
    }

    // The pointer glides from where it is to (x, y) in steps, as a hand moves it.
    void GlideTo(int x, int y, double seconds, int steps) {
        const int fromX = px_, fromY = py_;
        for (int i = 1; i <= steps; ++i) {
            MoveTo(fromX + (x - fromX) * i / steps, fromY + (y - fromY) * i / steps);
            Sleep(seconds / steps);
        }
    }

    void Button(bool down) {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        XFlush(display_);
    }

    bool Key(const std::string& name) {
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        if (!code) return false;
        Focus();
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XFlush(display_);
        Sleep(0.09);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
        return true;
    }

    // Keys go where the focus is; with no window manager nobody else gives it.
    void Focus() {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable)
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    void Unmap() {
        XUnmapWindow(display_, window_);
        XSync(display_, False);
    }
    void Map() {
        XMapRaised(display_, window_);
        XSync(display_, False);
        // The focus went back to the root when the window was unmapped.
        for (int i = 0; i < 50; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable) break;
            Sleep(0.02);
        }
        Focus();
    }

    // What a window manager sends when the close button is pressed.
    void AskToClose() {
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = window_;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window_, False, NoEventMask, &e);
        XSync(display_, False);
    }

    bool Capture(Picture* out) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, window_, &a) || a.map_state != IsViewable) return false;
        XImage* image = XGetImage(display_, window_, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return false;
        out->width = a.width;
        out->height = a.height;
        out->rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
        auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return mask ? static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / mask) : 0;
        };
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                unsigned char* d = &out->rgb[(static_cast<size_t>(y) * a.width + x) * 3];
                d[0] = channel(p, image->red_mask);
                d[1] = channel(p, image->green_mask);
                d[2] = channel(p, image->blue_mask);
            }
        XDestroyImage(image);
        return true;
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    int px_ = 0, py_ = 0;
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: hophome-xtest SCRIPT SHOTS HOPHOME [ARGS...]\n");
        return 2;
    }
    const std::string scriptPath = argv[1], shots = std::string(argv[2]) + "/";
    std::ifstream script(scriptPath);
    if (!script) {
        std::fprintf(stderr, "hophome-xtest: cannot read %s\n", scriptPath.c_str());
        return 2;
    }
    std::error_code ignored;
    std::filesystem::remove_all(shots, ignored);
    if (!std::filesystem::create_directories(shots, ignored)) {
        std::fprintf(stderr, "hophome-xtest: cannot make %s\n", shots.c_str());
        return 2;
    }

    std::string error;
    XSession screen;
    if (!screen.Open(&error)) {
        std::fprintf(stderr, "hophome-xtest: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> args(argv + 3, argv + argc);
    Program program;
    if (!program.Start(args, shots + "run.log")) {
        std::fprintf(stderr, "hophome-xtest: cannot start %s\n", args[0].c_str());
        return 1;
    }
    auto fail = [&](int number, const std::string& line, const std::string& why) {
        std::fprintf(stderr, "hophome-xtest: %s:%d: %s: %s\n", scriptPath.c_str(), number,
                     line.c_str(), why.c_str());
        const std::vector<std::string> lines = program.Lines();
        std::fprintf(stderr, "the program's last lines:\n");
        for (size_t i = lines.size() > 25 ? lines.size() - 25 : 0; i < lines.size(); ++i)
            std::fprintf(stderr, "  %s\n", lines[i].c_str());
        return 1;
    };
    if (!screen.FindWindow(program.Pid(), 30)) return fail(0, args[0], "no window appeared");

    std::map<std::string, Picture> pictures;
    std::string line;
    bool closed = false;
    for (int number = 1; std::getline(script, line); ++number) {
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& op = w[0];
        auto number_at = [&](size_t i) { return i < w.size() ? std::atof(w[i].c_str()) : 0.0; };
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        program.Note(line);
        if (op == "tap" && w.size() == 3) {
            int x, y;
            if (!screen.RootPoint(number_at(1), number_at(2), &x, &y))
                return fail(number, line, "the window is gone");
            screen.GlideTo(x, y, 0.25, 8);
            Sleep(0.12);
            screen.Button(true);
            Sleep(0.11);
            screen.Button(false);
            Sleep(0.2);
        } else if (op == "drag" && (w.size() == 5 || w.size() == 6)) {
            int x1, y1, x2, y2;
            if (!screen.RootPoint(number_at(1), number_at(2), &x1, &y1) ||
                !screen.RootPoint(number_at(3), number_at(4), &x2, &y2))
                return fail(number, line, "the window is gone");
            const double seconds = w.size() == 6 ? number_at(5) : 0.35;
            screen.GlideTo(x1, y1, 0.25, 8);
            Sleep(0.15);
            screen.Button(true);
            Sleep(0.08);
            screen.GlideTo(x2, y2, seconds, 12);
            Sleep(0.05);
            screen.Button(false);
            Sleep(0.2);
        } else if (op == "key" && w.size() == 2) {
            if (!screen.Key(w[1])) return fail(number, line, "no such key");
            Sleep(0.15);
        } else if (op == "wait" && w.size() == 2) {
            Sleep(number_at(1));
        } else if ((op == "expect" || op == "below") && w.size() >= (op == "below" ? 3u : 2u)) {
            double seconds = 30;
            size_t end = w.size();
            if (w.size() >= 4 && w[w.size() - 2] == "in") {
                seconds = number_at(w.size() - 1);
                end = w.size() - 2;
            }
            const double limit = op == "below" ? number_at(--end) : 0;
            std::string text = w[1];
            for (size_t i = 2; i < end; ++i) text += " " + w[i];
            const bool bounded = op == "below";
            auto holds = [&](const std::string& l) {
                const size_t at = l.find(text);
                if (at == std::string::npos) return false;
                if (!bounded) return true;
                const char* after = l.c_str() + at + text.size();
                return std::isdigit(static_cast<unsigned char>(*after)) && std::atof(after) < limit;
            };
            if (!program.Expect(holds, seconds))
                return fail(number, line, "no such line came within the time");
        } else if (op == "never" && w.size() >= 2) {
            std::string text = w[1];
            for (size_t i = 2; i < w.size(); ++i) text += " " + w[i];
            for (const std::string& l : program.Lines())
                if (l.find(text) != std::string::npos) return fail(number, line, "it came: " + l);
        } else if (op == "shot" && w.size() == 2) {
            Picture p;
            if (!screen.Capture(&p)) return fail(number, line, "the window cannot be read");
            if (!WritePng(p, shots + w[1] + ".png"))
                return fail(number, line, "cannot write " + shots + w[1] + ".png");
            pictures[w[1]] = std::move(p);
        } else if ((op == "same" || op == "differ") && w.size() == 4) {
            if (!pictures.count(w[1]) || !pictures.count(w[2]))
                return fail(number, line, "no such shot yet");
            const double percent = DifferingPercent(pictures[w[1]], pictures[w[2]]);
            std::printf("  %.3f %% of the pixels differ\n", percent);
            if (op == "same" ? percent > number_at(3) : percent <= number_at(3))
                return fail(number, line, std::to_string(percent) + " % of the pixels differ");
        } else if (op == "drawn" && w.size() == 2) {
            if (!pictures.count(w[1])) return fail(number, line, "no such shot yet");
            Picture flat = pictures[w[1]];
            for (size_t i = 0; i < flat.rgb.size(); ++i) flat.rgb[i] = flat.rgb[i % 3];
            const double percent = DifferingPercent(pictures[w[1]], flat);
            if (percent < 20)
                return fail(number, line,
                            "only " + std::to_string(percent) + " % differs from the corner");
        } else if (op == "minimise" && w.size() == 1) {
            screen.Unmap();
        } else if (op == "restore" && w.size() == 1) {
            screen.Map();
        } else if (op == "reset" && w.size() == 1) {
            ::kill(program.Pid(), SIGUSR1);
        } else if (op == "close" && w.size() == 1) {
            screen.AskToClose();
            const int status = program.Wait(30);
            if (status != 0)
                return fail(number, line,
                            status < 0 ? "the program did not end"
                                       : "the program ended with " + std::to_string(status));
            closed = true;
        } else {
            return fail(number, line, "not a script line");
        }
    }
    if (!closed) return fail(0, scriptPath, "the script did not close the window");
    std::printf("hophome-xtest: every line held\n");
    return 0;
}
