/*
 * Implements reads, writes and seeks on one vector with a single shared position, so after a write
 * the position must be moved back before the same bytes can be read.
 */
#include "data/memory_stream.h"

#include <climits>
#include <cstring>

int MemoryStream::Read(void* dst, int n) {
    if (n <= 0) return 0;
    int available = Size() - pos_;
    int count = n < available ? n : available;
    if (count <= 0) return 0;
    std::memcpy(dst, buf_.data() + pos_, static_cast<size_t>(count));
    pos_ += count;
    return count;
}

int MemoryStream::Write(const void* src, int n) {
    if (n <= 0) return n;
    // Compares by subtraction because pos_ + n could overflow; pos_ is never negative, so INT_MAX
    // - pos_ cannot.
    if (n > INT_MAX - pos_) return 0;
    size_t end = static_cast<size_t>(pos_) + static_cast<size_t>(n);
    if (end > buf_.size()) buf_.resize(end);
    std::memcpy(buf_.data() + pos_, src, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

bool MemoryStream::SetPos(int p) {
    if (p < 0 || p > Size()) return false;
    pos_ = p;
    return true;
}

void MemoryStream::Adopt(std::vector<unsigned char>&& bytes) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) bytes.clear();
    buf_ = std::move(bytes);
    pos_ = 0;
}
