// The sign-in controller: creation, the signed requestor and its set-up, the signed-in state, single
// sign-on access, sign-out and the client's status, provider and tracking callbacks.
#include "signin/AdobePassController.h"

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "config/VOSKA.h"
#include "platform/clients/HttpAuthClient.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/security/Pkcs12Identity.h"
#include "platform/security/RequestorKeySettings.h"
#include "platform/ui/Screen.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassWebViewController.h"
#include "signin/CongratsPlayerManager.h"
#include "signin/SignInNotifications.h"

#include <cstdlib>

// Carries a viewer from start-up to a signed-in or signed-out state by sending requests to an
// authentication client and acting on its callbacks. Start-up registers the signed requestor. Its
// success leads to the authentication check, then to the selected provider, the metadata and
// finally authenticate, each step begun by the answer before it. The client's callbacks move their
// work to the main loop, where the session flags live, while a mutex guards the requestor state
// that worker threads also read. Objects must be made through init, since delegates and posted
// steps need a shared owner.
std::shared_ptr<AdobePassController> AdobePassController::init(std::shared_ptr<clients::AuthClient> client,
                                                               AccountManagerFactory accountManagers) {
  auto c = std::make_shared<AdobePassController>();
  auto manager = ServiceCallManager::instance();
  c->reqId_ = manager->AUTH_REQUESTOR_ID().value_or("");
  // A failed signature does not stop the creation. The member then stays empty and is handed to
  // the client as such in setRequestor.
  c->reqSignedId_ = signRequestorId(c->reqId_);
  // The settings, including the device identifier, are worked out only for the default client. A
  // client passed in is used as it is.
  if (!client) {
    clients::HttpAuthClientSettings settings;
    settings.deviceId = deviceIdentifier();
    settings.deviceType = ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? "tablet" : "phone";
    settings.singleSignOn = clients::SubscriberAccountManager::deploymentDefault();
    client = clients::HttpAuthClient::init(std::move(settings));
  }
  c->ae_ = std::move(client);
  c->ae_->setDelegate(std::static_pointer_cast<clients::AuthClientDelegate>(c));
  c->ae_->setStatusDelegate(std::static_pointer_cast<clients::AuthStatusDelegate>(c));
  // Stores a factory and not a manager: it is called once for every access check, so the default
  // is looked up at that time.
  c->accountManagers_ = accountManagers ? std::move(accountManagers)
                                        : [] { return clients::SubscriberAccountManager::deploymentDefault(); };
  // The configured address, else the default host of the deployment (none is built in).
  c->adobePassAuthURL_ = manager->getAdobePassAuthURL().value_or("");
  if (c->adobePassAuthURL_.empty()) {
    // An unset or empty variable leaves the address empty. Otherwise the path is simply appended,
    // so "host" becomes "host/adobe-services", and a value ending in a slash would give two.
    if (const char* host = std::getenv("ZELVOR_SIGNIN_DEFAULT_HOST"); host && *host)
      c->adobePassAuthURL_ = std::string(host) + "/adobe-services";
  }
  // The notification centre keeps the callback until the destructor removes it. A strong pointer
  // in the callback would keep the controller alive, and the destructor would never run.
  std::weak_ptr<AdobePassController> weak = c;
  c->observers_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
      kAdobePassDismissVOD, nullptr, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->onAdobePassFailureMessage(n.userInfo);
      }));
  return c;
}

// Gives the same identifier on later launches as long as the same source answers. If the shared
// record becomes usable later, its identifier takes over from the stored one.
std::string AdobePassController::deviceIdentifier() {
  // The shared device record's identifier when the application can use the record; else an identifier of
  // this installation's own, kept in the settings store.
  try {
    // Only exceptions derived from std::exception lead to the fallback below. Anything else leaves
    // this method and init with it.
    return VOSKA::sharedInstance()->dvoska();
  } catch (const std::exception&) {
  }
  auto defaults = platform::UserDefaults::standardUserDefaults();
  auto id = defaults->stringForKey(kDeviceIdKey);
  // An empty stored text counts as none, so the client never receives an empty identifier from the
  // store. The new one is saved before it is returned, and the next launch finds it.
  if (!id || id->empty()) {
    id = platform::Uuid::random().uuidString();
    defaults->setStringForKey(*id, kDeviceIdKey);
    defaults->synchronize();
  }
  return *id;
}

