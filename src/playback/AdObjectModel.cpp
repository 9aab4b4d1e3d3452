/*
 * Reads one creative from the ads reply and decides whether its media may be used. The plain
 * fields are copied first, then the address is trimmed and checked by its extension; a refused
 * address is dropped and reported both as an ad event and as an error. The creative itself is
 * returned in either case, so callers have to look at asset() to learn whether there is anything
 * to play.
 */
#include "playback/AdObjectModel.h"

#include "analytics/TrackingManager.h"
#include "config/ValueReading.h"
#include "playback/PlaybackValues.h"
#include "shell/ErrorManager.h"

#include <algorithm>
#include <cctype>

namespace {
using platform::Value;

// Leaves the field as it was when the value gives no text.
void setText(std::string& field, const Value* v) {
  if (auto text = PlaybackValues::textField(v)) field = *text;
}

std::string lowerCase(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}
}  // namespace

std::shared_ptr<AdObjectModel> AdObjectModel::initWithDictionaryAdGroupNumAdGroupAdPos(const platform::Value& dictionary,
                                                                                       unsigned long adGroupNum,
                                                                                       unsigned long adGroupAdPos) {
  auto ad = std::make_shared<AdObjectModel>();
  // Returns before pod and pos are set, so such an ad reports 0 for both whatever the caller
  // passed.
  if (!dictionary.is_object()) return ad;
  if (const Value* v = ValueReading::present(dictionary, "duration")) ad->duration_ = PlaybackValues::floatValue(v);
  if (const Value* v = ValueReading::present(dictionary, "id")) ad->adId_ = static_cast<unsigned long>(ValueReading::integerValue(v));
  if (const Value* v = ValueReading::present(dictionary, "renditionId"))
    ad->renditionId_ = static_cast<unsigned long>(ValueReading::integerValue(v));
  setText(ad->placement_, platform::find(dictionary, "placement"));
  setText(ad->adType_, platform::find(dictionary, "type"));
  setText(ad->format_, platform::find(dictionary, "format"));
  // Has to come after the id is read, because a refusal reports adId_; earlier, it would report 0.
  ad->readAsset(platform::find(dictionary, "asset"));
  setText(ad->advertiserInfo_, platform::findPath(dictionary, "info.advertiser"));
  setText(ad->advertiserCategory_, platform::findPath(dictionary, "info.category"));
  if (const Value* v = ValueReading::present(dictionary, "analytics")) ad->analytics_ = AnalyticsModel::initWithDictionary(*v);
  ad->pod_ = adGroupNum;
  ad->pos_ = adGroupAdPos;
  return ad;
}

bool AdObjectModel::isRefusedMediaAddress(std::string_view address) {
  // The path ends at the query or the fragment; its last segment's extension names the media.
  std::string_view path = address.substr(0, address.find_first_of("?#"));
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension = lowerCase(name.substr(dot + 1));
  return extension == "swf" || extension == "sfw" || extension == "jpg" || extension == "mp4";
}

void AdObjectModel::readAsset(const platform::Value* value) {
  auto text = PlaybackValues::textField(value);
  if (!text) return;
  size_t first = text->find_first_not_of(" \t");
  // A blank address counts as no address: asset_ stays empty and nothing is reported.
  if (first == std::string::npos) return;
  size_t last = text->find_last_not_of(" \t");
  std::string trimmed = text->substr(first, last - first + 1);
  if (isRefusedMediaAddress(trimmed)) {
    trackAdsSkipped(platform::Error::make(kErrorDomain, kBadFormatCode, "The ad's media cannot be played."));
    // The error log gets the code negated, -3004, while the ad event carries 3004.
    ErrorManager::sendErrorWithCodeAdditionalContextInfo(-kBadFormatCode, "adId=" + std::to_string(adId_));
    return;
  }
  asset_ = std::move(trimmed);
}

// Only the error's code is sent on; the message in the event is a fixed text, not the one held by
// the error.
void AdObjectModel::trackAdsSkipped(const platform::Error& error) {
  auto trackable = std::make_shared<Trackable>();
  trackable->addContextForKeyValue("noSenNumber", "yes");
  trackable->addContextForKeyValue("errc", std::to_string(error.code));
  trackable->addContextForKeyValue("errmsg", "bad_format");
  TrackingManager::sharedInstance()->trackAdTrackable(AdTrackerEventType::ADSKIPPED, trackable);
}
