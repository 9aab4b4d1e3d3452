/*
 * Copies the ad's four texts into a new sponsor record and lets AnalyticsModel read the beacons
 * from their own sub-record.
 */
#include "playback/SlideSponsorDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"

std::shared_ptr<SlideSponsorDataModel> SlideSponsorDataModel::initWithDictionary(const platform::Value& dictionary) {
  auto sponsor = std::make_shared<SlideSponsorDataModel>();
  sponsor->sponsorLogoURL_ = RecordValues::textOf(RecordValues::at(dictionary, "asset"));
  sponsor->slideSponsorId_ = RecordValues::textOf(RecordValues::at(dictionary, "id"));
  sponsor->renditionId_ = RecordValues::textOf(RecordValues::at(dictionary, "renditionId"));
  sponsor->type_ = RecordValues::textOf(RecordValues::at(dictionary, "type"));
  // The pointer stays null when there is nothing to read, so users of analytics() have to check it
  // first.
  if (const platform::Value* analytics = ValueReading::present(dictionary, "analytics"))
    sponsor->analytics_ = AnalyticsModel::initWithDictionary(*analytics);
  return sponsor;
}