AdobePassController::~AdobePassController() {
  for (auto token : observers_) platform::NotificationCenter::defaultCenter()->removeObserver(token);
  // The client can still be null here if init was left by an exception before the client was
  // stored.
  if (ae_) ae_->setDelegate({});
}

// On the main thread the step has finished when this returns; from another thread it is only
// queued. Do not call it while holding mutex_: a step run at once that asks for didSetRequestor
// would lock the same mutex again, and std::mutex is not recursive.
void AdobePassController::onMain(std::function<void(AdobePassController&)> step) {
  if (platform::RunLoop::main().isMainThread()) {
    step(*this);
    return;
  }
  postToMain(std::move(step));
}

// Queues the step even when called on the main thread, so the current work ends first. If the
// controller is gone by then, the step is silently dropped. The locked pointer keeps the
// controller alive while the step runs.
void AdobePassController::postToMain(std::function<void(AdobePassController&)> step) {
  std::weak_ptr<AdobePassController> weak = weak_from_this();
  platform::RunLoop::main().postFromAnyThread([weak, step = std::move(step)] {
    if (auto self = weak.lock()) step(*self);
  });
}

long AdobePassController::systemMajorVersion() {
  // strtol stops at the first character that is not a digit, so "10.3.1" gives 10. A text with no
  // leading number gives 0 and counts as older than 10.
  return std::strtol(ui::Device::currentDevice()->systemVersion().c_str(), nullptr, 10);
}

bool AdobePassController::isVideoSubscriberPermissionDetermined() const {
  return AppSettings::isVideoSubscriberPermissionDetermined();
}

bool AdobePassController::isVideoSubscriberPermissionGranted() const {
  return AppSettings::isVideoSubscriberPermissionGranted();
}

bool AdobePassController::didSetRequestor() const {
  // The flag is written by setRequestor and setRequestorComplete, which may run on other threads
  // than the reader.
  std::lock_guard<std::mutex> lock(mutex_);
  return didSetRequestor_;
}

bool AdobePassController::isRequestorPending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The semaphore exists only while an answer is awaited, so its presence is the pending state and
  // no second flag is needed.
  return requestorSemaphore_ != nullptr;
}

// ---- The signed requestor ----

std::optional<std::string> AdobePassController::signRequestorId(const std::string& requestorId) {
  // The keystore's path and passphrase are deployment settings; neither ever reaches a log line.
  auto passphrase = security::RequestorKeySettings::readPassphrase();
  // Starts with a defined value because importFile is not called when there is no passphrase.
  security::Pkcs12Identity::ImportStatus status{};
  auto identity = passphrase ? security::Pkcs12Identity::importFile(security::RequestorKeySettings::keystorePath(),
                                                                    *passphrase, &status)
                             : nullptr;
  if (!identity) {
    // The passphrase is tested first, since the status says something about the keystore only if
    // an import was tried.
    if (passphrase && status == security::Pkcs12Identity::ImportStatus::NoPrivateKey) {
      platform::Log::line("Failed to extract the private key from the keystore.");
    } else {
      platform::Log::line("Cannot sign the device id info: failed importing keystore.");
    }
    return std::nullopt;
  }
  // Tested after the import, so a keystore problem is the one logged when the identifier is
  // missing as well.
  if (requestorId.empty()) {
    platform::Log::line("Cannot sign the device id info: failed obtaining the signed bytes.");
    return std::nullopt;
  }
  auto signature = identity->signRawPkcs1(requestorId);
  if (!signature) {
    platform::Log::line("Cannot sign the device id info: failed obtaining the signed bytes.");
    return std::nullopt;
  }
  // The signature is raw bytes, so it is encoded to travel as text.
  return platform::Base64::encode(*signature);
}

// ---- Start-up and the requestor set-up ----

void AdobePassController::launch() {
  // The access check is made only if the viewer has already answered the permission question.
  // Someone who has not is taken straight to the requestor set-up.
  if (systemMajorVersion() >= 10 && isVideoSubscriberPermissionDetermined()) {
    std::weak_ptr<AdobePassController> weak = weak_from_this();
    // The set-up waits inside the completion, so that the access status is stored before the
    // requestor is sent.
    checkVideoSubscriberAccessWithCompletionHandler([weak] {
      if (auto self = weak.lock()) self->setRequestor();
    });
    return;
  }
  setRequestor();
}

