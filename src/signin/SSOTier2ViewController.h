/*
 * Splits the provider list into a view that only lays out controls and a screen that holds the
 * data and answers the table and the search bar. Button taps travel outwards in two steps, from
 * the view to the screen through one delegate interface and from the screen to its owner through
 * the other. Ownership runs the opposite way: the screen owns the view, and the links back are
 * weak, so neither keeps the other alive in a cycle.
 */
#pragma once
// The searchable list of the channel's other providers ("Other Providers"), shown by the sign-in controller
// when, under provider single sign-on, the viewer asks for a provider the system's picker does not offer. A tap
// on a row signs in with that provider through the sign-in controller; Back returns to the system picker and
// Close ends the flow.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

// The interfaces below name the view and the screen before they are defined, and the model is used
// here only through shared_ptr, so declarations are enough.
class DistributorDataModel;
class SSOTier2ProvidersView;
class SSOTier2ViewController;

// Implemented by the screen; the view itself neither dismisses anything nor knows what the buttons
// lead to.
class SSOTier2ProvidersViewDelegate {
 public:
  virtual ~SSOTier2ProvidersViewDelegate() = default;
  virtual void SSOTier2ProvidersViewDidTapCloseButton(SSOTier2ProvidersView& view) = 0;
  virtual void SSOTier2ProvidersViewDidTapBackButton(SSOTier2ProvidersView& view) = 0;
};

// Both calls arrive after the screen's dismissal has completed, not at the moment of the tap.
class SSOTier2ViewControllerDelegate {
 public:
  virtual ~SSOTier2ViewControllerDelegate() = default;
  virtual void ssoTier2ViewControllerDidTapBackButton(SSOTier2ViewController& screen) = 0;
  virtual void ssoTier2ViewControllerDidTapCloseButton(SSOTier2ViewController& screen) = 0;
};

// A white bar with the title and Back and Close, the search bar below it and the table below that.
class SSOTier2ProvidersView : public ui::View {
 public:
  // Registration and dequeuing both use this identifier and have to agree, or the table would find
  // no cell class for a row.
  static constexpr const char* kCellIdentifier = "ProviderCell";
  static std::shared_ptr<SSOTier2ProvidersView> initWithSearchBarDelegateTableViewDelegateTableViewDataSource(
      std::weak_ptr<ui::SearchBarDelegate> searchBarDelegate, std::weak_ptr<ui::TableViewDelegate> tableViewDelegate,
      std::weak_ptr<ui::TableViewDataSource> tableViewDataSource);
  std::string className() const override { return "SSOTier2ProvidersView"; }

  // Null when no delegate was set or it has been destroyed, so callers check it.
  std::shared_ptr<SSOTier2ProvidersViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SSOTier2ProvidersViewDelegate> d) { delegate_ = std::move(d); }

  // This and the next four accessors create their control on the first call and return the same
  // object afterwards.
  std::shared_ptr<ui::View> navigationBar();
  std::shared_ptr<ui::SearchBar> tier2ProvidersSearchBar();
  std::shared_ptr<ui::TableView> tier2ProvidersTableView();
  std::shared_ptr<ui::Button> closeButton();
  std::shared_ptr<ui::Button> backButton();
  void reloadData();
  // Run by the factory once the delegates are stored.
  void setupUI();
  void didTapBackButton();
  void didTapCloseButton();

 private:
  // These three are handed over when the search bar and the table are created and are not read
  // again after that.
  std::weak_ptr<ui::SearchBarDelegate> searchBarDelegate_;
  std::weak_ptr<ui::TableViewDelegate> tableViewDelegate_;
  std::weak_ptr<ui::TableViewDataSource> tableViewDataSource_;
  std::weak_ptr<SSOTier2ProvidersViewDelegate> delegate_;
  std::shared_ptr<ui::View> navigationBar_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> closeButton_, backButton_;
};

// Acts as the view's delegate and as the delegate and data source of the controls inside it, so
// all user input ends up in one object.
class SSOTier2ViewController : public ui::ViewController,
                               public ui::SearchBarDelegate,
                               public ui::TableViewDelegate,
                               public ui::TableViewDataSource,
                               public SSOTier2ProvidersViewDelegate {
 public:
  static std::shared_ptr<SSOTier2ViewController> initWithProviderList(
      std::vector<std::shared_ptr<DistributorDataModel>> providers);
  std::string className() const override { return "SSOTier2ViewController"; }

  std::shared_ptr<SSOTier2ViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SSOTier2ViewControllerDelegate> d) { delegate_ = std::move(d); }
  const std::vector<std::shared_ptr<DistributorDataModel>>& providerList() const { return providerList_; }
  // Row numbers index this list, not providerList().
  const std::vector<std::shared_ptr<DistributorDataModel>>& filteredProviderList() const { return filtered_; }
  std::shared_ptr<SSOTier2ProvidersView> providerView() const { return providerView_; }

  void viewDidLoad() override;
  long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
  void SSOTier2ProvidersViewDidTapCloseButton(SSOTier2ProvidersView& view) override;
  void SSOTier2ProvidersViewDidTapBackButton(SSOTier2ProvidersView& view) override;

 private:
  std::weak_ptr<SSOTier2ViewControllerDelegate> delegate_;
  // Null until viewDidLoad() has run.
  std::shared_ptr<SSOTier2ProvidersView> providerView_;
  // The first is set by the factory and then left alone; the second is replaced on each search
  // change.
  std::vector<std::shared_ptr<DistributorDataModel>> providerList_, filtered_;
};
