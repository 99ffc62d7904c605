// Which language section of a start-screen document to show, and in which font.
#pragma once

#include <string>

class CIni;
class CSection;

// The section named by the device language when CLocalize has that
// language's dictionary (IsLocalize), else the "en" section; null when the
// chosen one is absent. font receives the start screen's font of the
// language when its section was found, else the English start font.
CSection* ChooseShowcaseSection(CIni& document, std::string* font);