// Stores the access status and then calls the completion. On systems below 10 it returns without
// calling the completion, so a caller that waits for it must test the version first, as launch and
// checkAuthenticationOnResume do.
void AdobePassController::checkVideoSubscriberAccessWithCompletionHandler(std::function<void()> completion) {
  if (systemMajorVersion() < 10) {
    platform::Log::linef("%s should not be called on iOS < 10", "checkVideoSubscriberAccessWithCompletionHandler");
    return;
  }
  auto manager = accountManagers_();
  manager->checkAccessStatusWithPrompt(
      true, [manager, completion](long status, const std::optional<platform::Error>& error) {
        // An error counts as a denial whatever status came with it. If the status already says
        // denied, the error is not logged, as it adds nothing.
        if (error && status != clients::kSubscriberAccessDenied) {
          platform::Log::linef("Error in %s - %s", "checkVideoSubscriberAccessWithCompletionHandler",
                               error->localizedDescription().c_str());
          status = clients::kSubscriberAccessDenied;
        }
        // Must come before the completion, because checkAuthenticationOnResume reads the new
        // permission from the settings there.
        AppSettings::setVideoSubscriberAccessStatus(status);
        if (completion) completion();
      });
}

// Allows one set-up at a time. The decision is made under the lock, so of two threads arriving
// together only one starts a set-up and the other takes the early return. Logging and posting
// happen after the lock is released.
void AdobePassController::setRequestor() {
  unsigned long generation = 0;
  bool inProgress = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inProgress = requestorSemaphore_ != nullptr;
    if (!inProgress) {
      // Begins with a count of 0, so whoever waits on it blocks until setRequestorComplete
      // signals.
      requestorSemaphore_ = std::make_shared<platform::Semaphore>(0);
      generation = ++requestorGeneration_;
      // Records which set-up this semaphore belongs to, so that the answer to an older one cannot
      // release it.
      requestorSemaphoreGeneration_ = generation;
      // The earlier result no longer holds once a new set-up begins, and the flag stays false
      // until this one succeeds.
      didSetRequestor_ = false;
    }
  }
  if (inProgress) {
    platform::Log::linef("%s already in progress, returning.", "setRequestor");
    // A start begun while an earlier start's set-up is still unanswered (that start ended on the error
    // screen and the viewer came back) goes on all the same: the answer in flight serves it, and nothing
    // else would move this start on.
    onMain([](AdobePassController&) {
      auto manager = ServiceCallManager::instance();
      if (!manager->isInitComplete()) manager->continueInitServiceFlow();
    });
    return;
  }
  // Each set-up started hands the client one request, and the count of answers in
  // setRequestorComplete depends on that. A second request from here would shift all later answers
  // by one.
  postToMain([](AdobePassController& self) {
    self.ae_->setRequestorSignedRequestorIdServiceProviders(self.reqId_, self.reqSignedId_, {self.adobePassAuthURL_});
  });
  // A set-up may start on a worker (a timed-out wait): the start-up flow and the session flags belong to the
  // main loop, so they are taken there.
  onMain([](AdobePassController& self) {
    // Cleared so that the next successful status asks for the provider again.
    self.didSelectProvider_ = false;
    ServiceCallManager::instance()->continueInitServiceFlow();
  });
}

void AdobePassController::setRequestorComplete(long status) {
  // Answers come in the order the set-ups were handed to the client: the n-th answer is that of set-up n,
  // and only the set-up a semaphore waits for may release it.
  std::shared_ptr<platform::Semaphore> release;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Failures are counted too, or the numbering would slip. If set-up 2 begins while answer 1 is
    // still due, answer 1 counts as 1, matches neither test below and changes nothing; answer 2
    // then sets the flag and frees the waiter.
    unsigned long answered = ++requestorAnswers_;
    if (status == clients::kAuthStatusSucceeded && answered == requestorGeneration_) didSetRequestor_ = true;
    if (requestorSemaphore_ && requestorSemaphoreGeneration_ == answered) {
      // Taken out under the lock but signalled after it, so a woken thread can call
      // didSetRequestor without meeting a held mutex. A failure releases the waiter as well, so
      // waking up is no proof of success.
      release = std::move(requestorSemaphore_);
      requestorSemaphore_.reset();
    }
  }
  if (release) release->signal();
  if (status != clients::kAuthStatusSucceeded) return;
  postToMain([](AdobePassController& self) { self.closeOtherProvidersAnimated(true); });
  std::weak_ptr<AdobePassController> weak = weak_from_this();
  // The check runs on a worker queue, and its result returns through
  // setAuthenticationStatusErrorCode.
  platform::WorkerQueue::global().async([weak] {
    if (auto self = weak.lock()) self->checkAuthentication();
  });
}

