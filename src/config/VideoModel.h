#pragma once
// The full record of one video as the video service returns it: the reply's texts as they come, the first
// stream asset, the ad cues, the thumbnails, the analytics codes, the show record and a reduced
// VideoDataModel for tile-level readers. Neither archived nor copied.
//
// Parsing does not touch the playback facade's Spanish flag: only the video that is about to play sets
// it (see isSpanishLanguage), so that reading a list of videos does not change the language of playback.

#include "config/ImageDataModel.h"
#include "config/ShowDataModel.h"
#include "config/VideoDataModel.h"
#include "platform/foundation/Value.h"
#include "playback/AdCueModel.h"

#include <memory>
#include <string>
#include <vector>

class VideoModel {
 public:
  // A value that is not a dictionary gives a record with nothing filled but its empty lists.
  static std::shared_ptr<VideoModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);
  // The cues at "cues"."cue": a list, or one dictionary taken as a list of one; never absent.
  static std::vector<std::shared_ptr<AdCueModel>> getAdCues(const platform::Value& dictionary);

  // True when the video's show language is "es": what the playback facade's Spanish flag should be while
  // this video plays.
  bool isSpanishLanguage() const { return showLanguage_ == "es"; }

  bool closedCaptionsEnabled() const { return closedCaptionsEnabled_; }
  void setClosedCaptionsEnabled(bool v) { closedCaptionsEnabled_ = v; }
#define ZELVOR_TEXT_FIELD(name, Setter)                      \
  const std::string& name() const { return name##_; }        \
  void set##Setter(std::string v) { name##_ = std::move(v); }
  ZELVOR_TEXT_FIELD(expiryDate, ExpiryDate)
  ZELVOR_TEXT_FIELD(videoId, VideoId)
  ZELVOR_TEXT_FIELD(tmsId, TmsId)
  ZELVOR_TEXT_FIELD(accessLevel, AccessLevel)
  ZELVOR_TEXT_FIELD(videoType, VideoType)
  ZELVOR_TEXT_FIELD(airDate, AirDate)
  ZELVOR_TEXT_FIELD(availDate, AvailDate)
  ZELVOR_TEXT_FIELD(duration, Duration)
  ZELVOR_TEXT_FIELD(epNum, EpNum)
  ZELVOR_TEXT_FIELD(seasonNum, SeasonNum)
  ZELVOR_TEXT_FIELD(showTitle, ShowTitle)
  ZELVOR_TEXT_FIELD(showTrackCode, ShowTrackCode)
  ZELVOR_TEXT_FIELD(ccategory, Ccategory)
  ZELVOR_TEXT_FIELD(cgenre, Cgenre)
  ZELVOR_TEXT_FIELD(epTitle, EpTitle)
  ZELVOR_TEXT_FIELD(cvideo, Cvideo)
  ZELVOR_TEXT_FIELD(showLanguage, ShowLanguage)
#undef ZELVOR_TEXT_FIELD
  const std::vector<std::shared_ptr<AdCueModel>>& adCues() const { return adCues_; }
  void setAdCues(std::vector<std::shared_ptr<AdCueModel>> v) { adCues_ = std::move(v); }
  // The first stream asset; null when there is none.
  const platform::Value& videoAsset() const { return videoAsset_; }
  void setVideoAsset(platform::Value v) { videoAsset_ = std::move(v); }
  std::vector<std::shared_ptr<ImageDataModel>>& images() { return images_; }
  const std::vector<std::shared_ptr<ImageDataModel>>& images() const { return images_; }
  const std::shared_ptr<VideoDataModel>& videoData() const { return videoData_; }
  void setVideoData(std::shared_ptr<VideoDataModel> v) { videoData_ = std::move(v); }
  const std::shared_ptr<ShowDataModel>& showDataModel() const { return showDataModel_; }
  void setShowDataModel(std::shared_ptr<ShowDataModel> v) { showDataModel_ = std::move(v); }

 private:
  bool closedCaptionsEnabled_ = false;
  std::string expiryDate_, videoId_, tmsId_, accessLevel_, videoType_;
  std::vector<std::shared_ptr<AdCueModel>> adCues_;
  platform::Value videoAsset_;
  std::vector<std::shared_ptr<ImageDataModel>> images_;
  std::string airDate_, availDate_, duration_, epNum_, seasonNum_, showTitle_, showTrackCode_, ccategory_, cgenre_,
      epTitle_, cvideo_, showLanguage_;
  std::shared_ptr<VideoDataModel> videoData_;
  std::shared_ptr<ShowDataModel> showDataModel_;
};

// The video-service record of the on-demand video that is about to play.
class VideoOnDemandDataModel {
 public:
  static std::shared_ptr<VideoOnDemandDataModel> initWithDictionary(const platform::Value& dictionary);
  const std::shared_ptr<VideoModel>& videoModel() const { return videoModel_; }
  void setVideoModel(std::shared_ptr<VideoModel> v) { videoModel_ = std::move(v); }

 private:
  std::shared_ptr<VideoModel> videoModel_;
};

class TileDataModel;

// The first video of a show-list reply ("count" above 0 and a "video" list) as a one-cell video tile that
// plays it, with the video's model; both null when the reply holds none.
struct FirstVideoOfReply {
  std::shared_ptr<TileDataModel> tile;
  std::shared_ptr<VideoModel> video;
};
FirstVideoOfReply firstVideoTileOfReply(const platform::Value* reply);
