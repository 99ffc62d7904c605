// Fuzzes the XML form of configuration documents.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "data/ini.h"

// Parses the input into a fresh CIni, then looks up three sections by name and reads a number from
// each record found.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // LoadXml takes an int length, which a larger size would not fit.
    if (size > static_cast<size_t>(INT_MAX)) return 0;
    CIni ini;
    ini.LoadXml(data, static_cast<int>(size));
    for (const char* name : {"Info", "Games", "item"}) {
        if (CSection* s = ini.GetSection(name)) {
            for (CRecord* r = s->First(); r; r = s->Next()) (void)r->ToInt("version");
        }
    }
    return 0;
}
