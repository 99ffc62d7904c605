// Reads the game's sources. Checks the names the code asks for against the
// art manifest: every frame, animation, character, button, image, character
// map, sound and sheet named by a literal in src/ must be one the manifest
// lists (and the manifest is checked against the built resources by
// built_resources_test.cpp). Checks that the includes of src/ follow the
// layers docs/ARCHITECTURE.md allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "art_manifest.h"

namespace {

namespace fs = std::filesystem;

struct Known {
    std::set<std::string> frames;  // every frame of every sheet, any language
    std::set<std::string> images;  // separate images and character maps
    std::set<std::string> sounds;
    std::set<std::string> sheets;
    std::map<std::string, ArtManifest::CharMap> charMaps;
};

bool IsImageName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cpt") == 0)
        name.resize(name.size() - 4);
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        const size_t n = std::strlen(ext);
        if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) return true;
    }
    return false;
}

// A string literal in a source text: its text and where its quotes are.
struct Literal {
    std::string text;
    size_t open = 0, close = 0;
};

// The string literals of a source text, comments skipped (escaped quotes
// inside are skipped too; a character literal such as '"' is not a string).
std::vector<Literal> Literals(const std::string& src) {
    std::vector<Literal> out;
    for (size_t i = 0; i < src.size(); ++i) {
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
            continue;
        }
        if (src[i] == '\'') {
            i += (i + 1 < src.size() && src[i + 1] == '\\') ? 3 : 2;
            continue;
        }
        if (src[i] != '"') continue;
        Literal lit;
        lit.open = i;
        for (++i; i < src.size() && src[i] != '"' && src[i] != '\n'; ++i) {
            if (src[i] == '\\') ++i;
            if (i < src.size()) lit.text += src[i];
        }
        lit.close = i;
        out.push_back(lit);
    }
    return out;
}

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
}

// The name of the call whose first argument starts at pos, as in
// Name("..."; empty when pos does not open a call's first argument.
std::string CallBefore(const std::string& text, size_t pos) {
    size_t i = pos;
    while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1]))) --i;
    if (i == 0 || text[i - 1] != '(') return "";
    --i;
    while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1]))) --i;
    size_t end = i;
    while (i > 0 && IsIdentifierChar(text[i - 1])) --i;
    return text.substr(i, end - i);
}

// Whether the literal at pos is the second argument of a call of name.
bool SecondArgumentOf(const std::string& text, size_t pos, const std::string& name) {
    size_t i = pos;
    while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1]))) --i;
    if (i == 0 || text[i - 1] != ',') return false;
    --i;
    while (i > 0 && text[i - 1] != '(') {
        if (text[i - 1] == ')' || text[i - 1] == ',' || text[i - 1] == '"') return false;
        --i;
    }
    return i > 0 && CallBefore(text, i) == name;
}

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// A file name of the form letters/digits/_/- then the suffix, not starting
// with a digit or a dot (so "1.png" and ".png" suffix pieces are no names).
bool IsFileName(const std::string& s, const char* suffix) {
    if (!EndsWith(s, suffix) || s.empty() ||
        !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (size_t i = 0; i + std::strlen(suffix) < s.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != '_' && s[i] != '-')
            return false;
    return true;
}

// Whether the name asked for by one kind of call resolves by that call's
// naming convention; the convention is named in *why when it does not.
bool Resolves(const Known& k, const std::string& call, const std::string& name, std::string* why) {
    auto frame = [&](const std::string& f) { return k.frames.count(f) > 0; };
    if (call == "AddSprite") {
        *why = IsImageName(name) ? "image file" : "frame " + name + ".png";
        return IsImageName(name) ? k.images.count(name) > 0 : frame(name + ".png");
    }
    if (call == "AddMenuItem" || call == "CMenuItemFrame::Create" || call == "CMenuItemFrame") {
        *why =
            IsImageName(name) ? "image file" : "button frame " + name + "1.png or " + name + ".png";
        return IsImageName(name) ? k.images.count(name) > 0
                                 : frame(name + "1.png") || frame(name + ".png");
    }
    if (call == "AddSwitchMenuItem" || call == "itemFromFrameName") {
        *why = "switch frames " + name + "1.png (or " + name + "11.png) and " + name + "2.png";
        return (frame(name + "11.png") || frame(name + "1.png")) && frame(name + "2.png");
    }
    if (call == "GetFrames" || call == "SetAnimation") {
        *why = "animation " + name + "-1.png or frame " + name + ".png";
        return frame(name + "-1.png") || frame(name + ".png");
    }
    if (call == "GetCharFrames" || call == "Animal") {
        *why = "character frames " + name + "_<l|r|u|d>_1.png";
        return frame(name + "_l_1.png") || frame(name + "_r_1.png") || frame(name + "_u_1.png") ||
               frame(name + "_d_1.png");
    }
    if (call == "GetFrame" || call == "SetDisplayFile") {
        *why = "frame " + name + ".png";
        return frame(name + ".png");
    }
    if (call == "CProgressBar::Create") {
        *why = "bar frames " + name + "1.png and " + name + "2.png";
        return frame(name + "1.png") && frame(name + "2.png");
    }
    if (call == "CPageLabel::Create") {
        *why = "page dots " + name + "-1.png and " + name + "-2.png";
        return frame(name + "-1.png") && frame(name + "-2.png");
    }
    *why = "unknown call";
    return false;
}

class CodeNames : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(
            manifest.Load(std::string(HOPHOME_SOURCE_DIR) + "/assets/art/manifest.txt", &error))
            << error;
        for (const ArtManifest::Sheet& s : manifest.sheets) {
            known.frames.insert(s.frames.begin(), s.frames.end());
            known.sheets.insert(s.name);
        }
        for (const ArtManifest::TextSheet& t : manifest.textSheets)
            known.frames.insert(t.frames.begin(), t.frames.end());
        for (const ArtManifest::Image& im : manifest.images) known.images.insert(im.file);
        for (const ArtManifest::CharMap& m : manifest.charMaps) {
            known.images.insert(m.file);
            known.charMaps[m.file] = m;
        }
        known.sounds.insert(manifest.sounds.begin(), manifest.sounds.end());
        for (const char* area : {"app", "game", "ui", "res"}) {
            const fs::path dir = fs::path(HOPHOME_SOURCE_DIR) / "src" / area;
            if (!fs::is_directory(dir)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(dir)) {
                const std::string ext = entry.path().extension().string();
                if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                    sources.push_back(entry.path());
            }
        }
        std::sort(sources.begin(), sources.end());
    }

    // Every string literal of every source, with "file:line" and the text.
    template <typename F>
    void ForEachLiteral(F visit) {
        for (const fs::path& file : sources) {
            std::ifstream in(file);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            const std::string name = fs::relative(file, HOPHOME_SOURCE_DIR).string();
            for (const Literal& lit : Literals(text)) {
                const long line =
                    1 + std::count(text.begin(), text.begin() + static_cast<long>(lit.open), '\n');
                visit(name + ":" + std::to_string(line), text, lit);
            }
        }
    }

    ArtManifest manifest;
    Known known;
    std::vector<fs::path> sources;
};

