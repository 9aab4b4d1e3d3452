/*
 * Builds a picker's header from a shared label and one further view, a clip container or a
 * picture, stacked so that the constraints run unbroken from top to bottom edge. In the three
 * kinds, addSubviews first puts both views into the header and then calls layoutView, which
 * updateConstraints repeats later; constraints are remade each time, so repeating it is harmless.
 * The base class builds the label from text, colour and font that the kinds provide. The
 * in-context kind also receives picker data afterwards, which settles its text, reveals the label
 * and starts loading the artwork.
 */
#include "signin/MVPDPickerCollectionViewHeader.h"

#include "config/ServiceCallDM.h"
#include "platform/foundation/Url.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "playback/VideoManager.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <stdexcept>

namespace {

// The noreturn mark lets the base methods with a result consist of this call alone, without a
// return statement.
[[noreturn]] void headerMustOverride(const char* operation) {
  throw std::logic_error(std::string("You must override ") + operation + " in a subclass");
}

}  // namespace

bool MVPDPickerCollectionViewHeader::isTablet() { return DeviceUtility::isTablet(); }

// On a phone, "get more full episodes" with "more" becomes "get more", a line break, then "full
// episodes". The search is for plain characters, not whole words, so `after` would also match the
// end of a longer word; check the first match when changing a text.
std::string MVPDPickerCollectionViewHeader::phoneBreak(const std::string& text, const std::string& after) {
  if (isTablet()) return text;
  auto at = text.find(after + " ");
  if (at == std::string::npos) return text;
  std::string out = text;
  // Overwrites the blank that find matched, so the index is in range and the length stays the
  // same.
  out[at + after.size()] = '\n';
  return out;
}

// Asks the kind for text, colour and font through virtual calls, once, at first use. It must not
// be called from a constructor, where the base versions would answer and throw.
std::shared_ptr<ui::Label> MVPDPickerCollectionViewHeader::headerLabel() {
  if (!headerLabel_) {
    headerLabel_ = std::make_shared<ui::Label>();
    headerLabel_->setAdjustsFontSizeToFitWidth(true);
    headerLabel_->setText(headerLabelText());
    headerLabel_->setTextAlignment(ui::TextAlignment::Center);
    if (auto colour = headerLabelTextColor()) headerLabel_->setTextColor(*colour);
    // Two lines on a phone leave room for the break that phoneBreak puts in; a tablet gets the
    // unbroken text on one line.
    headerLabel_->setNumberOfLines(isTablet() ? 1 : 2);
    headerLabel_->setFont(headerLabelFont());
  }
  return headerLabel_;
}

void MVPDPickerCollectionViewHeader::addSubviews() { addSubview(headerLabel()); }
void MVPDPickerCollectionViewHeader::layoutView() { layoutHeaderLabel(); }
// These base versions only throw. A plain base header fails already in create<T>(), when
// addSubviews builds the label and asks for its text.
void MVPDPickerCollectionViewHeader::layoutHeaderLabel() { headerMustOverride("layoutHeaderLabel"); }
std::string MVPDPickerCollectionViewHeader::headerLabelText() { headerMustOverride("headerLabelText"); }
std::optional<ui::Color> MVPDPickerCollectionViewHeader::headerLabelTextColor() { headerMustOverride("headerLabelTextColor"); }
std::shared_ptr<ui::Font> MVPDPickerCollectionViewHeader::headerLabelFont() { headerMustOverride("headerLabelFont"); }

void MVPDPickerCollectionViewHeader::updateConstraints() {
  layoutView();
  ui::View::updateConstraints();
}

// ---- Settings: text above the intro clip ----

std::shared_ptr<ui::View> SettingsMVPDPickerCollectionViewHeader::playerContainerView() {
  if (!playerContainerView_) {
    playerContainerView_ = std::make_shared<ui::View>();
    playerContainerView_->setBackgroundColor(ui::Color::blackColor());
    if (ServiceCallDM::getBrand() == 2) {
      playerContainerView_->layer()->setCornerRadius(6);
      // The player view fills the container as a subview, so the rounded corners show only if the
      // container clips its content.
      playerContainerView_->layer()->setMasksToBounds(true);
    }
  }
  return playerContainerView_;
}

