#pragma once
// What the live channel airs when: programmes with their ad breaks, repeated in a cycle that starts at
// every whole multiple of its length since 1970. The stream's timed metadata, the schedule module and
// the asset information are all read from it, so they agree for any clock.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace backend {

class LiveSchedule {
 public:
  struct Programme {
    std::string asset, showTitle, title, description, image;
    long tvRating = 0, movieRating = 0, ratingFlags = 0;
    long long slotSegments = 0;     // the whole slot, ads included
    long long contentSegments = 0;  // the programme itself
    long long cycleStart = 0;       // where its slot starts in the cycle
  };
  // One asset on air without a break: a part of a programme, or one ad.
  struct Piece {
    std::string asset;
    bool isAd = false;
    size_t programme = 0;    // the programme whose slot holds it
    long long start = 0;     // first segment (of the endless stream)
    long long end = 0;       // one past its last segment
    long long firstSlice = 0;  // slices (segments) of the asset aired before this piece
  };
  struct Slot {
    size_t programme = 0;
    long long start = 0, end = 0;  // segments
  };

  // Reads the schedule data (docs/live-stream.md); every length must be a whole number of segments.
  static std::optional<LiveSchedule> fromValue(const platform::Value& data, double segmentSeconds, std::string* error);

  double segmentSeconds() const { return segmentSeconds_; }
  long long cycleSegments() const { return cycleSegments_; }
  const Programme& programme(size_t i) const { return programmes_[i]; }

  Piece pieceAt(long long segment) const;
  Slot slotAt(long long segment) const;
  // The metadata text of a segment: "<asset id>_<rendition letter>_<slice number, 8 hexadecimal digits>".
  std::string metadataValue(long long segment) const;
  // The stream-session service's information on an asset the stream carries; nullopt for any other id.
  std::optional<platform::Value> assetInfo(const std::string& id) const;

  // The rating text a player makes of the numbers: film ratings when the film number is the larger.
  static std::string ratingText(long tvRating, long movieRating, long ratingFlags);

 private:
  struct Ad {
    std::string asset, desc;
    long long segments = 0;
  };
  double segmentSeconds_ = 0;
  std::string rendition_, owner_;
  std::vector<Programme> programmes_;
  std::vector<Ad> ads_;
  std::vector<Piece> cycle_;  // pieces of the cycle starting at segment 0
  long long cycleSegments_ = 0;
};

}  // namespace backend
