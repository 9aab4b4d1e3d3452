#pragma once
// The service model of the live channel record, the provider list, a video record by id and the
// entitlement of a stream (or, for stitched-ad playback, its play manifest). Replies are JSON written from
// XML documents. A reply that cannot be read ends in the failure callback of its request (after
// "sServiceParsingError"), so that a caller never waits for an answer that will not come.

#include "config/BaseDataModel.h"
#include "playback/EntitlementModel.h"
#include "playback/PlayManifestModel.h"

#include <memory>
#include <string>

class VideoChannelDataModel;
class VideoOnDemandDataModel;

// Request ids of this model besides the channel (6) and provider (7) lists.
namespace RequestId {
inline constexpr ServiceRequestId kEntitlement = 10, kVideo = 11, kDeepLinkVideo = 12;
}

// Every operation is optional. Those returning bool answer whether the delegate takes the call, where the
// model does something else for a delegate that does not.
class VideoChannelDataModelDelegate : public BaseDataModelDelegate {
 public:
  virtual void videoChannelDataModelDidReturnWithEntitlement(VideoChannelDataModel& model,
                                                             const std::shared_ptr<EntitlementModel>& entitlement) {}
  virtual void videoChannelDataModelDidReturnWithPlayManifest(VideoChannelDataModel& model,
                                                              const std::shared_ptr<PlayManifestModel>& manifest) {}
  virtual void videoChannelDataModelDidReturnVideoData(VideoChannelDataModel& model, const platform::Value& video) {}
  virtual void videoChannelDataModelDidReturnWithEntitlementErrorCodeAndMessage(VideoChannelDataModel& model,
                                                                                const std::string& code,
                                                                                const std::string& message) {}
  virtual bool videoChannelDataModelDidReturnWithChannel(VideoChannelDataModel& model, const platform::Value& reply) {
    return false;
  }
  virtual void videoChannelDataModelDidTryStreamOverCellular(VideoChannelDataModel& model) {}
  virtual bool videoChannelDataModelDidReturnWithErrorMessage(VideoChannelDataModel& model,
                                                              const std::string& message) {
    return false;
  }
};

class VideoChannelDataModel : public BaseDataModel {
 public:
  static constexpr const char* kVideoUnavailableMessage = "Error with video has occured on the client side";
  // Code of the failure a reply that cannot be read ends in (the platform's "not readable" code).
  static constexpr long kParseErrorCode = 3840;

  static std::shared_ptr<VideoChannelDataModel> init() { return std::make_shared<VideoChannelDataModel>(); }

  // 6 asks for the channel, 7 for the providers; any other number sends nothing.
  void makeRequesFor(ServiceRequestId requestId);
  void makeChannelsRequest();
  void requestChannels() { makeRequesFor(RequestId::kChannels); }
  void requestDistributors() { makeRequesFor(RequestId::kDistributors); }
  void makeAuthEntitlementRequestForLive();
  void makeAuthEntitlementRequestForVODIsAirplay(const std::shared_ptr<VideoOnDemandDataModel>& video, bool isAirplay);
  void makeVideoRequest(const std::string& videoId);
  void requestVideosForDeepLink(const std::string& videoId);

  static bool connectedByWifi();
  static long getQualityType();
  // "prefBitrate" of the current quality: "1", "5", "10", or nullopt (leave it out). Sets refused when the
  // quality forbids streaming on this connection.
  static std::optional<std::string> preferredBitrate(bool& refused);

  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;
  void handleEntitlement(const std::shared_ptr<EntitlementModel>& entitlement);

  std::shared_ptr<VideoChannelDataModelDelegate> channelDelegate() const {
    return std::dynamic_pointer_cast<VideoChannelDataModelDelegate>(delegate());
  }

 private:
  void handOver(const net::ResponseObject& data, const std::optional<platform::HttpUrlResponse>& response,
                ServiceRequestId requestId);
  void postEntitlement(const std::optional<std::string>& url, platform::Value parameters);
};
