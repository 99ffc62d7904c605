// Room for a few values on the stack, more on the heap.
#pragma once

#include <vector>

namespace engine {

// Room for n values of T: on the stack up to N of them, on the heap beyond.
// Drawing code takes its per-call arrays from one, so the polygons a frame
// draws (rectangles, mostly) allocate nothing.
template <class T, unsigned N>
class ScratchBuffer {
public:
    explicit ScratchBuffer(unsigned n) {
        if (n > N) heap_.resize(n);
    }
    T* data() { return heap_.empty() ? local_ : heap_.data(); }
    T& operator[](unsigned i) { return data()[i]; }

private:
    T local_[N];
    std::vector<T> heap_;
};

// Points a polygon may have before its scratch arrays go to the heap.
constexpr unsigned kScratchPoints = 16;

}  // namespace engine
