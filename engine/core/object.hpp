#pragma once

#include <memory>

namespace engine {

// Anything that others may hold a weak handle to. The token dies with the
// object, so signal listeners and handles can tell the object is gone.
class Object {
public:
    Object() : _life(std::make_shared<char>(0)) {}
    Object(const Object&) : _life(std::make_shared<char>(0)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    std::weak_ptr<void> life_token() const { return _life; }

private:
    std::shared_ptr<char> _life;
};

// A non-owning handle that knows when its object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : _object(object), _token(object ? object->life_token() : std::weak_ptr<void>()) {}

    T* get() const { return _token.expired() ? nullptr : _object; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool valid() const { return get() != nullptr; }
    void reset() { *this = Ref(); }

private:
    T* _object = nullptr;
    std::weak_ptr<void> _token;
};

}  // namespace engine
