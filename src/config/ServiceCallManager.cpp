/*
 * Turns a configuration reply into a running application. A reply is stored and judged by
 * configDataReady, which stops content for maintenance or an update and otherwise enters
 * completeSetup. The later steps are entered by callbacks and notifications: geolocation leads to
 * the channel request, the layout reply leads to the menu modules, and a usable menu leads to the
 * main view. isInitComplete_ separates a start from a refresh of a running application, and
 * configRequestOnResume_ separates a start request from a resume request. Identity token requests
 * run beside this chain, with a queue of callbacks that wait for the result.
 */
#include "config/ServiceCallManager.h"

#include "analytics/Trackable.h"
#include "analytics/TrackingManager.h"
#include "config/AppPropertiesFiles.h"
#include "config/AppSettings.h"
#include "config/GeoLocationManager.h"
#include "config/Notifications.h"
#include "config/RMQConfigurationValues.h"
#include "config/ValueReading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/net/Reachability.h"
#include "playback/VideoManager.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"
#include "shell/ErrorManager.h"
#include "shell/ErrorViewModel.h"
#include "shell/UniversalAlert.h"
#include "signin/AdobePassController.h"

std::shared_ptr<ServiceCallManager> ServiceCallManager::instance() {
  return platform::Singletons::get<ServiceCallManager>();
}

ServiceCallManager::ServiceCallManager() : dataModel_(ServiceCallDM::init()) {
  // This value from the bundled properties serves until setAuthParams replaces it with the one
  // from the configuration.
  authFlowExpirationDays_ = ValueReading::integerValue(
      platform::find(AppPropertiesFiles::serviceProperties(), "default_auth_flow_expiration_days"));
  // The observer block cannot hold the manager (it is made in the constructor); it looks the manager up.
  reachabilityToken_ = platform::NotificationCenter::defaultCenter()->addObserverForName(
      net::kReachabilityDidChangeNotification, nullptr, [](const platform::Notification& n) {
        ServiceCallManager::instance()->connectionChanged(n);
      });
}

ServiceCallManager::~ServiceCallManager() {
  auto center = platform::NotificationCenter::defaultCenter();
  center->removeObserver(reachabilityToken_);
  // The token means something only while the flag is set, because onGeoLocationReady removes the
  // observer itself and clears the flag.
  if (observingGeolocation_) center->removeObserver(geolocationToken_);
  disposeBag_.clear();
}

// --- Configuration ---

void ServiceCallManager::getConfigServices() {
  // A start (not a resume) runs the whole road: a start that failed after the menu had come (its first
  // screen's page failed) builds a new main view, which needs the menu again.
  isInitComplete_ = false;
  setConfigRequestOnResume(false);
}
void ServiceCallManager::getConfigServicesOnResume() { setConfigRequestOnResume(true); }

// More than a setter: it also asks for the configuration. The flag is stored before subscribing
// because configDataReady and completeSetup read it when the reply comes.
void ServiceCallManager::setConfigRequestOnResume(bool onResume) {
  configRequestOnResume_ = onResume;
  std::weak_ptr<ServiceCallManager> weak = weak_from_this();
  dataModel_->configObservable()->subscribeOnNextOnErrorOnCompleted(
          [weak](const std::shared_ptr<clients::RMQConfiguration>& config) {
            auto self = weak.lock();
            if (!self) return;
            // The configuration must be in place first, since configDataReady and the version
            // getters read config_ and take no argument.
            self->setConfig(config);
            self->configDataReady();
          },
          [](const platform::Error& error) {
            // config_ is not touched on failure, so values from an earlier configuration stay in
            // use.
            platform::Log::linef("ServiceCallManager: configuration failed (%s %ld)", error.domain.c_str(), error.code);
            platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
          },
          nullptr);
}

void ServiceCallManager::configDataReady() {
  auto app = AppDelegate::shared();
  const clients::RMQConfiguration* c = config_.get();
  bool maintenance = RMQConfigurationValues::isMaintenanceState(c);
  // In maintenance the version check is skipped by the short circuit, so updateUrl_ keeps its
  // value. Either reason stops the content and holds back completeSetup, which means that the
  // start-up chain does not go on from here.
  if (maintenance || checkVersions()) {
    platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
  } else {
    if (app && app->isPlayingContent()) platform::NotificationCenter::defaultCenter()->post(kResumeContent);
    completeSetup();
  }
  // A resume is not reported here; the flag still describes the request made last.
  if (!configRequestOnResume_) trackAppBecameActive();
  AppSettings::pullKVUNCookieFromKeychain();
  // A cached token is kept as it is. This request does not pass through renewJWTThen, yet its
  // outcome ends in endJWTRenewal too, so callbacks queued in the meantime are answered by it.
  if (!AppSettings::cachedJWTToken()) requestJWT();
  if (maintenance) {
    if (app) app->setMaintenanceMode(RMQConfigurationValues::maintenanceMSG(c).value_or(""));
  } else {
    if (app) app->backFromMaintenanceIfNeeded();
    // Maintenance mode is left before update mode is set. The repeated check reaches the same
    // decision as above and leaves in updateUrl_ the address that is handed over.
    if (checkVersions() && app) app->setUpdateMode(updateUrl_.value_or(""));
  }
}

