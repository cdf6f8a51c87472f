#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

// A handle the engine hands out for something it runs (a tween, a timer, an
// HTTP request, an alert, a text field, a web view). The tag keeps the kinds
// apart, so a timer's handle cannot be passed where a tween's is expected.
// An empty handle (id 0) names nothing; services ignore it.
template <class Tag>
struct Handle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Handle&) const = default;
};

// A registered listener that is removed when this goes (or on reset()).
// Made by the services' subscribe functions; move-only. The service must
// outlive it.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : remove_(std::move(remove)) {}
    ~Subscription() { reset(); }
    Subscription(Subscription&& o) noexcept : remove_(std::exchange(o.remove_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            remove_ = std::exchange(o.remove_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Removes the listener now; nothing when it is already gone.
    void reset() {
        if (auto remove = std::exchange(remove_, nullptr)) remove();
    }
    explicit operator bool() const { return static_cast<bool>(remove_); }

  private:
    std::function<void()> remove_;
};

// Callbacks that must do nothing once their owner is gone (an answer, a
// completion or a delay that may come after it): wrap() them with the
// owner's guard, a member declared after what the callbacks use. reset()
// cuts the callbacks wrapped so far without waiting for the owner to go.
class CallbackGuard {
  public:
    CallbackGuard() = default;
    CallbackGuard(const CallbackGuard&) = delete;
    CallbackGuard& operator=(const CallbackGuard&) = delete;

    template <class F>
    auto wrap(F fn) const {
        return
            [alive = std::weak_ptr<const int>(token_), fn = std::move(fn)](auto&&... args) mutable {
                if (!alive.expired()) fn(std::forward<decltype(args)>(args)...);
            };
    }
    void reset() { token_ = std::make_shared<const int>(0); }

  private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

}  // namespace platform