void SettingsMVPDPickerCollectionViewHeader::setMVPDPickerCollectionViewHeaderPlayerView(std::shared_ptr<ui::View> view) {
  playerView_ = std::move(view);
  if (playerView_) {
    playerView_->removeFromSuperview();
    playerContainerView()->addSubview(playerView_);
  }
  // Comes after addSubview because layoutMVPDPlayerView skips a view that has no superview.
  layoutView();
}

void SettingsMVPDPickerCollectionViewHeader::addSubviews() {
  MVPDPickerCollectionViewHeader::addSubviews();
  addSubview(playerContainerView());
  // Needs both views in the header, as the constraints tie them to it and to each other.
  layoutView();
}

void SettingsMVPDPickerCollectionViewHeader::layoutView() {
  layoutHeaderLabel();
  layoutPlayerContainerView();
  layoutMVPDPlayerView();
}

void SettingsMVPDPickerCollectionViewHeader::layoutHeaderLabel() {
  // In a header 375 points wide the phone text gets 375 - 28 = 347 points; at 768 the tablet text
  // gets 768 - 240 = 528.
  double side = isTablet() ? 120 : 14;
  auto self = shared_from_this();
  ui::ConstraintMaker::remakeConstraints(headerLabel(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::top(self)).offset(10);
    // Inside the header by the margin on each side: pushed outwards, the text would run off the screen.
    m.left().equalTo(ui::LayoutAnchor::left(self)).offset(side);
    m.right().equalTo(ui::LayoutAnchor::right(self)).offset(-side);
  });
}

// The phone branch measures in the coordinate space that does not turn with the device, so the
// clip keeps its portrait width on a phone held sideways. A 375-point phone gives 349; a tablet
// gives 804 at 1024 and 548 at 768.
double SettingsMVPDPickerCollectionViewHeader::playerWidth() {
  auto screen = ui::Screen::mainScreen();
  if (isTablet()) return screen->bounds().size.width - 220;
  return screen->fixedCoordinateSpaceBounds().size.width - 26;
}

void SettingsMVPDPickerCollectionViewHeader::layoutPlayerContainerView() {
  double width = playerWidth();
  auto self = shared_from_this();
  auto label = headerLabel();
  ui::ConstraintMaker::remakeConstraints(playerContainerView(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(label)).offset(isTablet() ? 10 : 18);
    m.centerX().equalTo(self);
    m.width().equalTo(width);
    // Keeps the clip at 16:9: a width of 349 gives a height of about 196.
    m.height().equalTo(width * 0.5625);
    // Closes the chain from top to bottom. With the height fixed above, the label's height is the
    // one part of the header's height that depends on the text.
    m.bottom().equalTo(ui::LayoutAnchor::bottom(self)).offset(isTablet() ? -2 : -1);
  });
}

void SettingsMVPDPickerCollectionViewHeader::layoutMVPDPlayerView() {
  // addSubviews lays out before a player has been handed over, so a missing view is a normal case
  // here. The edges also need a superview to bind to.
  if (!playerView_ || !playerView_->superview()) return;
  ui::ConstraintMaker::remakeConstraints(playerView_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
}

std::string SettingsMVPDPickerCollectionViewHeader::headerLabelText() {
  return phoneBreak("Grab a grown-up to sign in and get more full episodes and games. It's easy and free.*", "more");
}
std::optional<ui::Color> SettingsMVPDPickerCollectionViewHeader::headerLabelTextColor() {
  return ZelvorColors::settingsMVPDLabelFontColor();
}
std::shared_ptr<ui::Font> SettingsMVPDPickerCollectionViewHeader::headerLabelFont() {
  return ZelvorFonts::settingsMVPDHeaderLabelFont();
}

// ---- In-context: artwork above the text ----

std::shared_ptr<ui::ImageView> ContextMVPDPickerCollectionViewHeader::headerImageView() {
  if (!headerImageView_) {
    headerImageView_ = std::make_shared<ui::ImageView>();
    headerImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
  }
  return headerImageView_;
}

void ContextMVPDPickerCollectionViewHeader::addSubviews() {
  MVPDPickerCollectionViewHeader::addSubviews();
  // The text waits for the artwork reply, which may change it.
  headerLabel()->setHidden(true);
  addSubview(headerImageView());
  layoutView();
}

// The label may be laid out before the picture it hangs from: headerImageView() builds the picture
// on demand, and the order in which the constraints are made does not matter.
void ContextMVPDPickerCollectionViewHeader::layoutView() {
  layoutHeaderLabel();
  layoutHeaderImageView();
}

void ContextMVPDPickerCollectionViewHeader::layoutHeaderImageView() {
  // A fixed square, independent of the image, so the header keeps its height when the artwork
  // arrives later or not at all.
  double side = isTablet() ? 163 : 150;
  auto self = shared_from_this();
  ui::ConstraintMaker::remakeConstraints(headerImageView(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::top(self)).offset(isTablet() ? 30 : 10);
    m.centerX().equalTo(self);
    m.width().equalTo(side);
    m.height().equalTo(side);
  });
}

