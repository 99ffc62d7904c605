// Writes files the way the resource pipeline ships them: enciphered, ".cpt".
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/crypt.h"

// The result can be longer than the input, so GetEncryptLength sizes the buffer; Encrypt sets
// length, and just that many bytes are written.
inline void WriteCptFile(const std::string& path, const std::string& bytes) {
    Crypt::bf cipher;
    cipher.SetKey(Crypt::ResourceKey(), Crypt::kResourceKeyLength);
    std::vector<unsigned char> out(Crypt::bf::GetEncryptLength(static_cast<int>(bytes.size())));
    int length = 0;
    cipher.Encrypt(bytes.data(), static_cast<int>(bytes.size()), out.data(), length);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), length);
}

// A file that cannot be opened gives an empty string, like an empty file.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
