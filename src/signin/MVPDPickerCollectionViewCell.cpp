/*
 * Fills a provider tile from its record and keeps it right while logos arrive late and cells are
 * reused. Set-up first ends whatever the cell waited for, then picks one of three paths by the
 * record's id: the two special tiles with fixed texts, or a provider, whose logo is loaded and
 * whose name is shown when no logo can be had. Each path ends in one of the two place methods,
 * which show either the picture or the label and hide the other. A generation counter, raised on
 * every set-up and reuse, decides whether a finished load may still touch the cell.
 */
#include "signin/MVPDPickerCollectionViewCell.h"

#include "platform/foundation/Url.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "signin/DistributorDataModel.h"

#include <cctype>

namespace {

// Works byte by byte, so in the default C locale only ASCII letters change and the bytes of a
// UTF-8 "é" stay as they are. The cast to unsigned char is needed because toupper is undefined for
// negative values.
std::string upperCased(const std::string& text) {
  std::string out = text;
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

MVPDPickerCollectionViewCell::~MVPDPickerCollectionViewCell() {
  // Loads are keyed by the image view's address, so the load must be cancelled before that view
  // goes. The field is tested directly because the getter would create a view here.
  if (distributorImageView_) net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(distributorImageView_.get());
}

std::shared_ptr<ui::ImageView> MVPDPickerCollectionViewCell::distributorImageView() {
  if (!distributorImageView_) {
    distributorImageView_ = std::make_shared<ui::ImageView>();
    distributorImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    contentView()->addSubview(distributorImageView_);
  }
  return distributorImageView_;
}

std::shared_ptr<ui::Label> MVPDPickerCollectionViewCell::distributorLabel() {
  if (!distributorLabel_) {
    distributorLabel_ = std::make_shared<ui::Label>();
    distributorLabel_->setAdjustsFontSizeToFitWidth(true);
    distributorLabel_->setTextAlignment(ui::TextAlignment::Center);
    if (auto colour = ZelvorColors::defaultBrandColor()) distributorLabel_->setTextColor(*colour);
    distributorLabel_->setFont(distributorLabelFont_);
    distributorLabel_->sizeToFit();
    contentView()->addSubview(distributorLabel_);
  }
  return distributorLabel_;
}

void MVPDPickerCollectionViewCell::setupCellWithDistributorDataModelAndDistributorLabelFont(
    const std::shared_ptr<DistributorDataModel>& model, std::shared_ptr<ui::Font> font) {
  // Stored before the first distributorLabel() call below, because the label takes its font from
  // this field when it is made.
  distributorLabelFont_ = std::move(font);
  setBackgroundColor(ui::Color::clearColor());
  contentView()->setBackgroundColor(ui::Color::whiteColor());
  contentView()->setIsAccessibilityElement(true);
  // A reused tile reads out nothing of the provider it showed before.
  contentView()->setAccessibilityValue("");
  // Whatever the cell showed or waited for before is over.
  ++loadGeneration_;
  net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(distributorImageView().get());
  shownProviderId_ = model ? model->idName : std::nullopt;
  // A null model or one without an id gives an empty string, which matches neither special id and
  // falls through to the provider path.
  std::string id = model && model->idName ? *model->idName : std::string();
  auto content = contentView();
  if (id == kMoreProvidersId) {
    content->setAccessibilityHint("Double tap to browse from an additional list of providers.");
    content->setAccessibilityLabel("More Providers");
    distributorLabel()->setText("MORE PROVIDERS");
    placeDistributorLabel();
    return;
  }
  if (id == kGetStartedId) {
    content->setAccessibilityHint("Tap to sign in to your TV provider.");
    content->setAccessibilityLabel("Get Started");
    distributorLabel()->setText("GET STARTED");
    placeDistributorLabel();
    return;
  }
  // Read out as a provider, then its name as the tile's value: a screen reader (and a script) tells the tiles
  // apart by the value.
  content->setAccessibilityLabel("Provider");
  content->setAccessibilityHint("Double tap to sign in");
  content->setAccessibilityValue(model && model->name ? *model->name : std::string());
  std::optional<platform::Url> url;
  if (model && model->selectorThumbURL) url = platform::Url::fromString(*model->selectorThumbURL);
  // Text that parses but has no scheme cannot be fetched, so it counts as no logo.
  if (!url || url->scheme().empty()) {
    // No logo (a provider without a selector thumbnail, of any tier): its name stands in for it.
    showNameOf(model);
    return;
  }
  net::UrlRequest request;
  request.url = url->absoluteString();
  auto weak = std::weak_ptr<MVPDPickerCollectionViewCell>(
      std::static_pointer_cast<MVPDPickerCollectionViewCell>(shared_from_this()));
  unsigned long generation = loadGeneration_;
  // Returns the cell only if it is alive and in the generation the load began in. A first set-up
  // makes the counter 1 and the load keeps 1; reuse makes it 2 and the next set-up 3, so the old
  // answer compares 1 with 3 and is dropped.
  auto stillShowing = [weak, generation]() -> std::shared_ptr<MVPDPickerCollectionViewCell> {
    auto self = weak.lock();
    return self && self->loadGeneration_ == generation ? self : nullptr;
  };
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      distributorImageView().get(), request,
      [stillShowing, model](const std::shared_ptr<const platform::Bitmap>& bitmap,
                            const std::optional<platform::HttpUrlResponse>&) {
        auto self = stillShowing();
        if (!self) return;
        // A load may finish without a picture; that ends like a failed one, with the name.
        if (!bitmap) {
          self->showNameOf(model);
          return;
        }
        self->distributorImageView()->setImage(std::make_shared<ui::Image>(bitmap, 2));
        self->placeDistributorImageView();
      },
      [stillShowing, model](const platform::Error&) {
        if (auto self = stillShowing()) self->showNameOf(model);
      });
}

// A record without a name leaves the label empty.
void MVPDPickerCollectionViewCell::showNameOf(const std::shared_ptr<DistributorDataModel>& model) {
  distributorLabel()->setText(upperCased(model && model->name ? *model->name : std::string()));
  placeDistributorLabel();
}

void MVPDPickerCollectionViewCell::placeDistributorImageView() {
  distributorLabel()->setHidden(true);
  auto image = distributorImageView();
  image->setHidden(false);
  auto content = contentView();
  // Remaking replaces the constraints of an earlier placement, so repeated set-ups do not pile up
  // conflicting ones.
  ui::ConstraintMaker::remakeConstraints(image, [&](ui::ConstraintMaker& m) {
    m.center().equalTo(content);
    // A tablet's tiles are three a row and small: half a tile drew a logo's name at a few points, beside the
    // names of other tiles in large capitals. There a logo takes the width a name takes.
    m.width().equalTo(content).multipliedBy(DeviceUtility::isTablet() ? 0.9 : 0.5);
    m.height().equalTo(content);
  });
}

void MVPDPickerCollectionViewCell::placeDistributorLabel() {
  distributorImageView()->setHidden(true);
  auto label = distributorLabel();
  label->setHidden(false);
  auto content = contentView();
  // The label spans nine tenths of the tile, 270 points of a 300-point one; longer names shrink to
  // fit, as set when the label is made.
  ui::ConstraintMaker::remakeConstraints(label, [&](ui::ConstraintMaker& m) {
    m.centerX().equalTo(content);
    m.centerY().equalTo(content).offset(2);
    m.width().equalTo(content).multipliedBy(0.9);
    m.height().equalTo(content);
  });
}

void MVPDPickerCollectionViewCell::prepareForReuse() {
  ui::CollectionViewCell::prepareForReuse();
  // Raised as well as cancelling, so an answer that still gets through finds a newer generation.
  ++loadGeneration_;
  if (distributorImageView_) {
    net::ImageLoader::sharedLoader()->cancelImageLoadForOwner(distributorImageView_.get());
    distributorImageView_->setImage(nullptr);
  }
  if (distributorLabel_) distributorLabel_->setText("");
  shownProviderId_.reset();
  layer()->setMask(nullptr);
}

void MVPDPickerCollectionViewCell::adjustContentView() {
  auto content = contentView();
  auto self = shared_from_this();
  ui::ConstraintMaker::remakeConstraints(content, [&](ui::ConstraintMaker& m) {
    // The content starts one point below the cell's top edge, so a 70-point cell has 69 points of
    // content.
    m.top().equalTo(self).offset(1);
    m.left().right().bottom().equalTo(self);
  });
}

void MVPDPickerCollectionViewCell::updateConstraints() {
  // The content view's constraints are remade before the base class does its own pass.
  adjustContentView();
  ui::CollectionViewCell::updateConstraints();
}
