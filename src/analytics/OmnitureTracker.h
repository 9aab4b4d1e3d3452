#pragma once
// The web-analytics tracker: turns the hub's events into hits of the web-analytics client. Each hook
// enriches the payload by its page type and hands it to one hit step (track), which fills the client's
// variables from it and sends at most one hit: a page view when the payload has a page name, a link when
// it has a link name and type, an events hit when it only has events.
//
// Names are built on the brand's short name B (bundle setting "BrandShort"): P(x) is "B:x" (B alone for a
// blank x), J(a, b) joins two parts with ":" dropping blank ones.
//
// The application's start and each screen's page start are sent as page views; video playback, ad breaks
// and authorisation as links with success events.

#include "analytics/BaseTracker.h"

#include <optional>
#include <string>

class OmnitureTracker : public BaseTracker {
 public:
  static constexpr const char* kTrackerName = "OMNITURE_TRACKER";
  // Makes the tracker and subscribes it to the application, video, ad, sign-in and link events.
  static std::shared_ptr<OmnitureTracker> create();

  // The hit step.
  void track(const T& trackable) override;
  // The link mapping: the link name by the payload's page type, that page type's variables, then the hit step.
  void trackLinkNameTrackable(const std::string& linkType, const std::string& name, const T& trackable) override;

  // The page mapping: the start's page view, and a screen's page view by its page type.
  void trackAppLaunch(const T& trackable) override;
  void trackPageStart(const T& trackable) override;
  // The page filler: prop and eVar 7 "none".
  void populatePageTrackable(Trackable& trackable) const;

  void trackVideoContentStarted(const T&) override;
  void trackVideoPause(const T&) override;
  void trackVideoResumedFromStop(const T&) override;
  void trackVideoStop(const T&) override;
  void trackVideoError(const T&) override;
  void trackFirstQuartile(const T&) override;
  void trackMidPoint(const T&) override;
  void trackThirdQuartile(const T&) override;
  void trackVideoEnd(const T&) override;
  void trackAdBreakStarted(const T&) override;
  void trackAdBreakEnd(const T&) override;
  void trackAdStart(const T&) override;
  void trackAdEnd(const T&) override;
  void trackAuthZStart(const T&) override;
  void trackAuthZSuccess(const T&) override;
  void trackAuthZFail(const T&) override;

  // Naming helpers.
  static bool isNilOrWhitespace(const std::optional<std::string>& text);
  static std::optional<std::string> joinPrefixTagWithTag(const std::optional<std::string>& prefix,
                                                        const std::optional<std::string>& tag);
  std::optional<std::string> getPrefixedName(const std::optional<std::string>& name) const;
  std::string getSiteSectionLevelForTrackable(unsigned long level, const Trackable& trackable) const;
  std::string pathingValueForTrackable(const Trackable& trackable) const;

  // The variable fillers of the link mapping.
  void populateVideoLink(Trackable& trackable) const;
  void populateSlideLink(Trackable& trackable) const;
  void populateVideoEndCardLink(Trackable& trackable) const;
  void populateVideoTrackingData(Trackable& trackable) const;

  const std::string& brandShort() const { return brandShort_; }
  const std::optional<std::string>& currentVideoStartSource() const { return currentVideoStartSource_; }

 private:
  // A hook of the link table: the payload (a new one when allowed and none came), its events, the link.
  void linkHook(const T& given, bool newWhenNone, bool videoData, std::initializer_list<const char*> events,
                const char* name);
  std::string brandShort_;
  std::optional<std::string> currentVideoStartSource_;
};
