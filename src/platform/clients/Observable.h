#pragma once
// The reactive wrapper of the content and configuration libraries: a library observable paired with the dispose bag of whoever subscribes.
// Each subscription goes into that bag and lives as long as the bag, so the bag's owner must outlive
// the wrapper's use (the owners are process-long managers). Blocks run on the main thread.

#include "platform/foundation/Observable.h"

#include <functional>
#include <memory>

namespace clients {

template <typename T>
class Observable {
 public:
  static std::shared_ptr<Observable> initWithSwiftObservableInDisposeBag(platform::Observable<T> source,
                                                                        platform::DisposeBag& disposeBag) {
    auto o = std::make_shared<Observable>();
    o->source_ = std::move(source);
    o->disposeBag_ = &disposeBag;
    return o;
  }

  // Every delivered value calls onNext once; an error calls onError; completion calls onCompleted.
  // Any of the blocks may be empty.
  void subscribeOnNextOnErrorOnCompleted(std::function<void(const T&)> onNext,
                                         std::function<void(const platform::Error&)> onError,
                                         std::function<void()> onCompleted) const {
    source_.subscribe(std::move(onNext), std::move(onError), std::move(onCompleted)).disposedBy(*disposeBag_);
  }

 private:
  platform::Observable<T> source_;
  platform::DisposeBag* disposeBag_ = nullptr;
};

}  // namespace clients
