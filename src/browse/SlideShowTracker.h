#pragma once
// Analytics of a slideshow: a slide coming into focus, a slide tapped, a slide video starting, ending or
// being cut off (link events with the page type and the slide's values), and a sponsor logo arriving (an
// ad-loaded event carrying only the sponsor record).

#include "analytics/Trackable.h"
#include "config/SlideDataModel.h"
#include "playback/SlideSponsorDataModel.h"

#include <memory>
#include <string>

class SlideShowTracker {
 public:
  static std::shared_ptr<SlideShowTracker> initWithAppPageType(const std::string& appPageType);
  const std::string& appPageType() const { return appPageType_; }

  void trackSlideFocusedWithSlideDataModel(const std::shared_ptr<SlideDataModel>& slide);
  // The address is not part of the event.
  void trackSlideSelectedWithURL(const std::shared_ptr<SlideDataModel>& slide, const std::optional<std::string>& url);
  void trackVideoSlideAutoPlayStarted(const std::shared_ptr<SlideDataModel>& slide);
  void trackVideoSlideAutoPlayFinished(const std::shared_ptr<SlideDataModel>& slide);
  void trackVideoSlideAutoPlayInterrupted(const std::shared_ptr<SlideDataModel>& slide);
  void trackSlideSponsorLogoLoadedWithDataModel(const std::shared_ptr<SlideSponsorDataModel>& sponsor);

  // "slideshow:<position>:<show or text, sanitised, or none>:<first image address or none>".
  static std::string linkNameForSlideDataModel(const std::shared_ptr<SlideDataModel>& slide);
  // Lower case, every blank a hyphen.
  static std::string sanitizeShowName(const std::string& name);
  std::shared_ptr<Trackable> trackableWithCommonValues() const;
  static void trackSlideShowDataTrackable(const std::shared_ptr<SlideDataModel>& slide,
                                          const std::shared_ptr<Trackable>& trackable);

 private:
  void trackLink(const std::shared_ptr<SlideDataModel>& slide, const std::string& event, const std::string& linkName);

  std::string appPageType_;
};
