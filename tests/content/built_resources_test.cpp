// Checks the built resource tree (build/Resources) against the art manifest:
// every name the game asks for is there, in the sheets loaded for every
// language, readable the way the game reads it (deciphered through FileUtils).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "art_manifest.h"
#include "data/crypt.h"
#include "data/ini.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/plist.h"
#include "engine/render/image.h"

namespace {

const std::string kResources = std::string(HOPHOME_BINARY_DIR) + "/Resources";

std::string Field(const engine::ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

class BuiltResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Crypt::InstallResourceCipher();
        engine::Image::initDecoders();
    }

    void SetUp() override {
        engine::FileUtils::getInstance()->setSearchPaths({kResources});
        std::string error;
        ASSERT_TRUE(
            manifest.Load(std::string(HOPHOME_SOURCE_DIR) + "/assets/art/manifest.txt", &error))
            << error;
    }

    void TearDown() override { engine::FileUtils::getInstance()->setSearchPaths({}); }

    static std::vector<unsigned char> Read(const std::string& name) {
        return engine::FileUtils::getInstance()->getDataFromFile(name);
    }

    // The frames of one sheet as the splash loads it (N.plist.cpt with the
    // image N.F.cpt); fails the test on a sheet that does not hold together.
    static std::set<std::string> SheetFrames(
        const std::string& name, const std::string& format = "png",
        std::map<std::string, std::pair<int, int>>* sizes = nullptr) {
        std::set<std::string> frames;
        engine::ValueMap plist = engine::getValueMapFromFile(name + ".plist.cpt");
        const engine::ValueMap& list = plist["frames"].asValueMap();
        EXPECT_FALSE(list.empty()) << name << ".plist.cpt has no frames";
        engine::Image image;
        EXPECT_TRUE(image.initWithImageFile(name + "." + format + ".cpt"))
            << name << "." << format << ".cpt";
        int w = 0, h = 0;
        std::sscanf(Field(plist["metadata"].asValueMap(), "size").c_str(), "{%d,%d}", &w, &h);
        EXPECT_EQ(image.getWidth(), w) << name;
        EXPECT_EQ(image.getHeight(), h) << name;
        for (const auto& [frame, info] : list) {
            int x = -1, y = -1, fw = 0, fh = 0;
            std::sscanf(Field(info.asValueMap(), "frame").c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &fw,
                        &fh);
            EXPECT_TRUE(x >= 0 && y >= 0 && fw > 0 && fh > 0 && x + fw <= w && y + fh <= h)
                << frame << " lies outside " << name;
            frames.insert(frame);
            if (sizes) (*sizes)[frame] = {fw, fh};
        }
        return frames;
    }

    // The sheets the splash requests on a device of this language: the
    // "resource" section, then the language's own section or else "en".
    static std::vector<std::pair<std::string, std::string>> SheetsFor(const std::string& language) {
        CIni res("res.txt");
        std::vector<std::pair<std::string, std::string>> sheets;
        auto walk = [&](CSection* section) {
            if (!section) return false;
            for (CRecord* r = section->First(); r; r = section->Next()) {
                std::string name = r->ToString("name"), format = r->ToString("format");
                if (name.empty()) break;
                sheets.emplace_back(name, format.empty() ? "png" : format);
            }
            return true;
        };
        walk(res.GetSection("resource"));
        if (!walk(res.GetSection(language))) walk(res.GetSection("en"));
        return sheets;
    }

    ArtManifest manifest;
};

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Every frame of the listed sheets and of the text sheet is in the cache once
// the splash has loaded a device's sheets, for each shipped language and for
// one that falls back to English; no two loaded sheets share a frame name (the
// second would silently replace the first in the frame cache).
TEST_F(BuiltResources, EveryFrameIsLoadedForEveryLanguage) {
    std::vector<std::string> languages = manifest.languages;
    languages.push_back("it");  // no section of its own: the English sheets
    for (const std::string& language : languages) {
        SCOPED_TRACE("language " + language);
        std::map<std::string, std::string> owner;
        std::vector<std::string> clashes;
        for (const auto& [sheet, format] : SheetsFor(language))
            for (const std::string& frame : SheetFrames(sheet, format))
                if (!owner.emplace(frame, sheet).second)
                    clashes.push_back(frame + " (" + sheet + ")");
        EXPECT_TRUE(clashes.empty()) << "frames in two loaded sheets: " << Join(clashes);

        std::vector<std::string> missing;
        for (const ArtManifest::Sheet& sheet : manifest.sheets)
            if (sheet.listed)
                for (const std::string& frame : sheet.frames)
                    if (!owner.count(frame)) missing.push_back(frame);
        const std::string sheetLanguage =
            std::count(manifest.languages.begin(), manifest.languages.end(), language)
                ? language
                : std::string("en");
        for (const ArtManifest::TextSheet& text : manifest.textSheets)
            for (const std::string& frame : text.frames) {
                auto it = owner.find(frame);
                const std::string want = text.base + "_" + sheetLanguage;
                if (it == owner.end() || it->second != want)
                    missing.push_back(frame + " (from " + want + ")");
            }
        EXPECT_TRUE(missing.empty()) << "missing frames: " << Join(missing);
    }
}

