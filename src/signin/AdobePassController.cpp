#include "signin/AdobePassController.h"

#include "config/ServiceCallManager.h"
#include "config/VideoModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "playback/ReplyReading.h"
#include "playback/VideoManager.h"
#include "signin/SignInNotifications.h"

std::shared_ptr<AdobePassController> AdobePassController::init(std::shared_ptr<clients::AuthClient> client) {
  auto c = std::make_shared<AdobePassController>();
  c->client_ = client ? std::move(client) : std::make_shared<clients::LocalAuthClient>();
  c->client_->setDelegate(std::static_pointer_cast<clients::AuthClientDelegate>(c));
  auto manager = ServiceCallManager::instance();
  c->requestorId_ = manager->AUTH_REQUESTOR_ID().value_or("");
  c->serviceUrl_ = manager->getAdobePassAuthURL().value_or("");
  return c;
}

// Without the platform's provider single sign-on here the permission is never determined, so launch
// goes straight to the requestor set-up.
void AdobePassController::launch() { setRequestor(); }

void AdobePassController::setRequestor() {
  if (settingRequestor_) return;
  settingRequestor_ = true;
  std::weak_ptr<AdobePassController> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    // The requestor is signed with the deployment's key by the sign-in service client; the local client
    // needs no signature.
    self->client_->setRequestorSignedRequestorIdServiceProviders(self->requestorId_, "", self->serviceUrl_);
  });
  ServiceCallManager::instance()->continueInitServiceFlow();
}

void AdobePassController::checkAuthentication() { client_->checkAuthentication(); }

void AdobePassController::checkAuthenticationOnResume() { checkAuthentication(); }

void AdobePassController::onMain(std::function<void(AdobePassController&)> step) {
  auto& loop = platform::RunLoop::main();
  if (loop.isMainThread()) {
    step(*this);
    return;
  }
  std::weak_ptr<AdobePassController> weak = weak_from_this();
  loop.postFromAnyThread([weak, step = std::move(step)] {
    if (auto self = weak.lock()) step(*self);
  });
}

void AdobePassController::setRequestorComplete(bool) {
  onMain([](AdobePassController& self) { self.settingRequestor_ = false; });
}

void AdobePassController::setAuthenticationStatusErrorCode(bool authenticated, const std::string&) {
  onMain([authenticated](AdobePassController&) {
    if (ServiceCallManager::instance()->isUserAuthenticated() != authenticated) {
      ServiceCallManager::instance()->setIsUserAuthenticated(authenticated);
    }
  });
}

// Authorisation.

std::string AdobePassController::fillResource(const std::string& title, const std::string& id,
                                              const std::string& rating) const {
  std::string out = kResourceTemplate;
  auto replace = [&out](const std::string& key, const std::string& value) {
    for (size_t pos = out.find(key); pos != std::string::npos; pos = out.find(key, pos + value.size())) {
      out.replace(pos, key.size(), value);
    }
  };
  replace("%ADOBE_REQUESTOR_ID%", requestorId_);
  replace("%TITLE%", title);
  replace("%ID%", id);
  replace("%URN%", rating.find("TV-") != std::string::npos ? "v-chip" : "mpaa");
  replace("%RATING%", rating);
  return out;
}

std::string AdobePassController::requestorIdForVODModel(const std::shared_ptr<VideoOnDemandDataModel>& model) {
  VideoManager::instance()->setIsMakingVideoServiceCall(false);
  std::shared_ptr<VideoDataModel> data =
      model && model->videoModel() ? model->videoModel()->videoData() : std::shared_ptr<VideoDataModel>();
  if (!data) return fillResource("", "", "");
  return fillResource(platform::Url::percentEncode(data->videoTitle()), data->videoId(), data->rating());
}

std::string AdobePassController::requestorIdForLiveModelAndRating(const platform::Value& data,
                                                                  const std::optional<std::string>& rating) {
  if (!data.is_object()) return kResourceTemplate;
  const platform::Value* channels = ReplyReading::member(data, "channels");
  const platform::Value* channel = channels ? ReplyReading::member(*channels, "channel") : nullptr;
  platform::Value none = platform::Value::object();
  const platform::Value& c = channel ? *channel : none;
  return fillResource(ReplyReading::text(c, "title"), ReplyReading::text(c, "@id"), rating.value_or("TV-Y"));
}

std::string AdobePassController::generateResourceId() {
  auto video = VideoManager::instance();
  if (video->isMakingVideoServiceCall()) {
    video->setIsMakingVideoServiceCall(false);
    return requestorIdForVODModel(video->videoOnDemandModel());
  }
  const platform::Value& channel = video->getChannelsData();
  if (channel.is_object()) {
    std::string rating = video->isOverrideAdobepassRating() ? "TV-Y" : video->liveTvRating();
    // The facade keeps the channel record itself: its title and id are read from it directly.
    return fillResource(ReplyReading::text(channel, "title"), ReplyReading::text(channel, "@id"), rating);
  }
  return kResourceTemplate;
}

void AdobePassController::checkAuthorization() { checkAuthorization(generateResourceId()); }

void AdobePassController::checkAuthorization(const std::string& resource) { client_->checkAuthorization(resource); }

void AdobePassController::checkAuthorizationForVOD(const std::shared_ptr<VideoOnDemandDataModel>& model) {
  checkAuthorization(requestorIdForVODModel(model));
}

void AdobePassController::checkAuthorizationForLiveWithDataAndRating(const platform::Value& data,
                                                                     const std::optional<std::string>& rating) {
  checkAuthorization(requestorIdForLiveModelAndRating(data, rating));
}

void AdobePassController::setToken(const std::optional<std::string>& token,
                                   const std::optional<std::string>& resource) {
  onMain([token, resource](AdobePassController&) {
    // The list stops at the first absent value.
    platform::Value info = platform::Value::object();
    if (token) {
      info["token"] = *token;
      if (resource) info["resourceId"] = *resource;
    }
    platform::NotificationCenter::defaultCenter()->post(kAdobePassSetToken, nullptr, info);
  });
}

void AdobePassController::tokenRequestFailed(const std::optional<std::string>&, const std::optional<std::string>& code,
                                             const std::optional<std::string>& description) {
  onMain([code, description](AdobePassController&) {
    // A refusal reaches the viewer only while signed in.
    if (!ServiceCallManager::instance()->isUserAuthenticated()) return;
    platform::Value info = platform::Value::object();
    if (code) {
      info["errorCode"] = *code;
      if (description) info["errorDescription"] = *description;
    }
    platform::NotificationCenter::defaultCenter()->post(kAdobePassTokenFailed, nullptr, info);
  });
}

void AdobePassController::logout() { platform::Log::line("AdobePassController: sign-out is not available yet"); }

void AdobePassController::getSupportedProvidersIDs(std::function<void(const std::vector<std::string>&)> completion) {
  // Only the provider single sign-on of the platform lists the client's providers; it is not part of this
  // build, so the completion is kept and the provider list stays whole.
  supportedProvidersCompletion_ = std::move(completion);
}