// Names passed as literals to the calls that fetch art by a naming convention.
TEST_F(CodeNames, ArtFetchedByConventionIsInTheManifest) {
    const std::set<std::string> calls = {"AddSprite",          "AddMenuItem",
                                         "AddSwitchMenuItem",  "GetFrames",
                                         "GetCharFrames",      "GetFrame",
                                         "SetAnimation",       "SetDisplayFile",
                                         "itemFromFrameName",  "CProgressBar::Create",
                                         "CPageLabel::Create", "CMenuItemFrame::Create"};
    int checked = 0;
    ForEachLiteral([&](const std::string& where, const std::string& text, const Literal& lit) {
        std::string call = CallBefore(text, lit.open);
        if (!calls.count(call)) {
            if (!SecondArgumentOf(text, lit.open, "Animal")) return;
            call = "Animal";
        }
        ++checked;
        std::string why;
        if (!Resolves(known, call, lit.text, &why))
            ADD_FAILURE() << where << " " << call << "(\"" << lit.text << "\"): no " << why;
    });
    EXPECT_GT(checked, 0) << "the scan found no art fetched by a naming convention in src/";
}

// Any literal that names a picture file or a sound: a frame, image, character
// map or sheet image the manifest lists. Suffix pieces ("1.png", ".png") are
// not names; "icon.png" is an entry inside the showcase packages, not art.
TEST_F(CodeNames, PictureAndSoundLiteralsAreInTheManifest) {
    const std::set<std::string> packageEntries = {"icon.png"};
    ForEachLiteral([&](const std::string& where, const std::string&, const Literal& lit) {
        const std::string& name = lit.text;
        if (IsFileName(name, ".png") || IsFileName(name, ".jpg")) {
            const std::string base = name.substr(0, name.rfind('.'));
            if (!known.frames.count(name) && !known.images.count(name) &&
                !known.sheets.count(base) && !packageEntries.count(name))
                ADD_FAILURE() << "not in the manifest: " << where << " \"" << name << "\"";
        } else if (IsFileName(name, ".mp3") && !known.sounds.count(name)) {
            ADD_FAILURE() << "not in the manifest: " << where << " \"" << name << "\"";
        }
    });
}

// A character map named with its cell size and first character must match the
// manifest (and so the built image): a wrong cell size shifts every glyph.
TEST_F(CodeNames, CharacterMapGeometryMatchesTheManifest) {
    ForEachLiteral([&](const std::string& where, const std::string& text, const Literal& lit) {
        if (!IsFileName(lit.text, ".png")) return;
        // "map.png", W, H, 'c'
        int w = 0, h = 0, used = 0;
        char quote[4] = {0};
        const std::string rest = text.substr(lit.close + 1, 40);
        if (std::sscanf(rest.c_str(), " , %d , %d , '%3[^']'%n", &w, &h, quote, &used) < 3 ||
            used == 0)
            return;
        auto it = known.charMaps.find(lit.text);
        if (it == known.charMaps.end()) {
            ADD_FAILURE() << where << ": " << lit.text << " is not a character map of the manifest";
            return;
        }
        const int first = quote[0] == '\\' ? quote[1] : static_cast<unsigned char>(quote[0]);
        EXPECT_EQ(w, it->second.cellWidth) << where;
        EXPECT_EQ(h, it->second.cellHeight) << where;
        EXPECT_EQ(first, it->second.first) << where;
    });
}