namespace {
// Cuts at each dot and keeps empty parts: "7.10.2" gives "7", "10", "2", and "7." gives "7" and an
// empty part. A missing or empty version gives no parts, which the comparison takes as unknown.
std::vector<std::string> splitVersion(const std::optional<std::string>& v) {
  std::vector<std::string> parts;
  if (!v || v->empty()) return parts;
  size_t start = 0;
  while (true) {
    size_t dot = v->find('.', start);
    parts.push_back(v->substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}
}  // namespace

bool ServiceCallManager::compareVersionWithRequiredOnIndex(const std::vector<std::string>& a,
                                                           const std::vector<std::string>& b, size_t index) {
  // A missing version is neither lower nor higher.
  if (a.empty() || b.empty()) return false;
  // Components one version lacks count as 0, so that 1.2 is lower than 1.2.1.
  if (index >= a.size() && index >= b.size()) return false;
  // Parts are compared as numbers, not as text: for 1.9.3 against 1.10 the first parts are equal,
  // then 9 is below 10 and the answer is true, although "9" sorts after "10" as text.
  long x = index < a.size() ? ValueReading::integerText(a[index]) : 0;
  long y = index < b.size() ? ValueReading::integerText(b[index]) : 0;
  if (x < y) return true;
  if (x > y) return false;
  // Equal parts move the decision to the next index. The recursion ends when the index is past
  // both versions, so 1.2 against 1.2.0 gives false.
  return compareVersionWithRequiredOnIndex(a, b, index + 1);
}

// The comparison is strict: equal versions give false, and so does an empty text on either side.
bool ServiceCallManager::isVersionLower(const std::string& a, const std::string& b) {
  return compareVersionWithRequiredOnIndex(splitVersion(a), splitVersion(b), 0);
}

// Answers whether an update screen is due and, when it is, leaves its address in updateUrl_. A
// false answer does not clear an address set earlier. The required version is tested first, so a
// forced update wins over an optional one and ignores any dismissal.
bool ServiceCallManager::checkVersions() {
  auto app = splitVersion(AppSettings::getAppVersion());
  if (compareVersionWithRequiredOnIndex(app, splitVersion(requiredVersion()), 0)) {
    updateUrl_ = RMQConfigurationValues::forcedUpdateURL(config_.get());
    return true;
  }
  auto latest = latestVersion();
  if (compareVersionWithRequiredOnIndex(app, splitVersion(latest), 0)) {
    auto dismissed = AppSettings::getOptionalUpgradeDismissedVersion();
    // A dismissal holds up to the version it was given for. With the application at 2.0 and the
    // latest at 2.3, a dismissed 2.3 keeps quiet, while a dismissed 2.1 is lower than 2.3 and the
    // offer comes again.
    if (!dismissed || compareVersionWithRequiredOnIndex(splitVersion(dismissed), splitVersion(latest), 0)) {
      updateUrl_ = RMQConfigurationValues::optionalUpdateURL(config_.get());
      return true;
    }
  }
  return false;
}

void ServiceCallManager::completeSetup() {
  // Once the menu has come, a new configuration leads just to a sign-in check. Tracking and the
  // sign-in values are not set again until getConfigServices clears the flag.
  if (isInitComplete_) {
    auto controller = VideoManager::instance()->adobePassController();
    if (configRequestOnResume_) controller->checkAuthenticationOnResume();
    else controller->checkAuthentication();
    return;
  }
  auto server = RMQConfigurationValues::analyticsServer(config_.get());
  if (server && (server->rfind("http://", 0) == 0 || server->rfind("https://", 0) == 0)) {
    std::string stripped = server->substr(server->rfind("//") + 2);
    platform::Log::linef("ServiceCallManager: tracking server %s -> %s", server->c_str(), stripped.c_str());
    server = stripped;
  }
  TrackingManager::sharedInstance()->configureWebAnalyticsReportSuiteIdsTrackingServer(
      RMQConfigurationValues::analyticsAccount(config_.get()), server);
  // Runs before the requestor is set up, so that the AUTH_ getters already give this
  // configuration's values by then.
  setAuthParams();
  VideoManager::instance()->initAdobePassRequestor();
}

// These are copies: a later setConfig alone does not change them, and they follow a new
// configuration only when this method runs again.
void ServiceCallManager::setAuthParams() {
  authRequestorId_ = RMQConfigurationValues::requestorId(config_.get());
  authIntroVideo_ = RMQConfigurationValues::introVideoPath(config_.get());
  authFlowExpirationDays_ = RMQConfigurationValues::authScreenTTLDays(config_.get());
}

void ServiceCallManager::trackAppBecameActive() {
  auto trackable = std::make_shared<Trackable>();
  trackable->addContextForKeyValue("appState", "appBecameActive");
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::APPSTATE, trackable);
}

// --- Start-up chain ---

void ServiceCallManager::observeGeolocation() {
  auto center = platform::NotificationCenter::defaultCenter();
  // An observer left from an earlier request goes first. Otherwise one notification would call
  // onGeoLocationReady twice, and the overwritten token could no longer be used to remove the
  // older observer.
  if (observingGeolocation_) center->removeObserver(geolocationToken_);
  std::weak_ptr<ServiceCallManager> weak = weak_from_this();
  geolocationToken_ = center->addObserverForName(kGeolocationDataReady, nullptr, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->onGeoLocationReady();
  });
  observingGeolocation_ = true;
}

