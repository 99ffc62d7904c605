// The pool that keeps freshly created objects alive until the end of the frame.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// One process-wide pool of pending releases. Director::drawScene drains it
// after every frame; tests and tools that make objects outside a frame drain it
// themselves. Objects autoreleased while the pool drains (by destructors) are
// released in the same drain. Main thread only.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every object once per time it was added.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> objects_;
};

}  // namespace engine
