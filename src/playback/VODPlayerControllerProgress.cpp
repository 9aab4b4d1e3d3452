// The on-demand player's per-second bookkeeping besides the ad schedule (quartiles, saved and uploaded
// progress, favourites hints), the up-next end card with its countdown and hand-over, and the values every
// video event carries.

#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "playback/VODPlayerController.h"
#include "playback/VideoManager.h"
#include "shell/DeepLinkManager.h"
#include "shell/DeviceUtility.h"
#include "shell/StringUtility.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/LayoutAnchor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using Event = VideoTrackerEventType;

inline constexpr const char* kVideoNotifyFavorites = "VideoNotifyFavorites";
inline constexpr const char* kPointToVideoNotifyFavorites = "pointToVideoNotifyFavorites";

namespace {
constexpr double kPhoneCardHeight = 147;
constexpr double kTabletCardHeight = 192;
constexpr double kSlideDuration = 0.5;

// Both the card's height constraint and the container's slide take this value. They have to agree,
// or the slide would uncover too little of the card or leave a gap.
double cardHeight() { return DeviceUtility::isTablet() ? kTabletCardHeight : kPhoneCardHeight; }
std::string orNone(const std::string& v) { return v.empty() ? "none" : v; }
std::string lower(std::string v) {
  // The unsigned char parameter matters: std::tolower on a negative char, as a UTF-8 byte can be,
  // is undefined behaviour.
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return v;
}
// The record held by VideoManager, read afresh on each call and separate from this player's
// videoModel_. Null when there is no on-demand model, so callers check it before reading from it.
std::shared_ptr<VideoModel> currentRecord() {
  auto record = VideoManager::instance()->videoOnDemandModel();
  return record ? record->videoModel() : nullptr;
}
}  // namespace

// --- quartiles ---

void VODPlayerController::trackPlaybackProgressIntCurrentTime(long duration, long currentTime) {
  // The table is rebuilt on each tick, but sent points at the member flags, so a quartile marked
  // here stays marked for the following ticks.
  struct Quartile {
    double fraction;
    bool* sent;
    Event event;
  } quartiles[] = {{0.25, &videoFirstQuartileTriggered_, Event::FIRSTQUARTILE},
                   {0.5, &videoMidPointTriggered_, Event::MIDPOINT},
                   {0.75, &videoThirdQuartileTriggered_, Event::THIRDQUARTILE}};
  for (auto& q : quartiles) {
    // A quartile counts within less than two seconds of its point, which tolerates a late tick. In
    // a 100 s video the first is sent at 24 (1 s from 25) and not at 23 (exactly 2 s away). A seek
    // from 10 to 40 misses that window, so the first quartile isn't sent for a part nobody
    // watched.
    if (*q.sent || std::fabs(double(currentTime) - q.fraction * double(duration)) >= 2) continue;
    *q.sent = true;
    trackEvent(q.event);
  }
}

// --- saved and uploaded progress ---

void VODPlayerController::monitorSavedProgressAndDuration(long currentTime, long duration) {
  // The monitor reads the position once a second of the clock; on a busy machine a tick comes late and the
  // position steps over a whole ten (9 then 11). Playback that stepped over one still saves it, as the tick
  // at the ten would have: a viewer's progress must not wait ten more seconds (or be lost) for a late timer.
  long previous = lastProgressTick_;
  // Stored on every tick, saved or not, so after a seek the next tick is compared with where the
  // seek landed and not with the position before it.
  lastProgressTick_ = currentTime;
  long mark = -1;
  // For 9 then 11 the step is 2 and the tens digit goes from 0 to 1, so the mark is 11 / 10 * 10 =
  // 10. For 5 then 25 the step is 20, which is taken as a seek, and the mark stays -1. A step
  // backwards saves nothing unless it lands exactly on a ten.
  if (currentTime % 10 == 0) mark = currentTime;
  else if (previous >= 0 && currentTime > previous && currentTime - previous <= 2 && currentTime / 10 > previous / 10)
    mark = currentTime / 10 * 10;
  if (mark >= 0) {
    AppSettings::setProgressForVideoWithProgress(videoId_, mark);
    trackEvent(Event::VIDEOPROGRESS);
    // Tested on the mark, not on the current time, so a ping is also sent when 30 was stepped over
    // from 29 to 31.
    if (mark % 30 == 0) trackEvent(Event::PING);
  }
  long interval = ServiceCallManager::instance()->videoProgressUpdateInterval();
  // An interval of -1 makes each tick due and 0 switches uploads off. The zero test has to come
  // before the modulo, which would otherwise divide by zero. Other negative values work by their
  // size: -15 is due at 15, 30, 45.
  bool due = interval == -1 || (interval != 0 && currentTime % std::labs(interval) == 0);
  // Ticks that read the same second again, as when the position stands still, upload it once. The
  // field starts at 0, so second 0 of a fresh start isn't uploaded.
  if (due && currentTime != lastTimeMonitored_) {
    lastTimeMonitored_ = currentTime;
    uploadProgress(currentTimeMonitoring(), false);
  }
  // Goes out once per player, at the first tick at or past ten seconds, which after a resume can
  // be the first tick of all. The flag is set before posting, so a listener that leads back here
  // doesn't post a second time.
  if (currentTime >= 10 && !addedToFavorites_) {
    addedToFavorites_ = true;
    // Listeners read the record from the player, the notification's object.
    platform::Value info = platform::Value::object();
    info["videoModel"] = videoModel_ ? videoModel_->videoId() : videoId_;
    auto center = platform::NotificationCenter::defaultCenter();
    center->post(kVideoNotifyFavorites, shared_from_this(), info);
    if (AppSettings::getProgressForVideo(videoId_) <= 9) center->post(kPointToVideoNotifyFavorites, shared_from_this(), info);
  }
}

