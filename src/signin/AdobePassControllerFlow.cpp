// The sign-in controller's flow: starting it, the guarded authentication request and its overlay, the
// provider choice, the pages the client asks for, and the sign-in analytics.
#include "signin/AdobePassController.h"

#include "analytics/Trackable.h"
#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassSignOut.h"
#include "signin/AdobePassWebViewController.h"
#include "signin/CongratsPlayerManager.h"
#include "signin/DistributorDataModel.h"

// There are three outcomes. With access granted and a supported provider, the client is asked to
// authenticate; with access decided otherwise, or an unsupported provider, the classic handler
// runs; with access undecided, the viewer is asked first and the method is entered a second time
// with the same arguments.
void AdobePassController::presentAuthenticationFlowFromOriginClassicFlowHandler(
    const std::optional<std::string>& origin, std::function<void()> classicFlowHandler) {
  authenticationOrigin_ = origin;
  if (isVideoSubscriberPermissionDetermined()) {
    if (isVideoSubscriberPermissionGranted() && !AppSettings::isTvProviderUnsupported()) {
      // Each new flow may report the picker once; presentTvProviderDialog sets this again after
      // reporting, so a repeated dialog in the same flow is not counted twice.
      didTrackSSOPicker_ = false;
      if (!VideoManager::instance()->distributors().empty()) {
        updateQirtProvidersIDsIfNeeded();
        getAuthentication(qirtProvidersIDs_);
      } else {
        platform::Log::linef("ERROR: Not filtering TV providers because the distributorArray is nil or empty in %s",
                             "presentAuthenticationFlowFromOrigin");
        // Without a distributor list the request goes out unfiltered rather than with an empty
        // filter.
        getAuthentication(std::nullopt);
      }
      return;
    }
    // The handler is posted, not called, so it runs after this method has returned to its caller.
    // A null handler is allowed and then nothing is shown.
    if (classicFlowHandler) platform::RunLoop::main().postFromAnyThread(classicFlowHandler);
    return;
  }
  std::weak_ptr<AdobePassController> weak = weak_from_this();
  checkVideoSubscriberAccessWithCompletionHandler([weak, origin, classicFlowHandler] {
    auto self = weak.lock();
    // If access is still undecided after the question, the flow ends here. Going on would ask
    // again and could repeat without end.
    if (!self || !self->isVideoSubscriberPermissionDetermined()) return;
    // The requestor set-up is started before the flow resumes, so that the authentication request
    // that follows finds it pending or done.
    self->setRequestor();
    self->onMain([origin, classicFlowHandler](AdobePassController& s) {
      // The second pass stores the origin again before the access status is tracked, so the link
      // name built on the next line carries it.
      s.presentAuthenticationFlowFromOriginClassicFlowHandler(origin, classicFlowHandler);
      s.trackSSOAccessStatusGranted(s.isVideoSubscriberPermissionGranted());
    });
  });
}

void AdobePassController::getAuthentication(const std::optional<std::vector<std::string>>& providerFilter) {
  // This is only an early exit that spares a worker task. The deciding test is made under the lock
  // in getAuthenticationOffMain, since two callers can both get past this one.
  if (getAuthenticationFlowInProgress()) {
    platform::Log::linef("%s already in progress, returning.", "getAuthentication");
    return;
  }
  if (platform::RunLoop::main().isMainThread()) {
    platform::Log::linef("Dispatching %s to global queue", "getAuthentication");
    std::weak_ptr<AdobePassController> weak = weak_from_this();
    // The worker may block for up to requestorWaitSeconds_, which would freeze the main loop. The
    // weak reference lets a queued request lapse if the controller has gone by the time it starts.
    platform::WorkerQueue::global().async([weak, providerFilter] {
      if (auto self = weak.lock()) self->getAuthenticationOffMain(providerFilter);
    });
    return;
  }
  getAuthenticationOffMain(providerFilter);
}

