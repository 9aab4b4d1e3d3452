#pragma once
// Fetches one module by URL and keeps its reply; the start-up flow uses it for the menu module.

#include "config/BaseDataModel.h"

#include <memory>

class ModuleDataModelDelegate {
 public:
  virtual ~ModuleDataModelDelegate() = default;
  // The reply is in moduleData().
  virtual void moduleDataReady() = 0;
};

class ModuleDataModel : public BaseDataModel {
 public:
  static std::shared_ptr<ModuleDataModel> init() { return std::make_shared<ModuleDataModel>(); }

  // GET of the URL with "?brand=..&device=.." (no auth level) put in front of the query.
  void getDataWithUrl(ServiceRequestId requestId, const std::optional<std::string>& url);
  void getDataWithUrlWithQueryString(ServiceRequestId requestId, const std::optional<std::string>& url,
                                     const std::string& query);
  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;

  const platform::Value& moduleData() const { return moduleData_; }
  std::shared_ptr<ModuleDataModelDelegate> delegateModuleDataModel() const { return moduleDelegate_.lock(); }
  void setDelegateModuleDataModel(std::weak_ptr<ModuleDataModelDelegate> d) { moduleDelegate_ = std::move(d); }

 private:
  platform::Value moduleData_;
  std::weak_ptr<ModuleDataModelDelegate> moduleDelegate_;
};
