// CLabel: numbers, line breaks, centring, sizes (no image needed for layout).
#include "ui/label.h"

#include <gtest/gtest.h>

#include "engine/core/ref.h"

namespace {

struct Line {
    std::string text;
    float x, y;  // position of an extra line (ignored for the first)
};

}  // namespace

TEST(LabelTest, LinesAndCentringTable) {
    struct Case {
        const char* what;
        std::string text;
        bool centre;
        std::vector<Line> lines;
        // The width is that of the longest line, the height the number of lines, empty ones in the
        // middle included.
        float width, height;  // content size in cells
    } cases[] = {
        {"line feed, centred", "ab\ncdef", true, {{" ab ", 0, 0}, {"cdef", 60, -30}}, 4, 2},
        {"literal backslash-n", "ab\\ncdef", true, {{" ab ", 0, 0}, {"cdef", 60, -30}}, 4, 2},
        {"left-aligned", "ab\ncdef", false, {{"ab", 0, 0}, {"cdef", 60, -30}}, 4, 2},
        {"left-aligned short second", "abcd\nab", false, {{"abcd", 0, 0}, {"ab", 30, -30}}, 4, 2},
        {"line feed wins over backslash-n",
         "a\\nb\ncd",
         true,
         {{"a\\nb", 0, 0}, {" cd ", 60, -30}},
         4,
         2},
        {"three lines",
         "a\nbbb\ncc",
         true,
         {{" a ", 0, 0}, {"bbb", 45, -30}, {"cc ", 45, -90}},
         3,
         3},
        {"empty piece between breaks",
         "ab\n\ncd",
         false,
         {{"ab", 0, 0}, {"", 0, -30}, {"cd", 30, -90}},
         2,
         3},
        {"trailing backslash-n adds no line", "abc\\n", true, {{"abc", 0, 0}}, 3, 1},
        {"empty text", "", true, {}, 0, 0},
        {"odd fill", "a\nbcdef", true, {{"  a  ", 0, 0}, {"bcdef", 75, -30}}, 5, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 30 x 60 cells: halves are 15 and 30.
        engine::RefPtr<CLabel> label(CLabel::Create(std::string("x"), "number.png", 30, 60, ','));
        // Replaces the "x" given at creation, so the single-line cases also show that nothing of
        // the old text remains.
        label->SetString(c.text, c.centre);
        EXPECT_EQ(label->GetString(), c.text);
        if (c.lines.empty()) {
            EXPECT_EQ(label->getString(), "");
        } else {
            EXPECT_EQ(label->getString(), c.lines[0].text);
        }
        // The label itself draws the first line, so the list holds one fewer than the table. The
        // empty case is taken apart because 0 - 1 would wrap round in an unsigned size.
        ASSERT_EQ(label->GetExtraLines().size(), c.lines.empty() ? 0 : c.lines.size() - 1);
        for (size_t i = 1; i < c.lines.size(); ++i) {
            CLabel* extra = label->GetExtraLines()[i - 1];
            EXPECT_EQ(extra->getString(), c.lines[i].text) << i;
            EXPECT_EQ(extra->getPosition(), engine::Vec2(c.lines[i].x, c.lines[i].y)) << i;
            EXPECT_EQ(extra->getParent(), label.get());
        }
        // From cells to size: 5 by 2 cells give 150 x 120.
        EXPECT_EQ(label->GetContentSize(), engine::Size(c.width * 30, c.height * 60));
    }
}

TEST(LabelTest, SetStringReplacesEarlierLines) {
    engine::RefPtr<CLabel> label(CLabel::Create(std::string("a\nb\nc")));
    EXPECT_EQ(label->GetExtraLines().size(), 2u);
    // Extra lines are children of the label as well as entries in its list, so a new text has to
    // clear both.
    EXPECT_EQ(label->getChildrenCount(), 2u);
    label->SetString("one", true);
    EXPECT_TRUE(label->GetExtraLines().empty());
    EXPECT_EQ(label->getChildrenCount(), 0u);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
}

TEST(LabelTest, NumbersAndSizes) {
    engine::RefPtr<CLabel> label(CLabel::Create(0, "number.png", 30, 60, ','));
    EXPECT_EQ(label->getString(), "0");
    EXPECT_EQ(label->GetVal(), 0);
    label->SetVal(-125);
    EXPECT_EQ(label->getString(), "-125");
    // Four characters, the minus sign included, at 30 each make 120.
    EXPECT_EQ(label->GetContentSize(), engine::Size(120, 60));
    EXPECT_EQ(label->GetString(), "");  // the stored text is untouched

    engine::RefPtr<CLabel> big(CLabel::Create(7, "number2.png", 60, 120, '.'));
    // One argument sets the width and keeps the proportions: 48 / 60 = 0.8, so the height becomes
    // 120 * 0.8 = 96.
    big->SetSize(48);
    EXPECT_FLOAT_EQ(big->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(big->getScaleY(), 0.8f);
    EXPECT_EQ(big->GetContentSize(), engine::Size(48, 96));
    // Two arguments scale each axis on its own, from the unscaled cell and not from the 48 set
    // before: 30 / 60 = 0.5 and 240 / 120 = 2.
    big->SetSize(30, 240);
    EXPECT_FLOAT_EQ(big->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(big->getScaleY(), 2.0f);

    EXPECT_EQ(CLabel::FillString("ab", 4), " ab ");
    // Of three spare cells one goes left and two go right: the odd one lands on the right. A text
    // longer than the width comes back whole, not cut.
    EXPECT_EQ(CLabel::FillString("ab", 5), " ab  ");
    EXPECT_EQ(CLabel::FillString("abcdef", 4), "abcdef");
}

TEST(LabelTest, ColourReachesEveryLineOrOnlyTheHead) {
    engine::RefPtr<CLabel> label(CLabel::Create(std::string("a\nb")));
    label->SetColor(engine::Color3B(10, 20, 30));
    EXPECT_EQ(label->GetExtraLines()[0]->getColor(), engine::Color3B(10, 20, 30));
    // Changes the first line alone; the extra line keeps the colour that SetColor gave it.
    label->SetHeadColor(engine::Color3B(1, 2, 3));
    EXPECT_EQ(label->getColor(), engine::Color3B(1, 2, 3));
    EXPECT_EQ(label->GetExtraLines()[0]->getColor(), engine::Color3B(10, 20, 30));
}
