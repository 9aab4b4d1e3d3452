// The web-analytics tracker's link mapping, its variable fillers, and the video, ad and authorisation hooks
// that report as links with success events.

#include "analytics/OmnitureTracker.h"
#include "cast/ui/ChromecastManager.h"

#include "config/AppSettings.h"
#include "config/VideoModel.h"
#include "platform/ui/Screen.h"
#include "playback/AirPlayDetector.h"
#include "playback/VideoManager.h"
#include "shell/AppDevice.h"
#include "shell/StringUtility.h"

#include <algorithm>
#include <cctype>

namespace {

// Turns each video, ad and authorisation event into one named link, or two for a video's end. A
// hook adds its events and video data to the payload, then the link mapping picks the link name
// and variables from the payload's page type, and the hit step sends the result. Everything is
// written into the caller's own payload object, so events have to be added before the mapping
// runs, because the mapping ends by sending. Values come from the payload's context or from the
// video record now held by the video manager, and most absent ones become "none".
bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes outside ASCII.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Lets an empty record field report the same "none" as a missing record.
std::string orNone(const std::string& s) { return s.empty() ? "none" : s; }

// Writes one value under the same number as prop and as eVar, so that the two cannot drift apart.
void both(Trackable& t, long n, const std::string& v) {
  t.addPropForIntForString(n, v);
  t.addEvarForIntForString(n, v);
}

std::string deviceName() { return AppDevice::deviceName(*ui::Device::currentDevice()); }

// The category comes from the payload even for links that otherwise read the current record.
std::string clipCategorySlug(const Trackable& t) {
  auto category = t.context("clipCategory");
  return category ? StringUtility::URLifyString(*category) : "none";
}

// Null while no on-demand model is held, so callers check the result before reading a field.
std::shared_ptr<VideoModel> currentRecord() {
  const auto& vod = VideoManager::instance()->videoOnDemandModel();
  return vod ? vod->videoModel() : nullptr;
}

}  // namespace

