/*
 * Plays a text script of taps, swipes, keys, waits and screenshots through a HeadlessDriver.
 * runFile reads the text, parse turns its lines into commands, and run carries them out in order.
 * The whole script is parsed before the first command runs, so a mistake on the last line is
 * reported with nothing played. Errors name the line, and the first one ends the work.
 */
#include "engine/platform/script_runner.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/headless_driver.h"

namespace engine {

namespace {

bool parseNumber(const std::string& word, double* value) {
    if (word.empty()) return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value must be
    // wiped first.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be used up, so "12px" fails, and isfinite refuses "inf" and "nan", which
    // strtod accepts.
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Parses the numbers words[first..]; false names the first bad one in *bad.
bool parseNumbers(const std::vector<std::string>& words, std::size_t first, double* out,
                  std::string* bad) {
    // The caller checks the word count first, since out must have room for each word from first
    // on.
    for (std::size_t i = first; i < words.size(); ++i)
        if (!parseNumber(words[i], &out[i - first])) {
            *bad = words[i];
            return false;
        }
    return true;
}

// The line without its comment (from a '#' that starts it or follows a
// space: "shot a#1.png" keeps its name) and the spaces around it.
std::string stripLine(const std::string& line) {
    // The text is lines[b, e): for "tap 4 5 # x" the '#' at 8 sets e to 8, and trimming the space
    // leaves "tap 4 5". Trimming also removes the '\r' that getline leaves on lines with Windows
    // endings.
    std::size_t b = 0, e = line.size();
    for (std::size_t i = 0; i < e; ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            e = i;
            break;
        }
    while (b < e && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(line[e - 1]))) --e;
    return line.substr(b, e - b);
}

bool endsWithPng(const std::string& name) {
    // A bare ".png" has no name before the ending and is refused.
    if (name.size() <= 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// Checks one command line; returns an empty string or what is wrong with it.
std::string parseLine(const std::string& text, int lineNumber, ScriptRunner::Command* command) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Needs at least one word; parse() skips lines that are empty after stripping.
    const std::string& verb = words[0];
    const std::size_t args = words.size() - 1;
    command->line = lineNumber;
    // Five is the most numbers a command takes: a swipe's two points and its time.
    double n[5] = {0, 0, 0, 0, 0};
    std::string bad;

    // Points and times stay where the driver's float points and int frame
    // counts hold them: a wait of 1e9 seconds would wrap to none.
    auto outOfRange = [&](std::size_t from, std::size_t to, double limit) {
        // Looks at n[from] up to but not including n[to]. The limit itself passes, and the sign is
        // ignored, so negative times need their own test.
        for (std::size_t i = from; i < to; ++i)
            if (std::fabs(n[i]) > limit) return true;
        return false;
    };
    const double maxPoint = ScriptRunner::kMaxCoordinate, maxTime = ScriptRunner::kMaxSeconds;
    // Cast to int so the message shows a whole number without to_string's six decimals.
    const std::string pointRange = "a coordinate outside -" + std::to_string(int(maxPoint)) + ".." +
                                   std::to_string(int(maxPoint));
    const std::string timeRange = "a time longer than " + std::to_string(int(maxTime)) + " seconds";

    if (verb == "tap") {
        if (args != 2) return "tap takes X Y";
        if (!parseNumbers(words, 1, n, &bad)) return "not a number '" + bad + "'";
        if (outOfRange(0, 2, maxPoint)) return pointRange;
        command->kind = ScriptRunner::Command::Kind::Tap;
        command->from = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
        return "";
    }
    if (verb == "swipe") {
        if (args != 4 && args != 5) return "swipe takes X1 Y1 X2 Y2 [SECONDS]";
        if (!parseNumbers(words, 1, n, &bad)) return "not a number '" + bad + "'";
        if (outOfRange(0, 4, maxPoint)) return pointRange;
        if (args == 5 && n[4] < 0) return "negative time";
        // With no time given n[4] is still 0, so the test passes.
        if (outOfRange(4, 5, maxTime)) return timeRange;
        command->kind = ScriptRunner::Command::Kind::Swipe;
        command->from = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
        command->to = Vec2(static_cast<float>(n[2]), static_cast<float>(n[3]));
        // Chosen by the word count and not by the value, so a written 0 stays 0; the driver then
        // still takes one frame for the drag.
        command->seconds = args == 5 ? n[4] : ScriptRunner::kDefaultSwipeSeconds;
        return "";
    }
    if (verb == "key") {
        if (args != 1) return "key takes one key name";
        using Code = EventKeyboard::KeyCode;
        const std::string& name = words[1];
        const struct {
            const char* name;
            Code code;
        } named[] = {{"back", Code::Back}, {"left", Code::Left}, {"right", Code::Right},
                     {"up", Code::Up},     {"down", Code::Down}, {"tab", Code::Tab}};
        // -1 stands for "not found", so the codes of the named keys must not be negative.
        int code = -1;
        for (const auto& k : named)
            if (name == k.name) code = static_cast<int>(k.code);
        // A single letter or digit uses its upper-case character code: "a" and "A" both give 65,
        // and "7" gives 55.
        if (code < 0 && name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
            code = std::toupper(static_cast<unsigned char>(name[0]));
        if (code < 0) return "unknown key '" + name + "'";
        command->kind = ScriptRunner::Command::Kind::Key;
        command->key = code;
        return "";
    }
    if (verb == "wait") {
        if (args != 1) return "wait takes SECONDS";
        if (!parseNumbers(words, 1, n, &bad)) return "not a number '" + bad + "'";
        if (n[0] < 0) return "negative time";
        if (outOfRange(0, 1, maxTime)) return timeRange;
        command->kind = ScriptRunner::Command::Kind::Wait;
        command->seconds = n[0];
        return "";
    }
    if (verb == "shot") {
        // Words are split at spaces, so a file name containing one counts as two arguments and is
        // refused here.
        if (args != 1) return "shot takes one FILE.png";
        if (!endsWithPng(words[1])) return "screenshot file must end in .png";
        command->kind = ScriptRunner::Command::Kind::Shot;
        command->file = words[1];
        return "";
    }
    return "unknown command '" + verb + "'";
}

}  // namespace

// The text is written out by hand: a new command, or a change to kDefaultSwipeSeconds, must be
// repeated here.
const char* ScriptRunner::syntax() {
    return "  tap X Y                        a touch at a design point (800 x 1280 units)\n"
           "  swipe X1 Y1 X2 Y2 [SECONDS]    a drag, 0.2 s unless SECONDS says\n"
           "  key NAME                       a key: back, left, right, up, down, tab,\n"
           "                                 a letter or a digit\n"
           "  wait SECONDS                   runs the game for that long\n"
           "  shot FILE.png                  saves a screenshot\n"
           "  # ...                          a comment, alone or at the end of a line\n";
}

bool ScriptRunner::parse(const std::string& text, std::vector<Command>* commands,
                         std::string* error) {
    commands->clear();
    std::istringstream in(text);
    std::string raw;
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    for (int lineNumber = 1; std::getline(in, raw); ++lineNumber) {
        const std::string line = stripLine(raw);
        if (line.empty()) continue;
        // A fresh command for each line, so nothing carries over from the one before.
        Command command{};
        const std::string problem = parseLine(line, lineNumber, &command);
        if (!problem.empty()) {
            if (error) *error = "line " + std::to_string(lineNumber) + ": " + problem + ": " + line;
            // Commands from the good lines before are dropped, so a caller does not get half a
            // script.
            commands->clear();
            return false;
        }
        commands->push_back(command);
    }
    return true;
}

bool ScriptRunner::run(HeadlessDriver& driver, const std::string& text, std::string* error) {
    std::vector<Command> commands;
    if (!parse(text, &commands, error)) return false;
    for (const Command& c : commands) {
        switch (c.kind) {
            case Command::Kind::Tap:
                driver.tap(c.from);
                break;
            case Command::Kind::Swipe:
                driver.swipe(c.from, c.to, c.seconds);
                break;
            case Command::Kind::Key:
                driver.key(static_cast<EventKeyboard::KeyCode>(c.key));
                break;
            case Command::Kind::Wait:
                // Rounded to whole frames: at 1/60 s a frame, a wait of 0.005 s is 0.3 of a frame
                // and steps none.
                driver.stepSeconds(c.seconds);
                break;
            case Command::Kind::Shot:
                // A failed screenshot stops the script here; what was played before it stays done.
                if (!driver.getDirector()->screenshot(c.file)) {
                    if (error)
                        *error = "line " + std::to_string(c.line) + ": could not write " + c.file;
                    return false;
                }
                break;
        }
    }
    return true;
}

bool ScriptRunner::runFile(HeadlessDriver& driver, const std::string& path, std::string* error) {
    std::vector<unsigned char> bytes;
    std::string why;
    // A script over the limit is refused and not cut, since its first part alone could parse and
    // play as if complete.
    if (!FileUtils::readFile(path, kMaxScriptBytes, true, &bytes, &why)) {
        if (error) *error = "cannot read script " + path + ": " + why;
        return false;
    }
    return run(driver, std::string(bytes.begin(), bytes.end()), error);
}

}  // namespace engine
