#pragma once
// A slideshow module of a page layout: brand, delay between slides, whether it scrolls by itself, type,
// title and its slides in order.

#include "config/SlideDataModel.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class SlideShowDataModel {
 public:
  // Throws std::invalid_argument where a slide list or a slide is of the wrong kind.
  static std::shared_ptr<SlideShowDataModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);

  bool autoPlay() const { return autoPlay_; }
  void setAutoPlay(bool v) { autoPlay_ = v; }
  const std::string& brand() const { return brand_; }
  void setBrand(std::string v) { brand_ = std::move(v); }
  const std::string& delayUnit() const { return delayUnit_; }
  void setDelayUnit(std::string v) { delayUnit_ = std::move(v); }
  // Whole seconds.
  unsigned long delayValue() const { return delayValue_; }
  void setDelayValue(unsigned long v) { delayValue_ = v; }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }
  const std::string& type() const { return type_; }
  void setType(std::string v) { type_ = std::move(v); }
  std::vector<std::shared_ptr<SlideDataModel>>& slides() { return slides_; }
  const std::vector<std::shared_ptr<SlideDataModel>>& slides() const { return slides_; }

 private:
  bool autoPlay_ = false;
  std::string brand_, delayUnit_;
  unsigned long delayValue_ = 0;
  std::string title_, type_;
  std::vector<std::shared_ptr<SlideDataModel>> slides_;
};
