#include "engine/render/render_queue.h"

#include <algorithm>

#include "engine/render/render_command.h"

namespace engine {

void RenderQueue::clear() {
    entries_.clear();
    inOrder_ = true;
}

void RenderQueue::add(RenderCommand* command) {
    if (!command) return;
    const float z = command->getGlobalZOrder();
    if (!entries_.empty() && z < entries_.back().z) inOrder_ = false;
    entries_.push_back(Entry{command, z, entries_.size()});
}

void RenderQueue::sort() {
    if (inOrder_) return;
    // (z, order) never ties, so the unstable sort gives the stable order
    // without the buffer std::stable_sort would take for it.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& x, const Entry& y) {
        return x.z != y.z ? x.z < y.z : x.order < y.order;
    });
    inOrder_ = true;
}

}  // namespace engine