// Must not run on the main loop, because it can block on the semaphore. Every path that gives up
// after claiming the flag clears it again; the path that reaches the client leaves it set.
void AdobePassController::getAuthenticationOffMain(const std::optional<std::vector<std::string>>& providerFilter) {
  std::shared_ptr<platform::Semaphore> semaphore;
  unsigned long generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested and set in one step: of requests started at once, exactly one goes on.
    if (getAuthenticationFlowInProgress_) {
      platform::Log::line("getAuthentication already in progress, returning.");
      return;
    }
    getAuthenticationFlowInProgress_ = true;
    // The semaphore and its generation are read under one lock so that they belong to the same
    // set-up. The local shared pointer keeps the semaphore alive during the wait even if the
    // member is replaced or reset.
    semaphore = requestorSemaphore_;
    generation = requestorSemaphoreGeneration_;
  }
  // Called after the lock is released: the mutex is not recursive, and the step this posts takes
  // it again to read the flag.
  flowInProgressChanged();
  if (semaphore) {
    platform::Log::line("Waiting for setRequestorComplete...");
    if (!semaphore->wait(requestorWaitSeconds_)) {
      platform::Log::line("Timed out waiting for setRequestorComplete!");
      {
        // Only the set-up this wait was for is given up; a newer one keeps its semaphore.
        std::lock_guard<std::mutex> lock(mutex_);
        // For example, if this wait was for generation 3 and the member now belongs to generation
        // 4, the semaphore stays for those waiting on 4.
        if (requestorSemaphore_ && requestorSemaphoreGeneration_ == generation) requestorSemaphore_.reset();
      }
      // A fresh set-up is started, but this request is not repeated: the flag is cleared and the
      // caller has to ask again.
      setRequestor();
      setGetAuthenticationFlowInProgress(false);
      return;
    }
  }
  // The end of the wait does not by itself prove that the set-up succeeded, so the result is
  // checked separately. The same check serves when there was no semaphore to wait for.
  if (didSetRequestor()) {
    // The flag stays set while the client works; presentTvProviderDialog or the guard timer can
    // clear it. The guard counts from when the flag was set, so a wait of 4 seconds for the
    // requestor leaves about 6 of its 10.
    ae_->getAuthentication(providerFilter);
    return;
  }
  platform::Log::line("Requestor not set, returning.");
  setRequestor();
  setGetAuthenticationFlowInProgress(false);
}

bool AdobePassController::getAuthenticationFlowInProgress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return getAuthenticationFlowInProgress_;
}

void AdobePassController::setGetAuthenticationFlowInProgress(bool inProgress) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unchanged value returns early, so setting the flag twice neither restarts the guard timer
    // nor posts another overlay update.
    if (getAuthenticationFlowInProgress_ == inProgress) return;
    getAuthenticationFlowInProgress_ = inProgress;
  }
  flowInProgressChanged();
}

void AdobePassController::flowInProgressChanged() {
  // The timer and the overlay follow the flag as it stands when this runs on the main loop.
  postToMain([](AdobePassController& self) {
    // The old timer is stopped before a new one is made, so a guard left from an earlier request
    // cannot clear the flag of a later one.
    if (self.getAuthenticationFlowInProgressTimer_) self.getAuthenticationFlowInProgressTimer_->invalidate();
    self.getAuthenticationFlowInProgressTimer_.reset();
    if (self.getAuthenticationFlowInProgress()) {
      std::weak_ptr<AdobePassController> weak = self.weak_from_this();
      self.getAuthenticationFlowInProgressTimer_ = platform::Timer::scheduled(kFlowGuardSeconds, false, [weak](platform::Timer&) {
        if (auto s = weak.lock()) s->timerFireMethod();
      });
    }
    // The overlay is decided from the timer rather than from a second reading of the flag, which
    // another thread could have changed meanwhile; timer and overlay therefore agree.
    self.showActivityIndicator(self.getAuthenticationFlowInProgressTimer_ != nullptr);
  });
}

// Only the flag is cleared, which takes the overlay down and lets a new request start. The request
// already handed to the client is not withdrawn.
void AdobePassController::timerFireMethod() { setGetAuthenticationFlowInProgress(false); }

void AdobePassController::showActivityIndicator(bool show) {
  // Hiding is harmless when nothing is shown. Both pointers are dropped because tintedView_ also
  // serves as the mark that the overlay is up.
  if (!show) {
    if (tintedView_) tintedView_->removeFromSuperview();
    if (activityIndicator_) {
      activityIndicator_->stopAnimating();
      activityIndicator_->removeFromSuperview();
    }
    tintedView_.reset();
    activityIndicator_.reset();
    return;
  }
  auto top = rootViewController();
  // A second request to show keeps the overlay that is there, so tints do not stack and the
  // existing views are not lost from the members.
  if (!top || tintedView_) return;
  auto host = top->view();
  tintedView_ = std::make_shared<ui::View>();
  tintedView_->setFrame(host->bounds());
  ui::Color grey = ui::Color::grayColor();
  tintedView_->setBackgroundColor(ui::Color{grey.red, grey.green, grey.blue, 0.8});
  // A large grey spinner: the grey style drawn twice its size, turning while the request is out.
  activityIndicator_ = ui::ActivityIndicatorView::initWithActivityIndicatorStyle(ui::ActivityIndicatorViewStyle::Gray);
  activityIndicator_->setTransform(ui::AffineTransform::makeScale(2, 2));
  activityIndicator_->setCenter({host->bounds().size.width / 2, host->bounds().size.height / 2});
  // The tint is added first so that the spinner lies above it and is not dimmed.
  host->addSubview(tintedView_);
  host->addSubview(activityIndicator_);
  activityIndicator_->startAnimating();
}

