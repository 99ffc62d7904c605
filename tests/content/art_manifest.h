// The art manifest (assets/art/manifest.txt) read into lists of names, so tests
// check built resources and the names code asks for against one list.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ArtManifest {
    struct Sheet {
        std::string name;
        bool listed = false;  // in res.txt's "resource" section; otherwise loaded by its scene
        std::vector<std::string> frames;
    };
    struct CharMap {
        std::string file;
        int cellWidth = 0, cellHeight = 0;
        int first = 0;
        std::string chars;  // what the code draws with it
    };
    struct Image {
        std::string file;
        int width = 0, height = 0;
    };

    std::vector<Sheet> sheets;
    // Families whose frames must all have one size, each listed by its frame
    // names: a character's walking frames (its collision box comes from the
    // frame) and a button's three states (drawn in one place).
    std::vector<std::vector<std::string>> sameSize;
    // The per-language sheets: [text] is base "text", [text NAME] base NAME;
    // the sheet base_lang of every language holds the frames.
    struct TextSheet {
        std::string base;
        std::vector<std::string> frames;
    };
    std::vector<TextSheet> textSheets;
    std::vector<Image> images;
    std::vector<CharMap> charMaps;
    std::vector<std::string> sounds, fonts, documents, languages, keys;
    std::vector<int> achievements, leaderboards;

    // Parses the manifest; false (with a message) for a missing file or a line
    // it does not understand.
    bool Load(const std::string& path, std::string* error);

    // Frame names (with ".png") one entry stands for, e.g. ("button", "undo")
    // gives undo1.png, undo2.png, undo3.png. Empty for an unknown kind.
    static std::vector<std::string> Expand(const std::string& kind,
                                           const std::vector<std::string>& args);
};
