/*
 * Builds a slide from a dictionary, fetches its sponsor and converts the slide to a tile.
 * initWithDictionary checks the input and storeDictionary fills the fields, including the child
 * show, video and game records. makeAdRequest needs the ad-marker parameters stored by then; its
 * reply comes back through parseDataResponseRequestId, becomes the sponsor record and is announced
 * to the listeners. The slide must be owned by a shared_ptr for that, since listeners are handed a
 * shared pointer to it.
 */
#include "config/SlideDataModel.h"

#include "config/Notifications.h"
#include "config/RecordValues.h"
#include "config/ServiceCallManager.h"
#include "config/ValueReading.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"

#include <algorithm>
#include <exception>

namespace {
using platform::Value;

std::string textAt(const Value* d, const char* key) { return RecordValues::textOf(RecordValues::at(d, key)); }
}  // namespace

std::shared_ptr<SlideDataModel> SlideDataModel::initWithDictionary(const platform::Value& dictionary) {
  RecordValues::requireDictionary(dictionary, "slide");
  auto slide = std::make_shared<SlideDataModel>();
  slide->storeDictionary(dictionary);
  return slide;
}

// Fields fall into two groups when a filled slide is stored again. The id, texts, link fields,
// switches and repeat count are overwritten even if their keys are missing, while the access
// level, logo, ad marker, child records and slide video URL keep their old values. Images are
// appended. A child of the wrong kind throws midway, leaving the earlier fields already changed.
void SlideDataModel::storeDictionary(const platform::Value& d) {
  slideId_ = static_cast<unsigned long>(ValueReading::integerValue(RecordValues::at(d, "id")));
  altText_ = textAt(&d, "alttext");
  text_ = textAt(&d, "text");
  text2_ = textAt(&d, "text2");
  title_ = textAt(&d, "title");
  slidetype_ = textAt(&d, "type");
  playlistID_ = textAt(&d, "playlist");
  // A slide without a link gives a null pointer here, which the lookups below pass on without a
  // check, so the reading helpers have to accept null.
  const Value* link = RecordValues::at(d, "link");
  linkTarget_ = textAt(link, "target");
  linkType_ = textAt(link, "type");
  linkValue_ = textAt(link, "value");
  // The external switch as decimal text; a text switch is read by the boolean reading.
  if (const Value* external = RecordValues::at(link, "external"); external && !external->is_null())
    linkExternal_ = external->is_string() ? (ValueReading::boolValue(external) ? "1" : "0")
                                          : RecordValues::textOf(external);
  else
    linkExternal_.clear();
  if (const Value* v = ValueReading::present(d, "accesslevel"))
    accesslevel_ = static_cast<unsigned long>(ValueReading::integerValue(v));
  if (const Value* logo = RecordValues::at(d, "logo"))
    if (const Value* v = ValueReading::present(*logo, "value")) logoValue_ = RecordValues::textOf(v);
  if (const Value* images = RecordValues::at(d, "images"); images && images->is_object()) {
    if (const Value* list = RecordValues::listOrNull(*images, "image"))
      for (const auto& element : *list) images_->push_back(ImageDataModel::initWithDictionary(element));
  }
  if (const Value* admarker = RecordValues::at(d, "admarker"); admarker && admarker->is_object()) {
    if (const Value* id = ValueReading::present(*admarker, "id")) admarkerId_ = RecordValues::textOf(id);
    if (const Value* params = ValueReading::present(*admarker, "params"))
      admarkerParams_ = RecordValues::textOf(params->is_array() ? &(*params)[0] : params);
  }
  // The show record checks its own kind, whereas video and game are checked here before they are
  // built.
  if (const Value* show = ValueReading::present(d, "show")) showDataModel_ = ShowDataModel::initWithDictionary(*show);
  if (const Value* video = ValueReading::present(d, "video"))
    videoData_ = VideoDataModel::initWithDictionary(RecordValues::requireDictionary(*video, "video"));
  if (const Value* game = ValueReading::present(d, "game"))
    gameDataModel_ = GameDataModel::initWithDictionary(RecordValues::requireDictionary(*game, "game"));
  overlayEnabled_ = ValueReading::boolValue(RecordValues::at(d, "overlayEnabled"));
  displayShowLogo_ = ValueReading::boolValue(RecordValues::at(d, "displayShowLogo"));
  if (const Value* v = ValueReading::present(d, "slidevideo")) slideVideoURL_ = RecordValues::textOf(v);
  const Value* repeat = ValueReading::present(d, "slideVideoRepeatCount");
  // A missing count means 0, even if an earlier dictionary set another; -1 is the value
  // isInfiniteLoopVideo looks for.
  slideVideoRepeatCount_ = repeat ? ValueReading::integerValue(repeat) : 0;
}

// Expired entries are swept out first, then the listener is compared by identity, so adding it
// twice has no effect.
void SlideDataModel::addDelegate(const std::shared_ptr<SlideDataModelDelegate>& delegate) {
  if (!delegate) return;
  std::erase_if(slideDataModelDelegates_, [](const auto& w) { return w.expired(); });
  for (const auto& w : slideDataModelDelegates_)
    if (w.lock() == delegate) return;
  slideDataModelDelegates_.push_back(delegate);
}

