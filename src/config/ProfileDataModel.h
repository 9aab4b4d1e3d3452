#pragma once
// The personalisation service: the anonymous identity token. Failures only record an event.

#include "config/BaseDataModel.h"

#include <memory>
#include <string>

class ProfileDataModel;

class ProfileDataModelDelegate {
 public:
  virtual ~ProfileDataModelDelegate() = default;
  virtual void profileDataModelDidReturnJWTToken(ProfileDataModel& model, const std::string& token) {}
  virtual void profileDataModelDidReturnInvalidJWTTokenFromURLStatusCode(ProfileDataModel& model,
                                                                         const platform::Value& value,
                                                                         const std::string& url, long statusCode) {}
};

class ProfileDataModel : public BaseDataModel {
 public:
  static std::shared_ptr<ProfileDataModel> init();

  // POST to the anonymous-profile URL (no fields); the reply's "jwt" is the token.
  void makeJWTRequest();
  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;

  std::shared_ptr<ProfileDataModelDelegate> profileDelegate() const { return profileDelegate_.lock(); }
  void setProfileDelegate(std::weak_ptr<ProfileDataModelDelegate> d) { profileDelegate_ = std::move(d); }

 private:
  std::weak_ptr<ProfileDataModelDelegate> profileDelegate_;
};
