// The frame's render commands in the order every backend draws them.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class RenderCommand;

// RenderQueue holds the commands queued during one frame and puts them in
// drawing order: ascending global z-order and, among equal z, the order they
// were added (visit order). Every renderer runs its commands through one, so
// all backends draw the same order.
//
// A steady frame costs no allocation: the storage is kept from frame to frame,
// a frame queued in order already (most are: nodes rarely set a global z) is
// not sorted at all, and any other is sorted in place. Main thread only.
class RenderQueue {
public:
    // Empties the queue, keeping its storage.
    void clear();
    // Queues command (null is ignored); the caller keeps it alive until the
    // queue is cleared.
    void add(RenderCommand* command);
    // Puts the queued commands in drawing order.
    void sort();

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    RenderCommand* operator[](std::size_t i) const { return entries_[i].command; }

private:
    struct Entry {
        RenderCommand* command;
        float z;
        std::size_t order;
    };
    std::vector<Entry> entries_;
    bool inOrder_ = true;  // every add so far came at or above the z before it
};

}  // namespace engine
