#pragma once
// The asset-information request of the stream-session service: one request per new asset of the live
// stream, answered through a completion with the asset's information or none.
//
// The asset id comes from the stream's timed metadata, so it is accepted only in the service's form (32
// hexadecimal characters) before it goes into an address. The service's address is a setting of the
// remote configuration (videoPlayer "assetInfoHost"), with its scheme; a host without one is asked over
// https. A reply or failure of an earlier asset that arrives after a newer request is dropped, and the
// earlier completion has already been answered with none, so each completion is called exactly once.
// Main thread only: a caller that reads the stream's metadata elsewhere hands the id over first.

#include "config/BaseDataModel.h"
#include "playback/UplynkAssetInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class UplynkMetadataModel : public BaseDataModel, public BaseDataModelDelegate {
 public:
  using Completion = std::function<void(std::shared_ptr<UplynkAssetInfo>)>;
  static constexpr ServiceRequestId kRequestId = 20;
  static constexpr const char* kHostSetting = "assetInfoHost";

  // The model is its own delegate (held weakly, so no cycle).
  static std::shared_ptr<UplynkMetadataModel> init();

  // Stores the id and the completion and sends the request. A refused id, or no configured address, calls
  // the completion with none on the next turn of the main loop.
  void getUplynkAssetOnComplete(const std::string& assetId, Completion serviceComplete);

  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

  const std::string& assetId() const { return assetId_; }
  bool hasPendingCompletion() const { return static_cast<bool>(serviceComplete_); }

  // True for exactly 32 hexadecimal characters.
  static bool isAssetId(std::string_view text);
  // "<configured host>/player/assetinfo/<id>.json", or nullopt without a configured host.
  static std::optional<std::string> assetInfoURL(const std::string& assetId);

 private:
  // The asset id a reply or failure belongs to, from the address it was asked at; nullopt when unknown.
  static std::optional<std::string> assetIdOfAddress(const std::string& address);
  bool isStale(const std::optional<std::string>& requestedId) const;
  void complete(std::shared_ptr<UplynkAssetInfo> info);

  std::string assetId_;
  Completion serviceComplete_;
};