// ---- Authentication state ----

void AdobePassController::checkAuthentication() { ae_->checkAuthentication(); }

void AdobePassController::checkAuthenticationOnResume() {
  if (systemMajorVersion() < 10) {
    checkAuthentication();
    return;
  }
  // Without an answer to the permission question nothing is checked on resume.
  if (!isVideoSubscriberPermissionDetermined()) return;
  // Read before the check starts, because the check overwrites the stored status and the
  // comparison would always find them equal.
  bool wasGranted = isVideoSubscriberPermissionGranted();
  std::weak_ptr<AdobePassController> weak = weak_from_this();
  checkVideoSubscriberAccessWithCompletionHandler([weak, wasGranted] {
    auto self = weak.lock();
    if (!self) return;
    bool granted = self->isVideoSubscriberPermissionGranted();
    // With no change, a granted viewer gets a new requestor set-up and a denied one only an
    // authentication check. A change either way, such as denied to granted, is announced and
    // tracked and then followed by a new set-up.
    if (granted == wasGranted) {
      granted ? self->setRequestor() : self->checkAuthentication();
      return;
    }
    self->onMain([granted](AdobePassController& s) {
      platform::NotificationCenter::defaultCenter()->post(kVideoSubscriberAccessStatusChanged);
      s.trackSSOAccessStatusGranted(granted);
    });
    self->setRequestor();
  });
}

void AdobePassController::setAuthenticationStatusErrorCode(long status, const std::string&) {
  // The flow ends with any status, success or not, and the error code is not used.
  setGetAuthenticationFlowInProgress(false);
  onMain([status](AdobePassController& self) {
    self.authenticationStatus_ = status;
    if (status != clients::kAuthStatusSucceeded) {
      self.setSignedOutFlags();
      // The signed-out flags are set at once, but the notification is queued, so its listeners run
      // after this step and find the flags already changed.
      self.postToMain([](AdobePassController&) {
        platform::NotificationCenter::defaultCenter()->post(kAdobePassLoggedOut);
      });
      return;
    }
    // A provider already chosen since the last set-up or sign-out is not asked for again, which
    // keeps repeated status answers from restarting the chain.
    if (!self.didSelectProvider_) self.getSelectedProvider();
  });
}

void AdobePassController::getSelectedProvider() { ae_->getSelectedProvider(); }

void AdobePassController::selectedProvider(const std::optional<clients::AuthProvider>& provider) {
  onMain([provider](AdobePassController& self) {
    if (!provider || provider->identifier.empty()) return;
    // An answer that arrives after a sign-out is dropped here, since logout has changed the
    // status.
    if (self.authenticationStatus_ != clients::kAuthStatusSucceeded) return;
    self.didSelectProvider_ = true;
    auto video = VideoManager::instance();
    // The same provider as before needs no new record or list. The metadata is requested in either
    // case, because its answer is what leads to authenticate.
    if (provider->identifier != video->currentSelectedProvider()) {
      video->setCurrentSelectedProvider(provider->identifier);
      // The provider's record is known from the list fetched at start-up: take it now rather than after the
      // list is fetched again, or a screen that appears as the login page goes (the live tab) finds the viewer
      // signed in without a provider and signs out again, depending on which reply lands first.
      video->adoptSelectedProviderRecord();
      video->requestSupportedProviders();
    }
    self.getMetadata();
  });
}

void AdobePassController::getMetadata() {
  ae_->getMetadata(platform::Value{{"opCode", 3}, {"user_metadata_name", "tokenSource"}});
}

