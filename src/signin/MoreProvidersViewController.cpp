/*
 * Shows the providers that are not in the picker's grid as a searchable list, with a back button
 * and, in the context kind, a close button. The full list is kept beside a filtered copy; the
 * search field rebuilds the copy, and the rows, counts and taps read from it. The heading and
 * search field form one view that is moved into the header of section 0, while the rows are in
 * section 1. Views are built on first use, added in viewDidLoad and constrained in layoutView.
 * Taps and choices go to the delegate, which decides what happens next.
 */
#include "signin/MoreProvidersViewController.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"
#include "signin/DistributorDataModel.h"
#include "signin/PickerViews.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// Lowers ASCII letters and leaves bytes of 0x80 and above alone, so multi-byte UTF-8 characters
// stay intact. Accented letters therefore match in the same case only.
std::string asciiLower(std::string s) {
  for (auto& c : s)
    if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---- Row ----

std::shared_ptr<ui::Label> MoreProvidersCollectionViewCell::distributorLabel() {
  if (!distributorLabel_) {
    distributorLabel_ = std::make_shared<ui::Label>();
    distributorLabel_->setTextAlignment(ui::TextAlignment::Left);
    // A brand may have no colour; the label then keeps its default.
    if (auto colour = ZelvorColors::defaultBrandColor()) distributorLabel_->setTextColor(*colour);
    distributorLabel_->setFont(ZelvorFonts::moreProviderCellFont());
  }
  return distributorLabel_;
}

void MoreProvidersCollectionViewCell::setupCellWithDistributorDataModel(const std::shared_ptr<DistributorDataModel>& model) {
  setBackgroundView(nullptr);
  contentView()->setBackgroundColor(ui::Color::whiteColor());
  // A null model or one without a name gives an empty row rather than a failure.
  distributorLabel()->setText(model && model->name ? *model->name : std::string());
  // The label is added on each setup because prepareForReuse takes it out. It must be in the
  // content view before its edges are tied to its superview.
  contentView()->addSubview(distributorLabel());
  layoutDistributorLabel();
}

void MoreProvidersCollectionViewCell::layoutDistributorLabel() {
  double inset = DeviceUtility::isTablet() ? 41 : 29;
  ui::ConstraintMaker::remakeConstraints(distributorLabel(), [&](ui::ConstraintMaker& m) {
    m.edges().equalToSuperview().insets({0, inset, 0, 0});
  });
}

void MoreProvidersCollectionViewCell::prepareForReuse() {
  ui::CollectionViewCell::prepareForReuse();
  // A cell that was never set up has no label yet; going through the accessor here would create
  // one for nothing.
  if (!distributorLabel_) return;
  distributorLabel_->setText("");
  distributorLabel_->removeFromSuperview();
}

// ---- List ----

bool MoreProvidersViewController::isTablet() { return DeviceUtility::isTablet(); }

// Replaces both lists, which drops a running search. It does not reload the collection view;
// viewWillAppear does that when the screen is shown.
void MoreProvidersViewController::setDistributorDataModels(std::vector<std::shared_ptr<DistributorDataModel>> models) {
  all_ = std::move(models);
  filtered_ = all_;
}

std::shared_ptr<ui::Button> MoreProvidersViewController::moreProvidersCloseButton() {
  if (!closeButton_) {
    // The controller owns the button and the button owns its handler, so a strong pointer in the
    // handler would keep the controller alive for good. The weak one is turned into a strong one
    // for the length of a tap.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    closeButton_ = PickerViews::closeButton(this, [weak] {
      if (auto s = std::dynamic_pointer_cast<MoreProvidersViewController>(weak.lock())) s->closeButtonTapped();
    });
  }
  return closeButton_;
}

std::shared_ptr<ui::Button> MoreProvidersViewController::moreProvidersBackButton() {
  if (!backButton_) {
    backButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    backButton_->setContentMode(ui::ViewContentMode::BottomRight);
    backButton_->setImageForState(moreProvidersBackButtonImage(), ui::ControlStateNormal);
    backButton_->setAccessibilityLabel("Back");
    // Weak for the same reason as in the close button: button and controller would otherwise hold
    // each other.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    backButton_->addTargetActionForControlEvents(
        this, [weak](ui::Control&) {
          if (auto s = std::dynamic_pointer_cast<MoreProvidersViewController>(weak.lock())) s->backButtonTapped();
        },
        ui::ControlEventTouchUpInside);
  }
  return backButton_;
}

