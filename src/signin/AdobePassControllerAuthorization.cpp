// The sign-in controller's authorisation: the MRSS resource of a video or of the live channel, the request
// for it, and the token or refusal announced.
#include "signin/AdobePassController.h"

#include "config/ServiceCallManager.h"
#include "config/VideoModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "playback/ReplyReading.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassWebViewController.h"
#include "signin/SignInNotifications.h"

#include <array>
#include <string_view>

namespace {

// Each byte is looked at once, so an ampersand produced by one replacement is never escaped again:
// "A<B & C" becomes "A&lt;B &amp; C". Bytes outside the five markup characters pass through
// unchanged, which keeps multi-byte UTF-8 text whole.
std::string xmlEscaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// An empty argument leaves its element empty but keeps the structure of the resource, which
// requestorIdForVODModel relies on when it has no video data.
std::string AdobePassController::fillResource(const std::string& requestorId, const std::string& title,
                                              const std::string& id, const std::string& rating) {
  // The rating alone decides the scheme: "TV-14" gives "urn:v-chip", while "PG-13" and an empty
  // rating both give "urn:mpaa".
  const std::string urn = rating.find("TV-") != std::string::npos ? "v-chip" : "mpaa";
  // The order of the pairs does not matter, since no placeholder is the beginning of another. The
  // scheme word needs no escaping because it is one of the two fixed words above.
  const std::array<std::pair<std::string_view, std::string>, 5> values{{
      {"%ADOBE_REQUESTOR_ID%", xmlEscaped(requestorId)},
      {"%TITLE%", xmlEscaped(title)},
      {"%ID%", xmlEscaped(id)},
      {"%URN%", urn},
      {"%RATING%", xmlEscaped(rating)},
  }};
  // One walk over the template: a placeholder is replaced where the template has it, and the values put in
  // are never searched again, so a title holding "%ID%" keeps it.
  std::string_view t = kResourceTemplate;
  std::string out;
  size_t i = 0;
  while (i < t.size()) {
    bool replaced = false;
    if (t[i] == '%') {
      for (const auto& [key, value] : values) {
        // The comparison is cut short at the end of the template, so a percent sign near the end
        // cannot read past it. A percent sign that starts no placeholder falls through and is
        // copied as it is.
        if (t.compare(i, key.size(), key) == 0) {
          out += value;
          i += key.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += t[i++];
  }
  return out;
}

std::string AdobePassController::requestorIdForVODModel(const std::shared_ptr<VideoOnDemandDataModel>& model) {
  // The flag is cleared here as well as in generateResourceId, because checkAuthorizationForVOD
  // comes straight to this method. Left set, it would send the next generateResourceId down the
  // video branch again.
  VideoManager::instance()->setIsMakingVideoServiceCall(false);
  std::shared_ptr<VideoDataModel> data =
      model && model->videoModel() ? model->videoModel()->videoData() : std::shared_ptr<VideoDataModel>();
  if (!data) return fillResource(reqId_, "", "", "");
  // The title is percent-encoded before fillResource escapes it; the id and the rating are only
  // escaped. The percent signs this adds cannot be taken for placeholders, as inserted values are
  // not searched.
  return fillResource(reqId_, platform::Url::percentEncode(data->videoTitle()), data->videoId(), data->rating());
}

std::string AdobePassController::requestorIdForLiveModelAndRating(const platform::Value& data,
                                                                  const std::optional<std::string>& rating) {
  // Data that is not an object returns the template with its placeholders still in place, unlike a
  // missing channel, which goes through fillResource.
  if (!data.is_object()) return kResourceTemplate;
  const platform::Value* channels = ReplyReading::member(data, "channels");
  const platform::Value* channel = channels ? ReplyReading::member(*channels, "channel") : nullptr;
  // This empty object must outlive the reference below, which is bound to it when the reply holds
  // no channel.
  platform::Value none = platform::Value::object();
  const platform::Value& c = channel ? *channel : none;
  // Without a rating the channel counts as "TV-Y", which also selects the "v-chip" scheme.
  return fillResource(reqId_, ReplyReading::text(c, "title"), ReplyReading::text(c, "@id"), rating.value_or("TV-Y"));
}

std::string AdobePassController::generateResourceId() {
  auto video = VideoManager::instance();
  // The flag is a one-shot choice between the two kinds of content: set, it selects the current
  // video and is used up; clear, the live channel is described.
  if (video->isMakingVideoServiceCall()) {
    video->setIsMakingVideoServiceCall(false);
    return requestorIdForVODModel(video->videoOnDemandModel());
  }
  const platform::Value& channel = video->getChannelsData();
  if (channel.is_object()) {
    // The override puts "TV-Y" in place of the live programme's own rating, so the request is made
    // for that rating whatever is on air.
    std::string rating = video->isOverrideAdobepassRating() ? "TV-Y" : video->liveTvRating();
    // The facade keeps the channel record itself: its title and id are read from it directly.
    return fillResource(reqId_, ReplyReading::text(channel, "title"), ReplyReading::text(channel, "@id"), rating);
  }
  return kResourceTemplate;
}

void AdobePassController::checkAuthorization() { checkAuthorization(generateResourceId()); }

void AdobePassController::checkAuthorization(const std::string& resource) { ae_->checkAuthorization(resource); }

void AdobePassController::checkAuthorizationForVOD(const std::shared_ptr<VideoOnDemandDataModel>& model) {
  checkAuthorization(requestorIdForVODModel(model));
}

void AdobePassController::checkAuthorizationForLiveWithDataAndRating(const platform::Value& data,
                                                                     const std::optional<std::string>& rating) {
  checkAuthorization(requestorIdForLiveModelAndRating(data, rating));
}

void AdobePassController::getAuthenticationToken() { ae_->getAuthenticationToken(); }

void AdobePassController::setToken(const std::optional<std::string>& token,
                                   const std::optional<std::string>& resource) {
  // The values are captured by copy because the step may run on the main loop after this callback
  // has returned.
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
  // The sign-in state is tested when the step runs on the main loop, not when the refusal arrives,
  // so a sign-out handled in between silences it.
  onMain([code, description](AdobePassController&) {
    // A refusal reaches the viewer only while signed in.
    if (!ServiceCallManager::instance()->isUserAuthenticated()) return;
    platform::Value info = platform::Value::object();
    // A description without a code is dropped, and the notification then goes out with an empty
    // object.
    if (code) {
      info["errorCode"] = *code;
      if (description) info["errorDescription"] = *description;
    }
    platform::NotificationCenter::defaultCenter()->post(kAdobePassTokenFailed, nullptr, info);
  });
}

void AdobePassController::onAdobePassFailureMessage(const platform::Value& userInfo) {
  const platform::Value* message = platform::find(userInfo, kAdobePassFailureErrorDescriptionKey);
  std::optional<std::string> text;
  // A missing or non-text message leaves this empty, and the page is still dismissed, just without
  // a message.
  if (message && message->is_string()) text = message->get<std::string>();
  // The member is tested directly because the accessor adobePassWebViewController() would create a
  // page merely to dismiss it.
  if (adobePassWebViewController_) adobePassWebViewController_->dismissViewControllerAnimatedErrorMessage(true, text);
}
