#pragma once
// The playback facade: the one process-wide object that holds shared playback state (the live channel, the
// provider list and the chosen provider, the token of the last authorisation, the flags of the current
// video) and the stream and image quality settings. It fetches the channel and provider lists at start,
// turns the sign-in controller's token notifications into the ones the players wait for, shows the
// "Authorization Error" alert and builds the analytics record of a cast video.
//
// Everything here runs on the main thread. Sign-in notifications that arrive on another thread are sent
// on to the main loop before any field is touched.

#include "config/BaseDataModel.h"
#include "config/TileDataModel.h"
#include "config/VideoModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/VideoChannelDataModel.h"
#include "signin/AdobePassController.h"
#include "signin/DistributorDataModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kDistributorSet = "DistributorSet";
inline constexpr const char* kAdobePassTokenComplete = "AdobePassTokenComplete";
inline constexpr const char* kAdobePassCloseVideoPlayer = "AdobePassCloseVideoPlayer";
inline constexpr const char* kAdobePassDismissVOD = "AdobePassDismissVOD";
// userInfo keys of "AdobePassDismissVOD": the text shown, and the "More Info" address when that button
// was tapped (only an http or https address is ever passed on).
inline constexpr const char* kAdobePassFailureErrorDescriptionKey = "AdobePassFailureErrorDescriptionKey";
inline constexpr const char* kAdobePassFailureMoreInfoURLKey = "AdobePassFailureMoreInfoURLKey";

class TileCellActionManager;

class ChromecastVideoProgressManager;

class VideoManager : public VideoChannelDataModelDelegate, public std::enable_shared_from_this<VideoManager> {
 public:
  // Quality values of the settings.
  enum Quality : long { QualityLow = 0, QualityMedium = 1, QualityHigh = 2, QualityNone = 3 };

  static std::shared_ptr<VideoManager> instance();
  VideoManager();
  ~VideoManager() override;

  std::shared_ptr<AdobePassController> adobePassController();
  // Tests put a controller over a client of their own.
  void setAdobePassController(std::shared_ptr<AdobePassController> c) { adobePassController_ = std::move(c); }
  void initAdobePassRequestor();
  void requestChannelsData();
  void requestSupportedProviders();

  // Shared state.
  const platform::Value& currentChannel() const { return currentChannel_; }
  const platform::Value& getChannelsData() const { return currentChannel_; }
  bool isChannelReady() const { return channelReady_; }
  void setIsChannelReady(bool v) { channelReady_ = v; }
  const std::vector<std::shared_ptr<DistributorDataModel>>& distributors() const { return distributors_; }
  const std::vector<std::shared_ptr<DistributorDataModel>>& getDistributors() const { return distributors_; }
  const std::string& currentSelectedProvider() const { return currentSelectedProvider_; }
  void setCurrentSelectedProvider(std::string v) { currentSelectedProvider_ = std::move(v); }
  // Makes the record of the selected provider in the list already fetched the current provider (nothing when
  // none is selected or the list does not hold it).
  void adoptSelectedProviderRecord();
  const platform::Value& currentDistributor() const { return currentDistributor_; }
  // Stores the record and posts "DistributorSet" with it on a later turn of the main loop.
  void setCurrentDistributor(const platform::Value& distributor);
  const std::string& adobeAuthToken() const { return adobeAuthToken_; }
  void setAdobeAuthToken(std::string v) { adobeAuthToken_ = std::move(v); }
  const std::string& adobeResource() const { return adobeResource_; }
  void setAdobeResource(std::string v) { adobeResource_ = std::move(v); }
  bool isOverrideAdobepassRating() const { return isOverrideAdobepassRating_; }
  void setIsOverrideAdobepassRating(bool v) { isOverrideAdobepassRating_ = v; }
  bool isMakingVideoServiceCall() const { return isMakingVideoServiceCall_; }
  void setIsMakingVideoServiceCall(bool v) { isMakingVideoServiceCall_ = v; }
  const std::string& liveTvRating() const { return liveTvRating_; }
  void setLiveTvRating(std::string v) { liveTvRating_ = std::move(v); }
  bool isLiveVideo() const { return isLiveVideo_; }
  void setIsLiveVideo(bool v) { isLiveVideo_ = v; }
  bool isSpanishVideo() const { return isSpanishVideo_; }
  void setIsSpanishVideo(bool v) { isSpanishVideo_ = v; }
  const std::string& videoId() const { return videoId_; }
  void setVideoId(std::string v) { videoId_ = std::move(v); }
  const std::shared_ptr<VideoOnDemandDataModel>& videoOnDemandModel() const { return videoOnDemandModel_; }
  void setVideoOnDemandModel(std::shared_ptr<VideoOnDemandDataModel> v) { videoOnDemandModel_ = std::move(v); }
  const std::shared_ptr<TileDataModel>& tileDataModel() const { return tileDataModel_; }
  void setTileDataModel(std::shared_ptr<TileDataModel> v) { tileDataModel_ = std::move(v); }