void AdobePassController::setMetadataStatusEncryptedForKeyAndArguments(const platform::Value& value, bool, long,
                                                                      const platform::Value&) {
  // The value is copied into the step, which may run after the caller's reference has ended.
  onMain([value](AdobePassController& self) {
    if (self.authenticationStatus_ != clients::kAuthStatusSucceeded) return;
    self.showActivityIndicator(false);
    // Anything but the exact text "Apple", including a value that is not a string, counts as an
    // ordinary sign-in and is authenticated without the provider test below.
    self.usingAppleSSO_ = value.is_string() && value.get<std::string>() == "Apple";
    if (!self.usingAppleSSO_) {
      self.authenticate();
      return;
    }
    // Runs before the list is examined, so that an empty list means none could be found and not
    // that none was loaded. An empty list ends here with the viewer not authenticated.
    self.updateQirtProvidersIDsIfNeeded();
    if (self.qirtProvidersIDs_.empty()) {
      platform::Log::linef("ERROR: No QIRT providers IDs in %s", "setMetadataStatus");
      return;
    }
    const std::string& selected = VideoManager::instance()->currentSelectedProvider();
    if (selected.empty()) {
      platform::Log::linef("ERROR: No selected provider in %s", "setMetadataStatus");
      return;
    }
    if (std::find(self.qirtProvidersIDs_.begin(), self.qirtProvidersIDs_.end(), selected) != self.qirtProvidersIDs_.end()) {
      platform::Log::linef("Authenticating: signed in via SSO to supported provider: %s", selected.c_str());
      self.authenticate();
      return;
    }
    platform::Log::linef("Will not authenticate: signed in via SSO to unsupported provider: %s", selected.c_str());
    self.isLogOut_ = true;
    self.setSignedOutFlags();
    // Must follow setSignedOutFlags, which resets this same setting to false. In the other order
    // the unsupported provider would go unreported.
    AppSettings::setTvProviderUnsupported(true);
  });
}

void AdobePassController::authenticate() {
  auto manager = ServiceCallManager::instance();
  // Makes repeated metadata answers harmless: the notification, the tracking and the video happen
  // once per sign-in, until the flag is cleared by setSignedOutFlags.
  if (manager->isUserAuthenticated()) return;
  // Set before the notification goes out, so its listeners already see the viewer as signed in.
  manager->setIsUserAuthenticated(true);
  AppSettings::setTvProviderUnsupported(false);
  if (adobePassWebViewController_) adobePassWebViewController_->dismissViewControllerAnimatedErrorMessage(true, std::nullopt);
  platform::NotificationCenter::defaultCenter()->post(kAdobePassAuthenticated);
  trackAuthenticationSuccess();
  // The request for the video is used up by one sign-in. With single sign-on and no video, the
  // delegate is told directly that the video has finished, so what follows it still happens.
  if (shouldShowCongratsVideo_) {
    shouldShowCongratsVideo_ = false;
    // Its end reaches didFinishPlayingCongratsVideo.
    congratsPlayerManager()->showCongratulationsVideo();
  } else if (usingAppleSSO_) {
    if (auto d = congratsDelegate_.lock()) d->didFinishPlayingCongratsVideo();
  }
}

void AdobePassController::status(const platform::Value& statusDictionary) {
  onMain([statusDictionary](AdobePassController& self) {
    const platform::Value* errorId = platform::find(statusDictionary, "errorId");
    // A status without a text under errorId is ignored.
    if (!errorId || !errorId->is_string()) return;
    const std::string& id = errorId->get_ref<const std::string&>();
    if (id == "N005") self.shouldShowCongratsVideo_ = false;
    // Signs out only if the viewer is signed in, so a repeated status does not start a second
    // sign-out.
    if (id == "N000" && ServiceCallManager::instance()->isUserAuthenticated()) self.logout();
  });
}