void ServiceCallManager::continueInitServiceFlow() {
  if (!isInitComplete_) {
    // The observer is registered before the request is made, so that a reply which comes at once
    // is not missed. On this path the layout is not requested here; the chain goes on through
    // onGeoLocationReady.
    observeGeolocation();
    GeoLocationManager::instance()->makeGeoRequest();
    return;
  }
  // After start-up the geolocation request is sent on the next turn of the loop (the models of the
  // request base live on the main thread), while the layout is asked for at once.
  std::weak_ptr<ServiceCallManager> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->observeGeolocation();
    GeoLocationManager::instance()->makeGeoRequest();
  });
  getLayoutData();
}

void ServiceCallManager::onGeoLocationReady() {
  // Makes the observer a one-shot: further geolocation notifications do not request the channels
  // again until observeGeolocation registers a new one.
  if (observingGeolocation_) {
    platform::NotificationCenter::defaultCenter()->removeObserver(geolocationToken_);
    observingGeolocation_ = false;
  }
  VideoManager::instance()->requestChannelsData();
}

void ServiceCallManager::getLayoutData() {
  // The sign-in state is read once and goes into both parameter sets, so the layout and its
  // modules are asked for at the same level.
  long auth = isUserAuthenticated() ? 1 : 0;
  auto params = clients::RMQLayoutParams::initWithBrandDeviceAuthLevelType(
      ServiceCallDM::getNetworkCode().value_or(""), ServiceCallDM::getPlatformCode(), auth, 12);
  auto moduleParams = clients::RMQLayoutModuleParams::initWithIdAuthLevel("", auth);
  moduleParams.setType(5);
  // Held weakly: the subscription lives in the manager's own dispose bag, and a strong reference would
  // make a cycle for as long as a request is unanswered.
  std::weak_ptr<ServiceCallManager> weak = weak_from_this();
  layoutObservableWithParamsAndModuleParams(params, moduleParams)->subscribeOnNextOnErrorOnCompleted(
          [weak](const std::shared_ptr<clients::RMQLayout>& layout) {
            if (auto self = weak.lock()) self->handleModules(layout->modules);
          },
          [](const platform::Error& error) {
            platform::Log::linef("ServiceCallManager: layout failed (%s %ld)", error.domain.c_str(), error.code);
            // While starting up nothing else would ever move on: show the start-up error screen, which
            // the next return to the foreground replaces by a new start.
            auto app = AppDelegate::shared();
            // Outside start-up a failed layout is just logged, and the menu already shown stays.
            if (!app || !app->isStartingUp()) return;
            // A bad server response is shown under code 404 whatever its real status, while the
            // context text keeps that status: a reply with 503 gives code 404 and
            // "HTTPStatusCode=503". Without a response the status is written as 0.
            long code = error.code == platform::kUrlErrorBadServerResponse ? 404 : error.code;
            unsigned long status = error.response ? static_cast<unsigned long>(error.response->statusCode) : 0;
            app->setErrorWithCodeMessageEventNameAdditionalContextInfo(
                code, ErrorViewModel::initWithCode(code).message, "ServiceResponse",
                "url=" + ErrorManager::addressForEvent(error.response ? std::optional(error.response->url) : std::nullopt) +
                    "|HTTPStatusCode=" + std::to_string(status));
          },
          nullptr);
}

