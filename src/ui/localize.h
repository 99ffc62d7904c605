// The language-dependent texts, fonts and text corrections of the interface.
#pragma once

#include <string>

#include "engine/platform/value.h"

// CLocalize loads the dictionary of the device's language (language + ".xml",
// stored enciphered with ".cpt" appended), falling back to English when that
// dictionary is missing or empty, and derives from it the font files to use
// (for captions and for the start screen) and per-language corrections of the
// vertical text position and the text scale. A process-wide singleton, built
// on first use from CEnviroment's language. Main thread only.
class CLocalize {
public:
    static CLocalize* Instance();
    virtual ~CLocalize() = default;

    // Loads again from the current CEnviroment language (the first Instance()
    // does this; tests call it after changing the language).
    void Reload();

    // The dictionary value as text, or defaultText when the key is absent.
    std::string ToStr(const std::string& key, const std::string& defaultText) const;
    float ToFloat(const std::string& key, float defaultValue) const;
    // A count in words: the dictionary's key + "_" + the plural category of n
    // in the loaded language (key_other when the dictionary lacks that form,
    // defaultText when it lacks both), with "{n}" replaced by n.
    std::string ToCount(const std::string& key, long n, const std::string& defaultText) const;
    // The plural category of n in language, by the common plural rules: "one"
    // or "other" (English, German, Spanish; French counts 0 as one), and
    // "one", "few" or "many" for Russian. Other languages follow English.
    static const char* PluralCategory(const std::string& language, long n);
    // text with every "{name}" replaced by value.
    static std::string Fill(std::string text, const std::string& name, const std::string& value);

    // The language whose dictionary was loaded ("en" after a fallback).
    std::string GetLanguage() const { return language_; }
    // True when the device language equals the loaded one byte for byte.
    bool IsLocalize() const;

    // Font files, with ".cpt" appended (fonts are stored enciphered).
    std::string GetFontName() const;
    std::string GetEnFontName() const;
    std::string GetStartFontName() const;
    std::string GetEnStartFontName() const;
    // The font the game ships: what the English dictionary falls back to, and
    // what every shipped dictionary names. Known before any dictionary is read.
    static std::string GetShippedFontName();

    float GetFontY() const { return fontY_; }
    float GetFontScale() const { return fontScale_; }
    float GetStartFontY() const { return startFontY_; }
    float GetStartFontScale() const { return startFontScale_; }

private:
    CLocalize();

    engine::ValueMap dictionary_;
    std::string fontName_;
    std::string enFontName_;
    std::string startFontName_;
    std::string enStartFontName_;
    std::string language_;
    float startFontY_ = 0;
    float startFontScale_ = 1;
    float fontY_ = 0;
    float fontScale_ = 1;
};