// --- completion ---

void VODPlayerController::updateVideoCompleteProgress() {
  // The time of last watching is stored even when the video is left halfway. Only a video that
  // counts as ended goes on to lose its saved position.
  AppSettings::setLastWatchedTimeStampForVideoTimeStamp(videoId_, platform::Date::now());
  if (shouldConsiderVideoHasEnded()) {
    // Zero means nothing stored, so the next viewing starts from the beginning and doesn't resume
    // in the closing seconds.
    AppSettings::setProgressForVideoWithProgress(videoId_, 0);
    trackVideoEndIfNeeded();
  }
}

// Sends the end event at most once each time the flag is armed. The flag is cleared before
// sending, so the several ways a video can finish don't report it twice.
void VODPlayerController::trackVideoEndIfNeeded() {
  if (!trackVideoEndEvent_) return;
  trackVideoEndEvent_ = false;
  trackEvent(Event::VIDEOEND);
}

// --- end card ---

void VODPlayerController::populateEndCardPlaylist(const EndCardPlaylist& playlist) {
  // The playlist decides what ends the video. With one, the card's countdown reaches zero and
  // finishes it; with nullopt there is no countdown, so the item's own end has to be observed. The
  // countdown start is read before the tiles go in, because the monitor may show the card as soon
  // as there are tiles.
  if (playlist) {
    getCountdownTimerFromAdCues();
    endCardView()->endCardDataSource()->updateTileGroups(*playlist);
    endCardView()->reloadTrayView();
  } else {
    observePlayToEnd();
  }
}

// Without an end-card cue the field keeps its initial 0, and the card then counts down over the
// whole video. With a cue at 390 in a 400 s video it covers the last 10 seconds. The first such
// cue in the list wins.
void VODPlayerController::getCountdownTimerFromAdCues() {
  if (!videoModel_) return;
  for (const auto& cue : videoModel_->adCues()) {
    if (cue && cue->type() == AdGroupTypeEndCard) {
      countdownDuration_ = cue->timestamp();
      // The ad cue lookup picks locked cues, so unlocking this one keeps it from being played as
      // an ad break.
      cue->setLocked(false);
      return;
    }
  }
}

// Built on first use, so merely asking for the card creates it and adds it to the view. Code that
// only wants to know whether a card exists tests endCardView_ instead, as layoutEndCard and
// getOmniPageName do.
std::shared_ptr<EndCardTrayView> VODPlayerController::endCardView() {
  if (!endCardView_) {
    endCardView_ = EndCardTrayView::initWithTrayViewDelegate(
        std::static_pointer_cast<CustomTrayViewDelegate>(std::static_pointer_cast<VODPlayerController>(shared_from_this())));
    view()->addSubview(endCardView_);
    layoutEndCard();
  }
  return endCardView_;
}

