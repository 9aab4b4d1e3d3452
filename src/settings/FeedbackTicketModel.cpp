/*
 * Turns a viewer's feedback into a filled ticket text and posts it as a form. currentTicketEntries
 * gathers the values, fillTicketTemplate puts them into the template, and submitTicket sends the
 * result through the overridden request method, which checks the address before the base class may
 * send. The reply, or any failure, ends at the model's delegate under the same request id.
 * submitTicket does not measure the ticket, so a caller has to ask fitsTicketService beforehand.
 */
#include "settings/FeedbackTicketModel.h"

#include "config/AppSettings.h"
#include "config/GeoLocationManager.h"
#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "config/UrlTemplate.h"
#include "config/ValueReading.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpRequestSerializer.h"
#include "platform/net/HttpSessionManager.h"
#include "platform/ui/Screen.h"
#include "playback/VideoManager.h"
#include "shell/DeviceUtility.h"

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

namespace {

// The text for inside a JSON string. With placeholders guarded, "%" is written \u0025 as well, so that a
// value can never be taken for a placeholder of a later step.
std::string jsonStringText(const std::string& s, bool guardPlaceholders) {
  std::string out;
  out.reserve(s.size());
  // Unsigned matters: as signed values the bytes of UTF-8 letters would be negative, fall below
  // 0x20 and be escaped one by one. This way they pass through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (guardPlaceholders && c == '%')) {
          // The escape takes six characters and the closing zero a seventh, so eight bytes are
          // enough.
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}


// A value at a path of the geolocation reply as text: texts as they are, numbers in decimal, true and false
// as 1 and 0; anything missing or of another kind, the empty text.
std::string geoText(const platform::Value& geo, const char* path) {
  // The path is dotted and goes down one object per part: "user.xff.ip" reads "ip" in "xff" in
  // "user". With a null reply nothing is found and the text is empty.
  const platform::Value* v = ValueReading::path(geo, path);
  if (!v) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "1" : "0";
  if (v->is_number_integer()) return std::to_string(v->get<long long>());
  if (v->is_number()) return v->dump();
  return "";
}

// The IPv6 loopback is listed with and without brackets, so it is recognized whichever way the
// URL's host is written.
bool isLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

}  // namespace

std::string fillTicketTemplate(const std::string& ticketTemplate, const TicketEntries& e) {
  // Stays in place when there is no provider, when it has no "@id", or when that id is not text.
  std::string provider = "no_tv_provider";
  if (const platform::Value* id = platform::find(e.currentDistributor, "@id"); id && id->is_string())
    provider = id->get<std::string>();
  const platform::Value& geo = e.geolocation;
  // The order is the service's: each step replaces every occurrence in the text the step before made.
  const std::vector<std::pair<const char*, std::string>> steps = {
      {"%COMMENT%", jsonStringText(e.comment, true)},
      {"%EMAIL%", jsonStringText(e.email, true)},
      {"%ISSUE_ID%", jsonStringText(e.issueId, true)},
      {"%TV_PROVIDER%", jsonStringText(provider, true)},
      {"%USER_IP%", jsonStringText(geoText(geo, "user.ip"), true)},
      {"%USER_XFF%", jsonStringText(geoText(geo, "user.xff.ip"), true)},
      {"%PROXY_TYPE%", jsonStringText(geoText(geo, "user.proxy"), true)},
      {"%USER_COUNTRY%", jsonStringText(geoText(geo, "user.country"), true)},
      {"%USER_CITY%", jsonStringText(geoText(geo, "user.city"), true)},
      {"%USER_ZIP%", jsonStringText(geoText(geo, "user.zipcode"), true)},
      {"%USER_STATE%", jsonStringText(geoText(geo, "user.state"), true)},
      {"%USER_ALLOWED%", jsonStringText(geoText(geo, "user.allowed"), true)},
      {"%OPERATING_SYSTEM%", jsonStringText(e.operatingSystem, true)},
      {"%DEVICE_TYPE%", e.tablet ? "device:ipad" : "device:iphone_ipod_touch"},
      {"%APP_VERSION%", jsonStringText(e.appVersion, true)},
      {"%ADOBE_AUTHENTICATION%", ""}, {"%SHOW%", ""}, {"%EPISODE%", ""}, {"%CONTENT_TYPE%", ""},
      {"%USER_CONNECTION%", ""}, {"%USER_AGENT%", ""}, {"%BROWSER%", ""}, {"%USER_NAME%", ""}, {"%KVUN%", ""},
      {"%CONNECTION_TYPE%", ""},
      {"%DEVICE_ID%", jsonStringText(geoText(geo, "user.id"), true)},
      {"%JAVASCRIPT_ENABLED%", ""}, {"%COOKIE%", ""}, {"%CLIENT_IP%", ""}, {"%CLIENT_XFF%", ""}, {"%REFERRER%", ""},
      {"%CLEINT_HEADERS%", ""}, {"%CONTENT_LENGTH%", ""}, {"%ACCEPT%", ""}, {"%ACCEPT_LANGUAGE%", ""},
      {"%ACCEPT_ENCODING%", ""}};
  // Works on a copy, so the caller's template can be filled again with other entries.
  std::string text = ticketTemplate;
  // A placeholder with an empty value is removed, not left standing: "a%SHOW%b" becomes "ab". Text
  // that matches no placeholder, such as "100%", is kept.
  for (const auto& [placeholder, value] : steps) UrlTemplate::replaceAll(text, placeholder, value);
  return text;
}

