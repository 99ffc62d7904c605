/*
 * Moves whole files into and out of in-memory streams. The reading constructors do all their work
 * at once and leave the stream empty when nothing usable arrives, while OFStream touches its file
 * only in the destructor.
 */
#include "data/file_stream.h"

#include <climits>
#include <utility>
#include <vector>

#include "data/atomic_file.h"
#include "data/crypt.h"
#include "engine/core/log.h"
#include "engine/platform/file_utils.h"

IFStream::IFStream(const char* name) {
    if (!name) return;
    std::vector<unsigned char> bytes = engine::FileUtils::getInstance()->getDataFromFile(name);
    if (!bytes.empty()) Adopt(std::move(bytes));
}

OFStream::OFStream(const char* name) : name_(name ? name : "") {}

OFStream::~OFStream() {
    if (name_.empty()) return;
    WriteFileAtomically(name_, GetBuf(), static_cast<size_t>(GetBufLen()));
}

IFileStream::IFileStream(const char* name, const void* key, unsigned keyLen) {
    if (!name || !key || keyLen == 0) return;
    std::vector<unsigned char> bytes = engine::FileUtils::getInstance()->getDataFromFile(name);
    // The cipher takes its length as an int, so a larger file is turned away before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return;
    Crypt::bf cipher;
    cipher.SetKey(key, keyLen);
    // Deciphering happens in place and n is the payload length, so bytes is cut to n before the
    // stream adopts it.
    int n = cipher.Decrypt(bytes.data(), static_cast<int>(bytes.size()));
    if (n < 0)
        engine::Log::error("data", std::string("refused ") + name +
                                       ": its cipher frame does not check (damaged, cut short or "
                                       "not enciphered with our key)");
    if (n <= 0) return;
    bytes.resize(static_cast<size_t>(n));
    Adopt(std::move(bytes));
}