// Page type strings are matched exactly, case included. The branches only fill the payload; all
// but the early exits meet again at the single hit step at the end.
void OmnitureTracker::trackLinkNameTrackable(const std::string& linkType, const std::string& n, const T& trackable) {
  if (!trackable) return;
  Trackable& t = *trackable;
  auto pageType = t.context("pagetype");
  // Without a page type no link name or type is set here, so a payload that only carries events
  // still goes out as an events hit.
  if (!t.hasContext() || !pageType) return track(trackable);
  t.addPropValue("linkType", linkType);
  const std::string& type = *pageType;
  auto B = brandShort_;
  // Falls back to the brand alone, so a name built on it never starts with an empty part.
  auto P = [this](const std::string& x) { return getPrefixedName(x).value_or(brandShort_); };
  auto setName = [&t](const std::string& name) { t.addPropValue("linkName", name); };
  auto videoPageType = t.context("videopagetype").value_or("");
  if (type == "nav") {
    // A name that already mentions "nav" is not given the section again: "top nav" becomes "B:top
    // nav", while "home" becomes "B:global nav:home".
    setName(contains(n, "nav") ? B + ":" + n : P("global nav") + ":" + n);
  } else if (type == "allshows") {
    setName(t.context("collectionname") ? B + ":" + n : P("shows") + ":" + n);
  } else if (type == "collection") {
    setName(P("collection") + ":" + n);
    if (auto c = t.context("collectionname")) both(t, 54, *c);
  } else if (type == "video" || type == "video view") {
    setName(P("video") + ":" + n);
    // The end card's variables are written first and the current video's after them. Both fillers
    // write some of the same numbers, such as 18, 57 and 59, so the order of the two calls
    // matters.
    if (videoPageType == "endcard") {
      t.addPropValue("channel", P("video"));
      populateVideoEndCardLink(t);
    }
    populateVideoLink(t);
  } else if (type == "videoendcard") {
    setName(P("video") + ":" + n);
    // All three end card states share the channel and variables; only "watch_now" and the final
    // countdown add an event of their own.
    if (videoPageType == "endcard" || videoPageType == "watch_now" || videoPageType == "endcard_final_countdown") {
      t.addPropValue("channel", P("video"));
      if (videoPageType == "watch_now") t.addEvent("event16");
      if (videoPageType == "endcard_final_countdown") t.addEvent("event29");
      populateVideoEndCardLink(t);
    }
    populateVideoLink(t);
  } else if (type == "games") {
    setName(P("games") + ":" + n);
    if (auto v = t.context("gameTitle")) both(t, 32, *v);
    if (auto v = t.context("gameDuration")) both(t, 30, *v);
    if (auto v = t.context("language")) both(t, 9, *v);
    // The context holds a flag as text: "1" is reported as "true" and any other value as "false".
    if (auto v = t.context("accessLevel")) both(t, 10, *v == "1" ? "true" : "false");
    if (auto v = t.context("adPodNumber")) both(t, 38, *v);
    if (auto v = t.context("adPos")) both(t, 39, *v);
  } else if (type == "favorites") {
    setName(P("favorites") + ":" + n);
  } else if (type == "mvpdpicker") {
    setName(P(n));
    if (auto v = t.context("mvpd")) both(t, 21, *v);
  } else if (type == "radio") {
    setName(P("radio") + ":" + n);
    if (n == "start") t.addEvent("event19");
    if (n == "end") t.addEvent("event20");
  } else if (type == "settings") {
    // "menu" with sub page "help" and help link "faq" gives "B:settings:menu:help:faq". A help
    // link without a sub page is left out.
    std::string name = contains(n, "settings") ? B + ":" + n : P("settings") + ":" + n;
    if (auto sub = t.context("subpage")) {
      name += ":" + *sub;
      if (auto help = t.context("helplink")) name += ":" + *help;
    }
    setName(name);
  } else if (type == "espanol") {
    setName(P("espanol") + ":" + n);
    populateSlideLink(t);
  } else if (type == "live") {
    setName(P("live tv") + ":" + n);
    if (n == "done") t.addEvent("event18");
    if (videoPageType == "endcard") {
      t.addPropValue("channel", P("live tv"));
      populateVideoEndCardLink(t);
    }
    // A link from the live page is marked live by its page type alone, without asking the video
    // manager.
    both(t, 33, "true");
    t.addContextForKeyValue("contentType", std::string("lf"));
  } else if (type == "featured") {
    setName(P("featured") + ":" + n);
    populateSlideLink(t);
  } else if (type == "chromecastbutton") {
    setName(B + ":" + n);
    populateVideoLink(t);
  } else if (type == "chromecast introduction screen" || type == "Apple SSO Picker" ||
             type == "Apple SSO Authentication status") {
    setName(P(n));
  } else if (type == "chromecastmenu" || type == "chromecastexpandedcontrols") {
    // A payload that already has a page name in its context gets no link name, so no link is sent
    // for it. The video variables are filled in either case.
    if (!t.context("pageName"))
      setName(P(type == "chromecastmenu" ? "cast menu" : "sender expanded controls") + ":" + n);
    populateVideoLink(t);
  }
  // An unknown page type arrives here with a link type but no link name, so at most its events are
  // sent.
  track(trackable);
}