void ContextMVPDPickerCollectionViewHeader::layoutHeaderLabel() {
  // Used both above and below the label. The header's height is therefore the label's plus 10 +
  // 150 + 15 + 15 = 190 on a phone, or 30 + 163 + 20 + 20 = 233 on a tablet.
  double gap = isTablet() ? 20 : 15;
  auto self = shared_from_this();
  auto image = headerImageView();
  ui::ConstraintMaker::remakeConstraints(headerLabel(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(image)).offset(gap);
    m.left().equalTo(ui::LayoutAnchor::left(self)).offset(13);
    m.right().equalTo(ui::LayoutAnchor::right(self)).offset(-13);
    m.bottom().equalTo(ui::LayoutAnchor::bottom(self)).offset(-gap);
  });
}

std::string ContextMVPDPickerCollectionViewHeader::headerLabelText() {
  return phoneBreak("Grab a grown-up to sign in and get more games. It's easy and free.*", "and");
}
std::optional<ui::Color> ContextMVPDPickerCollectionViewHeader::headerLabelTextColor() {
  return ZelvorColors::contextMVPDLabelFontColor();
}
std::shared_ptr<ui::Font> ContextMVPDPickerCollectionViewHeader::headerLabelFont() {
  return ZelvorFonts::contextMVPDHeaderLabelFont();
}

void ContextMVPDPickerCollectionViewHeader::setPickerDataModelWithData(const platform::Value& data) {
  auto model = PickerDataModel::initWithDictionary(data);
  // A model without a type equals neither string and keeps the text about games.
  if (model->type == std::optional<std::string>("marketing") || model->type == std::optional<std::string>("dynamic"))
    headerLabel()->setText(kEpisodesText);
  // Done before the address is looked up, so the text shows even when there is no artwork or the
  // load fails.
  headerLabel()->setHidden(false);
  auto url = imageURLForPickerDataModel(*model);
  if (!url) return;
  net::UrlRequest request;
  request.url = *url;
  auto image = headerImageView();
  // The reply can come after the header is gone; a weak pointer keeps the pending load from
  // holding the picture view alive.
  std::weak_ptr<ui::ImageView> weakImage = image;
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      image.get(), request,
      [weakImage](const std::shared_ptr<const platform::Bitmap>& bitmap, const std::optional<platform::HttpUrlResponse>&) {
        auto view = weakImage.lock();
        if (!view || !bitmap) return;
        view->setImage(std::make_shared<ui::Image>(bitmap, 2));
        // The border is set along with the image, so an empty artwork area has no frame around it.
        if (ServiceCallDM::getBrand() == 1) {
          if (auto colour = ZelvorColors::tileBorderColor()) view->layer()->setBorderColor(*colour);
          view->layer()->setBorderWidth(isTablet() ? 3 : 1);
        }
      },
      [](const platform::Error&) {});  // the artwork area stays empty; the text is shown
}