void AdobePassController::sendTrackingDataForEventType(const std::vector<std::string>& data, long eventType) {
  onMain([data, eventType](AdobePassController&) {
    // A missing entry reads as an empty text. For event 0 with three entries, places 1 and 2 are
    // stored and the device type, SDK and OS are overwritten with blanks.
    auto item = [&data](size_t i) { return i < data.size() ? data[i] : std::string(); };
    switch (eventType) {
      case 0:
        AppSettings::setAPMVPDID(item(1));
        AppSettings::setAPUserId(item(2));
        AppSettings::setAPDeviceType(item(4));
        AppSettings::setAPSDK(item(5));
        AppSettings::setAPOS(item(6));
        break;
      // The same five settings as for event 0, but the last three sit two places further on, at 6
      // to 8 instead of 4 to 6.
      case 1:
        AppSettings::setAPMVPDID(item(1));
        AppSettings::setAPUserId(item(2));
        AppSettings::setAPDeviceType(item(6));
        AppSettings::setAPSDK(item(7));
        AppSettings::setAPOS(item(8));
        break;
      // Clears the MVPD identifier and leaves the user identifier as it was. The other three
      // values begin at place 1.
      case 2:
        AppSettings::setAPMVPDID("");
        AppSettings::setAPDeviceType(item(1));
        AppSettings::setAPSDK(item(2));
        AppSettings::setAPOS(item(3));
        break;
      default:
        break;
    }
  });
}

// ---- Supported providers ----

void AdobePassController::getSupportedProvidersIDs(std::function<void(const std::vector<std::string>&)> completion) {
  // With access granted the completion is never called, so the caller must rule that case out
  // beforehand.
  if (isVideoSubscriberPermissionGranted()) {
    platform::Log::linef("ERROR: %s should not be called for VideoSubscriberAccessStatus == Granted",
                         "getSupportedProvidersIDs");
    return;
  }
  // Only one completion is kept: a second request replaces the first, whose completion is then
  // never called.
  supportedProvidersIDsCompletion_ = std::move(completion);
  // The first call sends no request of its own and leaves the completion to the next provider list
  // that arrives.
  if (firstTimeAuthenticating_) {
    firstTimeAuthenticating_ = false;
    return;
  }
  getAuthentication(std::nullopt);
}

void AdobePassController::displayProviderDialog(const std::optional<std::vector<clients::AuthProvider>>& providers) {
  onMain([providers](AdobePassController& self) {
    if (self.isVideoSubscriberPermissionGranted()) {
      // The viewer chose a provider the platform's picker does not offer: the tier-2 list is shown when that
      // picker closes.
      self.otherProviders_ = SSOTier2ViewController::initWithProviderList(self.otherProvidersList());
      self.otherProviders_->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
      self.otherProviders_->setDelegate(std::static_pointer_cast<SSOTier2ViewControllerDelegate>(self.shared_from_this()));
      // Only marks the list as wanted; nothing is presented in this step.
      self.shouldOpenOtherProviders_ = true;
      return;
    }
    // The list answered the request: nothing waits for the client any more.
    self.setGetAuthenticationFlowInProgress(false);
    if (!self.supportedProvidersIDsCompletion_) return;
    std::vector<std::string> ids;
    // A missing list still calls the completion, with no identifiers, so the one waiting gets an
    // answer.
    if (providers)
      for (const auto& p : *providers) ids.push_back(p.identifier);
    auto completion = std::move(self.supportedProvidersIDsCompletion_);
    // Cleared before the call, so that a completion which asks for the list again can store a new
    // one without losing it afterwards. A moved-from std::function is not guaranteed to be empty,
    // hence the explicit null.
    self.supportedProvidersIDsCompletion_ = nullptr;
    completion(ids);
  });
}

// ---- Sign-out ----

void AdobePassController::logout() {
  isLogOut_ = true;
  // Answers to questions asked before the sign-out (the provider, the metadata) describe the sign-in that is
  // ending: with the status no longer a success they are let go, instead of signing the viewer in again.
  authenticationStatus_ = clients::kAuthStatusFailed;
  setSignedOutFlags();
  // Comes last, so any answer the client gives during this call finds the viewer already marked as
  // signed out.
  ae_->logout();
}

// Resets what other screens read, without calling the client or changing authenticationStatus_.
// Failed statuses, unsupported providers and logout all share it, and each caller sets the rest
// itself.
void AdobePassController::setSignedOutFlags() {
  didSelectProvider_ = false;
  AppSettings::setTvProviderUnsupported(false);
  ServiceCallManager::instance()->setIsUserAuthenticated(false);
  auto video = VideoManager::instance();
  video->setCurrentDistributor(platform::Value());
  // With the selection empty, signing in again with the same provider counts as a change in
  // selectedProvider, so its record is taken up anew.
  video->setCurrentSelectedProvider("");
}