void AdobePassController::updateQirtProvidersIDsIfNeeded() {
  const auto& list = VideoManager::instance()->distributors();
  // The ids are kept while their number matches the list. Entries without an idName are skipped
  // below, so 5 distributors with 4 ids never match and the ids are rebuilt on each call.
  if (!qirtProvidersIDs_.empty() && qirtProvidersIDs_.size() == list.size()) return;
  qirtProvidersIDs_.clear();
  for (const auto& d : list)
    if (d && d->idName) qirtProvidersIDs_.push_back(*d->idName);
}

void AdobePassController::setSelectedProviderFromViewController(const std::string& providerId,
                                                                 const std::shared_ptr<ui::ViewController>& presenter) {
  // The presenter is held weakly and used later, when the client answers with a login address;
  // presentLoginPageWithUrl falls back to the main container if it has gone by then.
  adobePassWebViewPresenter_ = presenter;
  // The delegate is set before the provider goes to the client, so it is in place when the login
  // page is asked for. A presenter that is not a delegate leaves the page's delegate unchanged.
  if (auto d = std::dynamic_pointer_cast<AdobePassWebViewControllerDelegate>(presenter))
    adobePassWebViewController()->setDelegate(d);
  ae_->setSelectedProvider(providerId);
}

std::vector<std::shared_ptr<DistributorDataModel>> AdobePassController::otherProvidersList() {
  // The list is built on the first call and kept, even when it comes out empty; later calls return
  // a copy of it.
  if (!otherProvidersList_) {
    otherProvidersList_.emplace();
    for (const auto& d : VideoManager::instance()->getDistributors())
      if (d && d->tier != std::optional<std::string>("0")) otherProvidersList_->push_back(d);
  }
  return *otherProvidersList_;
}

void AdobePassController::closeOtherProvidersAnimated(bool animated) {
  // Cleared before the early return, so closing cancels the congratulations clip even when no
  // provider screen is open.
  shouldShowCongratsVideo_ = false;
  if (!otherProviders_) return;
  std::weak_ptr<AdobePassController> weak = weak_from_this();
  // Two dismissals follow each other: the provider screen first, then, from its completion, the
  // screen beneath. otherProviders_ is released only at the end of this chain.
  otherProviders_->dismissViewControllerAnimatedCompletion(animated, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // The screen that started the flow goes too; with none above the main container there is nothing to
    // dismiss, and no dismissal would ever complete.
    auto top = self->rootViewController();
    if (!top || !top->presentingViewController()) {
      self->otherProviders_.reset();
      return;
    }
    top->dismissViewControllerAnimatedCompletion(true, [weak] {
      if (auto s = weak.lock()) s->otherProviders_.reset();
    });
  });
}

std::shared_ptr<ui::ViewController> AdobePassController::mainContainerViewController() const {
  // Null when the application has no key window; the callers here check for that.
  auto window = ui::Application::sharedApplication()->keyWindow();
  return window ? window->rootViewController() : nullptr;
}

