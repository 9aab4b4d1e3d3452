/*
 * Builds one web-analytics hit from a payload and sends it as a page, a link or an event. track
 * fills the shared client with common variables taken from the settings, the device and the
 * payload's context, lets the payload's own numbered entries replace them, and then makes at most
 * one sending call. Section names and pathing values come from helpers that join texts with ":"
 * under the short brand name. Between hits the tracker keeps only the video start source, which
 * later hits may reuse.
 */
#include "analytics/OmnitureTracker.h"

#include "analytics/TrackingManager.h"
#include "analytics/WebAnalyticsClient.h"
#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shell/AppDevice.h"
#include "shell/DeepLinkManager.h"
#include "shell/StringUtility.h"

#include <sys/utsname.h>

namespace {

// A missing key, a value that is not a string and a container that is not an object all give
// nullopt.
std::optional<std::string> textAt(const platform::Value& object, const char* key) {
  const auto* v = object.is_object() ? platform::find(object, key) : nullptr;
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

// The number of a prop or eVar key: decimal digits only (a key too long to be a variable number is skipped).
std::optional<long> variableNumber(const std::string& key) {
  // Nine digits at most keep the number within a 32-bit long, so stol below cannot throw. "22"
  // gives 22, while "-5", "1.5" and "pageName" give nullopt.
  if (key.empty() || key.size() > 9 || !StringUtility::isStringNumeric(key)) return std::nullopt;
  for (char c : key)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stol(key);
}

std::string deviceVersion() {
  struct utsname name {};
  if (uname(&name) != 0) return "unknown";
  return name.machine;
}

}  // namespace

std::shared_ptr<OmnitureTracker> OmnitureTracker::create() {
  auto tracker = std::make_shared<OmnitureTracker>();
  tracker->setTrackerName(kTrackerName);
  // The setting is made on the shared client, so it holds for whatever else uses that client.
  WebAnalyticsClient::sharedInstance()->setSSL(ServiceCallManager::instance()->isOmnitureSSLEnabled());
  tracker->subscribe({kAppTrackerEvents, kVideoTrackerEvents, kAdTrackerEvents, kAuthTrackerEvents, kLinkTrackerEvents});
  auto brand = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandShort");
  tracker->brandShort_ = brand.is_string() ? brand.get<std::string>() : std::string();
  return tracker;
}

// Only spaces and tabs count as blank; a line break is text.
bool OmnitureTracker::isNilOrWhitespace(const std::optional<std::string>& text) {
  if (!text) return true;
  return text->find_first_not_of(" \t") == std::string::npos;
}

// "shows" and "drama" give "shows:drama", and a blank tag leaves "shows". A blank prefix gives
// nullopt even if the tag has text, so in nested joins a missing level also drops the levels below
// it.
std::optional<std::string> OmnitureTracker::joinPrefixTagWithTag(const std::optional<std::string>& prefix,
                                                                const std::optional<std::string>& tag) {
  if (isNilOrWhitespace(prefix)) return std::nullopt;
  if (isNilOrWhitespace(tag)) return prefix;
  return *prefix + ":" + *tag;
}

std::optional<std::string> OmnitureTracker::getPrefixedName(const std::optional<std::string>& name) const {
  return joinPrefixTagWithTag(brandShort_, name);
}

// With the brand "zc", page type "video" and subpage "drama", level 2 gives "zc:shows", level 3
// "zc:shows:drama" and any level other than 2 to 4 just "zc". Without a page type the result is
// the brand alone.
std::string OmnitureTracker::getSiteSectionLevelForTrackable(unsigned long level, const Trackable& t) const {
  auto base = t.context("pagetype");
  if (base && *base == "video") base = "shows";
  std::optional<std::string> name;
  switch (level) {
    case 2: name = getPrefixedName(base); break;
    case 3: name = getPrefixedName(joinPrefixTagWithTag(base, t.context("subpagetype"))); break;
    case 4:
      // The inner join runs first, so a subsection without a subpage type is left out and the name
      // ends at the page type.
      name = getPrefixedName(joinPrefixTagWithTag(
          base, joinPrefixTagWithTag(t.context("subpagetype"), t.context("subsectiontype"))));
      break;
    default: name = brandShort_;
  }
  return name.value_or(brandShort_);
}

// Events win over a link, and a link over the page. The events "a" and "b" give "event:a,b"; a
// list without any string gives just "event".
std::string OmnitureTracker::pathingValueForTrackable(const Trackable& t) const {
  if (t.events.is_array() && !t.events.empty()) {
    std::string joined;
    for (const auto& e : t.events)
      if (e.is_string()) joined += (joined.empty() ? "" : ",") + e.get<std::string>();
    return joinPrefixTagWithTag(std::string("event"), joined).value_or("event");
  }
  if (textAt(t.props, "linkName")) {
    auto type = t.context("pagetype");
    std::string module = type && type->find("chromecast") != std::string::npos ? "chromecast" : type.value_or("");
    std::string playlist = "none";
    auto sub = t.context("subpagetype"), section = t.context("subsectiontype");
    // "featured" and "allshows" use the subpage type as playlist; only "allshows" falls back to
    // the subsection. "allshows" with just the subsection "new" gives "click:allshows:new", and
    // other page types end in "none".
    if (type && (*type == "featured" || *type == "allshows") && sub) playlist = *sub;
    else if (type && *type == "allshows" && section) playlist = *section;
    return "click:" + module + ":" + playlist;
  }
  return joinPrefixTagWithTag(std::string("page"), getSiteSectionLevelForTrackable(4, t)).value_or("page");
}

void OmnitureTracker::track(const T& trackable) {
  if (!trackable) return;
  const Trackable& t = *trackable;
  auto client = WebAnalyticsClient::sharedInstance();
  // The client is shared and keeps its variables, so values left from an earlier hit would
  // otherwise go out with this one.
  client->clearVars();
  auto pageName = textAt(t.props, "pageName");
  auto channel = textAt(t.props, "channel");
  // The payload's own channel wins over the one in its context.
  if (!channel) channel = t.context("channel");
  auto linkName = textAt(t.props, "linkName");
  auto linkType = textAt(t.props, "linkType");
  if (pageName) platform::Log::line("Tracking - PageName: " + *pageName + " - Channel: " + channel.value_or("(null)"));
  else if (linkName)
    platform::Log::line("Tracking - LinkName: " + *linkName + " - Link Type: " + linkType.value_or("(null)"));
  if (channel) client->setChannel(*channel);

  // Common values go under the same number as prop and as eVar, so reports can use either.
  auto both = [&client](long n, const std::string& v) {
    client->setPropString(n, v);
    client->setEvarString(n, v);
  };
  auto ctxOrNone = [&t](const char* key) { return t.context(key).value_or("none"); };
  if (linkName) both(22, *linkName);
  if (auto kvun = AppSettings::cachedKVUN()) both(2, *kvun);
  both(8, ServiceCallManager::instance()->isUserAuthenticated() ? "true" : "false");
  both(11, deviceVersion());
  auto device = ui::Device::currentDevice();
  both(13, "iOS_" + device->systemVersion());
  both(15, AppDevice::deviceName(*device));
  both(16, ctxOrNone("positionNumber"));
  both(17, ctxOrNone("imageUrl"));
  both(18, ctxOrNone("videoId"));
  if (pageName) both(20, *pageName);
  both(25, getPrefixedName(std::string("app")).value_or(brandShort_));
  both(26, getSiteSectionLevelForTrackable(2, t));
  both(27, getSiteSectionLevelForTrackable(3, t));
  both(28, getSiteSectionLevelForTrackable(4, t));
  both(42, ctxOrNone("showPrefix"));
  both(50, ctxOrNone("trackCode"));
  both(52, brandShort_);
  both(56, ctxOrNone("showTitle"));
  both(62, pathingValueForTrackable(t));
  both(63, AppSettings::getAppName());
  if (auto version = AppSettings::getAppVersion(); !version.empty()) both(64, version);
  if (auto source = t.context("startSource")) {
    // "persistVideoStartSource" makes this hit set the source anew; a later hit that has only
    // "startSource" sends the kept one. "profilelist" on a section "zc:shows" gives
    // "zc:shows:recommended", any other source "zc:shows:manual".
    if (t.context("persistVideoStartSource"))
      currentVideoStartSource_ = joinPrefixTagWithTag(getSiteSectionLevelForTrackable(4, t),
                                                      std::string(*source == "profilelist" ? "recommended" : "manual"));
    if (currentVideoStartSource_) both(65, *currentVideoStartSource_);
  }
  both(67, "none");
  // There is no advertising identifier on this platform: the value of a user who does not allow tracking.
  both(68, "none");
  if (const auto& banner = DeepLinkManager::sharedManager()->deepLinkBannerAppId()) both(69, *banner);
  if (auto display = t.context("displayDevice")) both(73, *display);
  auto orientation = ui::Application::sharedApplication()->statusBarOrientation();
  // Any value other than the two portrait ones is reported as landscape.
  both(75, orientation == ui::InterfaceOrientation::Portrait || orientation == ui::InterfaceOrientation::PortraitUpsideDown
               ? "portrait"
               : "landscape");
  auto deviceType = AppSettings::getAPDeviceType(), mvpd = AppSettings::getAPMVPDID(), user = AppSettings::getAPUserId(),
       os = AppSettings::getAPOS();
  // These four go together or not at all, so a hit never carries a partial sign-in.
  if (deviceType && mvpd && user && os) {
    both(1, *deviceType);
    both(3, *mvpd);
    both(4, *user);
    both(5, *os);
  }
  both(6, AppSettings::connectionType());

  // The payload's own numbered props and eVars replace the common ones.
  for (const auto& [key, value] : t.props.items())
    if (auto n = variableNumber(key); n && value.is_string()) client->setPropString(*n, value.get<std::string>());
  // Props and eVars are replaced separately: a prop "22" in the payload changes prop 22 and leaves
  // eVar 22 with the link name.
  for (const auto& [key, value] : t.eVars.items())
    if (auto n = variableNumber(key); n && value.is_string()) client->setEvarString(*n, value.get<std::string>());
  for (const auto& e : t.events)
    if (e.is_string()) client->setEvents(client->events().empty() ? e.get<std::string>() : client->events() + "," + e.get<std::string>());

  // A page name wins over a link, and a link needs both name and type; with the type missing, the
  // hit goes out only if there are events. With none of these, nothing is sent.
  if (pageName) client->trackState(*pageName);
  else if (linkName && linkType)
    client->trackLinkWithTypeNameContextData(*linkType, *linkName, platform::Value{{"linkName", *linkName}});
  else if (!client->events().empty()) client->trackEvents(client->events());
  // Clearing again keeps this hit's variables out of whatever the shared client sends next.
  client->clearVars();
}