// Describes the current video from the manager's record, with the payload as a source only for the
// content type, the collection, the clip category and the display. It works without a record, as
// on live video, by reporting "none" for the record's fields.
void OmnitureTracker::populateVideoLink(Trackable& t) const {
  auto record = currentRecord();
  // Takes a pointer to a getter so that the null record and the empty field are handled in one
  // place for all the plain text fields.
  auto field = [&record](const std::string& (VideoModel::*get)() const) {
    return record ? orNone((*record.*get)()) : std::string("none");
  };
  auto manager = VideoManager::instance();
  bool live = manager->isLiveVideo();
  both(t, 9, manager->isSpanishVideo() ? "es" : "en");
  std::string access = record ? record->accessLevel() : std::string();
  // Variable 10 stays empty when the access level is unknown, unlike its neighbours, which say
  // "none".
  both(t, 10, access.empty() ? "" : access == "1" ? "true" : "false");
  both(t, 18, record ? orNone(lower(record->videoId())) : "none");
  both(t, 33, live ? "true" : "false");
  // Live video is "lf" whatever the record says. Otherwise the record's type wins, then the
  // payload's content type, then "none".
  std::string contentType = live ? "lf" : field(&VideoModel::videoType);
  if (!live && contentType == "none") contentType = t.context("contentType").value_or(contentType);
  std::string season = field(&VideoModel::seasonNum);
  std::string episode = field(&VideoModel::epNum);
  // Pads a single digit so that season "2" and episode "5" join as "205" in variable 35. The word
  // "none" is longer than one character and stays as it is.
  if (episode.size() == 1) episode = "0" + episode;
  std::string titleSlug = record ? orNone(StringUtility::URLifyString(record->epTitle())) : "none";
  std::string clip = clipCategorySlug(t);
  std::string appName = AppSettings::getAppName();
  // Eight parts joined by ":", with "none" standing in for absent ones so that each part keeps its
  // position.
  both(t, 35, brandShort_ + ":" + contentType + ":" + orNone(appName) + ":" + deviceName() + ":" +
                  field(&VideoModel::showTrackCode) + ":" + season + episode + ":" + titleSlug + ":" + clip);
  both(t, 36, contentType);
  both(t, 43, field(&VideoModel::airDate));
  both(t, 44, field(&VideoModel::expiryDate));
  both(t, 45, field(&VideoModel::duration));
  both(t, 46, episode);
  both(t, 47, field(&VideoModel::availDate));
  both(t, 48, titleSlug);
  both(t, 51, field(&VideoModel::cgenre));
  both(t, 53, "vp2");
  both(t, 54, t.context("collectionname").value_or("none"));
  both(t, 55, season);
  both(t, 56, record ? orNone(StringUtility::URLifyString(record->showTitle())) : "none");
  both(t, 57, titleSlug);
  both(t, 59, clip);
  // Where the video is shown: the value the player gave, else asked now (a receiver, the television route, the
  // device itself).
  std::string display;
  if (auto given = t.context("displayDevice")) {
    display = *given;
  } else if (ChromecastManager::sharedInstance()->isChromecastCasting()) {
    display = "chromecast";
  } else {
    display = AirPlayDetector::defaultDetector()->isAirPlayTVOutput() ? "airplay" : "native";
  }
  both(t, 73, display);
}

// Describes a slide from the payload alone; the current video record is not consulted, since the
// slide tapped need not be the video being played.
void OmnitureTracker::populateSlideLink(Trackable& t) const {
  if (!t.hasContext()) return;
  auto c = [&t](const char* key) { return t.context(key).value_or("none"); };
  auto season = t.context("seasonNumber"), episodeNumber = t.context("episodeNumber");
  std::string episode = episodeNumber.value_or("none");
  // Padding needs the season too: season "2" and episode "5" give "05" and "205", while episode
  // "5" alone stays "5" and the joined value is "none".
  if (season && episodeNumber && episode.size() == 1) episode = "0" + episode;
  std::string seasonEpisode = season && episodeNumber ? *season + episode : "none";
  auto slug = [&t](const char* key) {
    auto v = t.context(key);
    return v ? StringUtility::URLifyString(*v) : std::string("none");
  };
  std::string titleSlug = slug("title");
  std::string clip = clipCategorySlug(t);
  both(t, 16, c("positionNumber"));
  both(t, 17, c("imageUrl"));
  both(t, 18, slug("videoId"));
  both(t, 31, c("tmsID"));
  both(t, 35, brandShort_ + ":" + c("videoContentType") + ":" + orNone(AppSettings::getAppName()) + ":" + deviceName() +
                  ":" + c("showPrefix") + ":" + seasonEpisode + ":" + titleSlug + ":" + clip);
  both(t, 36, c("contentType"));
  both(t, 37, "none");
  both(t, 42, c("showPrefix"));
  both(t, 43, c("airDate"));
  both(t, 44, c("expirationDate"));
  both(t, 45, c("length"));
  both(t, 46, episode);
  both(t, 47, "none");
  both(t, 48, titleSlug);
  both(t, 50, seasonEpisode);
  both(t, 51, c("genre"));
  both(t, 55, c("seasonNumber"));
  both(t, 56, slug("showTitle"));
  both(t, 57, titleSlug);
  both(t, 59, clip);
}

