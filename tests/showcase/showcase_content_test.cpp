// The shipped start-screen content, as the build packed it.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/kept_state.h"
#include "app/enviroment.h"
#include "data/crypt.h"
#include "data/file_package.h"
#include "data/ini.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "ui/localize.h"
#include "ui/showcase_section.h"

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

// The start screen's language for the life of one value: the device language
// as the host reports it and the dictionary read for it.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const char* language) {
        env_->Init("", "", "", "", language);
        CLocalize::Instance()->Reload();
    }
    ~ScopedLanguage() {
        env_->Init(storage_.c_str(), package_.c_str(), user_.c_str(), app_.c_str(),
                   language_.c_str());
        CLocalize::Instance()->Reload();
    }

private:
    CEnviroment* env_ = CEnviroment::Instance();
    const std::string storage_ = env_->GetExternalStorageDir(), package_ = env_->GetPackageName(),
                      user_ = env_->GetUserID(), app_ = env_->GetAppID(),
                      language_ = env_->GetLanguage();
};

// A shipped (enciphered) font opened at one size; its bytes live with it.
struct Font {
    std::vector<unsigned char> bytes;
    TTF_Font* font = nullptr;
    Font(const std::string& name, int points)
        : bytes(engine::FileUtils::getInstance()->getDataFromFile(name)) {
        if (bytes.empty() || (!TTF_WasInit() && TTF_Init() != 0)) return;
        font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                              points);
    }
    ~Font() {
        if (font) TTF_CloseFont(font);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
};

// The leftmost column of a wrapped, centred text that holds any ink.
int LeftmostInk(TTF_Font* font, const std::string& text, int wrapWidth) {
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* wrapped =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{0, 0, 0, 255}, wrapWidth);
    SDL_Surface* rgba =
        wrapped ? SDL_ConvertSurfaceFormat(wrapped, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(wrapped);
    if (!rgba) return -1;
    int left = rgba->w;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < left; ++x)
            if (row[x * 4 + 3] != 0) left = x;
    }
    SDL_FreeSurface(rgba);
    return left;
}

// Under each icon of the strip the title wraps at 126 at size 22, and a second
// line runs into the page dots. The featured tile's description wraps at 540
// at size 36, centred right of the tile's icon, whose frame covers the first
// 9 columns of those 540: a line wider than 504 runs under it or crowds it.
// Measured in the font the start screen picks for each language, as the game
// reads the document.
TEST(ShowcaseContent, TitlesFitOneLineUnderTheirIconsAndDescriptionsClearTheTilesIcon) {
    constexpr int kTitlePoints = 22, kTitleWidth = 126;
    constexpr int kInfoPoints = 36, kInfoWidth = 540, kInfoClear = 18;
    const kept::SearchPaths paths;
    Crypt::InstallResourceCipher();
    engine::FileUtils::getInstance()->addSearchPath(kResources);
    for (const std::string& path : {kResources + "startitems.pkg", kDownload + "startitems.pkg"}) {
        CFilePackage package;
        ASSERT_TRUE(package.Load(path)) << path;
        CIni document(&package, "zzz.xml");
        for (const char* language : kLanguages) {
            ScopedLanguage shown(language);
            std::string fontName;
            CSection* section = ChooseShowcaseSection(document, &fontName);
            ASSERT_NE(section, nullptr) << path << " " << language;
            ASSERT_EQ(section->GetName(), language) << path << ": no dictionary for it";
            Font title(fontName, kTitlePoints), info(fontName, kInfoPoints);
            ASSERT_TRUE(title.font && info.font) << fontName << ": " << TTF_GetError();
            for (CRecord* r = section->First(); r; r = section->Next()) {
                const std::string name = r->ToString("name");
                const std::string where = path + " " + language + " \"" + name + "\"";
                EXPECT_EQ(name.find_first_of("\n\r\t"), std::string::npos) << where;
                EXPECT_EQ(name.find("  "), std::string::npos) << where;
                int w = 0, h = 0;
                ASSERT_EQ(TTF_SizeUTF8(title.font, name.c_str(), &w, &h), 0) << where;
                EXPECT_LE(w, kTitleWidth) << where;
                const std::string text = r->ToString("info");
                EXPECT_GE(LeftmostInk(info.font, text, kInfoWidth), kInfoClear)
                    << where << ": " << text;
            }
        }
    }
}

}  // namespace
