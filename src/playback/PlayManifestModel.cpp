/*
 * Reads the reply into sub-models, each parsed by its own class, so an exception from one of them
 * ends the whole reading and no half-filled manifest is returned.
 */
#include "playback/PlayManifestModel.h"

#include "playback/ReplyReading.h"

#include <stdexcept>

std::shared_ptr<PlayManifestModel> PlayManifestModel::initWithDictionary(const platform::Value& dictionary) {
  if (!dictionary.is_null() && !dictionary.is_object()) throw std::invalid_argument("playmanifest is not a record");
  static const platform::Value empty = platform::Value::object();
  const platform::Value& d = dictionary.is_object() ? dictionary : empty;
  auto m = std::make_shared<PlayManifestModel>();
  m->entitlement_ = EntitlementModel::initWithDictionary(ReplyReading::record(d, "entitlement"));
  m->userId_ = ReplyReading::text(ReplyReading::record(d, "user"), "@id");
  m->videoModel_ = AirplayVideoModel::initWithDictionary(ReplyReading::record(d, "video"));
  // Ad breaks are optional: an "adlist" or "adbreak" of another kind is passed over without an
  // error, and the list stays empty.
  const platform::Value* adlist = ReplyReading::member(d, "adlist");
  if (adlist && adlist->is_object()) {
    const platform::Value* breaks = ReplyReading::member(*adlist, "adbreak");
    if (breaks && breaks->is_array()) {
      for (const auto& b : *breaks) m->adBreaks_.push_back(AirplayAdBreakModel::initWithDictionary(b));
    } else if (breaks && breaks->is_object()) {
      m->adBreaks_.push_back(AirplayAdBreakModel::initWithDictionary(*breaks));
    }
  }
  return m;
}

std::string PlayManifestModel::firstAssetUrl() const {
  // Guards a missing video, an empty list and a null first entry. Later assets are not tried when
  // the first has no address.
  if (!videoModel_ || videoModel_->assets().empty() || !videoModel_->assets()[0]) return {};
  return videoModel_->assets()[0]->url();
}
