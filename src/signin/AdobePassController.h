#pragma once
// The sign-in controller: the one object through which the application signs a viewer in with a television
// provider. It sets up the signed requestor with the authentication client, keeps the signed-in state (in
// the settings store), authorises content with an MRSS resource, walks the viewer through the sign-in flow
// (provider choice, login page, congratulations) and signs out.
//
// Threads: client callbacks come on the main loop, but the controller accepts them on any thread. The
// authentication request waits for a pending requestor set-up on a worker thread, never on the main loop.
// The requestor semaphore, its generation and the flow-in-progress flag are only ever read and written
// under the controller's lock, so an answer to an older set-up can never release a newer one.
//
// Provider single sign-on is a service of the platform, reached through clients::SubscriberAccountManager:
// the account service the deployment names (docs/single-sign-on.md), or with none the stand-in that answers
// "not available", so that the classic flow (the caller's own provider picker) runs.

#include "platform/clients/AuthClient.h"
#include "platform/clients/SubscriberAccountManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "signin/SSOTier2ViewController.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VideoOnDemandDataModel;
class DistributorDataModel;
class AdobePassWebViewController;
class AdobePassSignOut;
class CongratsPlayerManager;
namespace ui {
class ActivityIndicatorView;
class View;
class ViewController;
}  // namespace ui

// Told when a sign-in has fully finished (after the congratulations clip, or at once).
class CongratsPlayerManagerDelegate {
 public:
  virtual ~CongratsPlayerManagerDelegate() = default;
  virtual void didFinishPlayingCongratsVideo() {}
};

