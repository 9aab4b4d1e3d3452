#pragma once
// The page model of the Spanish section: its layout, its tile-group and slideshow modules, and further
// pages of a tile group (5 tiles first, then 6 a page), one request at a time.

#include "config/PageLayoutModel.h"

class EspanolModelDelegate {
 public:
  virtual ~EspanolModelDelegate() = default;
  virtual void layoutDataReady(const platform::Value& modules) = 0;
  virtual void onAllModuleComponentReady(const platform::Value& modules) = 0;
  virtual void onParsingServiceError() {}
  virtual void appendTilesToList(const platform::Value& page) {}
};

class EspanolModel : public PageLayoutModel {
 public:
  static constexpr long kFirstPageSize = 5;
  static constexpr long kNextPageSize = 6;

  static std::shared_ptr<EspanolModel> init() { return makeSelfDelegated<EspanolModel>(); }

  bool isMakingRequest() const { return isMakingRequest_; }
  std::shared_ptr<EspanolModelDelegate> espanolModelDelegate() const { return espanolModelDelegate_.lock(); }
  void setEspanolModelDelegate(std::weak_ptr<EspanolModelDelegate> d) { espanolModelDelegate_ = std::move(d); }

  // A module entry of the layout; only slideshow and tile-group modules are requested. The request by
  // module id stays available beside it.
  using PageLayoutModel::getModuleDataForId;
  void getModuleDataForId(const platform::Value& module);
  void getNextTileGroupPageForModuleIdWithStart(const std::string& moduleId, long start);
  std::string generateTileGroupQueryWithModuleTypeWithStartWithSize(const std::string& moduleType, long start,
                                                                    long size) const;
  void throwParsingServiceError();

  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  void sendGet(const std::optional<std::string>& url, ServiceRequestId requestId);
  void completeRoundIfAllAnswered();

  bool isMakingRequest_ = false;
  std::weak_ptr<EspanolModelDelegate> espanolModelDelegate_;
};
