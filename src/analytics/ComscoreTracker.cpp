/*
 * Reports to the audience-measurement client what is playing and starts that client when the
 * application becomes active. The video and ad hooks reduce the player's events to three calls:
 * content play, ad play and stop. These go through one streaming object that is made on first use,
 * which may be before the client is started. Whether the video is live and which id it has are
 * read from the video manager when an event arrives, not from the payload.
 */
#include "analytics/ComscoreTracker.h"

#include "analytics/TrackingManager.h"
#include "platform/clients/AudienceMeasurementClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "playback/VideoManager.h"

// Subscribing comes last, when a shared_ptr owns the tracker and the name and brand are set. A
// brand that is missing or not a string becomes an empty text.
std::shared_ptr<ComscoreTracker> ComscoreTracker::create() {
  auto tracker = std::make_shared<ComscoreTracker>();
  tracker->setTrackerName(kTrackerName);
  auto brand = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName");
  tracker->brand_ = brand.is_string() ? brand.get<std::string>() : "";
  tracker->subscribe({kAppTrackerEvents, kVideoTrackerEvents, kAdTrackerEvents});
  return tracker;
}

void ComscoreTracker::trackAppLaunch(const T&) { platform::Log::line("[ComscoreTracker trackAppLaunch]"); }

// A null payload, a missing "appState" or another state changes nothing. The publisher and the
// label are set before start, so they are in place when the client begins. Nothing remembers an
// earlier start: each activation configures and starts the client again.
void ComscoreTracker::trackAppState(const T& t) {
  platform::Log::line("[ComscoreTracker trackAppState]");
  if (!t || t->context("appState") != "appBecameActive") return;
  auto client = clients::AudienceMeasurementClient::sharedInstance();
  client->addPublisherConfiguration(clients::brandSetting(kPublisherIdSetting).value_or(""),
                                    clients::brandSetting(kPublisherSecretSetting).value_or(""));
  client->setPersistentLabel("c4", brand_);
  client->start();
}

void ComscoreTracker::trackVideoContentStarted(const T&) {
  // On demand, the content part's own segment start reports it; live streams have no segments.
  if (!isLive()) return;
  platform::Log::line("[ComscoreTracker trackVideoSegmentStart]");
  notifyContentPlay();
}

void ComscoreTracker::trackVideoSegmentStart(const T&) {
  platform::Log::line("[ComscoreTracker trackVideoSegmentStart]");
  notifyContentPlay();
}

void ComscoreTracker::trackVideoResume(const T&) {
  platform::Log::line("[ComscoreTracker trackVideoResume]");
  notifyContentPlay();
}

void ComscoreTracker::trackVideoResumedFromStop(const T&) {
  platform::Log::line("[ComscoreTracker trackVideoResumedFromStop]");
  notifyContentPlay();
}

void ComscoreTracker::trackVideoSegmentEnd(const T&) {
  platform::Log::line("[ComscoreTracker trackVideoSegmentEnd]");
  notifyStop();
}

void ComscoreTracker::trackVideoPause(const T&) {
  platform::Log::line("[ComscoreTracker trackVideoPause]");
  notifyStop();
}

void ComscoreTracker::trackVideoStop(const T&) {
  platform::Log::line("[ComscoreTracker trackVideoStop]");
  notifyStop();
}

void ComscoreTracker::trackVideoEnd(const T&) {
  platform::Log::line("[ComscoreTracker trackVideoEnd]");
  notifyStop();
}

void ComscoreTracker::trackAdStart(const T&) {
  platform::Log::line("[ComscoreTracker trackAdStart]");
  notifyAdPlay();
}

void ComscoreTracker::trackAdResumeFromPause(const T&) {
  platform::Log::line("[ComscoreTracker trackAdResumeFromPause]");
  notifyAdPlay();
}

void ComscoreTracker::trackAdEnd(const T&) {
  platform::Log::line("[ComscoreTracker trackAdEnd]]");
  notifyStop();
}

// Without a known id nothing is sent, not even a stop, so whatever was reported last stands.
void ComscoreTracker::notifyContentPlay() {
  auto id = getVideoId();
  if (!id) return;
  platform::Log::line("ComscoreTracker notifyContentPlay");
  streamingAnalytics()->notifyContentPlay({{"ns_st_ci", *id}}, kContentMediaType);
}

// An ad play needs no id: it goes out with empty metadata and is told from content by its media
// type.
void ComscoreTracker::notifyAdPlay() {
  platform::Log::line("ComscoreTracker notifyAdPlay");
  streamingAnalytics()->notifyAdPlay(platform::Value::object(), kAdMediaType);
}

// Content and ads share the same stop, which does not say what has ended.
void ComscoreTracker::notifyStop() {
  platform::Log::line("ComscoreTracker notifyStop");
  streamingAnalytics()->notifyStop();
}

// Without a video manager the video counts as not live.
bool ComscoreTracker::isLive() const {
  auto manager = VideoManager::instance();
  return manager && manager->isLiveVideo();
}

// A live video whose channel has no usable "@id" gives nullopt; it does not fall back to the
// on-demand id, which may still be set from an earlier video.
std::optional<std::string> ComscoreTracker::getVideoId() const {
  auto manager = VideoManager::instance();
  std::optional<std::string> id;
  if (manager && manager->isLiveVideo()) {
    const auto& channel = manager->getChannelsData();
    const auto* v = channel.is_object() ? platform::find(channel, "@id") : nullptr;
    if (v && v->is_string() && !v->get_ref<const std::string&>().empty()) id = v->get<std::string>();
  } else if (manager && !manager->videoId().empty()) {
    id = manager->videoId();
  }
  platform::Log::linef("Comscore getVideoId: %s: ", id ? id->c_str() : "(none)");
  return id;
}

// Plays and stops must go through the same object, so it is made once and kept. The returned
// reference is to the member and lasts only as long as the tracker.
const std::shared_ptr<clients::StreamingAnalytics>& ComscoreTracker::streamingAnalytics() {
  if (!streamingAnalytics_) streamingAnalytics_ = clients::AudienceMeasurementClient::sharedInstance()->makeStreamingAnalytics();
  return streamingAnalytics_;
}
