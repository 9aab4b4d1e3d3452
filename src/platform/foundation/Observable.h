/*
 * Joins a producer to a subscriber's blocks and ties the link to a lifetime. subscribe() makes a
 * Subscriber, runs the producer on it and returns a Disposable. What the producer sends goes
 * through deliver(), which moves it to the main thread and checks there whether the subscriber has
 * stopped. Disposing stops the subscriber and disposes what the producer returned. An Observable
 * holds just the producer, so each subscription runs it anew.
 */
#pragma once
// A minimal observable with dispose bags: a producer pushes values, an error or completion; subscribers'
// blocks run on the main thread; a subscription lives as long as the bag that holds it.

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class Disposable {
 public:
  // Without state it counts as already disposed, and dispose() does nothing.
  Disposable() = default;
  explicit Disposable(std::function<void()> onDispose)
      : state_(std::make_shared<State>()) {
    state_->onDispose = std::move(onDispose);
  }
  // Copies share one State, so the block runs at most once, whichever copy is disposed first. It
  // is called after the lock is released, so it may itself dispose the same subscription without
  // deadlock.
  void dispose() const {
    if (!state_) return;
    std::function<void()> f;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->disposed) return;
      state_->disposed = true;
      f = std::move(state_->onDispose);
    }
    if (f) f();
  }
  bool isDisposed() const { return !state_ || state_->disposed; }
  void disposedBy(class DisposeBag& bag) const;

 private:
  struct State {
    std::mutex mutex;
    bool disposed = false;
    std::function<void()> onDispose;
  };
  std::shared_ptr<State> state_;
};

class DisposeBag {
 public:
  DisposeBag() = default;
  DisposeBag(const DisposeBag&) = delete;
  DisposeBag& operator=(const DisposeBag&) = delete;
  ~DisposeBag() { clear(); }
  void insert(Disposable d) { items_.push_back(std::move(d)); }
  void clear() {
    // The list is detached first, so a block that inserts into this bag does not disturb the loop.
    auto items = std::move(items_);
    items_.clear();
    for (auto& d : items) d.dispose();
  }
  size_t size() const { return items_.size(); }

 private:
  std::vector<Disposable> items_;
};

inline void Disposable::disposedBy(DisposeBag& bag) const { bag.insert(*this); }

// What a producer talks to. Safe from any thread; after an error, completion or disposal it drops
// everything.
template <typename T>
class Subscriber : public std::enable_shared_from_this<Subscriber<T>> {
 public:
  std::function<void(const T&)> next;
  std::function<void(const Error&)> error;
  std::function<void()> completed;

  // The value is captured by copy, since off the main thread the block runs after the caller's
  // reference may be gone.
  void onNext(const T& value) {
    deliver([value](Subscriber& s) {
      if (s.next) s.next(value);
    }, false);
  }
  void onError(const Error& e) {
    deliver([e](Subscriber& s) {
      if (s.error) s.error(e);
    }, true);
  }
  void onCompleted() {
    deliver([](Subscriber& s) {
      if (s.completed) s.completed();
    }, true);
  }
  bool isStopped() const { return stopped_; }
  void stop() {
    stopped_ = true;
    // Drop the blocks: they may hold the subscriber's owner.
    next = nullptr;
    error = nullptr;
    completed = nullptr;
  }

 private:
  // On the main thread the block runs before this returns; from other threads it is posted. The
  // stopped flag is read when the block runs, so a value queued before a stop is still dropped.
  // The subscriber must be owned by a shared_ptr.
  void deliver(std::function<void(Subscriber&)> f, bool terminal) {
    auto self = this->shared_from_this();
    auto run = [self, f = std::move(f), terminal] {
      if (self->stopped_) return;
      f(*self);
      // Stopping clears the blocks, so it has to follow the call.
      if (terminal) self->stop();
    };
    if (RunLoop::main().isMainThread()) run();
    else RunLoop::main().postFromAnyThread(run);
  }
  bool stopped_ = false;
};

template <typename T>
class Observable {
 public:
  // The producer is called on subscription; what it returns is disposed with the subscription.
  using Producer = std::function<Disposable(std::shared_ptr<Subscriber<T>>)>;

  static Observable create(Producer producer) {
    Observable o;
    o.producer_ = std::move(producer);
    return o;
  }
  static Observable just(T value) {
    return create([value](std::shared_ptr<Subscriber<T>> s) {
      s->onNext(value);
      s->onCompleted();
      return Disposable();
    });
  }
  static Observable error(Error e) {
    return create([e](std::shared_ptr<Subscriber<T>> s) {
      s->onError(e);
      return Disposable();
    });
  }

  Disposable subscribe(std::function<void(const T&)> next, std::function<void(const Error&)> error = nullptr,
                       std::function<void()> completed = nullptr) const {
    auto s = std::make_shared<Subscriber<T>>();
    s->next = std::move(next);
    s->error = std::move(error);
    s->completed = std::move(completed);
    // The blocks are set by now because a producer may deliver at once: on the main thread,
    // just(5) calls next with 5, then completed, before subscribe() returns.
    Disposable inner = producer_ ? producer_(s) : Disposable();
    return Disposable([s, inner] {
      // Off the main thread the stop is queued, so values posted earlier still arrive, while the
      // inner disposable is disposed right away.
      if (RunLoop::main().isMainThread()) s->stop();
      else RunLoop::main().postFromAnyThread([s] { s->stop(); });
      inner.dispose();
    });
  }

 private:
  Producer producer_;
};

}  // namespace platform
