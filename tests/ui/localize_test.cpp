/*
 * Checks how a language's dictionary is chosen, which font settings and texts come out of it, how
 * counts pick their plural form, and how a label hides its font corrections from its callers. The
 * fixture writes a few small dictionaries once for the suite and makes their directory the only
 * search path during each test. Load then sets the language in the environment and has the
 * localizer read again. Environment, search paths and localizer are shared by the whole program,
 * so the fixture puts them back after each test.
 */
#include "ui/localize.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/enviroment.h"
#include "cpt_file.h"
#include "data/crypt.h"
#include "engine/platform/file_utils.h"
#include "ui/localize_label.h"

namespace {

// An absolute path, so the font is found whatever the search paths are. The label test needs a
// real font file, since creation gives null without one.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Dictionaries are shipped enciphered, so the test writes them the same way.
void WriteDictionary(const std::string& dir, const std::string& language,
                     const std::string& entries) {
    // The entries go in as they are, so the caller must pass well-formed key and value pairs; an
    // empty string makes a valid dictionary with nothing in it.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
        "</dict></plist>\n";
    WriteCptFile(dir + language + ".xml.cpt", xml);
}

class Localize : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Crypt::InstallResourceCipher();
        // The process id keeps two runs at the same time from writing into, or removing, each
        // other's directory.
        dir = testing::TempDir() + "hophome_lang_" + std::to_string(::getpid()) + "/";
        engine::FileUtils::getInstance()->createDirectory(dir);
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
        WriteDictionary(dir, "en", "<key>play_now</key><string>Play Now</string>");
        WriteDictionary(dir, "de",
                        "<key>font_name</key><string>de.ttf</string>"
                        "<key>font_y</key><real>0.1</real><key>font_scale</key><real>1.2</real>"
                        "<key>play_now</key><string>Jetzt spielen</string>");
        // Leaves out font_scale, the start font's y and play_now on purpose, so that each missing
        // entry has to fall back in its own way.
        WriteDictionary(dir, "ja",
                        "<key>font_name</key><string>ja.ttf</string>"
                        "<key>startfont_name</key><string>jas.ttf</string>"
                        "<key>font_y</key><real>0.2</real>"
                        "<key>start_font_scale</key><real>0.8</real>"
                        "<key>stone_other</key><string>{n} ishi</string>");
        WriteDictionary(dir, "xx", "");  // a dictionary without entries
    }
    static void TearDownTestSuite() {
        // The files go first, because rmdir removes only an empty directory.
        for (const char* l : {"en", "de", "ja", "xx"}) ::unlink((dir + l + ".xml.cpt").c_str());
        ::rmdir(dir.c_str());
    }
    // Only this suite's dictionaries are found while a test runs (other suites
    // of the program add the shipped tree, which has a French one); the
    // search paths come back afterwards.
    void SetUp() override {
        saved_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({dir});
    }
    // The paths, the environment and the dictionary as they were: the scenes
    // of later tests draw with the shipped language's font.
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(saved_);
        *CEnviroment::Instance() = environment_;
        // Comes last: it reads the dictionary anew for the language and search paths restored just
        // above.
        CLocalize::Instance()->Reload();
    }
    static CLocalize* Load(const char* language) {
        CEnviroment::Instance()->Init("", "loc.test", "u", "loc.test", language);
        ::rmdir("loc.test");
        // The localizer is a single shared object that keeps its dictionary, so a new language in
        // the environment takes effect here.
        CLocalize::Instance()->Reload();
        return CLocalize::Instance();
    }
    // Static because the suite's set-up runs before a fixture object exists.
    static std::string dir;
    std::vector<std::string> saved_;
    // Copied while the fixture is being built, before Load can change the language.
    const CEnviroment environment_ = *CEnviroment::Instance();
};
std::string Localize::dir;

TEST_F(Localize, LanguagesFontsAndCorrections) {
    struct Case {
        const char* device;
        const char* loaded;
        bool localized;
        const char* font;
        const char* startFont;
        float fontY, fontScale, startY, startScale;
        const char* playNow;
    } cases[] = {
        {"en", "en", true, "font.ttf.cpt", "font.ttf.cpt", 0, 1, 0, 1, "Play Now"},
        {"fr", "en", false, "font.ttf.cpt", "font.ttf.cpt", 0, 1, 0, 1, "Play Now"},
        {"xx", "en", false, "font.ttf.cpt", "font.ttf.cpt", 0, 1, 0, 1, "Play Now"},
        {"de", "de", true, "de.ttf.cpt", "de.ttf.cpt", 0.1f, 1.2f, 0.1f, 1.2f, "Jetzt spielen"},
        {"ja", "ja", true, "ja.ttf.cpt", "jas.ttf.cpt", 0.2f, 1, 0.2f, 0.8f, "Play Now"},
    };
    // The order helps: ja comes right after de, so its font scale of 1 also shows that the 1.2
    // from de has not stayed behind.
    for (const auto& c : cases) {
        CLocalize* loc = Load(c.device);
        SCOPED_TRACE(c.device);
        EXPECT_EQ(loc->GetLanguage(), c.loaded);
        EXPECT_EQ(loc->IsLocalize(), c.localized);
        EXPECT_EQ(loc->GetFontName(), c.font);
        EXPECT_EQ(loc->GetStartFontName(), c.startFont);
        EXPECT_EQ(loc->GetEnFontName(), "font.ttf.cpt");
        EXPECT_EQ(loc->GetEnStartFontName(), "font.ttf.cpt");
        EXPECT_FLOAT_EQ(loc->GetFontY(), c.fontY);
        EXPECT_FLOAT_EQ(loc->GetFontScale(), c.fontScale);
        EXPECT_FLOAT_EQ(loc->GetStartFontY(), c.startY);
        EXPECT_FLOAT_EQ(loc->GetStartFontScale(), c.startScale);
        EXPECT_EQ(loc->ToStr("play_now", "Play Now"), c.playNow);
    }
}