std::shared_ptr<ui::CollectionView> MoreProvidersViewController::moreProvidersCollectionView() {
  if (!collectionView_) {
    collectionView_ = PickerViews::clearCollectionView(self());
    collectionView_->registerClassForCellWithReuseIdentifier<MoreProvidersCollectionViewCell>(kCellIdentifier);
    // The header class is a plain empty view; it serves as a host into which the shared heading
    // view is moved.
    collectionView_->registerClassForSupplementaryViewOfKindWithReuseIdentifier<ui::CollectionReusableView>(
        ui::kCollectionElementKindSectionHeader, kHeaderIdentifier);
  }
  return collectionView_;
}

std::shared_ptr<ui::Label> MoreProvidersViewController::moreProvidersHeaderLabel() {
  if (!headerLabel_) {
    headerLabel_ = std::make_shared<ui::Label>();
    headerLabel_->setText("MORE PROVIDERS");
    headerLabel_->setAdjustsFontSizeToFitWidth(true);
    headerLabel_->setTextAlignment(ui::TextAlignment::Center);
    if (auto colour = moreProvidersHeaderLabelTextColor()) headerLabel_->setTextColor(*colour);
    headerLabel_->setFont(ZelvorFonts::moreProviderHeaderFont());
  }
  return headerLabel_;
}

std::shared_ptr<ui::SearchBar> MoreProvidersViewController::moreProvidersSearchBar() {
  if (!searchBar_) {
    searchBar_ = std::make_shared<ui::SearchBar>();
    searchBar_->setBarTintColor(ui::Color::whiteColor());
    searchBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self()));
    searchBar_->setPlaceholder("search");
    searchBar_->setTranslucent(false);
    searchBar_->setPositionAdjustmentForSearchBarIcon({isTablet() ? 24.0 : 12.0, 0}, ui::SearchBarIcon::Search);
    auto field = searchBar_->searchField();
    auto font = ZelvorFonts::moreProviderSearchBarFont();
    // Font and colour are both optional, and the field keeps its defaults without them.
    if (font) field->setFont(font);
    if (auto colour = ZelvorColors::defaultBrandColor()) field->setTextColor(*colour);
    searchBar_->layer()->setBorderColor(ui::Color::whiteColor());
    searchBar_->layer()->setBorderWidth(1);
  }
  return searchBar_;
}

// Built once and kept for the controller's life, so the search field keeps its text when the
// collection view swaps the view around it.
std::shared_ptr<ui::View> MoreProvidersViewController::moreProvidersCollectionViewHeader() {
  if (!header_) {
    header_ = std::make_shared<ui::View>();
    header_->addSubview(moreProvidersHeaderLabel());
    header_->addSubview(moreProvidersSearchBar());
  }
  return header_;
}

std::optional<ui::Color> MoreProvidersViewController::moreProvidersHeaderLabelTextColor() {
  // The base class has no default. The heading label asks for its colour when first built, so a
  // kind without an override fails on the first layout.
  throw std::logic_error("You must override moreProvidersHeaderLabelTextColor in a subclass");
}

std::shared_ptr<ui::Image> MoreProvidersViewController::moreProvidersBackButtonImage() {
  // Reached when the back button is first built, which the base viewDidLoad does.
  throw std::logic_error("You must override moreProvidersBackButtonImage in a subclass");
}

void MoreProvidersViewController::viewDidLoad() {
  auto root = view();
  // The background goes in first so that the button and the list lie above it. The close button is
  // left to the kinds that want one.
  if (background_) root->addSubview(background_);
  root->addSubview(moreProvidersBackButton());
  root->addSubview(moreProvidersCollectionView());
}

void MoreProvidersViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Runs before the reload, so the heading and search field have their constraints when the
  // header's size is asked for.
  layoutView();
  // Shown again, the list starts whole with an empty search field.
  filtered_ = all_;
  // The text is cleared together with the filter; otherwise the field could show an old search
  // above the whole list.
  moreProvidersSearchBar()->setText("");
  moreProvidersCollectionView()->reloadData();
}

void MoreProvidersViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  moreProvidersCollectionView()->flashScrollIndicators();
}

void MoreProvidersViewController::updateViewConstraints() {
  ui::ViewController::updateViewConstraints();
  layoutView();
}

// Runs on each appearance and each constraint update, so the steps remake their constraints
// instead of adding to them. The close button is not placed here, since the base class does not
// add it to the view.
void MoreProvidersViewController::layoutView() {
  layoutMoreProvidersBackgroundImageView();
  layoutMoreProvidersBackButton();
  layoutMoreProvidersCollectionView();
  layoutMoreProvidersHeaderLabel();
  layoutMoreProvidersSearchBar();
}

