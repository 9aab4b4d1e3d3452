#pragma once
// The page model of the live screen: the "live" layout and its schedule module, asked for the day ahead
// from the viewer's local time as the geolocation service last gave it.

#include "config/BaseDataModel.h"
#include "config/ScheduleTileData.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScheduleModelDelegate {
 public:
  virtual ~ScheduleModelDelegate() = default;
  virtual void layoutDataReady(const platform::Value& modules) = 0;
  virtual void scheduleModuleDataReady(const std::vector<std::shared_ptr<ScheduleTileData>>& entries) = 0;
  virtual void scheduleModuleError() = 0;
};

class ScheduleUIViewDataModel : public BaseDataModel, public BaseDataModelDelegate {
 public:
  static std::shared_ptr<ScheduleUIViewDataModel> init();

  // Held weakly: the live screen owns this model, so a strong reference back would keep both alive.
  std::shared_ptr<ScheduleModelDelegate> scheduleViewDelegate() const { return scheduleViewDelegate_.lock(); }
  void setScheduleViewDelegate(std::weak_ptr<ScheduleModelDelegate> d) { scheduleViewDelegate_ = std::move(d); }

  void getLayoutData();
  void getModuleDataForIdWithType(const std::string& moduleId, const std::string& moduleType);
  void getModuleDataForIdWithTypeWithTime(const std::string& moduleId, const std::string& moduleType,
                                          const std::optional<std::string>& time);
  // The schedule window of a time text "EEE, dd MMM yyyy HH:mm:ss+hhmm": "&starttime=...&endtime=...&offset=...";
  // empty when the text cannot be read.
  static std::string scheduleQueryForTime(const std::string& time);

  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  std::weak_ptr<ScheduleModelDelegate> scheduleViewDelegate_;
};