void VODPlayerController::layoutEndCard() {
  if (!endCardView_) return;
  // Under the container: sliding the container up by the card's height uncovers it.
  auto container = containerView();
  double height = cardHeight();
  // Remaking replaces the earlier constraints, so this can run again after each move of the card
  // without piling up conflicting ones.
  ui::ConstraintMaker::remakeConstraints(endCardView_, [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(container));
    m.left().equalTo(ui::LayoutAnchor::left(container));
    m.right().equalTo(ui::LayoutAnchor::right(container));
    m.height().equalTo(height);
  });
}

// The base moves the player first. An existing card is then taken out, put back into this player's
// own view and laid out again against the container; a card not built yet needs nothing, as its
// creation does the layout.
void VODPlayerController::adjustVideoPlayerSizeToView(const std::shared_ptr<ui::View>& target) {
  QRNVideoPlayerController::adjustVideoPlayerSizeToView(target);
  if (!endCardView_) return;
  endCardView_->removeFromSuperview();
  view()->addSubview(endCardView_);
  layoutEndCard();
}

void VODPlayerController::monitorUpNextViewIntCurrentTime(long duration, long currentTime) {
  // The AirPlay test comes first so that the card isn't even built while the video is on the
  // television.
  if (isAirPlayTVOutput() || !endCardView()->endCardDataSource()->hasTiles()) return;
  // Run on each tick. With a 400 s video and a countdown start of 390, the card shows at 390 with
  // 10 of 10 seconds left, and at 395 has 5 of 10. A seek back to 380 or the start of an ad break
  // hides it, and a later tick past 390 with no break running shows it again.
  if (countdownDuration_ <= currentTime && !upNextIsShowing_ && !currentAdCueModel_) showUpNext();
  if (upNextIsShowing_) {
    if (countdownDuration_ > currentTime || currentAdCueModel_) hideUpNext();
    updateUpNextTimeLeftTotalTime(duration - currentTime, duration - countdownDuration_);
  }
}

void VODPlayerController::updateUpNextTimeLeftTotalTime(long timeLeft, long totalTime) {
  endCardView()->updateCountdownCellWithTimeLeftTotalTime(timeLeft, totalTime);
  if (timeLeft <= 0) {
    // The timer is stopped before finishing, so no further tick can reach zero and finish the
    // video again.
    if (monitoringTimer_) monitoringTimer_->invalidate();
    monitoringTimer_.reset();
    finishVideoPlayback();
  }
}

void VODPlayerController::slideUpNext(bool showing) {
  // The flag changes at once and not at the end of the animation, so a tick during the half-second
  // slide doesn't start a second one.
  upNextIsShowing_ = showing;
  if (auto height = containerViewHeightConstraint()) height->setConstant(showing ? -cardHeight() : 0);
  view()->setNeedsLayout();
  std::weak_ptr<VODPlayerController> weak = weakVOD();
  // The new constant is already set; laying out inside the block is what makes the change animate.
  // The weak pointer keeps a pending animation from holding the player alive.
  ui::View::animateWithDurationAnimations(kSlideDuration, [weak] {
    if (auto self = weak.lock()) self->view()->layoutIfNeeded();
  });
}

void VODPlayerController::showUpNext() {
  // Each showing is reported as a page start, including one after the card was hidden by a seek
  // back or a break.
  trackUpNextPageStart();
  slideUpNext(true);
}

void VODPlayerController::hideUpNext() { slideUpNext(false); }

// --- next video ---

void VODPlayerController::trayViewDidSelectItemForRowAtIndex(CustomTrayView&, long, long index) {
  // Kept in the member because trackClick reads the next video from there. A caller of
  // playNextWithDelegateUserSelected therefore has to set it first, or the click describes another
  // video.
  endCardDataModel_ = endCardView()->endCardDataSource()->tileDataModelAtIndex(index);
  playNextWithDelegateUserSelected(endCardDataModel_, true);
}

void VODPlayerController::playNextWithDelegateUserSelected(const std::shared_ptr<EndCardDataModel>& next,
                                                           bool userSelected) {
  // Progress and the end event are settled before the delegate hears anything, because it may then
  // move on to another video. Without a next video the player is closed instead.
  updateVideoCompleteProgress();
  auto d = vodDelegate();
  if (next) {
    trackClick(std::string(userSelected ? "watch_now" : "final_countdown"));
    if (d) d->vodPlayerPlayNextVideo(*this, next);
  } else if (d) {
    d->videoPlayerDidClose(*this);
  }
}

// --- analytics ---

