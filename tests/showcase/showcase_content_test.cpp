// The shipped start-screen content, as the build packed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/crypt.h"
#include "data/file_package.h"
#include "data/ini.h"
#include "engine/render/image.h"

namespace {

const std::string kResources = std::string(HOPHOME_BINARY_DIR) + "/Resources/";
const std::string kDownload = std::string(HOPHOME_BINARY_DIR) + "/showcase-download/";
const char* const kLanguages[] = {"en", "de", "fr", "es", "ru"};

struct Game {
    std::string icon, name, info, appid;
    bool operator==(const Game& o) const { return icon == o.icon && appid == o.appid; }
};

std::vector<Game> Games(CIni& document, const char* language) {
    std::vector<Game> games;
    CSection* section = document.GetSection(language);
    if (!section) return games;
    for (CRecord* r = section->First(); r; r = section->Next())
        games.push_back(
            {r->ToString("icon"), r->ToString("name"), r->ToString("info"), r->ToString("appid")});
    return games;
}

TEST(ShowcaseContent, ThisGamesTileHasAnIconAndATitleInEveryLanguage) {
    CFilePackage me;
    ASSERT_TRUE(me.Load(kResources + "me.pkg"));
    const std::vector<unsigned char>* icon = me.Get("icon.png");
    ASSERT_NE(icon, nullptr);
    engine::Image image;
    ASSERT_TRUE(image.initWithImageData(icon->data(), icon->size()));
    EXPECT_EQ(image.getBitsPerPixel(), 32);
    CIni names(&me, "name.xml");
    for (const char* language : kLanguages) {
        CSection* section = names.GetSection(language);
        ASSERT_NE(section, nullptr) << language;
        ASSERT_NE(section->First(), nullptr) << language;
        EXPECT_FALSE(section->First()->ToString("name").empty()) << language;
    }
}

TEST(ShowcaseContent, ShowcasesListTheSameUsableGamesInEveryLanguage) {
    const struct {
        std::string path;
        int version;
        size_t minGames, maxGames;
    } showcases[] = {{kResources + "startitems.pkg", 1, 8, 12},
                     {kDownload + "startitems.pkg", 2, 6, 12}};
    for (const auto& s : showcases) {
        CFilePackage package;
        ASSERT_TRUE(package.Load(s.path)) << s.path;
        CIni document(&package, "zzz.xml");
        CSection* info = document.GetSection("Info");
        ASSERT_TRUE(info && info->First()) << s.path;
        EXPECT_EQ(info->First()->ToInt("version"), s.version) << s.path;
        const std::vector<Game> english = Games(document, "en");
        EXPECT_GE(english.size(), s.minGames) << s.path;
        EXPECT_LE(english.size(), s.maxGames) << s.path;
        for (const char* language : kLanguages) {
            const std::vector<Game> games = Games(document, language);
            EXPECT_EQ(games, english) << s.path << " " << language;
            for (const Game& g : games) {
                EXPECT_FALSE(g.name.empty() || g.info.empty()) << g.appid << " " << language;
                // The maker's games, never this one.
                EXPECT_EQ(g.appid.rfind("com.thistlewick.", 0), 0u) << g.appid;
            }
        }
        for (const Game& g : english) {
            const std::vector<unsigned char>* bytes = package.Get(g.icon);
            ASSERT_NE(bytes, nullptr) << s.path << " " << g.icon;
            engine::Image icon;
            ASSERT_TRUE(icon.initWithImageData(bytes->data(), bytes->size())) << g.icon;
            EXPECT_EQ(icon.getBitsPerPixel(), 32) << g.icon << ": an alpha atlas refuses it";
        }
    }
    // The host copies the downloaded document beside the package; both name
    // the same version.
    Crypt::InstallResourceCipher();
    CIni downloaded(kDownload + "zzz.txt");
    CSection* info = downloaded.GetSection("Info");
    ASSERT_TRUE(info && info->First());
    EXPECT_EQ(info->First()->ToInt("version"), 2);
}

}  // namespace
