/*
 * Copies one parsed creative object into a model, field by field and without checking the fields
 * against each other.
 */
#include "playback/AirplayCreativeModel.h"

#include "playback/PlaybackValues.h"

std::shared_ptr<AirplayCreativeModel> AirplayCreativeModel::initWithDictionary(const platform::Value& dictionary) {
  auto creative = std::make_shared<AirplayCreativeModel>();
  // Input that is not an object gives empty texts and zero numbers, never a null pointer.
  if (!dictionary.is_object()) return creative;
  using P = PlaybackValues;
  // A text field that yields no value becomes an empty string.
  creative->uplynkId_ = P::textField(platform::find(dictionary, "@uplynkid")).value_or("");
  creative->duration_ = P::doubleValue(platform::find(dictionary, "duration"));
  creative->start_ = P::doubleValue(platform::find(dictionary, "start"));
  creative->end_ = P::doubleValue(platform::find(dictionary, "end"));
  creative->creativeType_ = P::textField(platform::find(dictionary, "@type")).value_or("");
  creative->creativeId_ = P::int32Value(platform::find(dictionary, "@id"));
  return creative;
}
