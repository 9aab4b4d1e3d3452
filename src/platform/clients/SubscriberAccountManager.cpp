#include "platform/clients/SubscriberAccountManager.h"

#include "platform/foundation/RunLoop.h"

namespace clients {

void UnavailableSubscriberAccountManager::checkAccessStatusWithPrompt(bool, Completion completion) {
  if (!completion) return;
  platform::RunLoop::main().postFromAnyThread([completion] {
    completion(kSubscriberAccessNotDetermined,
               platform::Error::make(kSubscriberAccountErrorDomain, kSubscriberAccountUnsupported,
                                     "Provider single sign-on is not available on this system."));
  });
}

}  // namespace clients
