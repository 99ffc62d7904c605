/*
 * Checks SplitText against a table of texts, separators and trim flags. A separator at the very
 * end adds no last piece, yet earlier empty pieces stay.
 */
#include "data/split_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// The end is judged before trimming: two spaces after the last newline still make a piece, trimmed
// to "". Trimming leaves \v and \f alone, and an empty separator returns the text whole.
TEST(SplitTextTest, PiecesBetweenSeparators) {
    struct Case {
        std::string text, separator;
        bool trim;
        Pieces expect;
    } cases[] = {
        {"a\nb", "\n", false, {"a", "b"}},       {"a\nb\n", "\n", false, {"a", "b"}},
        {"a\n\nb", "\n", false, {"a", "", "b"}}, {"\na", "\n", false, {"", "a"}},
        {"\n\n", "\n", false, {"", ""}},         {"", "\n", false, {}},
        {"abc", "\n", false, {"abc"}},           {"one\\ntwo", "\\n", false, {"one", "two"}},
        {"a\\nb\\n", "\\n", false, {"a", "b"}},  {" a \r\n\tb\t\n  ", "\n", true, {"a", "b", ""}},
        {" a , b=c ,", ",", true, {"a", "b=c"}}, {" a ", "\n", false, {" a "}},
        {"\v a \f", "\n", true, {"\v a \f"}},    {"abc", "", false, {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitText(c.text, c.separator, c.trim), c.expect)
            << "text [" << c.text << "] separator [" << c.separator << "]";
    }
}

}  // namespace