  // Quality settings, stored as decimal texts in the user defaults.
  long getImageQualityWifi() const;
  long getImageQualityCell() const;
  long getVideoQualityWifi() const;
  long getVideoQualityCell() const;
  void setImageQualityWifi(long level);
  void setImageQualityCell(long level);
  void setVideoQualityWifi(long level);
  void setVideoQualityCell(long level);
  // "high" 2, "medium" 1, "low" 0, anything else 3 (compared exactly).
  static long qualityTypeFromString(const std::string& name);

  // Cast support.
  platform::Value buildChromecastAnalyticsDataLiveStream(const platform::Value& playManifestReply, bool liveStream);
  // 0 "lf", 2 "mp", 3 "es", anything else "sf".
  static std::string getStringForVideoType(long type);
  void startChromecastProgressMonitoringIfNeeded();
  void openExpandedControlsIfNeeded();
  // The cast progress bookkeeping, made with the facade and kept for the process.
  const std::shared_ptr<ChromecastVideoProgressManager>& videoProgressManager() const { return videoProgressManager_; }

  // Sign-in notification handlers.
  void onAdobePassAuthenticatedComplete(const platform::Notification& n);
  void onAdobePassAuthorizationComplete(const platform::Notification& n);
  void onAdobePassAuthorizationFailed(const platform::Notification& n);

  // The readers of the two list replies: the current channel ("channels.channel"; nullptr when absent or
  // empty) and the providers ("distributors.distributor", a list or a single object; empty when none).
  static const platform::Value* channelFromReply(const platform::Value* reply);
  static std::vector<std::shared_ptr<DistributorDataModel>> distributorsFromReply(const platform::Value* reply);
  // The providers of the list under "distributors"."distributor" (a single record is a list of one).
  static std::vector<std::shared_ptr<DistributorDataModel>> distributorsFromList(const platform::Value* list);
  // Keeps, in order, the providers whose id is among the ids; an empty list of ids keeps them all.
  void narrowDistributorsToSupportedIds(const std::vector<std::string>& ids);

  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;

 private:
  void registerNotifications();
  std::shared_ptr<VideoChannelDataModel> dataModel();

  std::shared_ptr<AdobePassController> adobePassController_;
  std::shared_ptr<VideoChannelDataModel> dataModel_;
  std::vector<platform::ObserverToken> observers_;
  platform::Value currentChannel_;
  bool channelReady_ = false;
  std::vector<std::shared_ptr<DistributorDataModel>> distributors_;
  std::string currentSelectedProvider_;
  platform::Value currentDistributor_;
  std::string adobeAuthToken_, adobeResource_;
  bool isOverrideAdobepassRating_ = false;
  bool isMakingVideoServiceCall_ = false;
  std::string liveTvRating_;
  bool isLiveVideo_ = false;
  bool isSpanishVideo_ = false;
  std::string videoId_;
  std::shared_ptr<VideoOnDemandDataModel> videoOnDemandModel_;
  std::shared_ptr<TileDataModel> tileDataModel_;
  std::shared_ptr<ChromecastVideoProgressManager> videoProgressManager_;
  std::shared_ptr<TileCellActionManager> expandedControlsActionManager_;
};