// The quoted includes of one source: (line, path as written). Reuses the
// literal scanner, so includes inside comments do not count.
std::vector<std::pair<long, std::string>> QuotedIncludes(const std::string& text) {
    std::vector<std::pair<long, std::string>> out;
    for (const Literal& lit : Literals(text)) {
        size_t start = text.rfind('\n', lit.open);
        start = start == std::string::npos ? 0 : start + 1;
        std::string before = text.substr(start, lit.open - start);
        before.erase(std::remove_if(before.begin(), before.end(),
                                    [](unsigned char c) { return std::isspace(c); }),
                     before.end());
        if (before != "#include") continue;
        out.emplace_back(
            1 + std::count(text.begin(), text.begin() + static_cast<long>(lit.open), '\n'),
            lit.text);
    }
    return out;
}

// The backticked words of a markdown table cell.
std::vector<std::string> Backticked(const std::string& cell) {
    std::vector<std::string> out;
    for (size_t a = cell.find('`'); a != std::string::npos; a = cell.find('`', a + 1)) {
        const size_t b = cell.find('`', a + 1);
        if (b == std::string::npos) break;
        out.push_back(cell.substr(a + 1, b - a - 1));
        a = b;
    }
    return out;
}

// What docs/ARCHITECTURE.md allows: per folder the folders it may include,
// per file the headers of higher layers it may also include.
struct Layers {
    std::map<std::string, std::set<std::string>> folders;
    std::map<std::string, std::set<std::string>> files;

    bool Load(const fs::path& doc) {
        std::ifstream in(doc);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] != '|') continue;
            std::vector<std::string> cells;
            for (size_t a = 1, b; (b = line.find('|', a)) != std::string::npos; a = b + 1)
                cells.push_back(line.substr(a, b - a));
            if (cells.size() < 2) continue;
            const std::vector<std::string> from = Backticked(cells[0]);
            const std::vector<std::string> to = Backticked(cells[1]);
            if (from.size() != 1 || to.empty()) continue;  // headings and rules
            auto& row = from[0].find('/') == std::string::npos ? folders[from[0]] : files[from[0]];
            row.insert(to.begin(), to.end());
        }
        return !folders.empty();
    }
};

// The folder under src/ that an include names (or that the including file's
// own directory resolves it to), or "" when it is outside src/.
std::string IncludedFolder(const fs::path& src, const fs::path& file, const std::string& include) {
    fs::path target = fs::path(include).lexically_normal();
    const fs::path besideFile = (file.parent_path() / include).lexically_normal();
    if (fs::exists(besideFile)) target = fs::relative(besideFile, src);
    const std::string first = target.begin() == target.end() ? "" : target.begin()->string();
    return fs::is_directory(src / first) && first != ".." ? first : "";
}

TEST(Layering, IncludesFollowTheDocumentedLayers) {
    const fs::path root(HOPHOME_SOURCE_DIR);
    const fs::path src = root / "src";
    Layers layers;
    ASSERT_TRUE(layers.Load(root / "docs" / "ARCHITECTURE.md"))
        << "no layer table in docs/ARCHITECTURE.md";
    int edges = 0;
    std::map<std::string, std::set<std::string>> used;  // the exceptions some include needs
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
        const fs::path rel = fs::relative(entry.path(), root);
        const std::string folder = std::next(rel.begin())->string();
        ASSERT_TRUE(layers.folders.count(folder))
            << "src/" << folder << " is not in the layer table of docs/ARCHITECTURE.md";
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        for (const auto& [line, include] : QuotedIncludes(text)) {
            const std::string to = IncludedFolder(src, entry.path(), include);
            if (to.empty() || to == folder) continue;
            ++edges;
            if (layers.folders[folder].count(to)) continue;
            const auto fileRow = layers.files.find(rel.string());
            if (fileRow != layers.files.end() && fileRow->second.count(include)) {
                used[rel.string()].insert(include);
                continue;
            }
            ADD_FAILURE() << rel.string() << ":" << line << " includes \"" << include
                          << "\": " << folder << " may not include " << to
                          << " (docs/ARCHITECTURE.md)";
        }
        if (folder != "engine" && text.find("#include <SDL") != std::string::npos)
            ADD_FAILURE() << rel.string() << " includes SDL; only src/engine may";
    }
    EXPECT_GT(edges, 0) << "the scan found no include between the folders of src/";
    // An exception no include needs any more would let that edge come back unseen.
    for (const auto& [file, includes] : layers.files)
        for (const std::string& include : includes)
            if (!used[file].count(include))
                ADD_FAILURE() << "docs/ARCHITECTURE.md lets " << file << " include \"" << include
                              << "\", which it does not (or may anyway): "
                              << "remove it from the table";
}

}  // namespace