std::shared_ptr<ui::ViewController> AdobePassController::rootViewController() const {
  // Follows the chain of presented screens to its end: if the main container presents A and A
  // presents B, the result is B. New screens and alerts therefore go on top.
  auto top = mainContainerViewController();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

void AdobePassController::presentViewController(const std::shared_ptr<ui::ViewController>& controller) {
  if (auto top = rootViewController()) top->presentViewControllerAnimatedCompletion(controller, true, nullptr);
}

void AdobePassController::didFinishPlayingCongratsVideo() {
  closeOtherProvidersAnimated(false);
  // The controller is itself the delegate of its CongratsPlayerManager. Should it also be set as
  // the outer delegate, the comparison with this stops the method from calling itself without end.
  if (auto d = congratsDelegate_.lock(); d && d.get() != this) d->didFinishPlayingCongratsVideo();
}

void AdobePassController::ssoTier2ViewControllerDidTapBackButton(SSOTier2ViewController&) {
  otherProviders_.reset();
  // The platform's picker comes back.
  presentAuthenticationFlowFromOriginClassicFlowHandler(std::nullopt, nullptr);
}

void AdobePassController::ssoTier2ViewControllerDidTapCloseButton(SSOTier2ViewController&) {
  otherProviders_.reset();
  shouldShowCongratsVideo_ = false;
}

std::shared_ptr<CongratsPlayerManager> AdobePassController::congratsPlayerManager() {
  if (!congratsPlayerManager_) {
    congratsPlayerManager_ = std::make_shared<CongratsPlayerManager>();
    // shared_from_this requires the controller to be owned by a shared pointer already, so this
    // cannot be called from its constructor.
    congratsPlayerManager_->setDelegate(std::static_pointer_cast<CongratsPlayerManagerDelegate>(shared_from_this()));
  }
  return congratsPlayerManager_;
}

std::shared_ptr<AdobePassWebViewController> AdobePassController::adobePassWebViewController() {
  // One page is made on first use and reused for later sign-ins, so its delegate carries over from
  // one to the next.
  if (!adobePassWebViewController_) adobePassWebViewController_ = std::make_shared<AdobePassWebViewController>();
  return adobePassWebViewController_;
}

// ---- Pages the client asks for ----

void AdobePassController::presentLoginPageWithUrl(const std::string& url) {
  auto presenter = adobePassWebViewPresenter_.lock();
  if (!presenter) presenter = mainContainerViewController();
  if (!presenter) {
    platform::Log::line("AdobePassController: no screen to present the login page from");
    return;
  }
  auto page = adobePassWebViewController();
  std::weak_ptr<AdobePassWebViewController> weakPage = page;
  // The page is held weakly, so a pending completion does not keep it alive.
  auto load = [weakPage, url] {
    if (auto p = weakPage.lock()) p->redirectAdobePassWebViewToURL(url);
  };
  // When the page is already on screen, only the new address is loaded; otherwise loading waits
  // until the presentation has completed.
  if (page->presentingViewController()) {
    load();
    return;
  }
  presenter->presentViewControllerAnimatedCompletion(page, true, load);
}

void AdobePassController::navigateToUrl(const std::string& url) {
  postToMain([url](AdobePassController& self) {
    // The order of the cases matters: a pending sign-out claims the address first, then an open
    // platform picker, and only otherwise is it shown as a login page at once.
    if (self.isLogOut_) {
      // The sign-out object is kept in a member so that it outlives this step. The flag is used
      // up, so the next address is treated as part of a sign-in again.
      self.adobePassSignOut_ = AdobePassSignOut::init();
      self.adobePassSignOut_->redirectToUrl(url);
      self.isLogOut_ = false;
    } else if (self.didPresentAppleSSO_) {
      // The login page cannot go up while the picker is on its way or on screen, so the address is
      // kept until dismissTvProviderDialog has removed the picker.
      self.mvpdAuthURL_ = url;
    } else {
      self.presentLoginPageWithUrl(url);
    }
  });
}

void AdobePassController::presentTvProviderDialog(const std::shared_ptr<ui::ViewController>& viewController) {
  otherProviders_.reset();
  if (!didTrackSSOPicker_) {
    trackSSOPickerDisplayed();
    didTrackSSOPicker_ = true;
  }
  // The picker is the visible answer to the request, so the flag is cleared, which also ends the
  // guard timer and removes the overlay.
  setGetAuthenticationFlowInProgress(false);
  shouldShowCongratsVideo_ = true;
  // Set before the presentation is posted, so an address that arrives between the two is held back
  // instead of opening a page under the picker.
  didPresentAppleSSO_ = true;
  postToMain([viewController](AdobePassController& self) { self.presentViewController(viewController); });
}

void AdobePassController::dismissTvProviderDialog(const std::shared_ptr<ui::ViewController>& viewController) {
  postToMain([viewController](AdobePassController& self) {
    std::weak_ptr<AdobePassController> weak = self.weak_from_this();
    // This holds all the work that had to wait for the picker to go. It runs from the dismissal's
    // completion, or directly when there is nothing to dismiss.
    auto after = [weak] {
      auto s = weak.lock();
      if (!s) return;
      // Cleared first, so that addresses and failures handled from now on are shown directly
      // instead of waiting for a dismissal that is already over.
      s->didPresentAppleSSO_ = false;
      // The provider list wins over a stored login address; in that case the address is not opened
      // here.
      if (s->shouldOpenOtherProviders_) {
        s->shouldOpenOtherProviders_ = false;
        if (s->otherProviders_) s->presentViewController(s->otherProviders_);
      } else if (s->mvpdAuthURL_) {
        std::string url = *s->mvpdAuthURL_;
        // Taken out before use, so a later dismissal does not open the same address again.
        s->mvpdAuthURL_.reset();
        s->presentLoginPageWithUrl(url);
      }
      if (s->singleSignOnFailurePending_) {
        s->singleSignOnFailurePending_ = false;
        s->showSingleSignOnFailure();
      }
    };
    // A picker that is null or not presented cannot report a dismissal, so the follow-up is run by
    // hand; otherwise the stored address and a pending alert would never be handled.
    if (viewController && viewController->presentingViewController()) {
      viewController->dismissViewControllerAnimatedCompletion(true, after);
    } else {
      after();
    }
  });
}

void AdobePassController::singleSignOnSignInFailed(const std::string& errorCode) {
  postToMain([errorCode](AdobePassController& self) {
    platform::Log::linef("AdobePassController: the provider chosen in the single sign-on picker did not sign in (%s)",
                         errorCode.c_str());
    // No sign-in to congratulate on.
    self.shouldShowCongratsVideo_ = false;
    // The picker's dismissal was asked for first: while it runs, the alert waits for it, or it would be shown
    // over the picker that is going and vanish with it.
    if (self.didPresentAppleSSO_)
      self.singleSignOnFailurePending_ = true;
    else
      self.showSingleSignOnFailure();
  });
}

void AdobePassController::showSingleSignOnFailure() {
  auto top = rootViewController();
  // With no screen to show it on, the alert is dropped and not kept for later.
  if (!top) return;
  std::string title = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(
      kSingleSignOnFailedKey, "Your TV provider could not sign you in. Please try again.", "LocalizableErrors");
  // The whole text goes in as the title and the message stays empty; the only button is "Close",
  // and no tap handler is needed.
  UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      top, title, std::string(), std::string("Close"), std::nullopt, {}, nullptr);
}

