/*
 * Sorts the addresses of one tracker, or of several, into one list per kind of event. readTracker
 * only appends, so calling it for each tracker in turn joins their addresses. Missing, empty or
 * non-list entries add nothing.
 */
#include "playback/AnalyticsModel.h"

#include "config/RecordValues.h"

namespace {
using platform::Value;

const Value* nonEmptyList(const Value& tracker, const char* key) {
  const Value* v = RecordValues::at(tracker, key);
  return v && v->is_array() && !v->empty() ? v : nullptr;
}
}  // namespace

std::shared_ptr<AnalyticsModel> AnalyticsModel::initWithDictionary(const platform::Value& dictionary) {
  auto model = std::make_shared<AnalyticsModel>();
  const Value* tracker = RecordValues::at(dictionary, "tracker");
  if (tracker && tracker->is_array()) {
    for (const auto& element : *tracker) model->readTracker(element);
  } else if (tracker && tracker->is_object()) {
    model->readTracker(*tracker);
  }
  return model;
}

void AnalyticsModel::readTracker(const platform::Value& tracker) {
  if (!tracker.is_object()) return;
  if (const Value* clicks = nonEmptyList(tracker, "clicks")) {
    for (const auto& click : *clicks) {
      const Value* value = RecordValues::at(click, "value");
      if (!value) continue;
      const Value* type = RecordValues::at(click, "type");
      // Only the exact string "clicktracking" selects the click-through list; a click with another
      // type, or with none, goes to the plain click list.
      bool through = type && type->is_string() && type->get_ref<const std::string&>() == "clicktracking";
      (through ? clickThroughBeacons_ : clickBeacons_).push_back(RecordValues::textOf(value));
    }
  }
  // Pairs each key with the member list it fills, so one loop serves all five and another kind
  // needs just another pair.
  const std::pair<const char*, Beacons*> lists[] = {
      {"completes", &completeBeacons_}, {"firstquartiles", &firstQuartileBeacons_}, {"mids", &midBeacons_},
      {"thirdquartiles", &thirdQuartileBeacons_}, {"starts", &startBeacons_}};
  for (const auto& [key, beacons] : lists) {
    if (const Value* list = nonEmptyList(tracker, key))
      for (const auto& address : *list) beacons->push_back(RecordValues::textOf(&address));
  }
}
