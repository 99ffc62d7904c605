// Readers and writers over a MemoryStream that stop once its state is bad.
#pragma once

#include <type_traits>
#include <vector>

#include "data/memory_stream.h"

// IStreamProxy reads fixed-size blocks from a MemoryStream it does not own
// (the stream must outlive the proxy). The first block that cannot be read
// whole turns the stream's state bad, and every later read is skipped, so a
// whole load is checked once at the end with GetState().
class IStreamProxy {
public:
    explicit IStreamProxy(MemoryStream& stream) : stream_(stream) {}

    // The stream's Read while the state is good; 0, touching nothing, once bad.
    int Read(void* dst, int n) { return stream_.GetState() ? stream_.Read(dst, n) : 0; }

    void SetState(bool good) { stream_.SetState(good); }
    bool GetState() const { return stream_.GetState(); }

    // Reads exactly the block size; a short read turns the state bad (the bytes
    // that did arrive are already in the block).
    bool ReadBlock(void* dst, int n) {
        if (!stream_.GetState()) return false;
        if (Read(dst, n) != n) SetState(false);
        return stream_.GetState();
    }

    // A plain fixed-size block, copied byte for byte.
    template <class T, class = std::enable_if_t<std::is_trivially_copyable<T>::value>>
    IStreamProxy& operator>>(T& block) {
        ReadBlock(&block, static_cast<int>(sizeof(T)));
        return *this;
    }

    // Reads as many bytes as the vector already holds; the caller sizes it.
    IStreamProxy& operator>>(std::vector<unsigned char>& bytes) {
        ReadBlock(bytes.data(), static_cast<int>(bytes.size()));
        return *this;
    }

private:
    MemoryStream& stream_;
};

// OStreamProxy writes fixed-size blocks into a MemoryStream it does not own.
// Once the state is bad nothing more is written; a write never turns it bad.
class OStreamProxy {
public:
    explicit OStreamProxy(MemoryStream& stream) : stream_(stream) {}

    // The stream's Write while the state is good; 0, writing nothing, once bad.
    int Write(const void* src, int n) { return stream_.GetState() ? stream_.Write(src, n) : 0; }

    void SetState(bool good) { stream_.SetState(good); }
    bool GetState() const { return stream_.GetState(); }

    template <class T, class = std::enable_if_t<std::is_trivially_copyable<T>::value>>
    OStreamProxy& operator<<(const T& block) {
        Write(&block, static_cast<int>(sizeof(T)));
        return *this;
    }

    OStreamProxy& operator<<(const std::vector<unsigned char>& bytes) {
        Write(bytes.data(), static_cast<int>(bytes.size()));
        return *this;
    }

private:
    MemoryStream& stream_;
};
