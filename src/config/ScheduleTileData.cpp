/*
 * Fills a schedule entry from one tile of the reply, taking the texts and times from its "video"
 * object and the images from "images".
 */
#include "config/ScheduleTileData.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"
#include "shell/DateFormatterUtility.h"

void ScheduleTileData::parseScheduleData(const platform::Value& d) {
  using platform::Value;
  const Value* video = RecordValues::at(d, "video");
  auto text = [video](const char* key) { return RecordValues::textOf(RecordValues::at(video, key)); };
  airtime_ = text("airtime");
  // The division is done on integers before the cast, so milliseconds are cut to whole seconds:
  // 90500 gives 90, and 999 gives 0.
  duration_ = static_cast<double>(ValueReading::integerValue(RecordValues::at(video, "duration")) / 1000);
  airTimeDate_ = airtime_.empty() ? std::nullopt : DateFormatterUtility::dateFormatEM().dateFromString(airtime_);
  // Emptied first, so parsing again does not add to the earlier images.
  images_.clear();
  if (const Value* images = RecordValues::at(d, "images"); images && images->is_object()) {
    if (const Value* list = RecordValues::listOrNull(*images, "image"))
      for (const auto& element : *list) images_.push_back(ImageDataModel::initWithDictionary(element));
  }
  showTitle_ = text("showtitle");
  episodeTitle_ = text("title");
  descriptionText_ = text("description");
  tvRating_ = text("tvrating");
}
