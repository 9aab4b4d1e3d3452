#pragma once
// The page model of a show or collection page: its layout, its slideshow and tile-group modules, and
// further pages of a tile group, one request at a time.

#include "config/PageLayoutModel.h"

class ShowModelDelegate {
 public:
  virtual ~ShowModelDelegate() = default;
  virtual void layoutDataReadyWithStyle(const platform::Value& modules, const platform::Value& style) = 0;
  virtual void onAllModuleComponentsReady(const platform::Value& modules) = 0;
  virtual void appendTilesToList(const platform::Value& page) {}
  virtual void onParsingServiceError() {}
  virtual void setStyle(const platform::Value& background) {}
};

class ShowModel : public PageLayoutModel {
 public:
  static std::shared_ptr<ShowModel> initWithShow(const std::string& showId);

  // 4 is a show page; any other value a collection page.
  long tileType() const { return tileType_; }
  void setTileType(long v) { tileType_ = v; }
  const std::string& showId() const { return showId_; }
  const std::string& trackTitle() const { return trackTitle_; }
  bool isMakingRequest() const { return isMakingRequest_; }
  std::shared_ptr<ShowModelDelegate> showModelDelegate() const { return showModelDelegate_.lock(); }
  void setShowModelDelegate(std::weak_ptr<ShowModelDelegate> d) { showModelDelegate_ = std::move(d); }

  void getLayoutData();
  // A module entry of the layout; only slideshow and tile-group modules are requested. The request by
  // module id stays available beside it.
  using PageLayoutModel::getModuleDataForIdSize;
  void getModuleDataForIdSize(const platform::Value& module, long size);
  void getNextTileGroupPageForModuleIdStartSize(const std::string& moduleId, long start, long size);
  std::string generateTileGroupQueryWithModuleTypeWithShowIdWithStartWithSize(const std::string& moduleType,
                                                                               const std::string& showId, long start,
                                                                               long size) const;

  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  const char* pageKind() const { return tileType_ == 4 ? "show" : "collection"; }
  void sendGet(const std::optional<std::string>& url, ServiceRequestId requestId);
  // An answer to a module request that put no reply in place (a failure, or a reply naming no kept module).
  void countUnplacedModuleAnswer();
  void completeRoundIfAllAnswered();

  bool isMakingRequest_ = false;
  std::string showId_;
  std::weak_ptr<ShowModelDelegate> showModelDelegate_;
  long tileType_ = 0;
  std::string trackTitle_;
};