// The logo sheet and the start screen's sheet are loaded by name by their
// scenes, outside res.txt.
TEST_F(BuiltResources, FixedSheetsHoldTheirFrames) {
    for (const ArtManifest::Sheet& sheet : manifest.sheets) {
        if (sheet.listed) continue;
        std::set<std::string> frames = SheetFrames(sheet.name);
        std::vector<std::string> missing;
        for (const std::string& frame : sheet.frames)
            if (!frames.count(frame)) missing.push_back(frame);
        EXPECT_TRUE(missing.empty()) << sheet.name << " lacks " << Join(missing);
    }
}

// A character's frames all have one size, because its collision box is its
// frame's size; a button's three states too, because they are drawn in one
// place. A frame trimmed differently from its family would break either.
TEST_F(BuiltResources, FamiliesShareOneFrameSize) {
    std::map<std::string, std::pair<int, int>> sizes;
    for (const auto& [sheet, format] : SheetsFor("en")) SheetFrames(sheet, format, &sizes);
    for (const ArtManifest::Sheet& sheet : manifest.sheets)
        if (!sheet.listed) SheetFrames(sheet.name, "png", &sizes);
    for (const std::vector<std::string>& family : manifest.sameSize) {
        ASSERT_TRUE(sizes.count(family[0])) << family[0];
        for (const std::string& frame : family)
            EXPECT_EQ(sizes[frame], sizes[family[0]])
                << frame << " differs in size from " << family[0];
    }
}

TEST_F(BuiltResources, ResourceListNamesEveryListedSheetAndLanguage) {
    std::vector<std::string> resource;
    for (const auto& [sheet, format] : SheetsFor("no-such-language")) resource.push_back(sheet);
    for (const ArtManifest::Sheet& sheet : manifest.sheets) {
        const bool inList = std::count(resource.begin(), resource.end(), sheet.name) > 0;
        EXPECT_EQ(sheet.listed, inList) << sheet.name;
    }
    CIni res("res.txt");
    for (const std::string& language : manifest.languages) {
        CSection* section = res.GetSection(language);
        ASSERT_NE(section, nullptr) << "res.txt has no section " << language;
        std::vector<std::string> names;
        for (CRecord* r = section->First(); r; r = section->Next())
            names.push_back(r->ToString("name"));
        std::vector<std::string> want;
        for (const ArtManifest::TextSheet& text : manifest.textSheets)
            want.push_back(text.base + "_" + language);
        EXPECT_EQ(names, want) << language;
    }
}

// Each map has a cell, with something drawn in it, for every character the
// code draws with it, in character-code order from its first character.
TEST_F(BuiltResources, CharacterMapsHaveACellForEveryCharacterDrawn) {
    ASSERT_FALSE(manifest.charMaps.empty());
    for (const ArtManifest::CharMap& map : manifest.charMaps) {
        SCOPED_TRACE(map.file);
        engine::Image image;
        ASSERT_TRUE(image.initWithImageFile(map.file + ".cpt"));
        ASSERT_EQ(image.getBitsPerPixel(), 32);
        ASSERT_EQ(image.getWidth() % map.cellWidth, 0);
        ASSERT_EQ(image.getHeight() % map.cellHeight, 0);
        const int columns = image.getWidth() / map.cellWidth;
        const int cells = columns * (image.getHeight() / map.cellHeight);
        for (unsigned char c : map.chars) {
            const int index = c - map.first;
            ASSERT_TRUE(index >= 0 && index < cells) << "no cell for '" << c << "'";
            const int x0 = (index % columns) * map.cellWidth,
                      y0 = (index / columns) * map.cellHeight;
            int ink = 0;
            for (int y = y0; y < y0 + map.cellHeight; ++y)
                for (int x = x0; x < x0 + map.cellWidth; ++x)
                    ink +=
                        image.getData()[(static_cast<size_t>(y) * image.getWidth() + x) * 4 + 3] >
                        128;
            if (c == ' ') {
                EXPECT_EQ(ink, 0) << "the blank is not blank";
            } else {
                EXPECT_GT(ink, 8) << "nothing drawn for '" << c << "'";
            }
        }
    }
}

