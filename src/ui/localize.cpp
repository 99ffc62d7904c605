/*
 * Loads the dictionary of the current language and answers lookups of texts, numbers, plural forms
 * and font files from it. Reload does all the reading and fills every cached field; the getters
 * only combine those fields. English is read on each reload, because it supplies both the fallback
 * dictionary and the fallback fonts. A change of the device language has no effect on the texts
 * until Reload runs again.
 */
#include "ui/localize.h"

#include "app/enviroment.h"
#include "engine/core/log.h"
#include "engine/platform/plist.h"

namespace {

const char kShippedFont[] = "font.ttf";

engine::ValueMap ReadDictionary(const std::string& language) {
    return engine::getValueMapFromFile(language + ".xml.cpt");
}

// The fallback stands in for an absent key only; a key with an empty value yields the empty text.
std::string TextOr(const engine::ValueMap& map, const char* key, const char* fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asString();
}

}  // namespace

CLocalize* CLocalize::Instance() {
    static CLocalize* instance = new CLocalize();  // never destroyed
    return instance;
}

CLocalize::CLocalize() {
    Reload();
}

void CLocalize::Reload() {
    const engine::ValueMap english = ReadDictionary("en");
    enFontName_ = TextOr(english, "font_name", kShippedFont);
    enStartFontName_ = TextOr(english, "startfont_name", kShippedFont);
    language_ = CEnviroment::Instance()->GetLanguage();
    dictionary_ = language_ == "en" ? english : ReadDictionary(language_);
    // From here on language_ must name the dictionary really in use, since ToCount picks its
    // plural rule by it. If English is unreadable too, the map stays empty and lookups return
    // their defaults.
    if (dictionary_.empty()) {
        if (language_ != "en")
            engine::Log::warning("ui", "no dictionary " + language_ +
                                           ".xml.cpt could be read: falling back to English");
        dictionary_ = english;
        language_ = "en";
    }
    if (english.empty())
        engine::Log::error("ui", "the English dictionary en.xml.cpt cannot be read");
    fontName_ = ToStr("font_name", "");
    startFontName_ = ToStr("startfont_name", "");
    fontY_ = ToFloat("font_y", 0.0f);
    fontScale_ = ToFloat("font_scale", 1.0f);
    // A start font has its own corrections, each defaulting to the caption's. Without one,
    // GetStartFontName falls back to the caption font, so the caption's corrections go with it.
    if (!startFontName_.empty()) {
        startFontY_ = ToFloat("start_font_y", fontY_);
        startFontScale_ = ToFloat("start_font_scale", fontScale_);
    } else {
        if (language_ == "en") startFontName_ = "font.ttf";
        startFontY_ = fontY_;
        startFontScale_ = fontScale_;
    }
}

std::string CLocalize::ToStr(const std::string& key, const std::string& defaultText) const {
    auto it = dictionary_.find(key);
    return it == dictionary_.end() ? defaultText : it->second.asString();
}

const char* CLocalize::PluralCategory(const std::string& language, long n) {
    const long a = n < 0 ? -n : n;
    // Russian goes by the last digit except for the teens: 21 is "one", 22 is "few", but 11 and 12
    // are "many".
    if (language == "ru") {
        if (a % 10 == 1 && a % 100 != 11) return "one";
        if (a % 10 >= 2 && a % 10 <= 4 && (a % 100 < 12 || a % 100 > 14)) return "few";
        return "many";
    }
    if (language == "fr") return a <= 1 ? "one" : "other";
    return a == 1 ? "one" : "other";
}

std::string CLocalize::ToCount(const std::string& key, long n,
                               const std::string& defaultText) const {
    std::string text = ToStr(key + "_" + PluralCategory(language_, n), "");
    // An empty entry counts as a missing form here, unlike in ToStr.
    if (text.empty()) text = ToStr(key + "_other", defaultText);
    return Fill(text, "n", std::to_string(n));
}

std::string CLocalize::Fill(std::string text, const std::string& name, const std::string& value) {
    const std::string mark = "{" + name + "}";
    // The search resumes behind the inserted value, so a value that itself contains the mark
    // cannot make the loop endless.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), value), at += value.size();
    return text;
}

float CLocalize::ToFloat(const std::string& key, float defaultValue) const {
    auto it = dictionary_.find(key);
    return it == dictionary_.end() ? defaultValue : it->second.asFloat();
}

bool CLocalize::IsLocalize() const {
    // After a fallback this is false unless the device language is itself "en".
    return CEnviroment::Instance()->GetLanguage() == language_;
}

std::string CLocalize::GetFontName() const {
    return fontName_.empty() ? GetEnFontName() : fontName_ + ".cpt";
}

std::string CLocalize::GetShippedFontName() {
    return std::string(kShippedFont) + ".cpt";
}

std::string CLocalize::GetEnFontName() const {
    return enFontName_ + ".cpt";
}

std::string CLocalize::GetStartFontName() const {
    return startFontName_.empty() ? GetFontName() : startFontName_ + ".cpt";
}

std::string CLocalize::GetEnStartFontName() const {
    return enStartFontName_ + ".cpt";
}
