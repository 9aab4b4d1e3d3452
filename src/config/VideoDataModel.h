/*
 * A plain mutable record behind a shared pointer: each getter returns what its setter stored, with
 * no check or conversion in between. A record can be built from a reply dictionary or from an
 * archive, or be default-constructed and filled through its setters, which is how
 * VideoModel::storeDictionary makes its reduced copy. Episode, season and duration are kept as
 * text, while access level and video type are numbers and the three dates are optional.
 */
#pragma once
// The compact video record that tiles, slides and favourites carry: titles, parsed dates, duration,
// episode and season, rating, the integer video type, the tile's link and the closed-caption flag.

#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

// The integer video type and its reply codes.
enum VideoType : long { VideoTypeLongForm = 0, VideoTypeShortForm = 1, VideoTypeMP = 2, VideoTypeES = 3 };

// Holders share one instance: a VideoModel and the tile made from it are given the same pointer,
// so a setter called through one shows in the other. Use copy() for a record that can change on
// its own.
class VideoDataModel : public platform::Coding {
 public:
  using OptionalDate = std::optional<platform::Date>;

  // A value that is not a dictionary gives a plainly initialised record.
  static std::shared_ptr<VideoDataModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);

  std::string className() const override { return "VideoDataModel"; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static std::shared_ptr<VideoDataModel> initWithCoder(platform::KeyedUnarchiver& coder);
  // Shares the field values; the closed-caption flag is not carried over.
  std::shared_ptr<VideoDataModel> copy() const;

  bool closedCaptionsEnabled() const { return closedCaptionsEnabled_; }
  void setClosedCaptionsEnabled(bool v) { closedCaptionsEnabled_ = v; }
  unsigned long accessLevel() const { return accessLevel_; }
  void setAccessLevel(unsigned long v) { accessLevel_ = v; }
  // An empty optional means that no date is known. The reference points into the record, so it
  // follows later setter calls and must not outlive the record.
  const OptionalDate& airTime() const { return airTime_; }
  void setAirTime(OptionalDate v) { airTime_ = v; }
  const OptionalDate& availableDate() const { return availableDate_; }
  void setAvailableDate(OptionalDate v) { availableDate_ = v; }
  const OptionalDate& expireDate() const { return expireDate_; }
  void setExpireDate(OptionalDate v) { expireDate_ = v; }
  // Held as a plain long, so a number outside the four VideoType values is stored unchanged; a
  // switch over it needs a default case.
  long videoType() const { return videoType_; }
  void setVideoType(long v) { videoType_ = v; }

// Pastes the names together: (videoId, VideoId) gives videoId() and setVideoId() over the member
// videoId_. A new text field therefore needs both a line here and a string member of that name
// with a trailing underscore.
#define ZELVOR_TEXT_FIELD(name, Setter)                      \
  const std::string& name() const { return name##_; }        \
  void set##Setter(std::string v) { name##_ = std::move(v); }
  ZELVOR_TEXT_FIELD(videoId, VideoId)
  ZELVOR_TEXT_FIELD(videoTitle, VideoTitle)
  ZELVOR_TEXT_FIELD(videoShowTitle, VideoShowTitle)
  ZELVOR_TEXT_FIELD(videoDescription, VideoDescription)
  ZELVOR_TEXT_FIELD(linkTarget, LinkTarget)
  ZELVOR_TEXT_FIELD(linkType, LinkType)
  ZELVOR_TEXT_FIELD(linkValue, LinkValue)
  ZELVOR_TEXT_FIELD(durationValue, DurationValue)
  ZELVOR_TEXT_FIELD(rating, Rating)
  ZELVOR_TEXT_FIELD(episodeNumber, EpisodeNumber)
  ZELVOR_TEXT_FIELD(showId, ShowId)
  ZELVOR_TEXT_FIELD(longDescription, LongDescription)
  ZELVOR_TEXT_FIELD(showPrefix, ShowPrefix)
  ZELVOR_TEXT_FIELD(seasonNumber, SeasonNumber)
  ZELVOR_TEXT_FIELD(showUrl, ShowUrl)
  ZELVOR_TEXT_FIELD(workflowId, WorkflowId)
  ZELVOR_TEXT_FIELD(houseId, HouseId)
#undef ZELVOR_TEXT_FIELD

 private:
  bool closedCaptionsEnabled_ = false;
  unsigned long accessLevel_ = 0;
  OptionalDate airTime_;
  OptionalDate availableDate_;
  OptionalDate expireDate_;
  std::string videoId_, videoTitle_, videoShowTitle_, videoDescription_, linkTarget_, linkType_, linkValue_,
      durationValue_, rating_;
  // Long form is also the starting value, so a record whose type was not set reads the same as a
  // real long-form one.
  long videoType_ = VideoTypeLongForm;
  std::string episodeNumber_, showId_, longDescription_, showPrefix_, seasonNumber_, showUrl_, workflowId_,
      houseId_;
};
