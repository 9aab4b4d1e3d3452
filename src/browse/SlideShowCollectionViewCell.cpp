/*
 * Shows one slide in layered views that are built on first use and filled by picture loads that
 * finish later. Setting the slide stores it, subscribes the cell in the detail style and runs
 * updateUI(), which builds the layers, fills the texts, starts the loads and lays out. A finished
 * load fades its view in, and prepareForReuse() cancels loads and unsubscribes before the next
 * slide. The style must be set before the slide, because it decides the subscription and is read
 * once when the gradient and the text block are created.
 */
#include "browse/SlideShowCollectionViewCell.h"

#include "browse/CustomSlideShowView.h"
#include "config/ServiceCallDM.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Reachability.h"
#include "playback/VideoManager.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"

using namespace ui;

namespace {
constexpr double kSlideGradientHeight = 215;
}  // namespace

SlideShowCollectionViewCell::SlideShowCollectionViewCell(const Rect& frame) : CollectionViewCell(frame) {
  setBackgroundColor(ZelvorColors::slideshowBackgroundColor());
}

// Loads are registered under the raw address of their image view, so they are cancelled while that
// address is still valid. The members are tested directly because the getters would build a
// missing view.
SlideShowCollectionViewCell::~SlideShowCollectionViewCell() {
  auto loader = net::ImageLoader::sharedLoader();
  if (backgroundImageView_) loader->cancelImageLoadForOwner(backgroundImageView_.get());
  if (sponsorLogoImageView_) loader->cancelImageLoadForOwner(sponsorLogoImageView_.get());
}

// Starts transparent, to be faded in by the load, and sits at index 0 beneath its siblings. On
// brand 1 the overlay is a child of the picture and so fades in with it.
std::shared_ptr<ImageView> SlideShowCollectionViewCell::backgroundImageView() {
  if (!backgroundImageView_) {
    backgroundImageView_ = std::make_shared<ImageView>();
    backgroundImageView_->setContentMode(ViewContentMode::ScaleAspectFill);
    backgroundImageView_->setClipsToBounds(true);
    backgroundImageView_->setAlpha(0);
    insertSubviewAtIndex(backgroundImageView_, 0);
    if (ServiceCallDM::getBrand() == 1) backgroundImageView_->addSubview(overlayView());
  }
  return backgroundImageView_;
}

std::shared_ptr<View> SlideShowCollectionViewCell::overlayView() {
  if (!overlayView_) {
    overlayView_ = std::make_shared<View>();
    overlayView_->setBackgroundColor(ZelvorColors::defaultOverlayColor());
  }
  return overlayView_;
}

std::shared_ptr<GradientView> SlideShowCollectionViewCell::gradientView() {
  if (!gradientView_) {
    gradientView_ = std::make_shared<GradientView>();
    gradientView_->setAlpha(0);
    // The colours are chosen once, at creation, and only when both are defined; other styles keep
    // the gradient view's own.
    if (style_ == SlideShowStyleFeatured) {
      auto second = ZelvorColors::slideshowGradientSecondColor(), first = ZelvorColors::slideshowGradientFirstColor();
      if (second && first) gradientView_->setColors({*second, *first});
    }
    // Asking for the picture through its getter makes sure the view to stack on exists. The logo
    // and the text block do the same with the layer below them, so a call for the topmost builds
    // the whole stack.
    insertSubviewAboveSubview(gradientView_, backgroundImageView());
  }
  return gradientView_;
}

std::shared_ptr<ImageView> SlideShowCollectionViewCell::sponsorLogoImageView() {
  if (!sponsorLogoImageView_) {
    sponsorLogoImageView_ = std::make_shared<ImageView>();
    sponsorLogoImageView_->setBackgroundColor(Color::clearColor());
    sponsorLogoImageView_->setContentMode(ViewContentMode::ScaleToFill);
    sponsorLogoImageView_->setAlpha(0);
    insertSubviewAboveSubview(sponsorLogoImageView_, gradientView());
  }
  return sponsorLogoImageView_;
}

std::shared_ptr<CellDetailsView> SlideShowCollectionViewCell::cellDetailView() {
  if (!cellDetailView_) {
    cellDetailView_ = CellDetailsView::initWithStyle(style_);
    insertSubviewAboveSubview(cellDetailView_, sponsorLogoImageView());
  }
  return cellDetailView_;
}

