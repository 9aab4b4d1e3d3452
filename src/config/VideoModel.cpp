/*
 * Turns a video-service reply into a VideoModel and, for the first video of a list, into a tile.
 * The path and text helpers walk nested keys, so storeDictionary can read each field without
 * checking every level itself. It fills the model's own fields first and then builds the reduced
 * VideoDataModel partly from them, so that order matters. firstVideoTileOfReply runs the same
 * parsing and hands the resulting show, images and video data on to the tile.
 */
#include "config/VideoModel.h"

#include "config/RecordValues.h"
#include "config/TileDataModel.h"
#include "config/ValueReading.h"

#include <cstdlib>

namespace {
using platform::Value;

// Descends one key at a time and stops with null at the first key that is missing. The result
// points into d, so it is valid only while d lives unchanged. An empty key list gives d itself.
const Value* path(const Value& d, std::initializer_list<const char*> keys) {
  const Value* cur = &d;
  for (const char* key : keys) {
    cur = RecordValues::at(cur, key);
    if (!cur) return nullptr;
  }
  return cur;
}

std::string text(const Value& d, std::initializer_list<const char*> keys) {
  return RecordValues::textOf(path(d, keys));
}
}  // namespace

// Anything but a dictionary is parsed as an empty one instead of being skipped, so the show record
// and videoData_ are still created.
std::shared_ptr<VideoModel> VideoModel::initWithDictionary(const platform::Value& dictionary) {
  auto video = std::make_shared<VideoModel>();
  video->storeDictionary(dictionary.is_object() ? dictionary : Value::object());
  return video;
}

void VideoModel::storeDictionary(const platform::Value& d) {
  expiryDate_ = text(d, {"expiredate"});
  accessLevel_ = text(d, {"accesslevel"});
  videoId_ = text(d, {"id"});
  tmsId_ = text(d, {"tmsid"});
  videoType_ = text(d, {"type"});
  const Value* assets = path(d, {"assets", "asset"});
  // Only a non-empty list counts: the first element is copied out of the reply, and a lone
  // dictionary at this path leaves the asset null.
  videoAsset_ = assets && assets->is_array() && !assets->empty() ? (*assets)[0] : Value();
  closedCaptionsEnabled_ = ValueReading::boolValue(path(d, {"closedcaption", "enabled"}));
  airDate_ = text(d, {"airdates", "airdate"});
  availDate_ = text(d, {"availdate"});
  duration_ = text(d, {"duration", "value"});
  // A missing number stays empty rather than becoming a placeholder text that readers would show.
  epNum_ = text(d, {"number"});
  seasonNum_ = text(d, {"season", "num"});
  showTitle_ = text(d, {"show", "title"});
  showTrackCode_ = text(d, {"show", "showPrefix"});
  ccategory_ = text(d, {"show", "trackcode", "generic", "ccategory"});
  cgenre_ = text(d, {"show", "trackcode", "generic", "cgenre"});
  epTitle_ = text(d, {"title"});
  // A plain string under "generic" has no keys to look up, so cvideo_ becomes empty without a
  // lookup.
  if (const Value* generic = path(d, {"trackcode", "generic"})) {
    cvideo_ = generic->is_string() ? std::string() : text(*generic, {"cvideo"});
  }
  showLanguage_ = text(d, {"show", "lang"});
  adCues_ = getAdCues(d);
  const Value* show = RecordValues::at(d, "show");
  // Must come before the block below, which dereferences showDataModel_ for the show title. A
  // missing or malformed show is passed on as a null value.
  showDataModel_ = ShowDataModel::initWithDictionary(show && show->is_object() ? *show : Value());

  videoData_ = std::make_shared<VideoDataModel>();
  // The level is kept twice: as the reply's text in this model and as a number in the reduced
  // record.
  videoData_->setAccessLevel(static_cast<unsigned long>(ValueReading::integerText(accessLevel_)));
  videoData_->setVideoId(videoId_);
  videoData_->setClosedCaptionsEnabled(closedCaptionsEnabled_);
  videoData_->setVideoTitle(text(d, {"title"}));
  videoData_->setVideoShowTitle(showDataModel_->title());
  videoData_->setVideoDescription(text(d, {"description"}));
  videoData_->setDurationValue(text(d, {"duration", "value"}));
  videoData_->setRating(text(d, {"tvrating", "rating"}));

  // Thumbnails are read only from a list, unlike cues, where one dictionary is accepted too.
  // Elements that give no image are left out, so images_ can be shorter than the reply's list.
  if (const Value* thumbnails = path(d, {"thumbnails", "thumbnail"}); thumbnails && thumbnails->is_array()) {
    for (const auto& element : *thumbnails)
      if (auto image = ImageDataModel::initWithThumbnail(element, false)) images_.push_back(std::move(image));
  }
}

// The reply's order is kept. A value that is neither a dictionary nor a list gives an empty
// result.
std::vector<std::shared_ptr<AdCueModel>> VideoModel::getAdCues(const platform::Value& dictionary) {
  std::vector<std::shared_ptr<AdCueModel>> cues;
  const Value* cue = path(dictionary, {"cues", "cue"});
  if (!cue) return cues;
  if (cue->is_object()) {
    cues.push_back(AdCueModel::initWithDictionary(*cue));
  } else if (cue->is_array()) {
    for (const auto& element : *cue) cues.push_back(AdCueModel::initWithDictionary(element));
  }
  return cues;
}

std::shared_ptr<VideoOnDemandDataModel> VideoOnDemandDataModel::initWithDictionary(const platform::Value& dictionary) {
  auto model = std::make_shared<VideoOnDemandDataModel>();
  model->videoModel_ = VideoModel::initWithDictionary(dictionary);
  return model;
}

FirstVideoOfReply firstVideoTileOfReply(const platform::Value* reply) {
  FirstVideoOfReply out;
  const platform::Value* list = reply ? platform::find(*reply, "video") : nullptr;
  const long count = reply ? ValueReading::integerValue(platform::find(*reply, "count")) : 0;
  // Both the count and the list must agree that there is a video: a count of 3 with an empty list
  // gives nothing, and so does a filled list with a count of 0.
  if (count <= 0 || !list || !list->is_array() || list->empty() || !(*list)[0].is_object()) return out;
  auto video = VideoOnDemandDataModel::initWithDictionary((*list)[0])->videoModel();
  if (!video) return out;
  auto tile = std::make_shared<TileDataModel>();
  tile->setType(TileTypeVideo);
  // strtoul reads the leading digits only: "12" gives 12, and an empty text gives 0.
  tile->setAccessLevel(std::strtoul(video->accessLevel().c_str(), nullptr, 10));
  tile->setWidth(1);
  tile->setHeight(1);
  tile->setTileId(0);
  tile->setLinkValue(video->videoId());
  tile->setLinkType("video");
  // The tile gets a list of its own, so adding or removing images there leaves the video's list as
  // it was.
  tile->setImages(std::make_shared<TileDataModel::Images>(video->images().begin(), video->images().end()));
  tile->setShowDataModel(video->showDataModel());
  tile->setVideoData(video->videoData());
  tile->setPlayListId("-1");
  // Filled only at the end, so a caller sees either both pointers or neither.
  out.tile = std::move(tile);
  out.video = std::move(video);
  return out;
}
