/*
 * Turns parsed schedule data into one repeating cycle of programme parts and ads, then answers
 * what is on air at a given segment number. The parser lays the pieces end to end, counted in
 * whole segments, and refuses the whole schedule at the first bad entry. Lookups reduce an
 * absolute segment number to a place in the cycle, find the piece there and shift the result back
 * to absolute numbers. They divide by the cycle length, so they need a schedule that parsed
 * successfully.
 */
#include "backend/LiveSchedule.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace backend {

namespace {

// Upper-case digits are refused. The cast matters because std::isdigit is undefined for negative
// char values.
bool isAssetId(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
         });
}

// A missing key, a string or a fraction such as 4.5 reads as 0.
long numberAt(const platform::Value& v, const char* key) {
  const platform::Value* x = platform::find(v, key);
  return x && x->is_number_integer() ? x->get<long>() : 0;
}

// Seconds as a whole number of segments; 0 when not positive or not whole.
long long segmentsOf(const platform::Value& v, double segmentSeconds) {
  if (!v.is_number()) return 0;
  double n = v.get<double>() / segmentSeconds;
  // The negated test also catches NaN. The tolerance absorbs division error: 0.3 / 0.1 gives
  // 2.9999999999999996, which still counts as 3.
  if (!(n >= 1) || std::fabs(n - std::round(n)) > 1e-6) return 0;
  return std::llround(n);
}

// C++ remainders take the sign of the dividend, so -1 % 21 is -1; adding 21 and reducing again
// gives 20.
long long floorMod(long long a, long long b) { return ((a % b) + b) % b; }

}  // namespace

std::optional<LiveSchedule> LiveSchedule::fromValue(const platform::Value& data, double segmentSeconds,
                                                    std::string* error) {
  std::string ignored;
  // Lets every failure path write its message without a null check.
  if (!error) error = &ignored;
  auto fail = [&](const std::string& why) -> std::optional<LiveSchedule> {
    *error = why;
    return std::nullopt;
  };
  if (!data.is_object() || !(segmentSeconds > 0)) return fail("the schedule is not an object");
  LiveSchedule s;
  s.segmentSeconds_ = segmentSeconds;
  s.rendition_ = platform::stringOr(data, "rendition");
  s.owner_ = platform::stringOr(data, "owner");
  if (s.rendition_.size() != 1) return fail("\"rendition\" must be one character");

  // Ads are read first because running orders refer to them by asset id.
  const platform::Value* ads = platform::find(data, "ads");
  if (ads && ads->is_array()) {
    for (const auto& a : *ads) {
      Ad ad{platform::stringOr(a, "asset"), platform::stringOr(a, "desc"), 0};
      const platform::Value* seconds = platform::find(a, "seconds");
      ad.segments = seconds ? segmentsOf(*seconds, segmentSeconds) : 0;
      if (!isAssetId(ad.asset)) return fail("ad asset \"" + ad.asset + "\" is not 32 lower-case hexadecimal digits");
      if (!ad.segments) return fail("ad " + ad.asset + " does not last a whole number of segments");
      s.ads_.push_back(ad);
    }
  }
  const platform::Value* programmes = platform::find(data, "programmes");
  if (!programmes || !programmes->is_array() || programmes->empty()) return fail("the schedule has no programmes");
  for (const auto& p : *programmes) {
    Programme prog;
    prog.asset = platform::stringOr(p, "asset");
    prog.showTitle = platform::stringOr(p, "showtitle");
    prog.title = platform::stringOr(p, "title");
    prog.description = platform::stringOr(p, "description");
    prog.image = platform::stringOr(p, "image");
    prog.tvRating = numberAt(p, "tv_rating");
    prog.movieRating = numberAt(p, "movie_rating");
    prog.ratingFlags = numberAt(p, "rating_flags");
    if (!isAssetId(prog.asset)) return fail("programme asset \"" + prog.asset + "\" is not 32 lower-case hexadecimal digits");
    const platform::Value* running = platform::find(p, "running");
    if (!running || !running->is_array() || running->empty()) return fail("programme " + prog.asset + " has no running order");
    // The position this programme will take once it is pushed below.
    size_t index = s.programmes_.size();
    prog.cycleStart = s.cycleSegments_;
    for (const auto& part : *running) {
      Piece piece;
      piece.programme = index;
      piece.start = s.cycleSegments_;
      // A string names an ad; anything else is a length of programme content in seconds. With
      // 10-second segments, 60, a 30-second ad and 120 become pieces 0-6, 6-9 and 9-21, ends
      // exclusive.
      if (part.is_string()) {
        auto ad = std::find_if(s.ads_.begin(), s.ads_.end(), [&](const Ad& a) { return a.asset == part.get<std::string>(); });
        if (ad == s.ads_.end()) return fail("programme " + prog.asset + " names an unknown ad");
        piece.asset = ad->asset;
        piece.isAd = true;
        piece.end = piece.start + ad->segments;
      } else {
        long long n = segmentsOf(part, segmentSeconds);
        if (!n) return fail("a part of programme " + prog.asset + " does not last a whole number of segments");
        piece.asset = prog.asset;
        // Content slices keep counting across ads: in that example the second part starts at slice
        // 6, not 9.
        piece.firstSlice = prog.contentSegments;
        piece.end = piece.start + n;
        prog.contentSegments += n;
      }
      prog.slotSegments += piece.end - piece.start;
      // Each piece starts where the last one ended, so the ends rise strictly, as the binary
      // search in pieceAt requires.
      s.cycleSegments_ = piece.end;
      s.cycle_.push_back(piece);
    }
    if (!prog.contentSegments) return fail("programme " + prog.asset + " is all ads");
    s.programmes_.push_back(prog);
  }
  // Ids must be distinct because assetInfo returns the first match and looks through the ads
  // first.
  for (size_t i = 0; i < s.programmes_.size(); ++i) {
    for (size_t j = 0; j < s.ads_.size(); ++j)
      if (s.programmes_[i].asset == s.ads_[j].asset) return fail("asset " + s.ads_[j].asset + " is both an ad and a programme");
    for (size_t j = i + 1; j < s.programmes_.size(); ++j)
      if (s.programmes_[i].asset == s.programmes_[j].asset) return fail("programme asset " + s.programmes_[i].asset + " airs twice");
  }
  return s;
}

