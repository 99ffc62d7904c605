/*
 * Cuts text at each separator and strips surrounding blanks, leaving blanks inside a piece alone.
 */
#include "data/split_text.h"

#include "data/fund.h"

std::string TrimSpace(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && !fund::IsNotSpace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && !fund::IsNotSpace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> SplitText(const std::string& text, const std::string& separator,
                                   bool trim) {
    std::vector<std::string> pieces;
    size_t start = 0;
    if (!separator.empty()) {
        // For "a,,b" split at ",", the hits at 1 and 2 give "a" and "", and start ends at 3, where
        // the rest "b" begins.
        for (size_t hit; (hit = text.find(separator, start)) != std::string::npos;
             start = hit + separator.size()) {
            pieces.push_back(text.substr(start, hit - start));
        }
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    if (trim) {
        // Trimming follows the split, so a piece of blanks stays in the list as an empty string.
        for (auto& piece : pieces) piece = TrimSpace(piece);
    }
    return pieces;
}
