#pragma once
// The ad breaks of a play manifest as casting reads them: one group per break, one ad per entry. Times are
// stream times (the stitched stream, content plus ads).

#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

class PlaymanifestAdModel {
 public:
  static std::shared_ptr<PlaymanifestAdModel> adFromDataAtIndex(const platform::Value& data, long index);
  long adType = 1;  // 0 bumper, 1 counted ad
  platform::Value rawData;
  double startTime = 0;
  double endTime = 0;
  long index = 0;
};

class PlaymanifestAdGroupModel {
 public:
  static std::shared_ptr<PlaymanifestAdGroupModel> adGroupFromData(const platform::Value& data);
  bool isStarted = false;
  bool isWatched = false;
  platform::Value adGroupRawData;
  long totalAds = 0;
  double startTime = 0;
  double endTime = 0;
  double totalDuration = 0;
  std::vector<std::shared_ptr<PlaymanifestAdModel>> adsList;
};

// A manifest number given as a JSON number or numeric text, read in single precision; otherwise 0.
float playmanifestNumber(const platform::Value* value);
