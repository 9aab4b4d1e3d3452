#pragma once
// One entry of the live channel's schedule: what airs and from when, with its titles, description, rating
// and images. The next entry's air time is when this one ends.

#include "config/ImageDataModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScheduleTileData {
 public:
  // Throws std::invalid_argument when the image list or one of its images is of the wrong kind.
  void parseScheduleData(const platform::Value& dictionary);

#define ZELVOR_TEXT_FIELD(name, Setter)                      \
  const std::string& name() const { return name##_; }        \
  void set##Setter(std::string v) { name##_ = std::move(v); }
  ZELVOR_TEXT_FIELD(showTitle, ShowTitle)
  ZELVOR_TEXT_FIELD(episodeTitle, EpisodeTitle)
  ZELVOR_TEXT_FIELD(descriptionText, DescriptionText)
  ZELVOR_TEXT_FIELD(tvRating, TvRating)
  ZELVOR_TEXT_FIELD(airtime, Airtime)
#undef ZELVOR_TEXT_FIELD
  // Whole seconds.
  double duration() const { return duration_; }
  void setDuration(double v) { duration_ = v; }
  const std::optional<platform::Date>& airTimeDate() const { return airTimeDate_; }
  void setAirTimeDate(std::optional<platform::Date> v) { airTimeDate_ = v; }
  std::vector<std::shared_ptr<ImageDataModel>>& images() { return images_; }
  const std::vector<std::shared_ptr<ImageDataModel>>& images() const { return images_; }

 private:
  std::string showTitle_, episodeTitle_, descriptionText_, tvRating_, airtime_;
  double duration_ = 0;
  std::optional<platform::Date> airTimeDate_;
  std::vector<std::shared_ptr<ImageDataModel>> images_;
};
