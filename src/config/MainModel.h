#pragma once
// The page model of the featured and all-shows screens: their layout, its slideshow, tile-group and
// profile-list modules, and further pages of tiles.

#include "config/PageLayoutModel.h"

class MainModelDelegate {
 public:
  virtual ~MainModelDelegate() = default;
  virtual void layoutDataReady(const platform::Value& modules) = 0;
  virtual void onAllModuleComponentsReady(const platform::Value& modules) = 0;
  virtual void setStyle(const platform::Value& background) {}
  virtual void appendTilesToList(const platform::Value& page) {}
  // The layout itself could not be had: no module will be asked for, so no load completes.
  virtual void layoutDataFailed(const platform::Error& error) {}
};

class MainModel : public PageLayoutModel {
 public:
  static std::shared_ptr<MainModel> init() { return makeSelfDelegated<MainModel>(); }

  std::shared_ptr<MainModelDelegate> mainModelDelegate() const { return mainModelDelegate_.lock(); }
  void setMainModelDelegate(std::weak_ptr<MainModelDelegate> d) { mainModelDelegate_ = std::move(d); }

  // Every module request carries the layout's type.
  std::optional<std::string> layoutDataType() override;
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  void completeRoundIfAllAnswered();
  std::weak_ptr<MainModelDelegate> mainModelDelegate_;
};
