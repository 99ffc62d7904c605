// The shared text split used by configuration documents and labels.
#pragma once

#include <string>
#include <vector>

// Returns the pieces of text between occurrences of separator, scanning from
// the start. Every separator found ends a piece, so two touching separators
// (or a separator at the very start) give an empty piece; the rest after the
// last separator is a piece only when it is not empty, so a trailing separator
// adds nothing and an empty text gives no pieces. With trim, each piece then
// loses its leading and trailing tab, line feed, carriage return and blank.
// An empty separator never matches: a non-empty text is then one piece.
std::vector<std::string> SplitText(const std::string& text, const std::string& separator,
                                   bool trim);

// The text without its leading and trailing tab, line feed, carriage return
// and blank (the bytes for which fund::IsNotSpace is false).
std::string TrimSpace(const std::string& text);
