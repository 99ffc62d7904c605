/*
 * Chooses section and font as a pair: a document without the device language's section gives
 * English text in the English font, even when CLocalize is localized.
 */
#include "ui/showcase_section.h"

#include "app/enviroment.h"
#include "data/ini.h"
#include "ui/localize.h"

CSection* ChooseShowcaseSection(CIni& document, std::string* font) {
    CLocalize* localize = CLocalize::Instance();
    if (localize->IsLocalize()) {
        if (CSection* section = document.GetSection(CEnviroment::Instance()->GetLanguage())) {
            if (font) *font = localize->GetStartFontName();
            return section;
        }
    }
    if (font) *font = localize->GetEnStartFontName();
    return document.GetSection("en");
}