void MoreProvidersViewController::layoutMoreProvidersBackgroundImageView() {
  // A kind may have no background, and one that is not in a view yet has no superview to be tied
  // to.
  if (!background_ || !background_->superview()) return;
  // The brand's background is drawn for one screen shape: it fills every other shape uncut in proportion (its
  // bubbles stay round), the overflow clipped.
  background_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
  background_->setClipsToBounds(true);
  ui::ConstraintMaker::remakeConstraints(background_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
}

void MoreProvidersViewController::layoutMoreProvidersCloseButton() {
  PickerViews::layoutCornerButton(moreProvidersCloseButton(), PickerViews::Corner::TopRight);
}

void MoreProvidersViewController::layoutMoreProvidersBackButton() {
  PickerViews::layoutCornerButton(moreProvidersBackButton(), PickerViews::Corner::TopLeft);
}

void MoreProvidersViewController::layoutMoreProvidersCollectionView() {
  auto back = moreProvidersBackButton();
  ui::ConstraintMaker::remakeConstraints(moreProvidersCollectionView(), [&](ui::ConstraintMaker& m) {
    // The list starts below the back button, so rows scroll beneath it on the screen and do not
    // run under it.
    m.top().equalTo(ui::LayoutAnchor::bottom(back));
    m.left().bottom().right().equalToSuperview();
  });
}

void MoreProvidersViewController::layoutMoreProvidersHeaderLabel() {
  auto header = moreProvidersCollectionViewHeader();
  ui::ConstraintMaker::remakeConstraints(moreProvidersHeaderLabel(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::top(header));
    m.centerX().equalTo(header);
  });
}

void MoreProvidersViewController::layoutMoreProvidersSearchBar() {
  auto header = moreProvidersCollectionViewHeader();
  auto label = moreProvidersHeaderLabel();
  double side = isTablet() ? 168 : 14;
  // Together with the heading's top, this ties the header from top to bottom, which lets its
  // height be computed: the heading plus 10 + 70 + 20 = 100 points on a tablet, and plus 10 + 58 +
  // 20 = 88 on a phone.
  ui::ConstraintMaker::remakeConstraints(moreProvidersSearchBar(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(label)).offset(10);
    m.left().equalTo(ui::LayoutAnchor::left(header)).offset(side);
    m.right().equalTo(ui::LayoutAnchor::right(header)).offset(-side);
    m.bottom().equalTo(ui::LayoutAnchor::bottom(header)).offset(-20);
    m.height().equalTo(isTablet() ? 70 : 58);
  });
}

void MoreProvidersViewController::layoutMoreProvidersCollectionViewHeaderOnView(const std::shared_ptr<ui::View>& host) {
  PickerViews::moveIntoHost(moreProvidersCollectionViewHeader(), host);
}

void MoreProvidersViewController::backButtonTapped() {
  // The controller does not close itself; without a delegate the tap has no effect.
  if (auto d = delegate()) d->moreProvidersViewControllerDidTapBackButton(*this, moreProvidersBackButton());
}

void MoreProvidersViewController::closeButtonTapped() {
  if (auto d = delegate()) d->moreProvidersViewControllerDidTapCloseButton(*this, moreProvidersCloseButton());
}

std::vector<std::shared_ptr<DistributorDataModel>> MoreProvidersViewController::filter(
    const std::vector<std::shared_ptr<DistributorDataModel>>& models, const std::string& text) {
  // An empty search returns the list as it is, nameless entries included. With a search text, null
  // and nameless entries are left out.
  if (text.empty()) return models;
  // Matches anywhere in the name, ignoring ASCII case, and keeps the order: "grid" and "0 t" both
  // find "Grid0 TV".
  std::string needle = asciiLower(text);
  std::vector<std::shared_ptr<DistributorDataModel>> out;
  for (const auto& m : models)
    if (m && m->name && asciiLower(*m->name).find(needle) != std::string::npos) out.push_back(m);
  return out;
}

void MoreProvidersViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text) {
  // Filters from the full list and not from the last result, so deleting a letter brings rows
  // back.
  filtered_ = filter(all_, text);
  // Only the rows change, but the collection view reloads as a whole: its header goes back to the pool and
  // comes out again holding the same heading and search field. The field's text stays; its focus (lost while
  // the header was out of the window) is given back, with the caret at the end, so typing goes on.
  auto list = moreProvidersCollectionView();
  auto field = moreProvidersSearchBar()->searchField();
  // Read before the reload, which can take the focus away.
  bool editing = field->isFirstResponder();
  list->reloadData();
  // Lays out at once so that the header is back in the window before the focus is checked below; a
  // field outside a window is not given the focus.
  list->layoutIfNeeded();
  if (editing && !field->isFirstResponder() && field->window()) {
    field->becomeFirstResponder();
    field->setSelectedRange({field->text().size(), 0});
  }
}

long MoreProvidersViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) {
  // Section 0 has no rows; it exists for the header.
  return section == 1 ? static_cast<long>(filtered_.size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> MoreProvidersViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<MoreProvidersCollectionViewCell>(
      view.dequeueReusableCellWithReuseIdentifierForIndexPath(kCellIdentifier, indexPath));
  // An index outside the filtered list leaves the cell without a setup, so it comes back blank
  // instead of reading past the end.
  if (indexPath.section == 1 && indexPath.item >= 0 && indexPath.item < static_cast<long>(filtered_.size()))
    cell->setupCellWithDistributorDataModel(filtered_[indexPath.item]);
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> MoreProvidersViewController::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) {
  auto host = view.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, kHeaderIdentifier, indexPath);
  // The one heading view moves into whichever host the collection view hands out, leaving its
  // earlier one.
  if (indexPath.section == 0) layoutMoreProvidersCollectionViewHeaderOnView(host);
  return host;
}

void MoreProvidersViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  // Guards against a tap whose index no longer fits the filtered list.
  if (indexPath.section != 1 || indexPath.item < 0 || indexPath.item >= static_cast<long>(filtered_.size())) return;
  // The copied pointer keeps the provider alive through the delegate's call, even if the delegate
  // sets a new list meanwhile.
  auto model = filtered_[indexPath.item];
  if (auto d = delegate()) d->moreProvidersViewControllerDidSelectDistributorWithDataModel(*this, model);
}

std::optional<ui::Size> MoreProvidersViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewLayout&, const ui::IndexPath&) {
  double w = view.bounds().size.width;
  // Two columns on a tablet: the side insets and a 14-point gap come off, and the rest is halved.
  // At 1024 wide, (1024 - 168 - 168 - 14) / 2 = 337.
  if (isTablet()) return ui::Size{(w - 168 - 168 - 14) * 0.5, 45};
  // One column on a phone, the width less both insets: 375 gives 347.
  return ui::Size{w - 14 - 14, 58};
}

std::optional<ui::Size> MoreProvidersViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, long section) {
  if (section != 0) return ui::Size{0, 0};
  // The height comes from the constraints on the heading and search field, so layoutView must have
  // run first.
  return moreProvidersCollectionViewHeader()->systemLayoutSizeFittingSize(ui::kLayoutFittingCompressedSize);
}

std::optional<ui::EdgeInsets> MoreProvidersViewController::collectionViewLayoutInsetForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, long) {
  // The same sides as in the item width and the search bar; changing one alone would put rows and
  // field out of line or break the two columns.
  double side = isTablet() ? 168 : 14;
  return ui::EdgeInsets{0, side, 0, side};
}

std::optional<double> MoreProvidersViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, long) {
  // The tablet's line spacing equals the 14-point gap allowed for between its columns.
  return isTablet() ? 14 : 4;
}

// ---- Kinds ----

void ContextMoreProvidersViewController::init() {
  // The blurred picture is requested once, when the controller is set up, and not again on later
  // appearances.
  setMoreProvidersBackgroundImageView(std::make_shared<ui::ImageView>(PickerViews::blurredWindowImage()));
}

void ContextMoreProvidersViewController::viewDidLoad() {
  MoreProvidersViewController::viewDidLoad();
  // Added after the base class has filled the view, so the button lies above the background and
  // the list.
  view()->addSubview(moreProvidersCloseButton());
  moreProvidersCollectionView()->setContentInset({0, 0, 14, 0});
}

void ContextMoreProvidersViewController::layoutView() {
  // The button was added in viewDidLoad, so it already has a superview to be tied to. The base
  // class does not place it, hence this override.
  layoutMoreProvidersCloseButton();
  MoreProvidersViewController::layoutView();
}

std::shared_ptr<ui::Image> ContextMoreProvidersViewController::moreProvidersBackButtonImage() {
  return ui::Image::imageNamed("MoreProvidersBackButtonWhite");
}

void LiveMoreProvidersViewController::init() {
  setMoreProvidersBackgroundImageView(std::make_shared<ui::ImageView>(ui::Image::imageNamed("BackgroundImage")));
}

void LiveMoreProvidersViewController::viewDidLoad() {
  MoreProvidersViewController::viewDidLoad();
  moreProvidersCollectionView()->setBounces(false);
  // Leaves 100 points free below the last row, so it can be scrolled clear of the bottom edge; the
  // context kind leaves 14.
  moreProvidersCollectionView()->setContentInset({0, 0, 100, 0});
}

std::optional<ui::Color> LiveMoreProvidersViewController::moreProvidersHeaderLabelTextColor() {
  return ZelvorColors::moreProviderFontColor();
}

std::shared_ptr<ui::Image> LiveMoreProvidersViewController::moreProvidersBackButtonImage() {
  return ui::Image::imageNamed("MoreProvidersBackButtonLive");
}
