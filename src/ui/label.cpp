/*
 * Draws text in fixed cells, one per byte, so every size follows from a character count times the
 * cell size. The first line is this label's own string, and further lines are child labels of the
 * same class placed below it. SetString() rebuilds the children and records the unscaled area;
 * SetSize() changes only the scale, and GetContentSize() multiplies the two. The engine's
 * setString() and this class's SetString() differ: the former changes the first line alone.
 */
#include "ui/label.h"

#include <cstdio>

#include "data/split_text.h"

namespace {
const char* const kDefaultMap = "char.png";
constexpr int kDefaultCellWidth = 48;
constexpr int kDefaultCellHeight = 80;
constexpr unsigned char kDefaultFirst = ' ';
}  // namespace

CLabel::CLabel(int value, const std::string& charMap, int cellWidth, int cellHeight,
               unsigned char firstChar)
    : value_(value + 1),
      charMap_(charMap),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      firstChar_(firstChar) {
    // The image and cell sizes have to be set up before any text is shown, so the label starts
    // empty.
    initLabel("");
    SetVal(value);
}

CLabel::CLabel(const std::string& text, const std::string& charMap, int cellWidth, int cellHeight,
               unsigned char firstChar)
    : text_(text),
      charMap_(charMap),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      firstChar_(firstChar) {
    initLabel("");
    SetString(text, true);
}

void CLabel::initLabel(const std::string& text) {
    // A missing image is not fatal: the label keeps its text and sizes.
    initWithString(text, charMap_ + ".cpt", cellWidth_, cellHeight_, firstChar_);
    // The centre anchor matters to SetString(), which places each further line by its middle.
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
}

CLabel* CLabel::Create(int value, const std::string& charMap, int cellWidth, int cellHeight,
                       unsigned char firstChar) {
    return engine::autoreleased(new CLabel(value, charMap, cellWidth, cellHeight, firstChar));
}

CLabel* CLabel::Create(const std::string& text, const std::string& charMap, int cellWidth,
                       int cellHeight, unsigned char firstChar) {
    return engine::autoreleased(new CLabel(text, charMap, cellWidth, cellHeight, firstChar));
}

CLabel* CLabel::Create(int value) {
    return Create(value, kDefaultMap, kDefaultCellWidth, kDefaultCellHeight, kDefaultFirst);
}

CLabel* CLabel::Create(const std::string& text) {
    return Create(text, kDefaultMap, kDefaultCellWidth, kDefaultCellHeight, kDefaultFirst);
}

void CLabel::SetVal(int value) {
    value_ = value;
    // Enough for the longest 32-bit value, "-2147483648": 11 characters and the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    std::string shown(buffer);
    setString(shown);
    // One line only: 120 in cells of 48 x 80 gives 144 x 80.
    linesSize_ = engine::Size(static_cast<float>(shown.size() * cellWidth_),
                              static_cast<float>(cellHeight_));
}

std::string CLabel::FillString(const std::string& line, int width) {
    // The negative test comes first, since the cast would turn a negative width into a huge one.
    if (width < 0 || line.size() >= static_cast<size_t>(width)) return line;
    size_t total = static_cast<size_t>(width);
    // Half the missing blanks go in front, rounded down, and the resize adds the rest behind: "ab"
    // in 5 becomes one blank, "ab", two blanks.
    std::string out((total - line.size()) / 2, ' ');
    out += line;
    out.resize(total, ' ');
    return out;
}

void CLabel::SetString(const std::string& text, bool centre) {
    // The children are removed before the list is cleared, as it holds the only pointers by which
    // this label finds them.
    for (CLabel* line : extraLines_) removeChild(line, true);
    extraLines_.clear();
    text_ = text;

    std::vector<std::string> lines = SplitText(text, "\n", false);
    // A literal backslash followed by n is tried only when splitting at line feeds gave a single
    // line.
    if (lines.size() == 1) lines = SplitText(text, "\\n", false);
    size_t maxLen = 0;
    for (const std::string& l : lines) maxLen = std::max(maxLen, l.size());
    const int width = static_cast<int>(maxLen);

    if (lines.empty()) {
        setString("");
    } else {
        setString(centre ? FillString(lines[0], width) : lines[0]);
        for (size_t i = 1; i < lines.size(); ++i) {
            // charMap_ is passed without the ".cpt" ending, because the new label's initLabel()
            // appends it.
            CLabel* label = Create(centre ? FillString(lines[i], width) : lines[i], charMap_,
                                   cellWidth_, cellHeight_, firstChar_);
            // Half the line's width puts its left edge at x 0, under the first line: "abc" in
            // cells 48 wide is centred at 72.
            int x = centre ? width * cellWidth_ / 2
                           : static_cast<int>(lines[i].size()) * cellWidth_ / 2;
            int y = cellHeight_ / 2 - static_cast<int>(i) * cellHeight_;
            label->setPosition(static_cast<float>(x), static_cast<float>(y));
            addChild(label);
            extraLines_.push_back(label);
        }
    }
    // The longest line by the number of lines: "ab" above "abcd" in cells of 48 x 80 gives 192 x
    // 160. Empty input with no lines gives 0 x 0.
    linesSize_ = engine::Size(static_cast<float>(maxLen * cellWidth_),
                              static_cast<float>(lines.size() * cellHeight_));
}

void CLabel::SetSize(float cellWidth, float cellHeight) {
    // The stored cell size is the divisor and must not be zero. Further lines are children and
    // scale along; asking for 24 x 40 from 48 x 80 gives 0.5 both ways.
    setScale(cellWidth / static_cast<float>(cellWidth_),
             cellHeight / static_cast<float>(cellHeight_));
}

void CLabel::SetSize(float cellWidth) {
    SetSize(cellWidth,
            static_cast<float>(cellHeight_) * cellWidth / static_cast<float>(cellWidth_));
}

engine::Size CLabel::GetContentSize() const {
    return engine::Size(linesSize_.width * getScaleX(), linesSize_.height * getScaleY());
}

void CLabel::SetColor(const engine::Color3B& color) {
    setColor(color);
    // Reaches just the lines present now; lines made by a later SetString() are not visited, so
    // set the colour after the text.
    for (CLabel* line : extraLines_) line->setColor(color);
}

void CLabel::SetHeadColor(const engine::Color3B& color) {
    setColor(color);
}
