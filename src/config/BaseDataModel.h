#pragma once
// The request base of every service data model: the common query of layout and module requests, GET and
// POST through the model's own two HTTP sessions, one overridable parse step and one failure path. Each
// request carries a ServiceRequestId that comes back with its reply.
//
// Failures reach the requesting model and its delegate first; then, on the next turn of the main loop,
// the start-up error screen (while the application starts up) or one alert per model at a time, and an
// error event with the monitoring service.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpResponseSerializer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {
class HttpSessionManager;
}

using ServiceRequestId = unsigned long;

// Request ids of the start-up road and its neighbours.
namespace RequestId {
inline constexpr ServiceRequestId kLayout = 1, kModule = 2, kNextPage = 3, kMenuModule = 4, kGeolocation = 5,
                                  kChannels = 6, kDistributors = 7, kAds = 8, kAnonymousToken = 22,
                                  kProgress = 23;
}

enum class RequestType : long { GET = 0, POST = 1 };

class BaseDataModelDelegate {
 public:
  virtual ~BaseDataModelDelegate() = default;
  virtual void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) {}
  virtual void onParsingServiceError() {}
  virtual std::optional<std::string> layoutDataType() { return std::nullopt; }
  virtual void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                            const std::optional<platform::HttpUrlResponse>& response,
                                            ServiceRequestId requestId) {}
};

class BaseDataModel : public std::enable_shared_from_this<BaseDataModel> {
 public:
  BaseDataModel();
  virtual ~BaseDataModel();

  static constexpr const char* kErrorDomain = "servicecallmanager";
  // Our code for a request type other than GET and POST (the request is failed, not dropped).
  static constexpr long kUnsupportedRequestType = 405;

  std::string generateQueryParameters() const;

  // A test on one module entry of a layout; an empty function keeps every entry.
  using ModulePredicate = std::function<bool(const platform::Value& module)>;

  // The layout's "modules" (an empty list when it has none), filtered by the predicate, in layout order.
  // Each call records the layout's "type" in layouttype().
  platform::Value filteredModulesFromPresentationForPredicate(const platform::Value& layout,
                                                              const ModulePredicate& predicate);
  platform::Value modulesFromPresentation(const platform::Value& layout);
  platform::Value filteredModulesFromPresentationForType(const platform::Value& layout, const std::string& type);

  void getLayoutData(const std::string& layoutType);
  void getLayoutDataWithQuery(const std::string& query);

  virtual void getModuleDataForId(const std::optional<std::string>& moduleId);
  void getModuleDataForIdAuthorizationHeader(const std::optional<std::string>& moduleId,
                                             const std::optional<std::string>& authorization);
  virtual void getModuleDataForIdSize(const std::optional<std::string>& moduleId, long size);
  void getModuleDataForIdSizeAuthorizationHeader(const std::optional<std::string>& moduleId, long size,
                                                 const std::optional<std::string>& authorization);
  // The viewer's own list: the "link" template of a "profilelist" module, filled with start 0 and the size.
  void getModuleDataForIdSizeAuthorizationHeaderLinkProfileList(const std::optional<std::string>& moduleId,
                                                                long size,
                                                                const std::optional<std::string>& authorization,
                                                                const std::optional<std::string>& profileList);
  void getNextTileGroupPageForModuleIdStartSize(const std::optional<std::string>& moduleId, long start, long size);
  void getNextTileGroupPageForModuleIdStartSizeAuthorizationHeader(const std::optional<std::string>& moduleId,
                                                                   long start, long size,
                                                                   const std::optional<std::string>& authorization);
  void getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(
      const std::optional<std::string>& moduleId, long start, long size, ServiceRequestId requestId,
      const std::optional<std::string>& authorization, const std::optional<std::string>& profileList);

  // Core requests. Parameters: a dictionary (or null); headers: a dictionary of texts (or null). Request
  // types are 0 (GET) and 1 (POST); any other type fails through the failure path.
  virtual void getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
      const platform::Value& parameters, const platform::Value& headers);
  void getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeadersIsJSONRequest(
      const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
      const platform::Value& parameters, const platform::Value& headers, bool isJSONRequest);
  void getDataWithURLRequestIdRequestTypePayloadHeadersAndManager(const std::optional<std::string>& url,
                                                                  ServiceRequestId requestId, long requestType,
                                                                  const platform::Value& payload,
                                                                  const platform::Value& headers,
                                                                  const std::shared_ptr<net::HttpSessionManager>& session);

  // Overridable steps.
  virtual void parseDataResponseRequestId(const net::ResponseObject& data,
                                          const std::optional<platform::HttpUrlResponse>& response,
                                          ServiceRequestId requestId);
  virtual void onServiceResponseErrorWithRequestId(const platform::Error& error, ServiceRequestId requestId);
  virtual void onRequestFailWithRequestId(const platform::Error& error, ServiceRequestId requestId);

  std::shared_ptr<BaseDataModelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseDataModelDelegate> d) { delegate_ = std::move(d); }
  bool ignoreErrorAlert() const { return ignoreErrorAlert_; }
  void setIgnoreErrorAlert(bool v) { ignoreErrorAlert_ = v; }
  bool isShowingAlert() const { return showingErrorAlert_; }
  void setShowingErrorAlert(bool v) { showingErrorAlert_ = v; }
  const std::string& layouttype() const { return layouttype_; }
  void setLayouttype(std::string t) { layouttype_ = std::move(t); }
  std::shared_ptr<net::HttpSessionManager> manager() const { return manager_; }
  void setManager(std::shared_ptr<net::HttpSessionManager> m) { manager_ = std::move(m); }
  std::shared_ptr<net::HttpSessionManager> jsonManager() const { return jsonManager_; }
  void setJsonManager(std::shared_ptr<net::HttpSessionManager> m) { jsonManager_ = std::move(m); }

 protected:
  // The display step of the failure path, run on the next turn of the main loop.
  void displayError(const platform::Error& error, ServiceRequestId requestId);

 private:
  // Sends the request; a JWT refused (401, 403) is renewed once and the request sent again with the new one.
  void sendRequest(const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
                   const platform::Value& payload, const platform::Value& headers,
                   const std::shared_ptr<net::HttpSessionManager>& session, bool tokenRenewed);
  bool showingErrorAlert_ = false;
  bool ignoreErrorAlert_ = false;
  std::shared_ptr<net::HttpSessionManager> jsonManager_;
  std::shared_ptr<net::HttpSessionManager> manager_;
  std::weak_ptr<BaseDataModelDelegate> delegate_;
  std::string layouttype_;
};