std::shared_ptr<ServiceCallManager::LayoutObservable> ServiceCallManager::layoutObservableWithParamsAndModuleParams(
    const clients::RMQLayoutParams& params, const clients::RMQLayoutModuleParams& moduleParams) {
  // Set before each request, because a newer configuration may name another layout address.
  corvo_.setLayoutServiceURL(getLayoutServiceURL());
  return LayoutObservable::initWithSwiftObservableInDisposeBag(corvo_.requestLayoutModuleParams(params, moduleParams),
                                                               disposeBag_);
}

void ServiceCallManager::handleModules(
    const std::optional<std::vector<std::shared_ptr<clients::RMQLayoutModule>>>& modules) {
  if (!modules || modules->empty()) {
    criticalFailureWithErrorMessage("no modules returned");
    return;
  }
  // Without a menu module nothing would be asked for and the start would wait for ever.
  std::vector<std::shared_ptr<clients::RMQLayoutModule>> menus;
  for (const auto& module : *modules) {
    // Null entries and modules of other kinds are passed over. Collecting first means that nothing
    // is requested until at least one menu is known.
    if (module && std::dynamic_pointer_cast<clients::RMQMenu>(module)) menus.push_back(module);
  }
  if (menus.empty()) {
    criticalFailureWithErrorMessage("no menu module returned");
    return;
  }
  if (!moduleDataModel_) moduleDataModel_ = ModuleDataModel::init();
  // The model is kept between layouts. The delegate is set before any request, as the replies come
  // back through moduleDataReady; with several menu modules that method may run more than once.
  moduleDataModel_->setDelegateModuleDataModel(std::static_pointer_cast<ModuleDataModelDelegate>(shared_from_this()));
  for (const auto& module : menus) moduleDataModel_->getDataWithUrl(RequestId::kMenuModule, getModuleForIdURL(module->id));
}

std::vector<std::shared_ptr<MenuModel>> ServiceCallManager::menuModelsFromModuleData(const platform::Value& moduleData) {
  std::vector<std::shared_ptr<MenuModel>> menu;
  const platform::Value* items = ValueReading::path(moduleData, "menu.item");
  // A missing or differently shaped list gives an empty menu, which moduleDataReady treats as
  // nothing to show.
  if (!items || !items->is_array()) return menu;
  for (const auto& item : *items) {
    if (!item.is_object()) continue;
    const platform::Value* status = platform::find(item, "status");
    // The match is exact: a boolean true, "ON" or a missing status leaves the item out. Items with
    // "on", "off", "on" give two entries, the first and the third.
    if (!status || !status->is_string() || status->get<std::string>() != "on") continue;
    // The whole item travels along as metadata, so screens can read fields that are not picked out
    // here.
    menu.push_back(MenuModel::initWithTitleWithMetaData(ValueReading::text(platform::find(item, "title")), item));
  }
  return menu;
}

void ServiceCallManager::moduleDataReady() {
  std::vector<std::shared_ptr<MenuModel>> menu;
  if (moduleDataModel_) menu = menuModelsFromModuleData(moduleDataModel_->moduleData());
  auto app = AppDelegate::shared();
  // A start that already ended on an error screen (its time limit passed, a parse failed) stays there
  // until the next become-active starts again.
  if (app && !isInitComplete_ && app->loadingErrorViewController()) return;
  if (menu.empty()) {
    // Once the application runs, a later menu with nothing on changes nothing: the tabs the viewer uses stay.
    if (isInitComplete_) {
      platform::Log::line("ServiceCallManager: a later menu reply has no item on; the menu stays");
      return;
    }
    // An empty menu would give a tab bar with nothing to select: the start-up cannot go on.
    if (app) app->showStartupErrorWithMessage("Error Retrieving Data");
    return;
  }
  // The flag and the menu are set before setMainView, so that code run while the view is built
  // sees a finished start and the new entries. A later reply with entries comes this way too and
  // sets the main view again.
  isInitComplete_ = true;
  menuModels_ = std::move(menu);
  if (app) app->setMainView();
}

