/*
 * Builds a video's record from a dictionary and carries it through a keyed archive. Reading the
 * dictionary is tolerant: dates that are not texts stay unset and an unknown type code leaves the
 * type as it was. Archiving and restoring are two matching lists of keys, which differ in spelling
 * from the dictionary's, so a key changed in one list must be changed in the other. The
 * closed-caption flag comes from no dictionary key; it travels in the archive but not in a copy.
 */
#include "config/VideoDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"
#include "shell/DateFormatterUtility.h"

namespace {
using platform::Value;

std::string text(const Value& d, const char* key) { return RecordValues::textOf(RecordValues::at(d, key)); }

// For dates whose format is worked out from the text itself. A value that is not a text, such as a
// numeric timestamp, gives nullopt.
std::optional<platform::Date> detectedDate(const Value& d, const char* key) {
  const Value* v = RecordValues::at(d, key);
  if (!v || !v->is_string()) return std::nullopt;
  return DateFormatterUtility::detectDateFromStringFormat(v->get<std::string>());
}

// Like detectedDate, but for the one fixed format of dateFormatEM().
std::optional<platform::Date> emDate(const Value& d, const char* key) {
  const Value* v = RecordValues::at(d, key);
  if (!v || !v->is_string()) return std::nullopt;
  return DateFormatterUtility::dateFormatEM().dateFromString(v->get_ref<const std::string&>());
}

void encodeDate(platform::KeyedArchiver& c, const std::optional<platform::Date>& d, const char* key) {
  // An unset date writes no key at all, so the archive holds no made-up date that would read back
  // as a real one.
  if (d) c.encodeDateForKey(*d, key);
}
}  // namespace

std::shared_ptr<VideoDataModel> VideoDataModel::initWithDictionary(const platform::Value& dictionary) {
  auto video = std::make_shared<VideoDataModel>();
  // Anything but a dictionary still gives a model, with its fields at their defaults; callers get
  // no null to test for.
  if (dictionary.is_object()) video->storeDictionary(dictionary);
  return video;
}

void VideoDataModel::storeDictionary(const platform::Value& d) {
  // A missing level reads as 0, and a text such as "2" is accepted as 2.
  accessLevel_ = static_cast<unsigned long>(ValueReading::integerValue(RecordValues::at(d, "accesslevel")));
  airTime_ = detectedDate(d, "airtime");
  // The only one of the three dates read with the fixed format; the other two go through
  // detection.
  availableDate_ = emDate(d, "availabledate");
  expireDate_ = detectedDate(d, "expiredate");
  videoId_ = text(d, "id");
  videoTitle_ = text(d, "title");
  // A "showtitle" key wins even when its value is null; only a missing key falls back.
  videoShowTitle_ = RecordValues::at(d, "showtitle") ? text(d, "showtitle") : text(d, "showTitle");
  videoDescription_ = text(d, "description");
  const Value* link = RecordValues::at(d, "link");
  // link is null when the key is missing and is passed on untested, so the look-up through a
  // pointer has to cope with that.
  linkTarget_ = RecordValues::textOf(RecordValues::at(link, "target"));
  linkType_ = RecordValues::textOf(RecordValues::at(link, "type"));
  linkValue_ = RecordValues::textOf(RecordValues::at(link, "value"));
  durationValue_ = text(d, "duration");
  rating_ = text(d, "tvrating");
  episodeNumber_ = text(d, "episodenumber");
  showId_ = text(d, "showid");
  longDescription_ = text(d, "longdescription");
  showPrefix_ = text(d, "showprefix");
  seasonNumber_ = text(d, "seasonnumber");
  showUrl_ = text(d, "showurl");
  workflowId_ = text(d, "workflowid");
  houseId_ = text(d, "houseid");
  if (const Value* type = ValueReading::present(d, "type"); type && type->is_string()) {
    const auto& code = type->get_ref<const std::string&>();
    // Codes are compared exactly, so "LF" is not "lf". There is no final else: an unknown code,
    // like a missing or non-text one, leaves videoType_ unchanged.
    if (code == "lf") videoType_ = VideoTypeLongForm;
    else if (code == "sf") videoType_ = VideoTypeShortForm;
    else if (code == "es") videoType_ = VideoTypeES;
    else if (code == "mp") videoType_ = VideoTypeMP;
  }
}

