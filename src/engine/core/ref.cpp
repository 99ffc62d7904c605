/*
 * Ends an object's life through its count: release deletes at zero, autorelease leaves one
 * reference to the pool.
 */
#include "engine/core/ref.h"

#include <cassert>

#include "engine/core/autorelease_pool.h"

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
    assert(referenceCount_ > 0 && "release of an object with no references");
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace engine
