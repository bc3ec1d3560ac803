// One long-lived object and the program-wide name that points at it while it lives: the name is
// set when its owner takes the object over and cleared when the owner frees it.
#pragma once

#include <memory>

// Held by the object's one owner (the program's owner of long-lived objects, the window that owns
// it, or a test in their place); nothing else makes or frees the object behind the name.
template <class T>
class TOwned {
public:
    explicit TOwned(T*& name) : name_(name) {}
    TOwned(const TOwned&) = delete;
    TOwned& operator=(const TOwned&) = delete;
    ~TOwned() { Free(); }
    T* Adopt(T* object) {
        if (object_.get() != object) object_.reset(object);
        name_ = object;
        return object;
    }
    // Takes over the object the name already points at, or else the one `make` creates.
    template <class Make>
    T* AdoptOr(Make make) {
        return Adopt(name_ ? name_ : make());
    }
    // The object freed and its name cleared; a later Adopt makes it anew.
    void Free() {
        object_.reset();
        name_ = nullptr;
    }
    T* get() const { return object_.get(); }

private:
    T*& name_;
    std::unique_ptr<T> object_;
};