TEST_F(Localize, LabelIsDrawnCorrectedAndReportsWhatWasSet) {
    CLocalizeLabel* label = CLocalizeLabel::createWithTTF(0.1f, 1.2f, engine::TTFConfig(kFont, 40),
                                                          "Hop", engine::TextHAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    label->setPosition(30, 100);
    // The shift is font y * font size * font scale: 0.1 * 40 * 1.2 = 4.8, added to the 100 that
    // was set. The getters still report 100.
    EXPECT_FLOAT_EQ(label->getDrawnY(), 104.8f);
    EXPECT_FLOAT_EQ(label->getPosition().y, 100.0f);
    EXPECT_FLOAT_EQ(label->getPosition().x, 30.0f);
    float x = 0, y = 0;
    label->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(y, 100.0f);
    label->setScale(2);
    EXPECT_FLOAT_EQ(label->getDrawnScaleX(), 2.4f);
    EXPECT_FLOAT_EQ(label->getScale(), 2.0f);
    // Through the engine's node interface, as layout code sees it.
    engine::Node* node = label;
    // Reading and writing back must not apply the correction twice. The getter gives 2, so 1 is
    // set and 1.2 drawn; had it given the drawn 2.4, the result would be 1.44.
    node->setScaleX(node->getScaleX() * 0.5f);
    EXPECT_FLOAT_EQ(label->getDrawnScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    // Moving x alone must leave y as it was, without adding the shift once more.
    node->setPositionX(50);
    EXPECT_FLOAT_EQ(label->getDrawnY(), 104.8f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100.0f);
    // Half the font size halves the shift to 0.1 * 20 * 1.2 = 2.4, counted from the position that
    // was set and not from the one drawn. The scale of 2 still set on y plays no part in it.
    label->setTTFConfig(engine::TTFConfig(kFont, 20));
    EXPECT_FLOAT_EQ(label->getDrawnY(), 102.4f) << "the shift follows the font size";
    EXPECT_EQ(label->getString(), "Hop");
}

TEST_F(Localize, LabelWithoutItsFontFileIsNull) {
    EXPECT_EQ(CLocalizeLabel::createWithTTF(engine::TTFConfig("no-such-font.ttf.cpt", 20), "x",
                                            engine::TextHAlignment::LEFT),
              nullptr);
}

// The counts players read, from the shipped dictionaries: every language says
// "1 move" and "2 moves" its own way, Russian in three forms.
TEST_F(Localize, ShippedDictionariesSayCountsInTheirPluralForms) {
    // Replaces the suite's own directory, so "en" and "de" now come from the built resources;
    // TearDown restores the paths.
    engine::FileUtils::getInstance()->setSearchPaths({std::string(HOPHOME_BINARY_DIR) + "/Resources"});
    // The Russian rows cover the rule's exceptions: 21 ends in 1 and takes the singular, but 11
    // and 111 end in 11 and take the form of 5. French uses the singular for 0, English the
    // plural.
    const struct {
        const char* language;
        long n;
        const char* moves;
    } cases[] = {
        {"en", 1, "1 move"},   {"en", 0, "0 moves"},  {"en", 2, "2 moves"},  {"de", 1, "1 Zug"},
        {"de", 4, "4 Züge"},   {"fr", 0, "0 coup"},   {"fr", 1, "1 coup"},   {"fr", 2, "2 coups"},
        {"es", 1, "1 paso"},   {"es", 3, "3 pasos"},  {"ru", 1, "1 ход"},    {"ru", 21, "21 ход"},
        {"ru", 2, "2 хода"},   {"ru", 4, "4 хода"},   {"ru", 22, "22 хода"}, {"ru", 5, "5 ходов"},
        {"ru", 11, "11 ходов"}, {"ru", 12, "12 ходов"}, {"ru", 14, "14 ходов"}, {"ru", 111, "111 ходов"},
    };
    for (const auto& c : cases) {
        CLocalize* loc = Load(c.language);
        // Stops the test here, since a language that fell back to English would only make the rows
        // after it fail for the wrong reason.
        ASSERT_EQ(loc->GetLanguage(), c.language);
        EXPECT_EQ(loc->ToCount("moves", c.n, "?"), c.moves) << c.language << " " << c.n;
    }
}

// A form the dictionary lacks falls back to its "other" form, then to the
// caller's text; every "{n}" is the number.
TEST_F(Localize, CountWithoutItsFormFallsBack) {
    CLocalize* loc = Load("ja");
    // The dictionary has stone_other alone, so even 1 ends there, with the number put in for
    // "{n}".
    EXPECT_EQ(loc->ToCount("stone", 1, "-"), "1 ishi");
    EXPECT_EQ(loc->ToCount("stone", 2, "-"), "2 ishi");
    // No form of "play" exists, so the caller's text is used and both marks in it are replaced; a
    // text without a mark, as in the next line, comes back unchanged.
    EXPECT_EQ(loc->ToCount("play", 1, "{n} x {n}"), "1 x 1");
    EXPECT_EQ(loc->ToCount("play", 3, "-"), "-");
    // A language without rules of its own gets "one" for 1 and "other" for 7. For Russian the sign
    // is ignored: -3 counts as 3, which is "few".
    EXPECT_STREQ(CLocalize::PluralCategory("xx", 1), "one");
    EXPECT_STREQ(CLocalize::PluralCategory("xx", 7), "other");
    EXPECT_STREQ(CLocalize::PluralCategory("ru", -3), "few");
}

}  // namespace