// Describes the next episode offered and the one just watched. Absent values are sent as empty
// text here, except the clip category, which is "none".
void OmnitureTracker::populateVideoEndCardLink(Trackable& t) const {
  if (!t.hasContext()) return;
  auto c = [&t](const char* key) { return t.context(key).value_or(""); };
  both(t, 16, c("upnextEpNum"));
  both(t, 17, c("upnextEpThumbnailURL"));
  both(t, 18, c("currentEpTrackCode"));
  both(t, 38, c("upnextEp"));
  both(t, 39, c("upnextEpAirDate"));
  both(t, 40, c("upnextEpLength"));
  both(t, 42, c("upnextEpShowName"));
  both(t, 57, c("currentEpTitle"));
  both(t, 59, clipCategorySlug(t));
}

// Adds the variables common to playback hooks. A payload without a context is left untouched, so a
// payload newly made by a hook carries only its events.
void OmnitureTracker::populateVideoTrackingData(Trackable& t) const {
  if (!t.hasContext()) return;
  auto c = [&t](const char* key) { return t.context(key).value_or("none"); };
  both(t, 15, deviceName());
  both(t, 31, c("videoTmsid"));
  both(t, 37, c("videoDaypart"));
  both(t, 42, c("showPrefix"));
  both(t, 50, c("trackCode"));
  both(t, 54, c("collectionname"));
  both(t, 73, c("displayDevice"));
}

// Copying the pointer does not copy the payload, so the caller's object is the one filled. With
// newWhenNone false a missing payload drops the event; with it true an empty payload is made so
// that the success events are still reported.
void OmnitureTracker::linkHook(const T& given, bool newWhenNone, bool videoData,
                               std::initializer_list<const char*> events, const char* name) {
  T t = given;
  if (!t) {
    if (!newWhenNone) return;
    t = std::make_shared<Trackable>();
  }
  if (videoData) populateVideoTrackingData(*t);
  for (const char* e : events) t->addEvent(e);
  trackLinkNameTrackable("o", name, t);
}

// Written out instead of using linkHook because the live state picks both the event and an extra
// variable.
void OmnitureTracker::trackVideoContentStarted(const T& given) {
  T t = given ? given : std::make_shared<Trackable>();
  bool live = VideoManager::instance()->isLiveVideo();
  populateVideoTrackingData(*t);
  if (t->hasContext()) {
    if (auto v = t->context("language")) both(*t, 9, *v);
    if (auto v = t->context("contentlock")) both(*t, 10, *v);
    if (live) {
      // The network and application come from the payload's params, not its context. A missing or
      // non-text entry counts as "none".
      auto param = [&t](const char* key) {
        const auto* v = platform::find(t->params, key);
        return v && v->is_string() ? v->get<std::string>() : std::string("none");
      };
      // Fills the same eight positions as the on-demand form of variable 35; the last four are
      // fixed because no episode is described here.
      both(*t, 35, param("netw") + ":" + t->context("videocontenttype").value_or("none") + ":" + param("devapp") +
                       ":" + deviceName() + ":none:none:none:none");
    }
    if (auto v = t->context("videoformattype")) both(*t, 36, *v);
    if (auto v = t->context("module")) both(*t, 53, *v);
    both(*t, 54, t->context("collectionname").value_or("none"));
  }
  t->addEvent("event1");
  // Each start counts as "event1", and the second event tells live ("event15") from on demand
  // ("event14").
  t->addEvent(live ? "event15" : "event14");
  trackLinkNameTrackable("o", "video start", t);
}