void VODPlayerController::addCommonValuesToTrackable(Trackable& trackable) {
  QRNVideoPlayerController::addCommonValuesToTrackable(trackable);
  trackable.addContextForKeyValue("seg", getCurrentSegmentNumber());
  trackable.addContextForKeyValue("pagetype", std::string("video view"));
  trackable.addContextForKeyValue("subsectiontype", tileDataModel_ ? tileDataModel_->tileGroupName() : std::string());
  trackable.addContextForKeyValue("module", std::string("vod"));
  if (tileDataModel_ && !tileDataModel_->collectionName().empty())
    trackable.addContextForKeyValue("collectionname", tileDataModel_->collectionName());
  addTypeVideoValuesToTrackable(trackable);
}

void VODPlayerController::addTypeVideoValuesToTrackable(Trackable& trackable) {
  std::string type = videoModel_ ? videoModel_->videoType() : std::string();
  // Other types leave clipCategory out altogether.
  if (type == "lf") trackable.addContextForKeyValue("clipCategory", std::string("full episode"));
  else if (type == "sf") trackable.addContextForKeyValue("clipCategory", std::string("short clip"));
}

void VODPlayerController::addEventSpecificValuesToTrackable(long index, Trackable& trackable) {
  auto event = static_cast<Event>(index);
  // Unlike clipCategory, this value always has a fallback: anything but "lf", a missing record
  // included, is sent as "sf".
  if (event == Event::STARTED)
    trackable.addContextForKeyValue("videoformattype", std::string(videoModel_ && videoModel_->videoType() == "lf" ? "lf" : "sf"));
  if (event == Event::STARTED || event == Event::RESUMEDFROMPAUSE || event == Event::RESUMEDFROMSTOP) {
    if (auto link = DeepLinkManager::sharedManager()->deepLink()) trackable.addContextForKeyValue("deeplink", *link);
  }
  if (event == Event::STARTED || event == Event::CONTENTSTARTED || event == Event::RESUMEDFROMSTOP) {
    if (auto suite = ServiceCallManager::instance()->analyticsSuiteID()) trackable.addContextForKeyValue("osuite", *suite);
    // The number of ads in each group, joined by dashes: groups of 2, 3 and 1 ads give "2-3-1". A
    // null group counts as 0 and so keeps its place. Without a manager or its list the key is left
    // out.
    if (const AdManager* manager = adPlayerManager(); manager && manager->adsList()) {
      std::string format;
      for (const auto& group : *manager->adsList()) {
        if (!format.empty()) format += "-";
        format += std::to_string(group && group->ads() ? group->ads()->size() : 0);
      }
      trackable.addContextForKeyValue("adfmt", format);
    }
  }
  if (event == Event::STOPPED) trackable.addContextForKeyValue("stopType", std::string("videoStopped"));
  if (event == Event::VIDEOEND) trackable.addContextForKeyValue("stopType", std::string("videoComplete"));
  if (tileDataModel_ && !tileDataModel_->tileGroupType().empty())
    trackable.addContextForKeyValue("startSource", tileDataModel_->tileGroupType());
  trackable.addContextForKeyValue("videoTmsid", orNone(videoModel_ ? videoModel_->tmsId() : ""));
  trackable.addContextForKeyValue("videoDaypart", orNone(videoModel_ ? videoModel_->ccategory() : ""));
  trackable.addContextForKeyValue("trackCode", orNone(videoModel_ ? videoModel_->cvideo() : ""));
  trackable.addContextForKeyValue("showPrefix", orNone(videoModel_ ? videoModel_->showTrackCode() : ""));
}

// Counts the cues at or before the current time, less one. With cues at 0, 300 and 600, second 299
// gives "0" and 450 gives "1". The loop stops at the first later or null cue, so the list has to
// be in time order; cues of all kinds count. The maximum turns the -1 of no cue passed into "0".
std::string VODPlayerController::getCurrentSegmentNumber() const {
  long c = currentTimeMonitoring();
  long n = -1;
  if (videoModel_) {
    for (const auto& cue : videoModel_->adCues()) {
      if (!cue || c < cue->timestamp()) break;
      ++n;
    }
  }
  return std::to_string(std::max(0L, n));
}

