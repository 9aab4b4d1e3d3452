#pragma once
// What the stream-session service says of one asset of the live stream: whether it is an ad, its length
// and slices, and its television or film rating, with the rating text the live player compares.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

class UplynkAssetInfo {
 public:
  static constexpr std::int32_t kFantasyViolenceFlag = 4;

  UplynkAssetInfo() = default;
  // Reads a reply object: "error" first; unless it is set, the other fields. Values of another kind than
  // expected count as missing.
  static std::shared_ptr<UplynkAssetInfo> initWithReply(const platform::Value& reply);

  // A film when its film rating is above its television rating.
  bool assetIsMovie() const { return movieRating_ > tvRating_; }
  // "G", "PG", ... for a film; "TV-Y", "TV-Y7-FV", ... otherwise; "N/A" for 0; empty for unknown numbers.
  std::string ratingFromInfo() const;
  // "<asset id> - (<slice count>)".
  std::string description() const;

  bool hasError() const { return error_; }
  void setError(bool v) { error_ = v; }
  const std::string& assetID() const { return assetID_; }
  void setAssetID(std::string v) { assetID_ = std::move(v); }
  const std::string& owner() const { return owner_; }
  double duration() const { return duration_; }
  std::int32_t sliceCount() const { return sliceCount_; }
  double sliceDuration() const { return sliceDuration_; }
  const std::string& thumbnailPrefix() const { return thumbnailPrefix_; }
  bool isAd() const { return isAd_; }
  const std::string& desc() const { return desc_; }
  const platform::Value& rates() const { return rates_; }
  std::int32_t tvRating() const { return tvRating_; }
  void setTvRating(std::int32_t v) { tvRating_ = v; }
  std::int32_t movieRating() const { return movieRating_; }
  void setMovieRating(std::int32_t v) { movieRating_ = v; }
  std::int32_t ratingFlags() const { return ratingFlags_; }
  void setRatingFlags(std::int32_t v) { ratingFlags_ = v; }

 private:
  bool error_ = false;
  std::string assetID_, owner_;
  double duration_ = 0;
  std::int32_t sliceCount_ = 0;
  double sliceDuration_ = 0;
  std::string thumbnailPrefix_;
  bool isAd_ = false;
  std::string desc_;
  platform::Value rates_;  // null, or the reply's list
  std::int32_t tvRating_ = 0, movieRating_ = 0, ratingFlags_ = 0;
};
