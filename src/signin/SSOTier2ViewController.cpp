/*
 * Shows a provider list in a table, narrows it as the viewer types, and turns a row tap into a
 * sign-in request. The screen keeps the full list beside the filtered one; the table callbacks
 * read only the filtered one, and each search rebuilds it from the full list. The view creates its
 * controls on first use and passes button taps to its delegate, the screen. The screen then
 * dismisses itself and tells its own delegate once the dismissal has completed.
 */
#include "signin/SSOTier2ViewController.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/TableViewCell.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassController.h"
#include "signin/DistributorDataModel.h"
#include "signin/MoreProvidersViewController.h"

// ---- View ----

std::shared_ptr<SSOTier2ProvidersView> SSOTier2ProvidersView::initWithSearchBarDelegateTableViewDelegateTableViewDataSource(
    std::weak_ptr<ui::SearchBarDelegate> searchBarDelegate, std::weak_ptr<ui::TableViewDelegate> tableViewDelegate,
    std::weak_ptr<ui::TableViewDataSource> tableViewDataSource) {
  // The delegates and the data source must be stored before setupUI(), which creates the search
  // bar and the table; each reads its pointers once, at creation, so values stored later would not
  // reach them.
  auto view = std::make_shared<SSOTier2ProvidersView>();
  view->searchBarDelegate_ = std::move(searchBarDelegate);
  view->tableViewDelegate_ = std::move(tableViewDelegate);
  view->tableViewDataSource_ = std::move(tableViewDataSource);
  view->setBackgroundColor(ui::Color::whiteColor());
  view->setupUI();
  return view;
}

std::shared_ptr<ui::Button> SSOTier2ProvidersView::backButton() {
  if (!backButton_) {
    backButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    backButton_->setTitleForState(std::string("Back"), ui::ControlStateNormal);
    // The view owns the button and the button owns this handler, so a strong capture would keep
    // the view alive for good. weak_from_this() gives the base type, hence the cast in the
    // handler.
    std::weak_ptr<ui::View> weak = weak_from_this();
    backButton_->addTargetActionForControlEvents(
        this, [weak](ui::Control&) {
          if (auto s = std::dynamic_pointer_cast<SSOTier2ProvidersView>(weak.lock())) s->didTapBackButton();
        },
        ui::ControlEventTouchUpInside);
  }
  return backButton_;
}

std::shared_ptr<ui::Button> SSOTier2ProvidersView::closeButton() {
  if (!closeButton_) {
    closeButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    closeButton_->setTitleForState(std::string("Close"), ui::ControlStateNormal);
    std::weak_ptr<ui::View> weak = weak_from_this();
    closeButton_->addTargetActionForControlEvents(
        this, [weak](ui::Control&) {
          if (auto s = std::dynamic_pointer_cast<SSOTier2ProvidersView>(weak.lock())) s->didTapCloseButton();
        },
        ui::ControlEventTouchUpInside);
  }
  return closeButton_;
}

std::shared_ptr<ui::View> SSOTier2ProvidersView::navigationBar() {
  if (!navigationBar_) {
    // The toolkit has no navigation bar with items: a white bar holding the title and the two plain buttons.
    navigationBar_ = std::make_shared<ui::View>();
    navigationBar_->setBackgroundColor(ui::Color::whiteColor());
    auto title = std::make_shared<ui::Label>();
    title->setText("Other Providers");
    title->setFont(ui::Font::boldSystemFontOfSize(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    navigationBar_->addSubview(title);
    navigationBar_->addSubview(backButton());
    navigationBar_->addSubview(closeButton());
    // The title and buttons are already subviews of the bar here, which constraints against the
    // superview rely on.
    ui::ConstraintMaker::makeConstraints(title, [](ui::ConstraintMaker& m) { m.center().equalToSuperview(); });
    ui::ConstraintMaker::makeConstraints(backButton(), [](ui::ConstraintMaker& m) {
      m.left().equalToSuperview().offset(8);
      m.centerY().equalToSuperview();
    });
    ui::ConstraintMaker::makeConstraints(closeButton(), [](ui::ConstraintMaker& m) {
      // Offsets run rightwards, so the inset from the right edge is negative: in a bar 320 wide
      // the button ends at 312, while Back starts at 8.
      m.right().equalToSuperview().offset(-8);
      m.centerY().equalToSuperview();
    });
  }
  return navigationBar_;
}

std::shared_ptr<ui::SearchBar> SSOTier2ProvidersView::tier2ProvidersSearchBar() {
  if (!searchBar_) {
    searchBar_ = std::make_shared<ui::SearchBar>();
    searchBar_->setPlaceholder("Search");
    searchBar_->setDelegate(searchBarDelegate_);
  }
  return searchBar_;
}

std::shared_ptr<ui::TableView> SSOTier2ProvidersView::tier2ProvidersTableView() {
  if (!tableView_) {
    tableView_ = ui::TableView::initWithFrameStyle({}, ui::TableViewStyle::Plain);
    tableView_->setDelegate(tableViewDelegate_);
    tableView_->setDataSource(tableViewDataSource_);
    tableView_->registerClassForCellReuseIdentifier<ui::TableViewCell>(kCellIdentifier);
  }
  return tableView_;
}

// Stacks the three parts from top to bottom: the bar is 44 high, the search bar starts at its
// lower edge, and the table takes what is left. All three are added before any constraint is made,
// since the search bar and the table are tied to their siblings.
void SSOTier2ProvidersView::setupUI() {
  auto bar = navigationBar();
  auto search = tier2ProvidersSearchBar();
  auto table = tier2ProvidersTableView();
  addSubview(bar);
  addSubview(search);
  addSubview(table);
  ui::ConstraintMaker::remakeConstraints(bar, [](ui::ConstraintMaker& m) {
    m.top().left().right().equalToSuperview();
    m.height().equalTo(44);
  });
  ui::ConstraintMaker::remakeConstraints(search, [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(bar));
    m.left().right().equalToSuperview();
  });
  ui::ConstraintMaker::remakeConstraints(table, [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(search));
    m.left().right().bottom().equalToSuperview();
  });
}

