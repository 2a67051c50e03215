// Provides observable values whose listeners hear each real change until unsubscribed.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qlx {

// Keeps a listener registered while alive; destroying it (or calling reset) unregisters it.
// Safe to outlive the observable it came from.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset() {
        if (cancel_) {
            std::exchange(cancel_, {})();
        }
    }

  private:
    std::function<void()> cancel_;
};

// One value and its listeners: assigning a different value stores it and calls every listener
// once; assigning an equal value does nothing.
template <typename T>
class Observable {
  public:
    explicit Observable(T initial = T{}) : value_(std::move(initial)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    Observable(Observable&&) = delete;
    Observable& operator=(Observable&&) = delete;
    ~Observable() = default;

    const T& value() const { return value_; }

    void set(T newValue) {
        if (newValue == value_) {
            return;
        }
        value_ = std::move(newValue);
        // A listener may subscribe or unsubscribe while being told; iterate over a snapshot.
        const auto snapshot = listeners_->items;
        for (const auto& [id, callback] : snapshot) {
            if (listeners_->contains(id)) {
                callback();
            }
        }
    }

    [[nodiscard]] Subscription listen(std::function<void()> callback) {
        const int id = listeners_->nextId++;
        listeners_->items.emplace_back(id, std::move(callback));
        std::weak_ptr<Listeners> weak = listeners_;
        return Subscription([weak, id] {
            if (auto list = weak.lock()) {
                std::erase_if(list->items, [id](const auto& item) { return item.first == id; });
            }
        });
    }

  private:
    struct Listeners {
        std::vector<std::pair<int, std::function<void()>>> items;
        int nextId = 0;
        [[nodiscard]] bool contains(int id) const {
            for (const auto& item : items) {
                if (item.first == id) {
                    return true;
                }
            }
            return false;
        }
    };

    T value_;
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace qlx