class AdobePassController : public clients::AuthClientDelegate,
                            public clients::AuthStatusDelegate,
                            public CongratsPlayerManagerDelegate,
                            public SSOTier2ViewControllerDelegate,
                            public std::enable_shared_from_this<AdobePassController> {
 public:
  using AccountManagerFactory = std::function<std::shared_ptr<clients::SubscriberAccountManager>()>;

  // Takes the requestor id and the sign-in service address from the configuration manager. Without a
  // client, the sign-in service client over the configured address; without a factory, the deployment's
  // single sign-on (clients::SubscriberAccountManager::deploymentDefault).
  static std::shared_ptr<AdobePassController> init(std::shared_ptr<clients::AuthClient> client = nullptr,
                                                   AccountManagerFactory accountManagers = nullptr);
  ~AdobePassController() override;
  // The device the sign-in service keeps this installation's sign-in for.
  static std::string deviceIdentifier();
  static constexpr const char* kDeviceIdKey = "SignInDeviceId";

  // ---- Requestor set-up and authentication state ----
  void launch();
  void setRequestor();
  void checkAuthentication();
  void checkAuthenticationOnResume();
  void checkVideoSubscriberAccessWithCompletionHandler(std::function<void()> completion);
  // The requestor id signed with the application's key, base64; nullopt when the key cannot be used.
  static std::optional<std::string> signRequestorId(const std::string& requestorId);
  void getSelectedProvider();
  void getMetadata();
  void getSupportedProvidersIDs(std::function<void(const std::vector<std::string>&)> completion);
  void authenticate();
  void logout();
  void setSignedOutFlags();

  bool isUsingAppleSSO() const { return usingAppleSSO_; }
  bool isLogOut() const { return isLogOut_; }
  bool isFirstTimeAuthenticating() const { return firstTimeAuthenticating_; }
  bool didSelectProvider() const { return didSelectProvider_; }
  bool didSetRequestor() const;
  bool shouldShowCongratsVideo() const { return shouldShowCongratsVideo_; }
  bool isRequestorPending() const;
  long authenticationStatus() const { return authenticationStatus_; }
  const std::string& reqId() const { return reqId_; }
  const std::optional<std::string>& reqSignedId() const { return reqSignedId_; }
  const std::string& adobePassAuthURL() const { return adobePassAuthURL_; }
  const std::vector<std::string>& qirtProvidersIDs() const { return qirtProvidersIDs_; }
  bool isVideoSubscriberPermissionDetermined() const;
  bool isVideoSubscriberPermissionGranted() const;

  // ---- Authorisation ----
  static constexpr const char* kResourceTemplate =
      "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>%ADOBE_REQUESTOR_ID%"
      "</title><item><title>%TITLE%</title><guid>%ID%</guid><media:rating scheme=\"urn:%URN%\">%RATING%"
      "</media:rating></item></channel></rss>";
  // The template with every placeholder replaced in one pass, each value XML-escaped: a value that holds a
  // placeholder's text or markup stays that text.
  static std::string fillResource(const std::string& requestorId, const std::string& title, const std::string& id,
                                  const std::string& rating);
  std::string generateResourceId();
  std::string requestorIdForVODModel(const std::shared_ptr<VideoOnDemandDataModel>& model);
  std::string requestorIdForLiveModelAndRating(const platform::Value& data, const std::optional<std::string>& rating);
  void checkAuthorization();
  void checkAuthorization(const std::string& resource);
  void checkAuthorizationForVOD(const std::shared_ptr<VideoOnDemandDataModel>& model);
  void checkAuthorizationForLiveWithDataAndRating(const platform::Value& data, const std::optional<std::string>& rating);
  void getAuthenticationToken();
  void onAdobePassFailureMessage(const platform::Value& userInfo);

  // ---- Sign-in flow ----
  void presentAuthenticationFlowFromOriginClassicFlowHandler(const std::optional<std::string>& origin,
                                                            std::function<void()> classicFlowHandler);
  const std::optional<std::string>& authenticationOrigin() const { return authenticationOrigin_; }
  void setAuthenticationOrigin(const std::optional<std::string>& origin) { authenticationOrigin_ = origin; }
  void setCongratsDelegate(std::weak_ptr<CongratsPlayerManagerDelegate> d) { congratsDelegate_ = std::move(d); }
  // Asks the client for authentication (with the provider filter); from the main loop it moves to a worker.
  void getAuthentication(const std::optional<std::vector<std::string>>& providerFilter);
  bool getAuthenticationFlowInProgress() const;
  void setGetAuthenticationFlowInProgress(bool inProgress);
  void timerFireMethod();
  void showActivityIndicator(bool show);
  bool isActivityIndicatorShown() const { return tintedView_ != nullptr; }
  // The overlay's spinner and its tint while shown; none otherwise.
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  const std::shared_ptr<ui::View>& tintedView() const { return tintedView_; }
  void updateQirtProvidersIDsIfNeeded();
  void setSelectedProviderFromViewController(const std::string& providerId,
                                             const std::shared_ptr<ui::ViewController>& presenter);
  std::vector<std::shared_ptr<DistributorDataModel>> otherProvidersList();
  void closeOtherProvidersAnimated(bool animated);
  std::shared_ptr<ui::ViewController> rootViewController() const;
  std::shared_ptr<ui::ViewController> mainContainerViewController() const;
  void presentViewController(const std::shared_ptr<ui::ViewController>& controller);
  void didFinishPlayingCongratsVideo() override;
  void ssoTier2ViewControllerDidTapBackButton(SSOTier2ViewController& screen) override;
  void ssoTier2ViewControllerDidTapCloseButton(SSOTier2ViewController& screen) override;
  std::shared_ptr<SSOTier2ViewController> otherProviders() const { return otherProviders_; }
  std::shared_ptr<CongratsPlayerManager> congratsPlayerManager();
  void trackSSOPickerDisplayed();
  void trackAuthenticationSuccess();
  void trackSSOAccessStatusGranted(bool granted);
  std::string getSSOLinkNameWithElements(const std::vector<std::string>& elements) const;
  std::shared_ptr<AdobePassWebViewController> adobePassWebViewController();
  std::shared_ptr<AdobePassSignOut> adobePassSignOut() const { return adobePassSignOut_; }
  bool didPresentAppleSSO() const { return didPresentAppleSSO_; }
  const std::optional<std::string>& mvpdAuthURL() const { return mvpdAuthURL_; }

  // ---- Client callbacks (any thread; handled on the main loop) ----
  void setRequestorComplete(long status) override;
  void setAuthenticationStatusErrorCode(long status, const std::string& errorCode) override;
  void selectedProvider(const std::optional<clients::AuthProvider>& provider) override;
  void setMetadataStatusEncryptedForKeyAndArguments(const platform::Value& value, bool encrypted, long key,
                                                   const platform::Value& arguments) override;
  void status(const platform::Value& statusDictionary) override;
  void sendTrackingDataForEventType(const std::vector<std::string>& data, long eventType) override;
  void displayProviderDialog(const std::optional<std::vector<clients::AuthProvider>>& providers) override;
  void setToken(const std::optional<std::string>& token, const std::optional<std::string>& resource) override;
  void tokenRequestFailed(const std::optional<std::string>& resource, const std::optional<std::string>& code,
                          const std::optional<std::string>& description) override;
  void preauthorizedResources(const std::vector<std::string>&) override {}
  void navigateToUrl(const std::string& url) override;
  void presentTvProviderDialog(const std::shared_ptr<ui::ViewController>& viewController) override;
  void dismissTvProviderDialog(const std::shared_ptr<ui::ViewController>& viewController) override;
  // Tells the viewer, once the platform's picker has gone, that the provider chosen there did not sign in.
  void singleSignOnSignInFailed(const std::string& errorCode) override;
  // The localized text of that alert (table "LocalizableErrors").
  static constexpr const char* kSingleSignOnFailedKey = "SSO_SIGN_IN_FAILED";

  std::shared_ptr<clients::AuthClient> client() const { return ae_; }

  // How long an authentication request waits for a pending requestor set-up, and how long a request may
  // stay in progress before the guard timer clears it.
  static constexpr double kRequestorWaitSeconds = 10;
  static constexpr double kFlowGuardSeconds = 10.0;
  // Tests shorten the wait (it is real time: the waiter blocks a worker thread).
  void setRequestorWaitSeconds(double seconds) { requestorWaitSeconds_ = seconds; }

 private:
  // Runs the step on the main loop: at once when called there, else posted.
  void onMain(std::function<void(AdobePassController&)> step);
  void postToMain(std::function<void(AdobePassController&)> step);
  void flowInProgressChanged();
  void getAuthenticationOffMain(const std::optional<std::vector<std::string>>& providerFilter);
  void presentLoginPageWithUrl(const std::string& url);
  void showSingleSignOnFailure();
  static long systemMajorVersion();

  bool usingAppleSSO_ = false;
  bool isLogOut_ = false;
  bool firstTimeAuthenticating_ = true;
  bool didSelectProvider_ = false;
  bool shouldOpenOtherProviders_ = false;
  bool shouldShowCongratsVideo_ = false;
  bool didTrackSSOPicker_ = false;
  bool didPresentAppleSSO_ = false;
  bool singleSignOnFailurePending_ = false;  // to be told once the platform's picker has gone
  std::weak_ptr<CongratsPlayerManagerDelegate> congratsDelegate_;
  std::optional<std::string> authenticationOrigin_;
  std::shared_ptr<clients::AuthClient> ae_;
  AccountManagerFactory accountManagers_;
  std::string reqId_;
  std::optional<std::string> reqSignedId_;
  std::shared_ptr<AdobePassSignOut> adobePassSignOut_;
  std::shared_ptr<AdobePassWebViewController> adobePassWebViewController_;
  std::weak_ptr<ui::ViewController> adobePassWebViewPresenter_;
  std::string adobePassAuthURL_;
  std::vector<std::string> qirtProvidersIDs_;
  std::function<void(const std::vector<std::string>&)> supportedProvidersIDsCompletion_;
  long authenticationStatus_ = 0;
  std::shared_ptr<SSOTier2ViewController> otherProviders_;
  std::shared_ptr<CongratsPlayerManager> congratsPlayerManager_;
  std::optional<std::vector<std::shared_ptr<DistributorDataModel>>> otherProvidersList_;
  std::shared_ptr<platform::Timer> getAuthenticationFlowInProgressTimer_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<ui::View> tintedView_;
  std::optional<std::string> mvpdAuthURL_;
  std::vector<platform::ObserverToken> observers_;
  double requestorWaitSeconds_ = kRequestorWaitSeconds;

  // Guarded by mutex_.
  mutable std::mutex mutex_;
  std::shared_ptr<platform::Semaphore> requestorSemaphore_;
  unsigned long requestorSemaphoreGeneration_ = 0;  // the set-up the semaphore waits for
  unsigned long requestorGeneration_ = 0;           // set-ups handed to the client so far
  unsigned long requestorAnswers_ = 0;              // set-up answers received so far
  bool didSetRequestor_ = false;
  bool getAuthenticationFlowInProgress_ = false;
};