void SlideShowCollectionViewCell::setSlideDataModel(std::shared_ptr<SlideDataModel> slide) {
  slideDataModel_ = std::move(slide);
  if (style_ == SlideShowStyleDetail && slideDataModel_) {
    // The cast relies on shared_from_this(), so the cell must already be owned by a shared pointer
    // when a slide is set.
    slideDataModel_->addDelegate(std::static_pointer_cast<SlideShowCollectionViewCell>(shared_from_this()));
  }
  updateUI();
}

void SlideShowCollectionViewCell::updateUI() {
  // Build the views in their stacking order before any of them is used.
  backgroundImageView();
  gradientView();
  sponsorLogoImageView();
  // Where the text block is not displayed it is never created here, as its getter is not called.
  if (shouldDisplayCellDetailsView()) cellDetailView()->updateWithSlideDataModel(slideDataModel_);
  updateBackgroundImageWithQuality(getCurrentImageQualitySetting());
  requestSponsorLogo();
  setNeedsLayout();
  layoutIfNeeded();
}

// False for one combination only, the featured style on brand 1.
bool SlideShowCollectionViewCell::shouldDisplayCellDetailsView() const {
  return !(ServiceCallDM::getBrand() == 1 && style_ == SlideShowStyleFeatured);
}

bool SlideShowCollectionViewCell::slideDataModelHasLabelsToShow() const {
  return slideDataModel_ && (!slideDataModel_->text().empty() || !slideDataModel_->text2().empty());
}

unsigned long SlideShowCollectionViewCell::getCurrentImageQualitySetting() const {
  auto videos = VideoManager::instance();
  // Without Wi-Fi the cellular setting applies, and that includes having no connection at all.
  long quality = net::Reachability::sharedManager()->isReachableViaWiFi() ? videos->getImageQualityWifi()
                                                                          : videos->getImageQualityCell();
  return static_cast<unsigned long>(quality);
}

// Takes the first picture whose quality matches and ignores the rest. If none matches, no load
// starts and backgroundURL_ stays as it was. The address is recorded when the load is requested,
// not when the picture arrives.
void SlideShowCollectionViewCell::updateBackgroundImageWithQuality(unsigned long quality) {
  if (!slideDataModel_ || !slideDataModel_->images()) return;
  for (const auto& image : *slideDataModel_->images()) {
    if (!image) continue;
    if (static_cast<unsigned long>(VideoManager::qualityTypeFromString(image->imageQuality())) != quality) continue;
    setImageToImageViewFromURL(backgroundImageView(), image->imageURL());
    backgroundURL_ = image->imageURL();
    return;
  }
}

// A slide without sponsor data passes an empty optional on, which starts no load. In the detail
// style the logo can still come through the delegate call below.
void SlideShowCollectionViewCell::requestSponsorLogo() {
  std::optional<std::string> url;
  if (slideDataModel_ && slideDataModel_->slideAdsDataModel()) url = slideDataModel_->slideAdsDataModel()->sponsorLogoURL();
  setImageToImageViewFromURL(sponsorLogoImageView(), url);
  if (ServiceCallDM::getBrand() == 2) {
    CompositeRoundCorners::roundCornersWithRadius(*sponsorLogoImageView(), CompositeRoundCorners::CompositeCornerAll, 6);
  }
}

void SlideShowCollectionViewCell::slideDataModelLoadedSlideSponsorDataModel(
    const std::shared_ptr<SlideDataModel>&, const std::shared_ptr<SlideSponsorDataModel>& sponsor) {
  if (sponsor) setImageToImageViewFromURL(sponsorLogoImageView(), sponsor->sponsorLogoURL());
}

