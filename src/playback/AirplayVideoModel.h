#pragma once
// The video record of a play manifest: the stitched stream's assets and the video's facts.

#include "platform/foundation/Value.h"
#include "playback/AdAssetModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AirplayVideoModel {
 public:
  static std::shared_ptr<AirplayVideoModel> initWithDictionary(const platform::Value& dictionary);

  // Never empty: without "assets" there is one asset with no language and no address.
  const std::vector<std::shared_ptr<AdAssetModel>>& assets() const { return assets_; }
  const std::string& adType() const { return adType_; }
  const std::string& type() const { return type_; }
  std::int32_t accessLevel() const { return accessLevel_; }
  const std::string& title() const { return title_; }
  std::int32_t workflowId() const { return workflowId_; }
  double duration() const { return duration_; }
  const std::string& rating() const { return rating_; }
  const std::string& cid() const { return cid_; }

 private:
  std::vector<std::shared_ptr<AdAssetModel>> assets_;
  std::string adType_, type_;
  std::int32_t accessLevel_ = 0;
  std::string title_;
  std::int32_t workflowId_ = 0;
  double duration_ = 0;
  std::string rating_, cid_;
};
