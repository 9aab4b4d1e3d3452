#pragma once
// The record of one show (or collection): identifier, titles, description, kind, the air dates of its
// latest episode and clip, and its images.

#include "config/ImageDataModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ShowDataModel : public platform::Coding {
 public:
  using Images = std::vector<std::shared_ptr<ImageDataModel>>;

  // Null gives a record with nothing filled but the empty image list; a value that is there but not a
  // dictionary throws std::invalid_argument.
  static std::shared_ptr<ShowDataModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);

  std::string className() const override { return "ShowDataModel"; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static std::shared_ptr<ShowDataModel> initWithCoder(platform::KeyedUnarchiver& coder);

#define ZELVOR_TEXT_FIELD(name, Setter)                      \
  const std::string& name() const { return name##_; }        \
  void set##Setter(std::string v) { name##_ = std::move(v); }
  ZELVOR_TEXT_FIELD(brand, Brand)
  ZELVOR_TEXT_FIELD(showId, ShowId)
  ZELVOR_TEXT_FIELD(tmsid, Tmsid)
  ZELVOR_TEXT_FIELD(clipsUrl, ClipsUrl)
  ZELVOR_TEXT_FIELD(descriptionText, DescriptionText)
  ZELVOR_TEXT_FIELD(fullEpisodeUrl, FullEpisodeUrl)
  ZELVOR_TEXT_FIELD(genre, Genre)
  ZELVOR_TEXT_FIELD(title, Title)
  ZELVOR_TEXT_FIELD(trackTitle, TrackTitle)
#undef ZELVOR_TEXT_FIELD
  long type() const { return type_; }
  void setType(long v) { type_ = v; }
  // None on a record read from an archive that has no image list.
  const std::optional<Images>& images() const { return images_; }
  std::optional<Images>& images() { return images_; }
  void setImages(std::optional<Images> v) { images_ = std::move(v); }
  // Dictionaries of tracking values; null when not set.
  const platform::Value& comscore() const { return comscore_; }
  void setComscore(platform::Value v) { comscore_ = std::move(v); }
  const platform::Value& genric() const { return genric_; }
  void setGenric(platform::Value v) { genric_ = std::move(v); }
  const std::optional<platform::Date>& latestEpisodeAirDate() const { return latestEpisodeAirDate_; }
  void setLatestEpisodeAirDate(std::optional<platform::Date> v) { latestEpisodeAirDate_ = v; }
  const std::optional<platform::Date>& latestClipAirDate() const { return latestClipAirDate_; }
  void setLatestClipAirDate(std::optional<platform::Date> v) { latestClipAirDate_ = v; }

 private:
  std::string brand_, showId_, tmsid_;
  long type_ = 0;
  std::string clipsUrl_, descriptionText_, fullEpisodeUrl_, genre_;
  std::optional<Images> images_;
  std::string title_, trackTitle_;
  platform::Value comscore_;
  platform::Value genric_;
  std::optional<platform::Date> latestEpisodeAirDate_;
  std::optional<platform::Date> latestClipAirDate_;
};
