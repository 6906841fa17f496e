#pragma once
// Function<R(Args...)>: a copyable callable like std::function, built for a small download
// (the web build ships every kind of callable the game makes).
// The callable lives on the heap and each kind of callable costs two small functions (the call,
// and one that copies or frees it), where std::function needs a class with some eight. Calling
// an empty one does nothing and returns R{}.
#include <cstddef>
#include <type_traits>
#include <utility>

namespace mt {

template <class Signature>
class Function;

template <class R, class... Args>
class Function<R(Args...)> {
public:
    Function() = default;
    Function(std::nullptr_t) {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, Function> && std::is_invocable_r_v<R, D&, Args...>>>
    Function(F&& f) {
        // A null function pointer, or an empty std::function, makes an empty one (a function
        // itself, named, never is).
        if constexpr (!std::is_function_v<std::remove_reference_t<F>> && std::is_constructible_v<bool, const D&>) {
            if (!static_cast<bool>(f)) return;
        }
        object_ = new D(std::forward<F>(f));
        call_ = &Call<D>;
        keep_ = &Keep<D>;
    }
    Function(const Function& other)
        : object_(other.object_ ? other.keep_(other.object_, true) : nullptr),
          call_(other.call_),
          keep_(other.keep_) {}
    Function(Function&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)),
          call_(std::exchange(other.call_, nullptr)),
          keep_(std::exchange(other.keep_, nullptr)) {}
    Function& operator=(Function other) noexcept {
        std::swap(object_, other.object_);
        std::swap(call_, other.call_);
        std::swap(keep_, other.keep_);
        return *this;
    }
    ~Function() {
        if (object_) keep_(object_, false);
    }

    explicit operator bool() const { return object_ != nullptr; }

    R operator()(Args... args) const {
        if (!object_) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R{};
            }
        }
        return call_(object_, std::forward<Args>(args)...);
    }

private:
    template <class D>
    static R Call(void* object, Args... args) {
        return (*static_cast<D*>(object))(std::forward<Args>(args)...);
    }
    // A copy of the callable (`copy`), or frees it.
    template <class D>
    static void* Keep(void* object, bool copy) {
        D* f = static_cast<D*>(object);
        if (copy) return new D(*f);
        delete f;
        return nullptr;
    }

    void* object_ = nullptr;
    R (*call_)(void*, Args...) = nullptr;
    void* (*keep_)(void*, bool) = nullptr;
};

}  // namespace mt
