#pragma once
// The ads service request: the ad breaks of an on-demand video, or the pre-roll of a game. Failures are
// only recorded with the error log service (no alert, no error screen); the delegate hears of every
// outcome: the breaks, none, or the failure.

#include "config/BaseDataModel.h"

#include <memory>
#include <optional>
#include <string>

class AdDataModelDelegate : public BaseDataModelDelegate {
 public:
  // The reply's ad-break objects as a list (a lone break as a list of one), or nullopt when the reply has
  // none. A failed request, an empty reply or one that is not an object goes to
  // onRequestFailedWithRequestId with request id 8 instead (the last also posts "sServiceParsingError").
  virtual void onVideoAdsReady(const std::optional<platform::Value>& adBreaks) = 0;
};

class AdDataModel : public BaseDataModel {
 public:
  AdDataModel();
  static std::shared_ptr<AdDataModel> init() { return std::make_shared<AdDataModel>(); }

  // The request keys of the ads service are deployment settings of the brand's service properties
  // ("ads_key_phone", "ads_key_tablet"); they are sent, never logged.
  static constexpr const char* kPhoneKeySetting = "ads_key_phone";
  static constexpr const char* kTabletKeySetting = "ads_key_tablet";

  void makeRequestFor(const std::string& videoId);
  void makeGameAdRequestFor(const std::string& gameId);

  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;

  std::shared_ptr<AdDataModelDelegate> adDelegate() const { return adDelegate_.lock(); }
  void setDelegate(std::weak_ptr<AdDataModelDelegate> d);

  // The ad breaks of a reply: "adbreak" as a list, a lone break object as a list of one, else nullopt.
  // Throws std::invalid_argument for a reply that is not an object.
  static std::optional<platform::Value> adBreaksOfReply(const platform::Value& reply);
  // The request key of the device's kind (tablet idiom: the tablet key; otherwise the phone key).
  static std::string requestKey();

 private:
  void postForm(const platform::Value& parameters);
  std::weak_ptr<AdDataModelDelegate> adDelegate_;
};
