#pragma once
// The process-wide configuration manager: fetches the remote configuration at start and on every
// return from the background, decides between maintenance, an update and normal running, and drives
// start-up: sign-in requestor, geolocation, channel and provider lists, the start-up layout and its menu
// module, and finally the application delegate's main view. It also hands out every configuration
// value and service URL.

#include "config/BaseDataModel.h"
#include "config/MenuModel.h"
#include "config/ModuleDataModel.h"
#include "config/ProfileDataModel.h"
#include "config/ServiceCallDM.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/clients/RMQCorvo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/clients/Observable.h"
#include "platform/foundation/Observable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ServiceCallManager : public ModuleDataModelDelegate,
                           public ProfileDataModelDelegate,
                           public std::enable_shared_from_this<ServiceCallManager> {
 public:
  static std::shared_ptr<ServiceCallManager> instance();
  ServiceCallManager();
  ~ServiceCallManager() override;

  // Configuration.
  void getConfigServices();
  void getConfigServicesOnResume();
  void setConfigRequestOnResume(bool onResume);
  void configDataReady();
  bool checkVersions();
  static bool compareVersionWithRequiredOnIndex(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                                size_t index);
  static bool isVersionLower(const std::string& a, const std::string& b);
  void completeSetup();
  void setAuthParams();
  void trackAppBecameActive();

  // Start-up chain.
  void continueInitServiceFlow();
  void onGeoLocationReady();
  void getLayoutData();
  using LayoutObservable = clients::Observable<std::shared_ptr<clients::RMQLayout>>;
  // A layout request of the content library, wrapped with the manager's dispose bag.
  std::shared_ptr<LayoutObservable> layoutObservableWithParamsAndModuleParams(
      const clients::RMQLayoutParams& params, const clients::RMQLayoutModuleParams& moduleParams);
  void handleModules(const std::optional<std::vector<std::shared_ptr<clients::RMQLayoutModule>>>& modules);
  void moduleDataReady() override;
  // The menu items whose "status" is "on" of a menu module reply, in order.
  static std::vector<std::shared_ptr<MenuModel>> menuModelsFromModuleData(const platform::Value& moduleData);
  void criticalFailureWithErrorMessage(const std::string& message);

  // Identity token.
  void requestJWT();
  void profileDataModelDidReturnJWTToken(ProfileDataModel& model, const std::string& token) override;
  void profileDataModelDidReturnInvalidJWTTokenFromURLStatusCode(ProfileDataModel& model,
                                                                 const platform::Value& value,
                                                                 const std::string& url,
                                                                 long statusCode) override;
  void profileDataModelJWTRequestFailed(ProfileDataModel& model) override;
  // A request whose token was refused asks for a new one (tokens expire, and a service may forget them):
  // `then` hears the new authorisation header, or none when no token came. Requests refused at the same time
  // share one renewal.
  void renewJWTThen(std::function<void(std::optional<std::string> authorization)> then);

  void connectionChanged(const platform::Notification& notification);

  bool isUserAuthenticated() const;
  void setIsUserAuthenticated(bool authenticated);

  bool isInitComplete() const { return isInitComplete_; }
  bool configRequestOnResume() const { return configRequestOnResume_; }
  const std::vector<std::shared_ptr<MenuModel>>& menuModels() const { return menuModels_; }
  // For tests of the screens built from the menu.
  void setMenuModels(std::vector<std::shared_ptr<MenuModel>> menu) { menuModels_ = std::move(menu); }
  std::shared_ptr<clients::RMQConfiguration> config() const { return config_; }
  void setConfig(std::shared_ptr<clients::RMQConfiguration> c) { config_ = std::move(c); }
  std::shared_ptr<ServiceCallDM> dataModel() const { return dataModel_; }
  std::shared_ptr<ModuleDataModel> moduleDataModel() const { return moduleDataModel_; }
  std::shared_ptr<ProfileDataModel> profileDataModel();
  clients::RMQCorvo& corvo() { return corvo_; }
  platform::DisposeBag& disposeBag() { return disposeBag_; }
  const std::optional<std::string>& UPDATE_URL() const { return updateUrl_; }

  // Values (the configuration's, with the manager's fallbacks).
  const std::optional<std::string>& AUTH_REQUESTOR_ID() const { return authRequestorId_; }
  const std::optional<std::string>& AUTH_INTRO_VIDEO() const { return authIntroVideo_; }
  long AUTH_FLOW_EXPIRATION_DAYS() const { return authFlowExpirationDays_; }
  std::optional<std::string> analyticsSuiteID() const;
  bool isEnabledTrackerWithName(const std::string& name) const;
  bool isOmnitureSSLEnabled() const;
  long getDaysForNewVideo() const;
  long featuredPageTileRequestBatchSize() const;
  bool getPrerollOnResume() const;
  double getAdPauseMaxDuration() const;
  double minDurationBetweenAds() const;
  long videoProgressUpdateInterval() const;
  std::optional<std::string> requiredVersion() const;
  std::optional<std::string> latestVersion() const;
  bool isServerTimeAcceptable() const;

  // Service URLs (nullopt before the first configuration or when the service is missing).
  std::optional<std::string> getLayoutServiceURL() const;
  std::optional<std::string> getModuleForIdURL(const std::optional<std::string>& moduleId);
  std::optional<std::string> getModuleFromProfileListWithStartWithSize(const std::string& templ, long start,
                                                                      long size) const;
  std::optional<std::string> getGeolocationServiceURL() const;
  std::optional<std::string> getAnonymousProfileURL() const;
  std::optional<std::string> getProgressTrackingURL() const;
  std::optional<std::string> getChannelServiceURL() const;
  std::optional<std::string> getDistributorURL() const;
  std::optional<std::string> getEntitlementAuthURL() const;
  std::optional<std::string> getEntitlementPlayManifest() const;
  std::optional<std::string> getVideoServiceURLWithTypeWithStartWithLimit(const std::optional<std::string>& videoId,
                                                                         const std::optional<std::string>& type,
                                                                         const std::optional<std::string>& start,
                                                                         const std::optional<std::string>& limit) const;
  std::optional<std::string> getGameServiceURLForShow(const std::optional<std::string>& gameId,
                                                      const std::optional<std::string>& showId) const;
  std::optional<std::string> getAdsURL() const;
  std::optional<std::string> getUtilsSupportURL() const;
  std::optional<std::string> getCreateTicketURL() const;
  std::optional<std::string> getPickerServiceUrl() const;
  std::optional<std::string> getShowlistURL(const std::optional<std::string>& showId) const;
  std::optional<std::string> getPrivacyPolicyURL() const;
  std::optional<std::string> getTermsURL() const;
  std::optional<std::string> getLearnMoreURL() const;
  std::optional<std::string> getRadioURL() const;
  std::optional<std::string> getRadioMetaURL() const;
  std::optional<std::string> getAdobePassAuthURL() const;

 private:
  void observeGeolocation();
  void endJWTRenewal(std::optional<std::string> authorization);
  std::vector<std::function<void(std::optional<std::string>)>> jwtRenewalWaiters_;
  std::optional<std::string> serviceUrl(long type) const;

  bool isInitComplete_ = false;
  bool configRequestOnResume_ = false;
  platform::DisposeBag disposeBag_;
  clients::RMQCorvo corvo_;
  std::shared_ptr<ServiceCallDM> dataModel_;
  std::shared_ptr<ModuleDataModel> moduleDataModel_;
  std::vector<std::shared_ptr<MenuModel>> menuModels_;
  std::optional<std::string> authRequestorId_;
  std::optional<std::string> authIntroVideo_;
  long authFlowExpirationDays_ = 0;
  std::optional<std::string> updateUrl_;
  std::shared_ptr<clients::RMQConfiguration> config_;
  std::shared_ptr<ProfileDataModel> profileDataModel_;
  platform::ObserverToken reachabilityToken_{};
  platform::ObserverToken geolocationToken_{};
  bool observingGeolocation_ = false;
};