void SlideDataModel::removeDelegate(const std::shared_ptr<SlideDataModelDelegate>& delegate) {
  std::erase_if(slideDataModelDelegates_, [&](const auto& w) {
    auto d = w.lock();
    return !d || d == delegate;
  });
}

// Returns strong references in a separate list. Listeners therefore stay alive while they are
// being notified and may add or remove themselves without disturbing the loop.
std::vector<std::shared_ptr<SlideDataModelDelegate>> SlideDataModel::slideDataModelDelegates() const {
  std::vector<std::shared_ptr<SlideDataModelDelegate>> out;
  for (const auto& w : slideDataModelDelegates_)
    if (auto d = w.lock()) out.push_back(std::move(d));
  return out;
}

// Example: "?a=1&b=2=3&c&a=4" gives a = "4" and b = "2". The "?" is dropped, b's value ends at its
// second "=", c has no "=" and is skipped, and the later a replaces the first. Text is taken as it
// stands, with no percent-decoding.
platform::Value SlideDataModel::adParametersFromText(const std::string& params) {
  Value out = Value::object();
  size_t start = 0;
  // The equal case covers empty text and a trailing "&": substr at the very end is valid and gives
  // an empty piece, which is skipped.
  while (start <= params.size()) {
    size_t amp = params.find('&', start);
    std::string piece = params.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    size_t eq = piece.find('=');
    if (eq != std::string::npos) {
      std::string name = piece.substr(0, eq);
      std::erase(name, '?');
      size_t next = piece.find('=', eq + 1);
      out[name] = piece.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

// Without a usable service address or ad parameters nothing is sent, and listeners aren't told.
void SlideDataModel::makeAdRequest() {
  auto adsUrl = ServiceCallManager::instance()->getAdsURL();
  if (!adsUrl || !platform::Url::fromString(*adsUrl) || admarkerParams_.empty()) {
    platform::Log::line("skipping request, no logo");
    return;
  }
  Value headers = {{"Accept", "application/json"}, {"User-agent", "freewheel"}};
  getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(
      *adsUrl, RequestId::kAds, static_cast<long>(RequestType::POST), adParametersFromText(admarkerParams_), headers);
}

// Answers to other requests are ignored. The try block spans the listener calls as well, so a
// standard exception thrown by a listener is also posted as a parsing error.
void SlideDataModel::parseDataResponseRequestId(const net::ResponseObject& data,
                                                const std::optional<platform::HttpUrlResponse>& response,
                                                ServiceRequestId requestId) {
  if (requestId != RequestId::kAds) return;
  try {
    const Value* reply = data.json();
    // A reply without JSON is handled as a null value, so it takes the same path as a reply that
    // has no ad.
    handleSponsorReply(reply ? *reply : Value());
  } catch (const std::exception&) {
    platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
  }
}

// Reads ads.ad, which may be a list, of which only the first entry is used, or a single object. A
// missing ad or one of another kind returns early, keeping the old sponsor and notifying nobody.
// An empty list goes on with a null element.
void SlideDataModel::handleSponsorReply(const platform::Value& reply) {
  const Value* ad = RecordValues::at(RecordValues::at(reply, "ads"), "ad");
  if (!ad) return;
  Value element;
  if (ad->is_array()) {
    if (!ad->empty()) element = (*ad)[0];
  } else if (ad->is_object()) {
    element = *ad;
  } else {
    return;
  }
  slideAdsDataModel_ = SlideSponsorDataModel::initWithDictionary(element);
  auto self = std::static_pointer_cast<SlideDataModel>(shared_from_this());
  // The local copy gives every listener the same sponsor, even if one of them replaces the slide's
  // own.
  auto sponsor = slideAdsDataModel_;
  for (const auto& listener : slideDataModelDelegates()) listener->slideDataModelLoadedSlideSponsorDataModel(self, sponsor);
}

// Empty text is settled before the lookup, so that a slide without a link is told apart from one
// whose link type isn't recognised.
long SlideDataModel::tileTypeForLinkType(const std::string& linkType) {
  if (linkType.empty()) return TileTypeNone;
  if (auto type = TileDataModel::tileTypeForString(linkType)) return *type;
  return TileTypeOther;
}

// Images and child records are handed over as shared pointers, not cloned here. The slide's own
// texts, logo and sponsor aren't carried over.
std::shared_ptr<TileDataModel> SlideDataModel::convertToTileDataModel() const {
  auto tile = std::make_shared<TileDataModel>();
  tile->setImages(images_);
  tile->setLinkType(linkType_);
  tile->setLinkValue(linkValue_);
  tile->setLinkExternal(linkExternal_);
  tile->setAccessLevel(accesslevel_);
  tile->setVideoData(videoData_);
  tile->setShowDataModel(showDataModel_);
  tile->setGameDataModel(gameDataModel_);
  tile->setPlayListId(playlistID_);
  // The type is worked out from the link type, not from slidetype_.
  tile->setType(tileTypeForLinkType(linkType_));
  return tile;
}
