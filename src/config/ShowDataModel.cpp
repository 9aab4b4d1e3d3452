/*
 * Fills a show record from a dictionary and carries it to and from a keyed archive. Both ways in
 * begin with an empty record: initWithDictionary passes its input on to storeDictionary, while
 * initWithCoder reads back what encodeWithCoder wrote. The two forms use different keys for some
 * fields, such as "id" in a dictionary and "showId" in an archive, so one can't be read as the
 * other. A dictionary doesn't supply brand, genre, the URLs or the tracking values; those come
 * from the setters or an archive.
 */
#include "config/ShowDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"
#include "shell/DateFormatterUtility.h"

#include <stdexcept>

namespace {
using platform::Value;

// The comparison is exact and case-sensitive, and a value that isn't a string counts as no match.
bool presentText(const Value& d, const char* key, const char* expected) {
  const Value* v = ValueReading::present(d, key);
  return v && v->is_string() && v->get_ref<const std::string&>() == expected;
}

// The caller must pass a non-null pointer, as v is dereferenced at once. A value that isn't a
// string gives no date, which also clears a date stored earlier.
std::optional<platform::Date> airDate(const Value* v) {
  if (!v->is_string()) return std::nullopt;
  return DateFormatterUtility::detectDateFromStringFormat(v->get<std::string>());
}
}  // namespace

std::shared_ptr<ShowDataModel> ShowDataModel::initWithDictionary(const platform::Value& dictionary) {
  auto show = std::make_shared<ShowDataModel>();
  show->images_ = Images{};
  if (dictionary.is_null()) return show;
  RecordValues::requireDictionary(dictionary, "show");
  show->storeDictionary(dictionary);
  return show;
}

// Can be run on a record that is already filled: a key that isn't found leaves its field as it
// was, while images are added to those already there.
void ShowDataModel::storeDictionary(const platform::Value& d) {
  // "@id" is read only when "id" isn't found, so "id" wins if both are there.
  if (const Value* v = ValueReading::present(d, "id")) showId_ = RecordValues::textOf(v);
  else if (const Value* at = ValueReading::present(d, "@id")) showId_ = RecordValues::textOf(at);
  if (const Value* v = ValueReading::present(d, "title")) title_ = RecordValues::textOf(v);
  if (const Value* v = ValueReading::present(d, "tracktitle")) trackTitle_ = RecordValues::textOf(v);
  if (const Value* v = ValueReading::present(d, "description")) descriptionText_ = RecordValues::textOf(v);
  // The capital matters: "show" is matched under "type" but "Show" under "@type". Without a match
  // type_ keeps its value, which is 0 on a new record.
  if (presentText(d, "type", "show") || presentText(d, "@type", "Show")) type_ = 4;
  if (const Value* v = ValueReading::present(d, "latestepisodeairdate")) latestEpisodeAirDate_ = airDate(v);
  if (const Value* v = ValueReading::present(d, "latestclipairdate")) latestClipAirDate_ = airDate(v);
  // The list is nested as images.image, where image may be an array or, for a single picture, a
  // bare object. Both end up in the same list.
  if (ValueReading::present(d, "images")) {
    // A record decoded from an archive may have no list yet, and add needs one to push into.
    if (!images_) images_ = Images{};
    const Value* image = RecordValues::at(RecordValues::at(d, "images"), "image");
    auto add = [this](const Value& element) {
      // An element that yields no image is dropped, so this method adds no null entries to the
      // list.
      if (auto img = ImageDataModel::initWithThumbnail(element, true)) images_->push_back(std::move(img));
    };
    if (image && image->is_array()) {
      for (const auto& element : *image) add(element);
    } else if (image && image->is_object()) {
      add(*image);
    }
  }
}

// The keys must stay the same as those in initWithCoder, since renaming one here alone would lose
// that field on reading.
void ShowDataModel::encodeWithCoder(platform::KeyedArchiver& c) const {
  c.encodeStringForKey(brand_, "brand");
  c.encodeStringForKey(showId_, "showId");
  c.encodeStringForKey(tmsid_, "tmsid");
  c.encodeIntegerForKey(type_, "type");
  c.encodeStringForKey(clipsUrl_, "clipsUrl");
  c.encodeStringForKey(descriptionText_, "description");
  c.encodeStringForKey(fullEpisodeUrl_, "fullEpisodeUrl");
  if (images_) c.encodeObjectArrayForKey(*images_, "images");
  c.encodeStringForKey(genre_, "genre");
  c.encodeStringForKey(title_, "title");
  c.encodeStringForKey(trackTitle_, "tracktitle");
  // Tracking values are written only as dictionaries, because initWithCoder rejects the whole
  // record if it finds another kind under these keys.
  if (comscore_.is_object()) c.encodeValueForKey(comscore_, "comscore");
  if (genric_.is_object()) c.encodeValueForKey(genric_, "genric");
  if (latestEpisodeAirDate_) c.encodeDateForKey(*latestEpisodeAirDate_, "latestEpisodeAirDate");
  if (latestClipAirDate_) c.encodeDateForKey(*latestClipAirDate_, "latestClipAirDate");
}

// Strings that can't be decoded become empty. The result is null when a tracking value has the
// wrong kind, so callers must check it.
std::shared_ptr<ShowDataModel> ShowDataModel::initWithCoder(platform::KeyedUnarchiver& c) {
  auto show = std::make_shared<ShowDataModel>();
  auto s = [&c](const char* key) { return c.decodeStringForKey(key).value_or(""); };
  show->brand_ = s("brand");
  show->showId_ = s("showId");
  show->tmsid_ = s("tmsid");
  show->type_ = c.decodeIntegerForKey("type");
  show->clipsUrl_ = s("clipsUrl");
  show->descriptionText_ = s("description");
  show->fullEpisodeUrl_ = s("fullEpisodeUrl");
  show->images_ = c.decodeObjectArrayOfClassForKey<ImageDataModel>("images");
  show->genre_ = s("genre");
  show->title_ = s("title");
  show->trackTitle_ = s("tracktitle");
  // Tracking values must be dictionaries; anything else stored under their keys is damage.
  for (auto [key, field] : {std::pair{"comscore", &show->comscore_}, std::pair{"genric", &show->genric_}}) {
    auto v = c.decodeValueForKey(key);
    if (!v) continue;
    if (!v->is_object()) {
      c.failWithError();
      return nullptr;
    }
    *field = std::move(*v);
  }
  show->latestEpisodeAirDate_ = c.decodeDateForKey("latestEpisodeAirDate");
  show->latestClipAirDate_ = c.decodeDateForKey("latestClipAirDate");
  return show;
}
