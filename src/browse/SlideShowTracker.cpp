/*
 * Turns slideshow happenings into tracking calls. A slide event goes through trackLink, which
 * builds a fresh Trackable with the page type, lets trackSlideShowDataTrackable add the slide's
 * values, appends one event code and hands the result to the shared TrackingManager. The sponsor
 * logo takes its own path, with neither page type nor slide. The page type is the only state: the
 * factory sets it once and the events only read it.
 */
#include "browse/SlideShowTracker.h"

#include "analytics/TrackingManager.h"

#include <cctype>

namespace {

// Only the front image counts: a missing or empty list, a null first entry and an empty address
// all give nullopt, and a later image is not tried. The order of the tests keeps front() from
// being called on an empty list.
std::optional<std::string> firstImageURL(const SlideDataModel& slide) {
  if (!slide.images() || slide.images()->empty() || !slide.images()->front()) return std::nullopt;
  const std::string& url = slide.images()->front()->imageURL();
  if (url.empty()) return std::nullopt;
  return url;
}

// Maps an empty text to "no value", so that a field the model left blank does not reach the
// context data as an empty string.
std::optional<std::string> present(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::shared_ptr<SlideShowTracker> SlideShowTracker::initWithAppPageType(const std::string& appPageType) {
  auto tracker = std::make_shared<SlideShowTracker>();
  tracker->appPageType_ = appPageType;
  return tracker;
}

std::string SlideShowTracker::sanitizeShowName(const std::string& name) {
  std::string out = name;
  for (auto& c : out) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127. The work is done byte by byte, so "Pip And Friends" becomes
    // "pip-and-friends".
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == ' ') c = '-';
  }
  return out;
}

std::string SlideShowTracker::linkNameForSlideDataModel(const std::shared_ptr<SlideDataModel>& slide) {
  if (!slide) return "slideshow:0:none:none";
  std::string name = "none";
  if (slide->showDataModel() && !slide->showDataModel()->trackTitle().empty()) name = slide->showDataModel()->trackTitle();
  else if (!slide->text().empty()) name = slide->text();
  return "slideshow:" + std::to_string(slide->slidePosition()) + ":" + sanitizeShowName(name) + ":" +
         firstImageURL(*slide).value_or("none");
}

// Makes a new object on every call, so values of one event cannot leak into the next. It must run
// before trackSlideShowDataTrackable, which adds nothing unless the context data is already an
// object.
std::shared_ptr<Trackable> SlideShowTracker::trackableWithCommonValues() const {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", appPageType_}});
  return trackable;
}

void SlideShowTracker::trackSlideShowDataTrackable(const std::shared_ptr<SlideDataModel>& slide,
                                                   const std::shared_ptr<Trackable>& trackable) {
  // A null slide is no error: the trackable keeps what it had, and trackLink still sends the event
  // with the page type alone.
  if (!slide || !trackable || !trackable->contextData.is_object()) return;
  // Position 0 adds no key, while position 3 is sent as the string "3". The link name, by
  // contrast, does carry the 0.
  if (slide->slidePosition() != 0) trackable->addContextForKeyValue("positionNumber", std::to_string(slide->slidePosition()));
  trackable->addContextForKeyValue("imageUrl", firstImageURL(*slide));
  if (const auto& video = slide->videoData()) {
    trackable->addContextForKeyValue("videoId", present(video->videoId()));
    if (video->airTime()) trackable->contextData["airDate"] = platform::valueFromDate(video->airTime()->secondsSince1970);
    if (video->expireDate()) {
      trackable->contextData["expirationDate"] = platform::valueFromDate(video->expireDate()->secondsSince1970);
    }
    trackable->addContextForKeyValue("length", present(video->durationValue()));
    trackable->addContextForKeyValue("title", present(video->videoTitle()));
    trackable->addContextForKeyValue("showTitle", present(video->videoShowTitle()));
    trackable->addContextForKeyValue("showPrefix", present(video->showPrefix()));
    trackable->addContextForKeyValue("seasonNumber", present(video->seasonNumber()));
    trackable->addContextForKeyValue("episodeNumber", present(video->episodeNumber()));
    // Types other than 0 and 1 get no category at all; a video of type 2 leaves the key out.
    if (video->videoType() == 0) trackable->addContextForKeyValue("clipCategory", "full episode");
    else if (video->videoType() == 1) trackable->addContextForKeyValue("clipCategory", "short clip");
  }
  // Depends on the slide's own video address and not on videoData, so a slide can report this key
  // without a videoId.
  if (!slide->slideVideoURL().empty()) trackable->addContextForKeyValue("videoContentType", "video");
  if (const auto& show = slide->showDataModel()) {
    trackable->addContextForKeyValue("tmsID", present(show->tmsid()));
    trackable->addContextForKeyValue("genre", present(show->genre()));
  }
}

void SlideShowTracker::trackLink(const std::shared_ptr<SlideDataModel>& slide, const std::string& event,
                                 const std::string& linkName) {
  auto trackable = trackableWithCommonValues();
  trackSlideShowDataTrackable(slide, trackable);
  trackable->events.push_back(event);
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, trackable);
}

void SlideShowTracker::trackSlideFocusedWithSlideDataModel(const std::shared_ptr<SlideDataModel>& slide) {
  trackLink(slide, "event41", linkNameForSlideDataModel(slide));
}

// The link name is the one a focus uses, so only the event code tells the two apart.
void SlideShowTracker::trackSlideSelectedWithURL(const std::shared_ptr<SlideDataModel>& slide,
                                                 const std::optional<std::string>&) {
  trackLink(slide, "event60", linkNameForSlideDataModel(slide));
}

// The three autoplay events have fixed link names; which slide played can be told only from the
// context data.
void SlideShowTracker::trackVideoSlideAutoPlayStarted(const std::shared_ptr<SlideDataModel>& slide) {
  trackLink(slide, "event48", "slideshow:autoplay start");
}

void SlideShowTracker::trackVideoSlideAutoPlayFinished(const std::shared_ptr<SlideDataModel>& slide) {
  trackLink(slide, "event49", "slideshow:autoplay end");
}

void SlideShowTracker::trackVideoSlideAutoPlayInterrupted(const std::shared_ptr<SlideDataModel>& slide) {
  trackLink(slide, "event47", "slideshow:autoplay close");
}

void SlideShowTracker::trackSlideSponsorLogoLoadedWithDataModel(const std::shared_ptr<SlideSponsorDataModel>& sponsor) {
  auto trackable = std::make_shared<Trackable>();
  // Starts as an empty object so that a null sponsor still sends the event, with an empty "ad"
  // record.
  platform::Value ad = platform::Value::object();
  if (sponsor) {
    ad = {{"id", sponsor->slideSponsorId()}, {"asset", sponsor->sponsorLogoURL()},
          {"renditionId", sponsor->renditionId()}, {"type", sponsor->type()}};
  }
  trackable->setContextData(platform::Value{{"ad", ad}});
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::ADLOADED, trackable);
}