void SSOTier2ProvidersView::reloadData() { tier2ProvidersTableView()->reloadData(); }

void SSOTier2ProvidersView::didTapBackButton() {
  // The delegate is held weakly, so a tap after it has gone does nothing.
  if (auto d = delegate()) d->SSOTier2ProvidersViewDidTapBackButton(*this);
}

void SSOTier2ProvidersView::didTapCloseButton() {
  if (auto d = delegate()) d->SSOTier2ProvidersViewDidTapCloseButton(*this);
}

// ---- Screen ----

std::shared_ptr<SSOTier2ViewController> SSOTier2ViewController::initWithProviderList(
    std::vector<std::shared_ptr<DistributorDataModel>> providers) {
  auto screen = std::make_shared<SSOTier2ViewController>();
  screen->providerList_ = std::move(providers);
  // The copy has to follow the move above. It makes the table start with every provider before
  // anything is typed; the two vectors share the same model objects.
  screen->filtered_ = screen->providerList_;
  return screen;
}

void SSOTier2ViewController::viewDidLoad() {
  // shared_from_this() needs the screen to be owned by a shared_ptr already, which
  // initWithProviderList() provides.
  auto self = std::static_pointer_cast<SSOTier2ViewController>(shared_from_this());
  providerView_ = SSOTier2ProvidersView::initWithSearchBarDelegateTableViewDelegateTableViewDataSource(
      std::static_pointer_cast<ui::SearchBarDelegate>(self), std::static_pointer_cast<ui::TableViewDelegate>(self),
      std::static_pointer_cast<ui::TableViewDataSource>(self));
  providerView_->setDelegate(std::static_pointer_cast<SSOTier2ProvidersViewDelegate>(self));
  // The list's own view fills the screen's.
  view()->addSubview(providerView_);
  ui::ConstraintMaker::makeConstraints(providerView_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
}

long SSOTier2ViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
  return static_cast<long>(filtered_.size());
}

std::shared_ptr<ui::TableViewCell> SSOTier2ViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                         const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCellWithIdentifierForIndexPath(SSOTier2ProvidersView::kCellIdentifier, indexPath);
  // The index is checked against the filtered list, the one the row count came from. A provider
  // without a name gets an empty label.
  if (indexPath.item >= 0 && indexPath.item < static_cast<long>(filtered_.size()) && filtered_[indexPath.item])
    cell->textLabel()->setText(filtered_[indexPath.item]->name.value_or(""));
  return cell;
}

void SSOTier2ViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  if (indexPath.item < 0 || indexPath.item >= static_cast<long>(filtered_.size())) return;
  const auto& provider = filtered_[indexPath.item];
  // Only a provider with an idName can start a sign-in, since that is what the controller is given
  // along with this screen. A row without one is merely deselected.
  if (provider && provider->idName)
    VideoManager::instance()->adobePassController()->setSelectedProviderFromViewController(*provider->idName,
                                                                                         shared_from_this());
  table.deselectRowAtIndexPathAnimated(indexPath, false);
}

void SSOTier2ViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text) {
  // Filtering starts from the full list each time, so shortening the text brings rows back: going
  // from "ab" to "a" could not recover them from the list already narrowed to "ab".
  filtered_ = MoreProvidersViewController::filter(providerList_, text);
  // The view is null until viewDidLoad(). The reload follows the assignment so that the row count
  // and the cells come from the new list.
  if (providerView_) providerView_->reloadData();
}

void SSOTier2ViewController::SSOTier2ProvidersViewDidTapBackButton(SSOTier2ProvidersView&) {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The delegate is told from the completion, when this screen is already dismissed, so it can
  // present something else. If the screen has been destroyed by then, nobody is told.
  dismissViewControllerAnimatedCompletion(true, [weak] {
    auto s = std::dynamic_pointer_cast<SSOTier2ViewController>(weak.lock());
    if (s) {
      if (auto d = s->delegate()) d->ssoTier2ViewControllerDidTapBackButton(*s);
    }
  });
}

void SSOTier2ViewController::SSOTier2ProvidersViewDidTapCloseButton(SSOTier2ProvidersView&) {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Same sequence as for Back, but with a separate delegate call, which is how the owner tells the
  // two ways out apart.
  dismissViewControllerAnimatedCompletion(true, [weak] {
    auto s = std::dynamic_pointer_cast<SSOTier2ViewController>(weak.lock());
    if (s) {
      if (auto d = s->delegate()) d->ssoTier2ViewControllerDidTapCloseButton(*s);
    }
  });
}
