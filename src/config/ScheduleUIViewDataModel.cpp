/*
 * Requests the live layout and its schedule module, and turns the replies into calls on the
 * screen's delegate. The model is its own request delegate, so answers come back to the two
 * callbacks at the end, which tell them apart by request id. A module request for a schedule adds
 * a one-day window worked out from the viewer's time. Replies that cannot be parsed are announced
 * by notification instead of through the screen's delegate.
 */
#include "config/ScheduleUIViewDataModel.h"

#include "config/AppSettings.h"
#include "config/Notifications.h"
#include "config/PageLayoutModel.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TimeZone.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>

std::shared_ptr<ScheduleUIViewDataModel> ScheduleUIViewDataModel::init() {
  auto model = std::make_shared<ScheduleUIViewDataModel>();
  // Done here and not in a constructor, because the delegate needs the shared pointer that owns
  // the model.
  model->setDelegate(model);
  return model;
}

void ScheduleUIViewDataModel::getLayoutData() { BaseDataModel::getLayoutData("live"); }

void ScheduleUIViewDataModel::getModuleDataForIdWithType(const std::string& moduleId, const std::string& moduleType) {
  std::optional<std::string> time;
  if (auto geo = AppSettings::getGeoLocationData()) time = ValueReading::text(ValueReading::path(*geo, "user.time"));
  getModuleDataForIdWithTypeWithTime(moduleId, moduleType, time);
}

// Cuts the five-character offset off the end, reads the rest as a clock time and moves the minutes
// back to a half-hour mark. "Mon, 01 Jun 2026 12:40:00+0200" gives
// &starttime=20260601-1230&endtime=20260602-1230&offset=%2b0200. Reader and writer use the same
// zone, so the viewer's clock time is kept.
std::string ScheduleUIViewDataModel::scheduleQueryForTime(const std::string& time) {
  if (time.size() < 6) return {};
  std::string offset = time.substr(time.size() - 5);
  std::string local = time.substr(0, time.size() - 5);
  while (!local.empty() && local.back() == ' ') local.pop_back();
  platform::DateFormatter reader("EEE, dd MMM yyyy HH:mm:ss", platform::Locale::posix(),
                                 platform::TimeZone::defaultZone());
  auto date = reader.dateFromString(local);
  if (!date) return {};
  platform::DateFormatter writer("yyyyMMdd", platform::Locale::posix(), platform::TimeZone::defaultZone());
  std::string startDay = writer.stringFromDate(*date);
  std::string endDay = writer.stringFromDate(date->addingSeconds(86400));
  writer.setDateFormat("HH");
  std::string hour = writer.stringFromDate(*date);
  writer.setDateFormat("mm");
  int minutes = std::atoi(writer.stringFromDate(*date).c_str());
  std::string startTime = hour + (minutes <= 30 ? "00" : "30");
  // A bare plus in a query is commonly read as a space, so it is written escaped; a minus needs
  // nothing.
  if (!offset.empty() && offset[0] == '+') offset = "%2b" + offset.substr(1);
  return "&starttime=" + startDay + "-" + startTime + "&endtime=" + endDay + "-" + startTime + "&offset=" + offset;
}

void ScheduleUIViewDataModel::getModuleDataForIdWithTypeWithTime(const std::string& moduleId,
                                                                 const std::string& moduleType,
                                                                 const std::optional<std::string>& time) {
  std::string query = generateQueryParameters();
  // Without a readable local time the service's default window is asked for.
  if (moduleType == ModuleType::kSchedule && time) query += scheduleQueryForTime(*time);
  auto moduleUrl = ServiceCallManager::instance()->getModuleForIdURL(moduleId);
  std::optional<std::string> url;
  if (moduleUrl) {
    url = *moduleUrl + query;
    if (!layouttype().empty()) *url += "&layouttype=" + layouttype();
  }
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, RequestId::kModule, 0,
                                                                    platform::Value::object(),
                                                                    platform::Value{{"Accept", "application/json"}});
}

void ScheduleUIViewDataModel::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                           const std::optional<platform::HttpUrlResponse>& response,
                                                           ServiceRequestId requestId) {
  const platform::Value* json = data.json();
  const platform::Value reply = json ? *json : platform::Value();
  auto delegate = scheduleViewDelegate();
  try {
    if (requestId == RequestId::kLayout) {
      platform::Value modules = modulesFromPresentation(reply);
      if (delegate) delegate->layoutDataReady(modules);
    } else if (requestId == RequestId::kModule) {
      if (platform::stringOr(reply, "type") != ModuleType::kSchedule) {
        if (delegate) delegate->scheduleModuleError();
        return;
      }
      std::vector<std::shared_ptr<ScheduleTileData>> entries;
      const platform::Value* tiles = platform::findPath(reply, "tilegroup.tiles.tile");
      // Absent or null tiles go on to the empty-schedule case below; any other value that is not a
      // list is a parsing error.
      if (tiles && !tiles->is_null() && !tiles->is_array()) throw std::invalid_argument("schedule tiles");
      if (tiles && tiles->is_array()) {
        for (const auto& tile : *tiles) {
          auto entry = std::make_shared<ScheduleTileData>();
          entry->parseScheduleData(tile);
          entries.push_back(std::move(entry));
        }
      }
      // An empty schedule is reported as an error, so that the live screen does not wait for ever.
      if (!delegate) return;
      if (entries.empty()) delegate->scheduleModuleError();
      else delegate->scheduleModuleDataReady(entries);
    }
  } catch (const std::exception&) {
    platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
  }
}

void ScheduleUIViewDataModel::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) {
  // Only a failed module request is passed on to the screen.
  if (requestId != RequestId::kModule) return;
  if (auto delegate = scheduleViewDelegate()) delegate->scheduleModuleError();
}
