/*
 * Builds a slideshow from a module dictionary: type and title come from the module itself, the
 * rest from its nested "slideshow" dictionary. The factory checks the kind of its input and hands
 * it to storeDictionary, which fills the fields and numbers the slides while appending them.
 */
#include "config/SlideShowDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"

#include <cstdint>
#include <limits>

namespace {
using platform::Value;

// Clamps to the 32-bit range, so 99999999999 reads as 2147483647.
long int32Reading(const Value* v) {
  long value = ValueReading::integerValue(v);
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return value;
}
}  // namespace

std::shared_ptr<SlideShowDataModel> SlideShowDataModel::initWithDictionary(const platform::Value& dictionary) {
  RecordValues::requireDictionary(dictionary, "slideshow module");
  auto show = std::make_shared<SlideShowDataModel>();
  show->storeDictionary(dictionary);
  return show;
}

void SlideShowDataModel::storeDictionary(const platform::Value& d) {
  const Value* slideshow = RecordValues::at(d, "slideshow");
  brand_ = RecordValues::textOf(RecordValues::at(slideshow, "brand"));
  const Value* delay = RecordValues::at(slideshow, "delay");
  delayUnit_ = RecordValues::textOf(RecordValues::at(delay, "unit"));
  // A negative delay makes no sense as a wait between slides; it reads as no wait.
  long delay32 = int32Reading(RecordValues::at(delay, "value"));
  // Integer division drops the remainder: 2500 milliseconds give 2 seconds and 999 give 0. Any
  // other unit leaves the delay as it was, 0 on a new object.
  if (delayUnit_ == "millisecond") delayValue_ = static_cast<unsigned long>(std::max(0L, delay32 / 1000));
  else if (delayUnit_ == "second") delayValue_ = static_cast<unsigned long>(std::max(0L, delay32));
  autoPlay_ = ValueReading::boolValue(RecordValues::at(slideshow, "autoplay"));
  type_ = RecordValues::textOf(RecordValues::at(d, "type"));
  title_ = RecordValues::textOf(RecordValues::at(d, "title"));
  const Value* slides = RecordValues::at(slideshow, "slides");
  const Value* list = slides && slides->is_object() ? RecordValues::listOrNull(*slides, "slide") : nullptr;
  // Positions count from 1 in list order; a slide parsed on its own reports 0.
  unsigned long position = 1;
  if (list) {
    for (const auto& element : *list) {
      auto slide = SlideDataModel::initWithDictionary(element);
      slide->setSlidePosition(position++);
      slides_.push_back(std::move(slide));
    }
  }
}