// ---- Analytics ----

std::string AdobePassController::getSSOLinkNameWithElements(const std::vector<std::string>& elements) const {
  // With the origin "live", the elements "sso picker" and "sso success" give "live:sso picker:sso
  // success". Without an origin the name starts at the first element, with no leading colon.
  std::vector<std::string> all;
  if (authenticationOrigin_) all.push_back(*authenticationOrigin_);
  all.insert(all.end(), elements.begin(), elements.end());
  std::string out;
  for (size_t i = 0; i < all.size(); ++i) out += (i ? ":" : "") + all[i];
  return out;
}

void AdobePassController::trackSSOPickerDisplayed() {
  auto t = std::make_shared<Trackable>();
  platform::Value context{{"pagetype", "Apple SSO Picker"}};
  // The origin is added only when known, so the key is absent rather than empty.
  if (authenticationOrigin_) context["origin"] = *authenticationOrigin_;
  t->setContextData(context);
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, t);
}

void AdobePassController::trackAuthenticationSuccess() {
  auto t = std::make_shared<Trackable>();
  t->events.push_back("event5");
  std::string linkName;
  // Both ways of signing in report "event5"; the platform's single sign-on adds "event71" and has
  // its own link name and page type.
  if (usingAppleSSO_) {
    linkName = getSSOLinkNameWithElements({"sso picker", "sso success"});
    t->setContextData(platform::Value{{"pagetype", "Apple SSO Picker"}});
    t->events.push_back("event71");
  } else {
    // Without an origin (the settings picker) the name has an empty first part and no page type.
    std::string origin = authenticationOrigin_.value_or("");
    // The origin "live" gives "live:mvpd picker:congrats". The name is joined by hand because
    // getSSOLinkNameWithElements would leave out the empty first part.
    linkName = origin + ":mvpd picker:congrats";
    if (authenticationOrigin_) t->setContextData(platform::Value{{"pagetype", origin}});
  }
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, t);
}

// A refusal is reported as well as a grant: with the origin "live" it gives "live:sso
// permission:false".
void AdobePassController::trackSSOAccessStatusGranted(bool granted) {
  auto t = std::make_shared<Trackable>();
  t->setContextData(platform::Value{{"pagetype", "Apple SSO Authentication status"}});
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable(
      "o", getSSOLinkNameWithElements({granted ? "sso permission:true" : "sso permission:false"}), t);
}