// Provider, geolocation and device values are read at the moment of the call. A change after that
// does not reach entries already made.
TicketEntries currentTicketEntries(std::string comment, std::string email, std::string issueId) {
  TicketEntries e;
  e.comment = std::move(comment);
  e.email = std::move(email);
  e.issueId = std::move(issueId);
  e.currentDistributor = VideoManager::instance()->currentDistributor();
  // Without a stored reply this is null, and every geolocation placeholder is then filled with the
  // empty text.
  e.geolocation = GeoLocationManager::instance()->getGeoLocationServerData().value_or(platform::Value());
  e.operatingSystem = ui::Device::currentDevice()->systemVersion();
  e.tablet = DeviceUtility::isTablet();
  e.appVersion = AppSettings::getAppVersion();
  return e;
}

bool FeedbackTicketModel::isSafeTicketAddress(const std::string& url) {
  auto u = platform::Url::fromString(url);
  if (!u) return false;
  if (u->scheme() == "https") return !u->host().empty();
  return u->scheme() == "http" && isLoopbackHost(u->host());
}

namespace {
// Builds the form for both the size check and the post, so that what is measured is what is sent.
// A missing network code gives an empty brand and does not stop the ticket.
platform::Value ticketFields(const std::string& ticket) {
  return {{"brand", ServiceCallDM::getNetworkCode().value_or("")},
          {"device", ServiceCallDM::getPlatformCode()},
          {"ticket", ticket}};
}
}  // namespace

// Measures the whole encoded form, with field names, brand and device, and not the ticket alone. A
// form of exactly kMaxFormBytes still fits.
bool FeedbackTicketModel::fitsTicketService(const std::string& ticket) {
  return net::HttpRequestSerializer::queryStringFromParameters(ticketFields(ticket)).size() <= kMaxFormBytes;
}

// An absent service address is not checked here; the request method below reports it as a failure.
void FeedbackTicketModel::submitTicket(const std::string& ticket) {
  platform::Value fields = ticketFields(ticket);
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      ServiceCallManager::instance()->getCreateTicketURL(), RequestId::kCreateTicket, 1, fields, platform::Value());
}

// The address check sits in this override, so a request made through it is checked even if it does
// not come from submitTicket.
void FeedbackTicketModel::getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
    const std::optional<std::string>& url, ServiceRequestId requestId, long requestType,
    const platform::Value& parameters, const platform::Value& headers) {
  // The ticket holds the viewer's e-mail and words: never in the clear over the network.
  if (!url || !isSafeTicketAddress(*url)) {
    platform::Log::line("feedback: the ticket service's address is not HTTPS; no ticket sent");
    // The posted task holds the model, so it lives until the failure is delivered even if the
    // caller drops it. This needs a model owned by a shared pointer, as init makes it.
    auto self = std::static_pointer_cast<FeedbackTicketModel>(shared_from_this());
    // Posting leaves the report to the main run loop, so the caller hears of a refused address in
    // the same later way as of a network failure.
    platform::RunLoop::main().post([self, requestId] {
      self->onServiceResponseErrorWithRequestId(
          platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorSecureConnectionFailed,
                                "the ticket service's address is not secure"),
          requestId);
    });
    return;
  }
  // Has to be set before the base class sends, as it decides how the reply to this request is
  // read.
  manager()->setResponseSerializer(net::XmlParserResponseSerializer::serializer());
  BaseDataModel::getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(url, requestId, requestType,
                                                                                   parameters, headers);
}

void FeedbackTicketModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                                     const std::optional<platform::HttpUrlResponse>& response,
                                                     ServiceRequestId requestId) {
  try {
    // If the delegate has gone, the reply is dropped without an error.
    if (auto d = delegate()) d->onDataReadyResponseRequestId(data, response, requestId);
  } catch (const std::exception& e) {
    platform::Log::linef("feedback: the ticket's reply could not be handed on: %s", e.what());
    // The exception may come from the delegate itself, so one ticket can bring it a data notice
    // and then a failure with the same request id.
    onRequestFailWithRequestId(platform::Error::make(kReplyErrorDomain, 0, "the ticket's reply could not be read"),
                               requestId);
  }
}