void SlideShowCollectionViewCell::setImageToImageViewFromURL(const std::shared_ptr<ImageView>& imageView,
                                                           const std::optional<std::string>& url) {
  if (!imageView || !url || url->empty()) return;
  net::UrlRequest request;
  request.url = *url;
  // The load may finish after the cell or the view is gone. Weak pointers keep the callback from
  // extending their lives and let it stop quietly when either has expired.
  std::weak_ptr<SlideShowCollectionViewCell> weakCell =
      std::static_pointer_cast<SlideShowCollectionViewCell>(shared_from_this());
  std::weak_ptr<ImageView> weakView = imageView;
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      imageView.get(), request,
      [weakCell, weakView](const std::shared_ptr<const platform::Bitmap>& bitmap,
                           const std::optional<platform::HttpUrlResponse>&) {
        auto cell = weakCell.lock();
        auto view = weakView.lock();
        if (!cell || !view || !bitmap) return;
        view->setImage(std::make_shared<Image>(bitmap, 2));
        // In the detail style the texts stand in until a picture arrives. The first one to load,
        // background or logo, sends them behind it.
        if (cell->style_ == SlideShowStyleDetail) cell->hideLabels();
        View::animateWithDurationAnimations(kImageFadeDuration, [weakView] {
          if (auto v = weakView.lock()) v->setAlpha(1);
        });
        // The gradient exists to back the texts, so it stays transparent for a slide without any.
        // It is set outside the animation block and appears at once while the picture fades in.
        if (cell->style_ != SlideShowStyleDetail && cell->slideDataModelHasLabelsToShow()) cell->gradientView()->setAlpha(1);
      },
      [](const platform::Error&) {});  // a failed picture leaves the view as it is
}

// The text block is not hidden but moved beneath the picture, which covers it.
void SlideShowCollectionViewCell::hideLabels() {
  if (cellDetailView_) sendSubviewToBack(cellDetailView_);
}

// Loads are cancelled before the pictures are cleared, so that one still under way for the former
// slide does not fill the reused cell. The slide itself is kept, and slideDataModel() returns it
// until the next one is set.
void SlideShowCollectionViewCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  auto loader = net::ImageLoader::sharedLoader();
  if (backgroundImageView_) {
    loader->cancelImageLoadForOwner(backgroundImageView_.get());
    backgroundImageView_->setImage(nullptr);
  }
  if (sponsorLogoImageView_) {
    loader->cancelImageLoadForOwner(sponsorLogoImageView_.get());
    sponsorLogoImageView_->setImage(nullptr);
  }
  if (gradientView_) gradientView_->setAlpha(0);
  if (shouldDisplayCellDetailsView() && cellDetailView_) cellDetailView_->resetContent();
  // Done in every style, although only the detail style subscribes.
  if (slideDataModel_) {
    slideDataModel_->removeDelegate(std::static_pointer_cast<SlideShowCollectionViewCell>(shared_from_this()));
  }
}

// Reads the members instead of the getters, so a layout pass never creates a view.
void SlideShowCollectionViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  const Rect b = bounds();
  if (backgroundImageView_) backgroundImageView_->setFrame(b);
  // The overlay is a child of the picture, so it takes the picture's bounds, which the line above
  // has just updated.
  if (overlayView_ && backgroundImageView_) overlayView_->setFrame(backgroundImageView_->bounds());
  // A strip along the bottom edge: in a cell 500 high it starts at 285 and is 215 tall. In a cell
  // lower than 215 the start is negative and the strip reaches above the top.
  if (gradientView_) gradientView_->setFrame({0, b.height() - kSlideGradientHeight, b.width(), kSlideGradientHeight});
  if (sponsorLogoImageView_) {
    if (DeviceUtility::isTablet()) {
      sponsorLogoImageView_->setFrame({b.width() - kTabletSponsorLogoInset - kTabletSponsorLogoWidth,
                                      b.height() - 30 - kTabletSponsorLogoHeight, kTabletSponsorLogoWidth,
                                      kTabletSponsorLogoHeight});
    } else if (style_ == SlideShowStyleDetail && ServiceCallDM::getBrand() == 0) {
      // Bottom right on this brand's phone detail pages: with a height of 300 the logo's top is at
      // 300 - 15 - 29 = 256. Other phone cells place it at the top right instead.
      sponsorLogoImageView_->setFrame({b.width() - kPhoneSponsorLogoInset - 145, b.height() - 15 - 29, 145, 29});
    } else {
      sponsorLogoImageView_->setFrame({b.width() - kPhoneSponsorLogoInset - 145, kPhoneSponsorLogoTop, 145, 29});
    }
    // Off the edge, the badge has all four corners rounded on the brand that rounds them.
    if (ServiceCallDM::getBrand() == 2) {
      CompositeRoundCorners::roundCornersWithRadius(*sponsorLogoImageView_, CompositeRoundCorners::CompositeCornerAll, 6);
    }
  }
  if (cellDetailView_ && shouldDisplayCellDetailsView()) cellDetailView_->setFrame(b);
}