// Reports a failure that the layout or module step cannot get past. After start-up the given
// message reaches the error page; during a start it goes just to the log, and the screen shows a
// general text.
void ServiceCallManager::criticalFailureWithErrorMessage(const std::string& message) {
  auto app = AppDelegate::shared();
  if (!app) return;
  platform::Log::linef("ServiceCallManager: %s", message.c_str());
  // During the first start an alert would leave the start waiting for ever: it ends on the start-up
  // error screen, as every other failure of the start does.
  if (!isInitComplete_ && app->isStartingUp()) {
    app->showStartupErrorWithMessage("Error Retrieving Data");
    return;
  }
  app->showErrorPageWithErrorMessage(message);
}

// --- Identity token ---

std::shared_ptr<ProfileDataModel> ServiceCallManager::profileDataModel() {
  // Built on first use and not in the constructor, because shared_from_this needs a shared pointer
  // that already owns the manager.
  if (!profileDataModel_) {
    profileDataModel_ = ProfileDataModel::init();
    profileDataModel_->setProfileDelegate(std::static_pointer_cast<ProfileDataModelDelegate>(shared_from_this()));
  }
  return profileDataModel_;
}

void ServiceCallManager::requestJWT() { profileDataModel()->makeJWTRequest(); }

void ServiceCallManager::profileDataModelDidReturnJWTToken(ProfileDataModel&, const std::string& token) {
  // The token is stored before the waiting callbacks run, so that one which repeats its request
  // finds the new token in the settings.
  AppSettings::setJWTToken(token);
  AppSettings::pushKVUNCookieToKeychain();
  endJWTRenewal(AppSettings::jwtAuthorizationHeader());
}

void ServiceCallManager::profileDataModelJWTRequestFailed(ProfileDataModel&) { endJWTRenewal(std::nullopt); }

void ServiceCallManager::renewJWTThen(std::function<void(std::optional<std::string>)> then) {
  jwtRenewalWaiters_.push_back(std::move(then));
  // Only the callback that finds the queue empty sends a request: three refusals in a row make the
  // sizes 1, 2 and 3, and one request serves them all. Every outcome of a token request must
  // therefore reach endJWTRenewal, or the queue would stay filled and later renewals would send
  // nothing.
  if (jwtRenewalWaiters_.size() == 1) requestJWT();
}

void ServiceCallManager::endJWTRenewal(std::optional<std::string> authorization) {
  // The callbacks are moved out before they are called. One that asks for another renewal then
  // joins an empty queue and starts a new request, instead of growing the list being walked.
  auto waiters = std::move(jwtRenewalWaiters_);
  jwtRenewalWaiters_.clear();
  for (auto& then : waiters) then(authorization);
}

void ServiceCallManager::profileDataModelDidReturnInvalidJWTTokenFromURLStatusCode(ProfileDataModel&,
                                                                                  const platform::Value&,
                                                                                  const std::string&,
                                                                                  long statusCode) {
  ErrorManager::sendErrorWithCodeAdditionalContextInfo(1057, "HTTPStatusCode=" + std::to_string(statusCode));
  // The waiting callbacks get no header, so they learn that the renewal failed. The stored token
  // is not changed here.
  endJWTRenewal(std::nullopt);
}

void ServiceCallManager::connectionChanged(const platform::Notification& notification) {
  long status = ValueReading::integerValue(
      notification.userInfo.is_object() ? platform::find(notification.userInfo, net::kReachabilityNotificationStatusItem)
                                        : nullptr);
  // Status 0 is handled as a lost connection. The content is stopped from the alert's tap block,
  // so the notification goes out after the viewer answers and not when the connection drops. Any
  // other status is announced at once, without an alert.
  if (status == 0) {
    std::string message = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(
        "CONNECTION_ERROR", "", "LocalizableErrors");
    UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
        "Connection", message, "OK", std::nullopt, {}, [](long) {
          platform::NotificationCenter::defaultCenter()->post(kInitStopContent);
        });
    return;
  }
  platform::NotificationCenter::defaultCenter()->post(kConnectionRouteChanged);
  platform::Log::line("ConnecteD");
}

bool ServiceCallManager::isUserAuthenticated() const { return AppSettings::isAuthenticated(); }

void ServiceCallManager::setIsUserAuthenticated(bool authenticated) {
  AppSettings::setAuthenticated(authenticated);
  // Signing in registers the search subscription, signing out removes it, when the configuration enables it.
  if (RMQConfigurationValues::isCoreSpotlightSubscriptionEnabled(config_.get())) {
    // The new sign-in state doubles as the register flag: true registers, false removes. Without
    // subscription info in the configuration neither happens.
    if (auto info = RMQConfigurationValues::coreSpotlightSubscriptionInfo(config_.get()))
      DeepLinkManager::sharedManager()->handleSubscriptionRegistrationWithInfoShouldRegister(*info, authenticated);
  }
}