// Adds no event, so a payload with neither a page type nor events of its own sends nothing.
void OmnitureTracker::trackVideoPause(const T& t) {
  if (!t) return;
  both(*t, 54, t->context("collectionname").value_or("none"));
  trackLinkNameTrackable("o", "pause button click", t);
}

// A resume counts as a start as well: it carries "event1" along with its own "event13".
void OmnitureTracker::trackVideoResumedFromStop(const T& t) { linkHook(t, true, true, {"event1", "event13"}, "video resume"); }

void OmnitureTracker::trackVideoStop(const T& t) {
  if (!t) return;
  both(*t, 54, t->context("collectionname").value_or("none"));
  trackLinkNameTrackable("o", "done", t);
}

void OmnitureTracker::trackVideoError(const T& t) {
  if (!t) return;
  if (t->hasContext()) {
    // Error code and message are reported only when they hold text, so empty ones add no variable.
    if (auto v = t->context("errc"); v && !v->empty()) both(*t, 49, *v);
    if (auto v = t->context("errmsg"); v && !v->empty()) both(*t, 50, *v);
    both(*t, 54, t->context("collectionname").value_or("none"));
  }
  t->addEvent("event2");
  trackLinkNameTrackable("o", "error", t);
}

// The three progress hooks differ only in event and name, and still report when no payload is
// given.
void OmnitureTracker::trackFirstQuartile(const T& t) { linkHook(t, true, true, {"event8"}, "25 complete"); }
void OmnitureTracker::trackMidPoint(const T& t) { linkHook(t, true, true, {"event9"}, "50 complete"); }
void OmnitureTracker::trackThirdQuartile(const T& t) { linkHook(t, true, true, {"event10"}, "75 complete"); }

// Sends two links from one payload. "event11" is added between them, so the completion is counted
// on "100 complete" and not on "done".
void OmnitureTracker::trackVideoEnd(const T& given) {
  T t = given ? given : std::make_shared<Trackable>();
  populateVideoTrackingData(*t);
  trackLinkNameTrackable("o", "done", t);
  t->addEvent("event11");
  trackLinkNameTrackable("o", "100 complete", t);
}

// Ad hooks need a payload; without one nothing is sent. They add no playback data themselves,
// though the page type's mapping may fill the video variables.
void OmnitureTracker::trackAdBreakStarted(const T& t) { linkHook(t, false, false, {"event24"}, "ad pod start"); }
void OmnitureTracker::trackAdBreakEnd(const T& t) { linkHook(t, false, false, {"event25"}, "ad pod end"); }
void OmnitureTracker::trackAdStart(const T& t) { linkHook(t, false, false, {"event26"}, "ad start"); }
void OmnitureTracker::trackAdEnd(const T& t) { linkHook(t, false, false, {"event27"}, "ad end"); }
void OmnitureTracker::trackAuthZStart(const T& t) { linkHook(t, false, false, {"event2"}, "authorization attempt"); }
// Success is reported even without a payload, as an events hit with "event4", whereas the attempt
// and the failure are dropped.
void OmnitureTracker::trackAuthZSuccess(const T& t) { linkHook(t, true, false, {"event4"}, "authorization success"); }
void OmnitureTracker::trackAuthZFail(const T& t) { linkHook(t, false, false, {"event3"}, "authorization fail"); }
