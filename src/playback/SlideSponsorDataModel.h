#pragma once
// The sponsor logo of a home-screen slide, read from the ads service's reply to the slide's request.

#include "platform/foundation/Value.h"
#include "playback/AnalyticsModel.h"

#include <memory>
#include <string>

class SlideSponsorDataModel {
 public:
  static std::shared_ptr<SlideSponsorDataModel> initWithDictionary(const platform::Value& dictionary);

  const std::string& sponsorLogoURL() const { return sponsorLogoURL_; }
  const std::string& slideSponsorId() const { return slideSponsorId_; }
  const std::string& renditionId() const { return renditionId_; }
  const std::string& type() const { return type_; }
  // Null when the ad had no beacons.
  const std::shared_ptr<AnalyticsModel>& analytics() const { return analytics_; }

 private:
  std::string sponsorLogoURL_, slideSponsorId_, renditionId_, type_;
  std::shared_ptr<AnalyticsModel> analytics_;
};
