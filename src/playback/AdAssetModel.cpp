/*
 * Reads an asset's language and address out of its dictionary, leaving a field empty when its key
 * gives no text.
 */
#include "playback/AdAssetModel.h"

#include "playback/PlaybackValues.h"

std::shared_ptr<AdAssetModel> AdAssetModel::initWithDictionary(const platform::Value& dictionary) {
  auto asset = std::make_shared<AdAssetModel>();
  if (!dictionary.is_object()) return asset;
  asset->language_ = PlaybackValues::textField(platform::find(dictionary, "@lang")).value_or("");
  asset->url_ = PlaybackValues::textField(platform::find(dictionary, "$")).value_or("");
  return asset;
}
