// The model-view matrix stack that custom drawing works under.
#pragma once

#include <vector>

#include "engine/core/geometry.h"

namespace engine {

// MatrixStack holds the transform primitive drawing applies (node space to
// design space). It starts with the identity; pop never removes the bottom
// entry, so an unbalanced pop cannot empty it. Main thread only.
class MatrixStack {
public:
    static MatrixStack* getModelView();

    void push() { stack_.push_back(stack_.back()); }
    void pop() {
        if (stack_.size() > 1) stack_.pop_back();
    }
    void load(const AffineTransform& m) { stack_.back() = m; }
    // top := top * m (m applies first).
    void multiply(const AffineTransform& m) { stack_.back() = stack_.back() * m; }
    const AffineTransform& top() const { return stack_.back(); }
    size_t depth() const { return stack_.size(); }
    // Back to one identity entry.
    void reset() { stack_.assign(1, AffineTransform()); }

private:
    MatrixStack() : stack_(1) {}
    std::vector<AffineTransform> stack_;
};

}  // namespace engine
