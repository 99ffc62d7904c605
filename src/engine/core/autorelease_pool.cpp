#include "engine/core/autorelease_pool.h"

#include <algorithm>

#include "engine/core/ref.h"

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance() {
    // Never destroyed: objects released from static destructors must still find it.
    static AutoreleasePool* pool = new AutoreleasePool();
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    objects_.push_back(object);
}

void AutoreleasePool::clear() {
    // Destructors may autorelease more objects; swap so they land in a fresh
    // list and loop until nothing is left.
    while (!objects_.empty()) {
        std::vector<Ref*> draining;
        draining.swap(objects_);
        for (Ref* object : draining) object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
