/*
 * Reads a line-based text manifest into the lists of ArtManifest in a single pass. Load remembers
 * the last section header; entries such as images, sounds and keys go to their own lists whatever
 * the section, while other kinds pass through Expand and their frame names join the most recently
 * opened sheet. A header must therefore come before its frames. Load only appends, and after a
 * failure the entries read so far remain.
 */
#include "art_manifest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

std::vector<std::string> ArtManifest::Expand(const std::string& kind,
                                             const std::vector<std::string>& args) {
    std::vector<std::string> out;
    if (args.empty()) return out;
    const std::string& base = args[0];
    // A missing or non-numeric count becomes 0, so the counted kinds yield no names and Load
    // rejects the line.
    const int n = args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
    if (kind == "frame") {
        // The name is taken as written, so the manifest spells out its extension here.
        out.push_back(base);
    } else if (kind == "character") {
        // {"cat", "2"} gives cat_l_1.png, cat_l_2.png, then the same for r, u and d: eight names.
        for (const char* dir : {"l", "r", "u", "d"})
            for (int k = 1; k <= n; ++k)
                out.push_back(base + "_" + dir + "_" + std::to_string(k) + ".png");
    } else if (kind == "animation") {
        for (int k = 1; k <= n; ++k) out.push_back(base + "-" + std::to_string(k) + ".png");
    } else if (kind == "button") {
        for (int k = 1; k <= 3; ++k) out.push_back(base + std::to_string(k) + ".png");
    } else if (kind == "switch") {
        for (int k = 1; k <= n; ++k) out.push_back(base + std::to_string(k) + ".png");
    } else if (kind == "bar") {
        out.push_back(base + "1.png");
        out.push_back(base + "2.png");
    }
    return out;
}

bool ArtManifest::Load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string section, line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t") == std::string::npos ||
            line[line.find_first_not_of(" \t")] == '#')
            continue;
        // Headers and entries must start in the first column; an indented entry gets a kind that
        // matches nothing and fails.
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            std::vector<std::string> w = words(section);
            if (w.size() == 3 && w[0] == "sheet") sheets.push_back({w[1], w[2] == "listed", {}});
            // "[text]" has one word, so its base is "text"; "[text menu]" gives "menu".
            if (!w.empty() && w[0] == "text") textSheets.push_back({w.back(), {}});
            continue;
        }
        const size_t blank = line.find(' ');
        const std::string kind = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::vector<std::string> args = words(rest);
        if (kind == "charmap") {
            // The characters are the rest of the line after one blank; they may
            // begin with a blank themselves.
            CharMap m;
            // Parsed from rest, not args, because splitting into words would lose blanks among the
            // characters.
            std::istringstream fields(rest);
            fields >> m.file >> m.cellWidth >> m.cellHeight >> m.first;
            std::string tail;
            std::getline(fields, tail);
            // For "m.png 8 9 32  0" the tail is two blanks and 0; dropping the separator keeps "
            // 0".
            m.chars = tail.empty() ? "" : tail.substr(1);
            charMaps.push_back(m);
        } else if (kind == "image" && args.size() == 3) {
            // With a wrong argument count the line falls to the last branch, where Expand returns
            // nothing and loading fails.
            images.push_back({args[0], std::atoi(args[1].c_str()), std::atoi(args[2].c_str())});
        } else if (kind == "sound" && !args.empty()) {
            sounds.push_back(args[0]);
        } else if (kind == "font" && !args.empty()) {
            fonts.push_back(args[0]);
        } else if (kind == "document" && !args.empty()) {
            documents.push_back(args[0]);
        } else if (kind == "language" && !args.empty()) {
            languages.push_back(args[0]);
        } else if (kind == "key" && !args.empty()) {
            keys.push_back(args[0]);
        } else if (kind == "achievement" && !args.empty()) {
            achievements.push_back(std::atoi(args[0].c_str()));
        } else if (kind == "leaderboard" && !args.empty()) {
            leaderboards.push_back(std::atoi(args[0].c_str()));
        } else {
            std::vector<std::string> names = Expand(kind, args);
            const bool text = section == "text" || section.rfind("text ", 0) == 0;
            // A text section has already opened a text sheet, but a sheet header without three
            // words opens none, hence the empty check before back().
            if (names.empty() || (!text && (sheets.empty() || section.rfind("sheet ", 0) != 0))) {
                *error = "manifest: cannot read the line: " + line;
                return false;
            }
            std::vector<std::string>& into = text ? textSheets.back().frames : sheets.back().frames;
            into.insert(into.end(), names.begin(), names.end());
            // Names is not empty here, so each family has a first frame to compare with.
            if (kind == "character" || kind == "button") sameSize.push_back(names);
        }
    }
    return true;
}
