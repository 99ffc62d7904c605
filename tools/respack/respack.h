// Shared pieces of the respack subcommands.
#pragma once

#include <string>
#include <vector>

namespace respack {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;  // bad arguments

// Prints "respack: message" on one line to stderr; returns kFailed.
int Fail(const std::string& message);

// Reads a whole file as stored (no deciphering); on failure prints the reason
// and returns false.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);

// Replaces path with bytes atomically (a failed write leaves no partial file);
// returns kOk, or prints the reason and returns kFailed.
int WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace respack
