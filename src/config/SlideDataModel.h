#pragma once
// One slide of a slideshow: texts, link, images, access level, the show, video or game it leads to, an
// optional slide video with a repeat count, display switches and the sponsor logo that the slide requests
// from the ads service itself (its only use of the request base).

#include "config/BaseDataModel.h"
#include "config/ImageDataModel.h"
#include "config/ShowDataModel.h"
#include "config/TileDataModel.h"
#include "config/VideoDataModel.h"
#include "games/GameDataModel.h"
#include "platform/foundation/Value.h"
#include "playback/SlideSponsorDataModel.h"

#include <memory>
#include <string>
#include <vector>

class SlideDataModel;

class SlideDataModelDelegate {
 public:
  virtual ~SlideDataModelDelegate() = default;
  virtual void slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>& slide,
                                                         const std::shared_ptr<SlideSponsorDataModel>& sponsor) = 0;
};

class SlideDataModel : public BaseDataModel {
 public:
  using Images = TileDataModel::Images;

  // Throws std::invalid_argument where the slide, its image list or a child record is of the wrong kind.
  static std::shared_ptr<SlideDataModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);

  bool isInfiniteLoopVideo() const { return slideVideoRepeatCount_ == -1; }
  // Listeners are held weakly: the screens that listen own their slides, so a strong list would keep
  // both alive. A listener is in the list at most once; dead ones are dropped as the list is used.
  void addDelegate(const std::shared_ptr<SlideDataModelDelegate>& delegate);
  void removeDelegate(const std::shared_ptr<SlideDataModelDelegate>& delegate);
  std::vector<std::shared_ptr<SlideDataModelDelegate>> slideDataModelDelegates() const;

  // Requests the sponsor logo from the ads service (request 8, a form POST).
  void makeAdRequest();
  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;
  // The ad-marker parameter text as form fields: pieces split at "&", name and value at "=", "?" dropped
  // from names, later names replacing earlier ones; a piece without "=" is skipped.
  static platform::Value adParametersFromText(const std::string& params);

  std::shared_ptr<TileDataModel> convertToTileDataModel() const;
  // The tile kind of a slide's link type: none 8, the tile kinds, anything else 10.
  static long tileTypeForLinkType(const std::string& linkType);

  bool displayShowLogo() const { return displayShowLogo_; }
  void setDisplayShowLogo(bool v) { displayShowLogo_ = v; }
  bool overlayEnabled() const { return overlayEnabled_; }
  void setOverlayEnabled(bool v) { overlayEnabled_ = v; }
  const std::shared_ptr<SlideSponsorDataModel>& slideAdsDataModel() const { return slideAdsDataModel_; }
  void setSlideAdsDataModel(std::shared_ptr<SlideSponsorDataModel> v) { slideAdsDataModel_ = std::move(v); }
  long slideVideoRepeatCount() const { return slideVideoRepeatCount_; }
  void setSlideVideoRepeatCount(long v) { slideVideoRepeatCount_ = v; }
  const std::shared_ptr<Images>& images() const { return images_; }
  void setImages(std::shared_ptr<Images> v) { images_ = std::move(v); }
#define ZELVOR_TEXT_FIELD(name, Setter)                      \
  const std::string& name() const { return name##_; }        \
  void set##Setter(std::string v) { name##_ = std::move(v); }
  ZELVOR_TEXT_FIELD(slideVideoURL, SlideVideoURL)
  ZELVOR_TEXT_FIELD(slidetype, Slidetype)
  ZELVOR_TEXT_FIELD(altText, AltText)
  ZELVOR_TEXT_FIELD(text, Text)
  ZELVOR_TEXT_FIELD(text2, Text2)
  ZELVOR_TEXT_FIELD(title, Title)
  ZELVOR_TEXT_FIELD(linkTarget, LinkTarget)
  ZELVOR_TEXT_FIELD(linkType, LinkType)
  ZELVOR_TEXT_FIELD(linkValue, LinkValue)
  ZELVOR_TEXT_FIELD(linkExternal, LinkExternal)
  ZELVOR_TEXT_FIELD(logoValue, LogoValue)
  ZELVOR_TEXT_FIELD(admarkerId, AdmarkerId)
  ZELVOR_TEXT_FIELD(admarkerParams, AdmarkerParams)
  ZELVOR_TEXT_FIELD(playlistID, PlaylistID)
#undef ZELVOR_TEXT_FIELD
  unsigned long accesslevel() const { return accesslevel_; }
  void setAccesslevel(unsigned long v) { accesslevel_ = v; }
  unsigned long slideId() const { return slideId_; }
  void setSlideId(unsigned long v) { slideId_ = v; }
  unsigned long slidePosition() const { return slidePosition_; }
  void setSlidePosition(unsigned long v) { slidePosition_ = v; }
  const std::shared_ptr<VideoDataModel>& videoData() const { return videoData_; }
  void setVideoData(std::shared_ptr<VideoDataModel> v) { videoData_ = std::move(v); }
  const std::shared_ptr<ShowDataModel>& showDataModel() const { return showDataModel_; }
  void setShowDataModel(std::shared_ptr<ShowDataModel> v) { showDataModel_ = std::move(v); }
  const std::shared_ptr<GameDataModel>& gameDataModel() const { return gameDataModel_; }
  void setGameDataModel(std::shared_ptr<GameDataModel> v) { gameDataModel_ = std::move(v); }

 private:
  void handleSponsorReply(const platform::Value& reply);

  bool displayShowLogo_ = false;
  bool overlayEnabled_ = false;
  std::shared_ptr<SlideSponsorDataModel> slideAdsDataModel_;
  std::string slideVideoURL_;
  long slideVideoRepeatCount_ = 0;
  std::shared_ptr<Images> images_ = std::make_shared<Images>();
  std::string slidetype_, altText_, text_, text2_, title_, linkTarget_, linkType_, linkValue_, linkExternal_,
      logoValue_;
  unsigned long accesslevel_ = 0, slideId_ = 0, slidePosition_ = 0;
  std::shared_ptr<VideoDataModel> videoData_;
  std::shared_ptr<ShowDataModel> showDataModel_;
  std::shared_ptr<GameDataModel> gameDataModel_;
  std::string admarkerId_, admarkerParams_, playlistID_;
  std::vector<std::weak_ptr<SlideDataModelDelegate>> slideDataModelDelegates_;
};
