#pragma once
// The common steps of the cast request chain that ends with an on-demand video on the receiver, shared by the
// tile dispatcher and the on-demand screen: the video record taken from the video service's reply, the kind of
// play manifest its access level asks for, and the load on the receiver once the manifest has come.

#include "cast/core/ChromecastDataModel.h"
#include "config/TileDataModel.h"
#include "config/VideoModel.h"

#include <memory>
#include <optional>
#include <string>

class ChromecastVideoLoader {
 public:
  // The first video of the reply, made the playback facade's current record; null when the reply holds none.
  static std::shared_ptr<VideoOnDemandDataModel> adoptVideoRecordOfReply(const platform::Value& reply);
  // A free video ("0") needs no authorisation; any other level, or none, asks for the authorised manifest.
  static unsigned long playManifestKindForRecord(const std::shared_ptr<VideoOnDemandDataModel>& record);
  static std::optional<std::string> showIdOfRecord(const std::shared_ptr<VideoOnDemandDataModel>& record);
  static std::optional<std::string> videoIdOfRecord(const std::shared_ptr<VideoOnDemandDataModel>& record);
  // Loads the manifest's stream on the receiver from the content position in seconds (turned into the stitched
  // stream's time with the manifest's ad breaks), with the model's casting pictures.
  static void loadOnReceiver(const ChromecastDataModel& model, const platform::Value& playManifest,
                             const std::optional<std::string>& title, double contentStartSeconds);
};
