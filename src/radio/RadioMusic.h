#pragma once
// The song on air, as the radio and its views use it, made from the record the now-playing reader builds.

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class RadioMusic {
 public:
  // record: {"startTime", "songLength" (milliseconds), "title", "artist"}, every key optional.
  static std::shared_ptr<RadioMusic> initWithMusicInfo(const platform::Value& record);

  const std::optional<std::string>& artist() const { return artist_; }
  void setArtist(std::optional<std::string> v) { artist_ = std::move(v); }
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> v) { title_ = std::move(v); }
  // Whole seconds, as decimal text (milliseconds divided by 1000, truncated toward zero).
  const std::string& duration() const { return duration_; }
  void setDuration(std::string v) { duration_ = std::move(v); }
  platform::Date start() const { return start_; }
  void setStart(platform::Date v) { start_ = v; }

  // A text read as an integer the lenient way service texts are read: leading blanks, an optional sign,
  // then digits up to the first other character; 0 when there are none (or the number does not fit).
  static long long integerOf(const std::string& text);

 private:
  std::optional<std::string> artist_;
  std::optional<std::string> title_;
  std::string duration_ = "0";
  platform::Date start_{0};
};
