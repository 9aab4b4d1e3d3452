/*
 * Builds the model from a parsed record, reading each field by key or dotted path. Assets come
 * first and the scalar facts second, so a record that is not an object still returns a model with
 * one asset and default facts.
 */
#include "playback/AirplayVideoModel.h"

#include "playback/PlaybackValues.h"

namespace {
using platform::Value;

// A null holder, or one without "asset", is passed on as an empty Value, so the asset model is
// built from that.
std::shared_ptr<AdAssetModel> assetOf(const Value* holder) {
  const Value* asset = holder ? platform::find(*holder, "asset") : nullptr;
  return AdAssetModel::initWithDictionary(asset ? *asset : Value());
}

std::string textAt(const Value& dictionary, const char* path) {
  return PlaybackValues::textField(platform::findPath(dictionary, path)).value_or("");
}
}  // namespace

std::shared_ptr<AirplayVideoModel> AirplayVideoModel::initWithDictionary(const platform::Value& dictionary) {
  auto video = std::make_shared<AirplayVideoModel>();
  const Value* assets = dictionary.is_object() ? platform::find(dictionary, "assets") : nullptr;
  if (assets && assets->is_array()) {
    for (const auto& element : *assets) video->assets_.push_back(assetOf(&element));
  } else {
    // A single object is handled like a list of one, and a missing entry reaches assetOf as null.
    video->assets_.push_back(assetOf(assets));
  }
  if (!dictionary.is_object()) return video;
  video->adType_ = textAt(dictionary, "@adtype");
  video->type_ = textAt(dictionary, "@type");
  video->accessLevel_ = PlaybackValues::int32Value(platform::find(dictionary, "@accesslevel"));
  video->title_ = textAt(dictionary, "title");
  video->workflowId_ = PlaybackValues::int32Value(platform::find(dictionary, "workflowid"));
  video->duration_ = PlaybackValues::doubleValue(platform::findPath(dictionary, "duration.$"));
  video->rating_ = textAt(dictionary, "tvrating.rating");
  video->cid_ = textAt(dictionary, "adtarget.freewheel.cid");
  return video;
}