void VideoDataModel::encodeWithCoder(platform::KeyedArchiver& c) const {
  // Stored as a signed integer and cast back on restoring; the two casts undo each other, so the
  // level survives even when it does not fit a long.
  c.encodeIntegerForKey(static_cast<long>(accessLevel_), "accessLevel");
  c.encodeStringForKey(videoId_, "videoId");
  c.encodeStringForKey(videoTitle_, "videoTitle");
  c.encodeStringForKey(linkTarget_, "linkTarget");
  c.encodeStringForKey(linkType_, "linkType");
  c.encodeStringForKey(linkValue_, "linkValue");
  c.encodeStringForKey(durationValue_, "durationValue");
  c.encodeStringForKey(videoShowTitle_, "videoShowTitle");
  c.encodeStringForKey(videoDescription_, "videoDescription");
  c.encodeIntegerForKey(videoType_, "videoType");
  encodeDate(c, airTime_, "airTime");
  encodeDate(c, availableDate_, "availableDate");
  encodeDate(c, expireDate_, "expireDate");
  c.encodeStringForKey(episodeNumber_, "episodeNumber");
  c.encodeStringForKey(showId_, "showId");
  c.encodeStringForKey(longDescription_, "longDescription");
  c.encodeStringForKey(showPrefix_, "showPrefix");
  c.encodeStringForKey(seasonNumber_, "seasonNumber");
  c.encodeStringForKey(showUrl_, "showUrl");
  c.encodeStringForKey(workflowId_, "workflowId");
  c.encodeStringForKey(houseId_, "houseId");
  c.encodeBoolForKey(closedCaptionsEnabled_, "closedcaption");
}

std::shared_ptr<VideoDataModel> VideoDataModel::initWithCoder(platform::KeyedUnarchiver& c) {
  auto v = std::make_shared<VideoDataModel>();
  // A text missing from the archive becomes an empty one, so an archive written without some key
  // can still be restored.
  auto s = [&c](const char* key) { return c.decodeStringForKey(key).value_or(""); };
  v->accessLevel_ = static_cast<unsigned long>(c.decodeIntegerForKey("accessLevel"));
  v->videoId_ = s("videoId");
  v->videoTitle_ = s("videoTitle");
  v->linkTarget_ = s("linkTarget");
  v->linkType_ = s("linkType");
  v->linkValue_ = s("linkValue");
  v->durationValue_ = s("durationValue");
  v->videoShowTitle_ = s("videoShowTitle");
  v->videoDescription_ = s("videoDescription");
  // The number itself is archived, so the values of the type constants must stay as they are for
  // existing archives to keep their meaning.
  v->videoType_ = c.decodeIntegerForKey("videoType");
  v->airTime_ = c.decodeDateForKey("airTime");
  v->availableDate_ = c.decodeDateForKey("availableDate");
  v->expireDate_ = c.decodeDateForKey("expireDate");
  v->episodeNumber_ = s("episodeNumber");
  v->showId_ = s("showId");
  v->longDescription_ = s("longDescription");
  v->showPrefix_ = s("showPrefix");
  v->seasonNumber_ = s("seasonNumber");
  v->showUrl_ = s("showUrl");
  v->workflowId_ = s("workflowId");
  v->houseId_ = s("houseId");
  v->closedCaptionsEnabled_ = c.decodeBoolForKey("closedcaption");
  return v;
}

// Copies every field through the copy constructor, then clears the caption flag, so a copy starts
// with captions off even when its source has them on. The two objects are separate afterwards.
std::shared_ptr<VideoDataModel> VideoDataModel::copy() const {
  auto v = std::make_shared<VideoDataModel>(*this);
  v->closedCaptionsEnabled_ = false;
  return v;
}
