#pragma once
// The personalisation service: the anonymous identity token and viewing progress uploads. Failures only
// record events; a 403 to an upload resets the identity.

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
  // The token request itself failed (no reply, or a refusal).
  virtual void profileDataModelJWTRequestFailed(ProfileDataModel& model) {}
};

class ProfileDataModel : public BaseDataModel {
 public:
  // Personalisation failures never show an alert (nor the start-up error screen), however the model is made:
  // each is only recorded.
  ProfileDataModel() { setIgnoreErrorAlert(true); }
  static std::shared_ptr<ProfileDataModel> init();

  // POST to the anonymous-profile URL (no fields); the reply's "jwt" is the token.
  void makeJWTRequest();
  // One progress upload (fire and forget); nothing is sent without a valid stored token.
  void trackVideoProgressWithVideoIdProgressIsComplete(const std::string& videoId, long progress, bool isComplete);
  void onServiceResponseErrorWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;
  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;

  std::shared_ptr<ProfileDataModelDelegate> profileDelegate() const { return profileDelegate_.lock(); }
  void setProfileDelegate(std::weak_ptr<ProfileDataModelDelegate> d) { profileDelegate_ = std::move(d); }

 private:
  std::weak_ptr<ProfileDataModelDelegate> profileDelegate_;
};
