// Intrusive reference counting for everything the scene graph owns.
#pragma once

#include <utility>

namespace engine {

// Ref is the base of every shared engine object (nodes, actions, listeners,
// views). A new object starts with a count of one, owned by its creator.
// `create` factories hand it to the autorelease pool instead, so the object
// lives at least until the end of the current frame and then as long as
// someone has retained it. Counting is not thread safe: main thread only.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++referenceCount_; }
    // Deletes the object when the count reaches zero.
    void release();
    // Gives one reference to the autorelease pool, which releases it when it is
    // drained (after every frame, see Director::drawScene). Returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    unsigned referenceCount_ = 1;
};

// The one way a `create` factory hands out an object it made with new: the
// object goes to the autorelease pool, keeping its own type. With init, only
// when init(object) succeeds; otherwise the object is released (destroyed)
// and the result is null. Callers of a factory never delete or release what
// it returns; they retain it (or hold it in a RefPtr) to keep it.
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}
template <class T, class Init>
T* autoreleased(T* object, Init&& init) {
    if (!init(object)) {
        object->release();
        return nullptr;
    }
    return autoreleased(object);
}

// A retaining pointer to a Ref, for owners that hold engine objects in
// containers or members. Copying retains, destruction releases.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

}  // namespace engine
