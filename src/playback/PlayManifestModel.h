#pragma once
// The play-manifest reply of stitched-ad playback: the entitlement of the stream, the viewer's id, the
// video record with its stream assets and the ad breaks stitched into the stream.

#include "platform/foundation/Value.h"
#include "playback/AirplayAdBreakModel.h"
#include "playback/AirplayVideoModel.h"
#include "playback/EntitlementModel.h"

#include <memory>
#include <string>
#include <vector>

class PlayManifestModel {
 public:
  // Throws std::invalid_argument for a value of the wrong kind where a record belongs.
  static std::shared_ptr<PlayManifestModel> initWithDictionary(const platform::Value& dictionary);

  const std::shared_ptr<EntitlementModel>& entitlement() const { return entitlement_; }
  const std::string& userId() const { return userId_; }
  // The breaks of "adlist"."adbreak" in order (a single break is a list of one); never absent.
  const std::vector<std::shared_ptr<AirplayAdBreakModel>>& adBreaks() const { return adBreaks_; }
  const std::shared_ptr<AirplayVideoModel>& videoModel() const { return videoModel_; }
  // The address of the video's first stream asset, or "".
  std::string firstAssetUrl() const;

 private:
  std::shared_ptr<EntitlementModel> entitlement_;
  std::string userId_;
  std::vector<std::shared_ptr<AirplayAdBreakModel>> adBreaks_;
  std::shared_ptr<AirplayVideoModel> videoModel_;
};
