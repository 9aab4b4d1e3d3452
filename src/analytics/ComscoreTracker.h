#pragma once
// The audience-measurement tracker: starts the measurement client when the application has become active
// with its configuration, and reports what plays (content with its id, an advertisement, nothing) from the
// player's events.

#include "analytics/BaseTracker.h"

#include <memory>
#include <optional>
#include <string>

namespace clients {
class StreamingAnalytics;
}

class ComscoreTracker : public BaseTracker {
 public:
  static constexpr const char* kTrackerName = "COMSCORE_TRACKER";
  // Brand settings of the publisher the client reports as.
  static constexpr const char* kPublisherIdSetting = "AudienceMeasurementPublisherId";
  static constexpr const char* kPublisherSecretSetting = "AudienceMeasurementPublisherSecret";
  static constexpr long kContentMediaType = -1;
  static constexpr long kAdMediaType = 200;
  static std::shared_ptr<ComscoreTracker> create();

  void trackAppLaunch(const T& t) override;
  void trackAppState(const T& t) override;
  void trackVideoContentStarted(const T& t) override;
  void trackVideoSegmentStart(const T& t) override;
  void trackVideoResume(const T& t) override;
  void trackVideoResumedFromStop(const T& t) override;
  void trackVideoSegmentEnd(const T& t) override;
  void trackVideoPause(const T& t) override;
  void trackVideoStop(const T& t) override;
  void trackVideoEnd(const T& t) override;
  void trackAdStart(const T& t) override;
  void trackAdResumeFromPause(const T& t) override;
  void trackAdEnd(const T& t) override;

  void notifyContentPlay();
  void notifyAdPlay();
  void notifyStop();
  // The live channel's "@id" while it plays, else the on-demand video's id; nullopt when none is known.
  std::optional<std::string> getVideoId() const;
  bool isLive() const;
  const std::shared_ptr<clients::StreamingAnalytics>& streamingAnalytics();
  const std::string& brand() const { return brand_; }

 private:
  std::string brand_;
  std::shared_ptr<clients::StreamingAnalytics> streamingAnalytics_;
};