TEST_F(BuiltResources, ImagesDecodeAtTheirSize) {
    for (const ArtManifest::Image& im : manifest.images) {
        SCOPED_TRACE(im.file);
        std::vector<unsigned char> bytes = Read(im.file + ".cpt");
        ASSERT_GT(bytes.size(), 4u);
        const bool jpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
        const bool png = bytes[0] == 0x89 && bytes[1] == 'P';
        EXPECT_TRUE(
            im.file.size() > 4 && im.file.compare(im.file.size() - 4, 4, ".jpg") == 0 ? jpeg : png);
        engine::Image image;
        ASSERT_TRUE(image.initWithImageData(bytes.data(), bytes.size()));
        EXPECT_EQ(image.getWidth(), im.width);
        EXPECT_EQ(image.getHeight(), im.height);
    }
}

TEST_F(BuiltResources, SoundsShipAsPlainMp3) {
    for (const std::string& sound : manifest.sounds) {
        std::vector<unsigned char> bytes = Read(sound);
        ASSERT_GT(bytes.size(), 512u) << sound;
        const bool id3 = bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3';
        const bool sync = bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
        EXPECT_TRUE(id3 || sync) << sound << " is not an MP3 stream";
    }
}

TEST_F(BuiltResources, FontsDecipherWithTheirLicenceBeside) {
    for (const std::string& font : manifest.fonts) {
        std::vector<unsigned char> bytes = Read(font + ".cpt");
        ASSERT_GT(bytes.size(), 1024u) << font;
        EXPECT_TRUE(bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 0 && bytes[3] == 0)
            << font << " is not TrueType";
        EXPECT_FALSE(Read(font + ".LICENSE.txt").empty()) << font;
    }
}

// Every dictionary holds the keys the code reads, and the fonts it names ship.
TEST_F(BuiltResources, DictionariesHoldEveryKey) {
    for (const std::string& language : manifest.languages) {
        engine::ValueMap dict = engine::getValueMapFromFile(language + ".xml.cpt");
        for (const std::string& key : manifest.keys)
            EXPECT_TRUE(dict.count(key)) << language << ".xml lacks " << key;
        for (const char* key : {"font_name", "startfont_name"}) {
            if (dict.count(key)) {
                EXPECT_FALSE(Read(dict[key].asString() + ".cpt").empty())
                    << language << ": " << key;
            }
        }
        EXPECT_FALSE(dict["play_now"].asString().empty()) << language;
    }
}

TEST_F(BuiltResources, DocumentsDecipherAndIdTableIsComplete) {
    for (const std::string& doc : manifest.documents)
        EXPECT_FALSE(Read(doc + ".cpt").empty()) << doc;
    CIni la("la.txt");
    auto ids = [&](const char* name) {
        std::map<int, std::string> table;
        CSection* section = la.GetSection(name);
        for (CRecord* r = section ? section->First() : nullptr; r; r = section->Next())
            table[r->ToInt("id")] = r->ToString("val");
        return table;
    };
    std::map<int, std::string> boards = ids("Leaderboard"), achievements = ids("Achievement");
    std::set<std::string> seen;
    for (int id : manifest.leaderboards) {
        EXPECT_FALSE(boards[id].empty()) << "leaderboard " << id;
        seen.insert(boards[id]);
    }
    for (int id : manifest.achievements) {
        EXPECT_FALSE(achievements[id].empty()) << "achievement " << id;
        seen.insert(achievements[id]);
    }
    EXPECT_EQ(seen.size(), manifest.leaderboards.size() + manifest.achievements.size())
        << "service ids repeat";
}

}  // namespace
