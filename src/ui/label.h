// Numbers and short texts drawn from a character-map image.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/nodes/label_atlas.h"

// CLabel is a character-map label that also shows integers, breaks text into
// lines (at a line feed, or at a literal backslash-n when there is none),
// centres lines by filling them with spaces, sizes itself by the size of one
// character cell and reports a content size covering all of its lines. The
// label's own string is the first line; every further line is a child CLabel
// (owned by the scene graph). The image read is the map's name with ".cpt"
// appended; a missing image leaves the label drawing nothing, with its text
// and sizes still kept.
class CLabel : public engine::LabelAtlas {
public:
    CLabel(int value, const std::string& charMap, int cellWidth, int cellHeight,
           unsigned char firstChar);
    CLabel(const std::string& text, const std::string& charMap, int cellWidth, int cellHeight,
           unsigned char firstChar);

    // Autoreleased labels, whether or not the image could be read.
    static CLabel* Create(int value, const std::string& charMap, int cellWidth, int cellHeight,
                          unsigned char firstChar);
    static CLabel* Create(const std::string& text, const std::string& charMap, int cellWidth,
                          int cellHeight, unsigned char firstChar);
    // The same with "char.png", 48 x 80, first character ' '.
    static CLabel* Create(int value);
    static CLabel* Create(const std::string& text);

    // Shows value in decimal on the first line; leaves extra lines and the
    // stored text alone.
    void SetVal(int value);
    int GetVal() const { return value_; }
    // Shows text, replacing any earlier extra lines; with centre every line
    // is filled to the longest one's length.
    void SetString(const std::string& text, bool centre);
    const std::string& GetString() const { return text_; }
    // line centred in width characters by spaces (unchanged when not shorter).
    static std::string FillString(const std::string& line, int width);

    // Scales so that one cell measures cellWidth x cellHeight (design units).
    void SetSize(float cellWidth, float cellHeight);
    // Keeps the cell's proportions.
    void SetSize(float cellWidth);
    // The area of all lines, scaled.
    engine::Size GetContentSize() const;

    // Colours every line, or the first line only.
    void SetColor(const engine::Color3B& color);
    void SetHeadColor(const engine::Color3B& color);

    const std::vector<CLabel*>& GetExtraLines() const { return extraLines_; }
    const engine::Size& GetLinesSize() const { return linesSize_; }

private:
    void initLabel(const std::string& text);

    std::string text_;
    int value_ = 0;
    std::string charMap_;
    int cellWidth_;
    int cellHeight_;
    unsigned char firstChar_;
    std::vector<CLabel*> extraLines_;
    engine::Size linesSize_;
};
