/*
 * Turns the service's reply into an asset record and derives the rating text from it. Three typed
 * lookups do the reading, so one missing or mistyped field does not stop the others from being
 * read. The rating text is worked out anew at each call from the two rating numbers and the flags,
 * so it follows later changes made through the setters.
 */
#include "playback/UplynkAssetInfo.h"

#include "config/ValueReading.h"
#include "playback/PlaybackValues.h"

namespace {
using platform::Value;

// Each field takes only a value of its own kind; any other kind counts as missing.
const Value* number(const Value& reply, const char* key) {
  const Value* v = platform::find(reply, key);
  return v && v->is_number() ? v : nullptr;
}
std::string text(const Value& reply, const char* key) {
  const Value* v = platform::find(reply, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}
// Looser than the other two lookups: 1 for "is_ad" reads as true, while a list, an object or null
// gives false before any conversion.
bool flag(const Value& reply, const char* key) {
  const Value* v = platform::find(reply, key);
  return v && (v->is_boolean() || v->is_number() || v->is_string()) && ValueReading::boolValue(v);
}
}  // namespace

std::shared_ptr<UplynkAssetInfo> UplynkAssetInfo::initWithReply(const platform::Value& reply) {
  auto info = std::make_shared<UplynkAssetInfo>();
  // The default record has no error set, so a caller that must tell an unreadable reply apart
  // checks its shape beforehand.
  if (!reply.is_object()) return info;
  info->error_ = flag(reply, "error");
  if (info->error_) return info;
  info->assetID_ = text(reply, "asset");
  info->owner_ = text(reply, "owner");
  info->duration_ = PlaybackValues::floatValue(number(reply, "duration"));
  info->sliceCount_ = PlaybackValues::int32Value(number(reply, "max_slice"));
  info->sliceDuration_ = PlaybackValues::floatValue(number(reply, "slice_dur"));
  info->thumbnailPrefix_ = text(reply, "thumb_prefix");
  info->isAd_ = flag(reply, "is_ad");
  info->desc_ = text(reply, "desc");
  if (const Value* rates = platform::find(reply, "rates"); rates && rates->is_array()) info->rates_ = *rates;
  info->tvRating_ = PlaybackValues::int32Value(number(reply, "tv_rating"));
  info->movieRating_ = PlaybackValues::int32Value(number(reply, "movie_rating"));
  info->ratingFlags_ = PlaybackValues::int32Value(number(reply, "rating_flags"));
  return info;
}

std::string UplynkAssetInfo::ratingFromInfo() const {
  if (assetIsMovie()) {
    static const char* const movie[] = {"N/A", "G", "PG", "PG-13", "R", "NC-17", "X", "NR"};
    // The lower bound matters too: a film rating of -1 above a television rating of -3 counts as a
    // film and would index before the table.
    return movieRating_ >= 0 && movieRating_ < 8 ? movie[movieRating_] : "";
  }
  switch (tvRating_) {
    case 0: return "N/A";
    case 1: return "TV-Y";
    // Tests one bit: flags 4 and 5 contain it, 3 (2 + 1) does not.
    case 2: return (ratingFlags_ & kFantasyViolenceFlag) ? "TV-Y7-FV" : "TV-Y7";
    case 3: return "TV-G";
    case 4: return "TV-PG";
    case 5: return "TV-14";
    case 6: return "TV-MA";
    case 7: return "NR";
    default: return "";
  }
}

std::string UplynkAssetInfo::description() const {
  return assetID_ + " - (" + std::to_string(sliceCount_) + ")";
}