LiveSchedule::Piece LiveSchedule::pieceAt(long long segment) const {
  long long base = segment - floorMod(segment, cycleSegments_);
  long long at = segment - base;
  // Finds the first piece ending after the position. The position is below the cycle length, which
  // is the last piece's end, so a match exists. In a 21-segment cycle with ends 6, 9 and 21,
  // segment 48 has base 42 and position 6, giving the ad at 48-51.
  auto it = std::upper_bound(cycle_.begin(), cycle_.end(), at, [](long long v, const Piece& p) { return v < p.end; });
  Piece piece = *it;
  piece.start += base;
  piece.end += base;
  return piece;
}

LiveSchedule::Slot LiveSchedule::slotAt(long long segment) const {
  long long base = segment - floorMod(segment, cycleSegments_);
  size_t programme = pieceAt(segment).programme;
  long long start = base + programmes_[programme].cycleStart;
  return Slot{programme, start, start + programmes_[programme].slotSegments};
}

std::string LiveSchedule::metadataValue(long long segment) const {
  Piece piece = pieceAt(segment);
  char slice[16];
  // The ad above gives slice 0 at segment 48; segment 52 is one into the part starting at 51, so 6
  // + 1 gives 00000007. The mask holds the text to eight digits.
  std::snprintf(slice, sizeof(slice), "%08llx", (piece.firstSlice + segment - piece.start) & 0xFFFFFFFFLL);
  return piece.asset + "_" + rendition_ + "_" + slice;
}

std::optional<platform::Value> LiveSchedule::assetInfo(const std::string& id) const {
  platform::Value info{{"asset", id}, {"owner", owner_}, {"slice_dur", segmentSeconds_},
                       {"thumb_prefix", "{base}/media/images/"}, {"rates", platform::Value::array({600})}};
  for (const auto& ad : ads_) {
    if (ad.asset != id) continue;
    info["duration"] = double(ad.segments) * segmentSeconds_;
    info["max_slice"] = ad.segments - 1;
    info["is_ad"] = 1;
    info["desc"] = ad.desc;
    info["tv_rating"] = 0;
    info["movie_rating"] = 0;
    info["rating_flags"] = 0;
    return info;
  }
  for (const auto& p : programmes_) {
    if (p.asset != id) continue;
    info["duration"] = double(p.contentSegments) * segmentSeconds_;
    // Slices count from 0, so 18 content segments end at slice 17; ads in the slot are left out.
    info["max_slice"] = p.contentSegments - 1;
    info["is_ad"] = 0;
    info["desc"] = p.showTitle + ": " + p.title;
    info["tv_rating"] = p.tvRating;
    info["movie_rating"] = p.movieRating;
    info["rating_flags"] = p.ratingFlags;
    return info;
  }
  return std::nullopt;
}

std::string LiveSchedule::ratingText(long tvRating, long movieRating, long ratingFlags) {
  // A tie goes to the television table, so two zeros give "N/A". Numbers outside either table give
  // an empty text.
  if (movieRating > tvRating) {
    static const char* film[] = {"N/A", "G", "PG", "PG-13", "R", "NC-17", "X", "NR"};
    return movieRating >= 0 && movieRating <= 7 ? film[movieRating] : "";
  }
  if (tvRating == 2) return (ratingFlags & 4) ? "TV-Y7-FV" : "TV-Y7";
  static const char* tv[] = {"N/A", "TV-Y", "TV-Y7", "TV-G", "TV-PG", "TV-14", "TV-MA", "NR"};
  return tvRating >= 0 && tvRating <= 7 ? tv[tvRating] : "";
}

}  // namespace backend