// Builds its own trackable, because the error's code and message are known only here and not to
// the handlers that fill in an ordinary event.
void VODPlayerController::trackVideoError(const platform::Error& error) {
  auto trackable = std::make_shared<Trackable>();
  addCommonValuesToTrackable(*trackable);
  std::string code = std::to_string(error.code);
  trackable->addContextForKeyValue("errc", code);
  std::string message = platform::Bundle::mainBundle()->localizedStringForKeyValueTable(code, "", "LocalizableErrors");
  // The bundle answers an unknown key with the key itself, so a message equal to the code means
  // there is no text for it, and an empty string is sent.
  trackable->addContextForKeyValue("errmsg", message == code ? std::string() : message);
  TrackingManager::sharedInstance()->trackVideoTrackable(Event::MEDIAERROR, trackable);
}

std::string VODPlayerController::getOmniPageName() const {
  auto record = currentRecord();
  // Reads the member directly, so that asking for the page name doesn't create the card as a side
  // effect.
  auto first = endCardView_ ? endCardView_->endCardDataSource()->tileDataModelAtIndex(0) : nullptr;
  const auto& video = first && first->endCardTile() ? first->endCardTile()->video : nullptr;
  std::string show = record ? StringUtility::URLifyString(record->showTitle()) : std::string();
  // Missing parts become empty strings while their separators stay, so each part keeps its
  // position in the name.
  return AppSettings::getNetwork() + ":video:end card:f" + show + ":f" + (record ? record->cvideo() : std::string()) +
         ":t" + (video && video->title ? *video->title : std::string()) + ":t" +
         (video && video->id ? *video->id : std::string());
}

void VODPlayerController::trackUpNextPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->addContextForKeyValue("pagetype", std::string("videoendcard"));
  trackable->addContextForKeyValue("pagename", getOmniPageName());
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}

void VODPlayerController::trackClick(const std::optional<std::string>& link) {
  // An absent link means there is no click to report. Links other than the two named below are
  // sent with the page type "video".
  if (!link) return;
  auto trackable = std::make_shared<Trackable>();
  platform::Value context = platform::Value::object();
  context["pagetype"] = "videoendcard";
  context["videopagetype"] =
      *link == "final_countdown" ? "endcard_final_countdown" : *link == "watch_now" ? "watch_now" : "video";
  // The conditional yields a temporary shared pointer, and binding it to a const reference keeps
  // it alive to the end of the method. The same holds for next below.
  const auto& tile = endCardDataModel_ ? endCardDataModel_->endCardTile() : nullptr;
  const auto& next = tile ? tile->video : nullptr;
  context["upnextEpNum"] = next && next->episodeNumber ? std::to_string(*next->episodeNumber) : std::string();
  context["upnextEp"] = tile && tile->title ? *tile->title : std::string();
  std::string airDate;
  if (next && next->airTime) {
    platform::DateFormatter formatter;
    formatter.setDateStyle(platform::DateFormatter::Style::Short);
    formatter.setTimeStyle(platform::DateFormatter::Style::Full);
    airDate = formatter.stringFromDate(*next->airTime);
  }
  context["upnextEpAirDate"] = airDate;
  char length[64] = "";
  // Six decimals, so 660 seconds are sent as "660.000000". Without a duration the buffer stays an
  // empty string.
  if (next && next->duration) std::snprintf(length, sizeof length, "%f", *next->duration);
  context["upnextEpLength"] = std::string(length);
  // The show of the next video, not the episode's own title.
  context["upnextEpShowName"] = next && next->show && next->show->title ? *next->show->title : std::string();
  auto record = currentRecord();
  std::string trackCode = record ? StringUtility::URLifyString(record->videoId()) : std::string();
  context["currentEpTrackCode"] = trackCode;
  context["currentEpTitle"] = record && !record->epTitle().empty() ? StringUtility::URLifyString(record->epTitle()) : "none";
  trackable->setContextData(context);
  // With no current record and a next video "v-2" whose show prefix is "S1", this gives "end
  // card:f[none]:f[]:t[S1]:t[v-2]:final_countdown". Only the show's code is put in lower case, and
  // only it falls back to "none"; the other parts stay empty between their brackets.
  std::string linkName = "end card:f[" + lower(orNone(record ? record->showTrackCode() : "")) + "]:f[" + trackCode +
                         "]:t[" + (next && next->show && next->show->prefix ? *next->show->prefix : std::string()) +
                         "]:t[" + (next && next->id ? StringUtility::URLifyString(*next->id) : std::string()) + "]:" +
                         *link;
  // Added after setContextData, so that setting the context as a whole can't drop it. The type
  // comes from this player's own videoModel_, whereas the current episode's values above come from
  // VideoManager's record.
  addTypeVideoValuesToTrackable(*trackable);
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, trackable);
}