// The first entry that passes every test wins. Given a square picture of another quality, a
// picture of another type in the wanted quality, and a square one in the wanted quality, the third
// is chosen; without the third, the fallback returns the first.
std::optional<std::string> ContextMVPDPickerCollectionViewHeader::imageURLForPickerDataModel(const PickerDataModel& model) {
  if (model.images.empty()) return std::nullopt;
  auto video = VideoManager::instance();
  bool wifi = net::Reachability::sharedManager()->isReachableViaWiFi();
  long wanted = wifi ? video->getImageQualityWifi() : video->getImageQualityCell();
  for (const auto& image : model.images) {
    if (!image || VideoManager::qualityTypeFromString(image->imageQuality()) != wanted) continue;
    if (image->imageType() != "v5-square-mvpd") continue;
    // An address that does not parse or has no scheme is passed over, and the search goes on.
    if (auto url = platform::Url::fromString(image->imageURL()); url && !url->scheme().empty()) return image->imageURL();
  }
  // The fallback checks neither quality, type nor address, but a null first entry still gives
  // nullopt.
  return model.images.front() ? std::optional<std::string>(model.images.front()->imageURL()) : std::nullopt;
}

// ---- Live: a fixed logo above the text ----

std::shared_ptr<ui::ImageView> LiveMVPDPickerCollectionViewHeader::headerImageView() {
  if (!headerImageView_) {
    headerImageView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("MVPDLogoImage"));
    // Fits the whole logo inside its square, unlike the in-context artwork, which fills the square
    // and may lose its edges.
    headerImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
  }
  return headerImageView_;
}

void LiveMVPDPickerCollectionViewHeader::addSubviews() {
  MVPDPickerCollectionViewHeader::addSubviews();
  addSubview(headerImageView());
  layoutView();
}

void LiveMVPDPickerCollectionViewHeader::layoutView() {
  layoutHeaderLabel();
  layoutHeaderImageView();
}

void LiveMVPDPickerCollectionViewHeader::layoutHeaderImageView() {
  double side = isTablet() ? 107 : 94;
  auto self = shared_from_this();
  ui::ConstraintMaker::remakeConstraints(headerImageView(), [&](ui::ConstraintMaker& m) {
    // The fixed parts of the height add up to 50 + 94 + 15 + 15 = 174 on a phone and 91 + 107 + 20
    // + 20 = 238 on a tablet; the label's height comes on top.
    m.top().equalTo(ui::LayoutAnchor::top(self)).offset(isTablet() ? 91 : 50);
    m.centerX().equalTo(self);
    m.width().equalTo(side);
    m.height().equalTo(side);
  });
}

void LiveMVPDPickerCollectionViewHeader::layoutHeaderLabel() {
  double gap = isTablet() ? 20 : 15;
  auto self = shared_from_this();
  auto image = headerImageView();
  ui::ConstraintMaker::remakeConstraints(headerLabel(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(image)).offset(gap);
    if (isTablet()) {
      // One line on a tablet, shrunk to fit: across the whole screen it ran from edge to edge, so it keeps
      // to the column of the picker's buttons (662 points) below it.
      m.centerX().equalTo(self);
      m.width().lessThanOrEqualTo(662.0);
      // Below required priority so that the side margins can win: a header 1024 points wide gives
      // the full 662, while one of 600 gives 600 - 26 = 574 without conflicting constraints.
      m.width().equalTo(662.0).priorityHigh();
      m.left().greaterThanOrEqualTo(ui::LayoutAnchor::left(self)).offset(13);
      m.right().lessThanOrEqualTo(ui::LayoutAnchor::right(self)).offset(-13);
    } else {
      m.left().equalTo(ui::LayoutAnchor::left(self)).offset(13);
      m.right().equalTo(ui::LayoutAnchor::right(self)).offset(-13);
    }
    m.bottom().equalTo(ui::LayoutAnchor::bottom(self)).offset(-gap);
  });
}

// The phone's first line ends at "sign in"; "sign" itself does not match, because its "i" is
// followed by "g".
std::string LiveMVPDPickerCollectionViewHeader::headerLabelText() {
  return phoneBreak("Grab a grown-up to sign in and watch live TV. It's easy and free.*", "in");
}
std::optional<ui::Color> LiveMVPDPickerCollectionViewHeader::headerLabelTextColor() {
  return ZelvorColors::liveMVPDHeaderLabelFontColor();
}
std::shared_ptr<ui::Font> LiveMVPDPickerCollectionViewHeader::headerLabelFont() {
  return ZelvorFonts::liveMVPDHeaderLabelFont();
}
