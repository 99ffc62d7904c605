// A growable byte buffer with a read/write position and a good/bad flag.
#pragma once

#include <vector>

// MemoryStream is the buffer every stored record passes through. Reads and
// writes never look at the state flag; the proxies (stream_proxy.h) do, so a
// load or save can run to the end and check the state once. The position
// always lies in 0..Size().
class MemoryStream {
public:
    MemoryStream() = default;
    virtual ~MemoryStream() = default;

    // Copies up to n bytes from the position into dst, advances the position
    // by the count and returns it (0 for n <= 0 or at the end).
    int Read(void* dst, int n);

    // Copies n bytes to the position, overwriting what is there and growing
    // the buffer when they pass its end; advances the position by n and
    // returns n. For n <= 0 nothing changes and n is returned. A write that
    // would take the size past the largest int is refused: nothing changes
    // and 0 is returned.
    int Write(const void* src, int n);

    int Size() const { return static_cast<int>(buf_.size()); }
    int Pos() const { return pos_; }
    // Refuses (false, position unchanged) a position below 0 or past Size().
    bool SetPos(int p);
    void Beg() { pos_ = 0; }
    void End() { pos_ = Size(); }

    void SetState(bool good) { good_ = good; }
    bool GetState() const { return good_; }

    // The first byte of the buffer (null while it is empty) and its size. The
    // pointer is invalidated by the next Write that grows the buffer.
    unsigned char* GetBuf() { return buf_.empty() ? nullptr : buf_.data(); }
    const unsigned char* GetBuf() const { return buf_.empty() ? nullptr : buf_.data(); }
    int GetBufLen() const { return Size(); }

protected:
    // Takes over bytes as the whole content, at position 0; for the file
    // streams, which fill the buffer in place without a second copy.
    void Adopt(std::vector<unsigned char>&& bytes);

private:
    std::vector<unsigned char> buf_;
    int pos_ = 0;
    bool good_ = true;
};
