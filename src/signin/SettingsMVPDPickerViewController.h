/*
 * Specialises the base picker by overriding its accessors, layout and grid callbacks, and adds a
 * clip player whose delegate it is. init() has to run before the screen is shown: it supplies the
 * background, decides on the intro tile and sets shouldPlayVideo_, without which the clip does not
 * resume after a choice. From then on the appearance callbacks, the player's callbacks and the
 * application notifications all steer the same player, and selectedOption_ is what settles whether
 * it may play.
 */
#pragma once
// The provider picker shown modally outside any content: from the tab bar's provider button, the settings
// screen and links. The intro clip plays in its header (paused while the viewer acts, restarted a little after
// it ends); on the third brand it can open on a single "get started" tile.

#include "platform/foundation/RunLoop.h"
#include "signin/MVPDPickerPlayerController.h"
#include "signin/MVPDPickerViewController.h"

#include <memory>
#include <optional>
#include <string>

// Only shared_ptr to these types appears below, so their headers are needed just in the
// implementation.
class SettingsMVPDPickerCollectionViewHeader;
class SettingsMVPDPickerCollectionViewFooter;
class SettingsMoreProvidersViewController;

class SettingsMVPDPickerViewController : public MVPDPickerViewController, public MVPDPickerPlayerControllerDelegate {
 public:
  // Seconds between the end of the clip and its restart, on the intro tile and on the provider
  // grid.
  static constexpr double kIntroRestartSeconds = 5, kGridRestartSeconds = 2;

  ~SettingsMVPDPickerViewController() override;
  std::string className() const override { return "SettingsMVPDPickerViewController"; }
  void init() override;

  bool isPreviousPlayerStatePlaying() const { return previousPlayerStatePlaying_; }
  bool shouldPlayVideo() const { return shouldPlayVideo_; }
  // True from the moment the viewer picks something until the screen reappears without a sign-in.
  bool hasSelectedOption() const { return selectedOption_; }
  // These accessors create their object on the first call and keep it for the picker's life.
  std::shared_ptr<SettingsMVPDPickerCollectionViewHeader> settingsMVPDPickerCollectionViewHeader();
  std::shared_ptr<SettingsMVPDPickerCollectionViewFooter> settingsMVPDPickerCollectionViewFooter();
  std::shared_ptr<SettingsMoreProvidersViewController> settingsMoreProvidersViewController();
  std::shared_ptr<MVPDPickerPlayerController> mvpdPickerPlayerController();
  // Null when no restart has been scheduled or the last one was cancelled. A timer that has fired
  // stays here until the next cancellation.
  const std::shared_ptr<platform::Timer>& mvpdPlayerRestartTimer() const { return restartTimer_; }

  std::shared_ptr<MVPDPickerCollectionViewHeader> mvpdPickerCollectionViewHeader() override;
  std::shared_ptr<MVPDPickerCollectionViewFooter> mvpdPickerCollectionViewFooter() override;
  std::shared_ptr<MoreProvidersViewController> moreProvidersViewController() override;
  // The tile width is divided by this number. Phones use one column, and so does the intro screen
  // on a tablet, where the single tile takes the whole row.
  long maxNumberOfItemsPerSection() override { return isTablet() && !isIntroScreen() ? 5 : 1; }
  std::optional<std::string> getOmniPageName() override { return std::string("settings:mvpd picker"); }

  // Has an effect only on brand 2.
  void setIntroScreen(bool intro) override;
  void showCongratulationsVideo() override;
  void didSelectDistributorWithDataModel(const std::shared_ptr<DistributorDataModel>& model) override;
  void closeButtonTapped() override;
  void faqButtonTapped() override;
  // Closes the list through the base class and then plays the clip again.
  void moreProvidersViewControllerDidTapBackButton(MoreProvidersViewController& list,
                                                  const std::shared_ptr<ui::Button>& button) override;

  void restartMVPDPlayer();
  // Schedules the restart instead of restarting at once.
  void mvpdPickerPlayerControllerDidFinishPlaying(MVPDPickerPlayerController& player) override;
  // Plays only while the application is active and nothing has been chosen.
  void videoPlayerDidStartPlayingItemWithUrl(QRNVideoPlayerController& player, const std::string& url) override;
  void appWillResignActiveNotificationReceived();
  void appDidBecomeActiveNotificationReceived();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void layoutView() override;
  void layoutMVPDPickerCollectionView() override;

  long numberOfSectionsInCollectionView(ui::CollectionView&) override;
  long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                              const ui::IndexPath& indexPath) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout&,
                                                                     const ui::IndexPath& indexPath) override;
  std::optional<ui::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                           long) override;
  std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                               ui::CollectionViewLayout&, long) override {
    // One point between rows.
    return 1;
  }
  std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                    ui::CollectionViewLayout&,
                                                                                    long) override {
    // The tablet tile width allows for this gap; a larger value could make the last tile of a row
    // wrap.
    return 1;
  }
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long section) override;
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long section) override;

  // Tests decide whether the application counts as active.
  void setApplicationActiveQuery(std::function<bool()> query) { applicationActive_ = std::move(query); }

 private:
  bool isApplicationActive() const;
  void invalidateRestartTimer();

  // Whether the clip was running when a choice was made outside the more-providers list; choices
  // inside that list leave it unchanged.
  bool previousPlayerStatePlaying_ = false;
  // Turned on by init() and not changed afterwards.
  bool shouldPlayVideo_ = false;
  bool selectedOption_ = false;
  // Guards against registering the notification observers twice; it is not reset when the screen
  // disappears.
  bool observingAppState_ = false;
  std::shared_ptr<SettingsMVPDPickerCollectionViewHeader> header_;
  std::shared_ptr<SettingsMVPDPickerCollectionViewFooter> footer_;
  std::shared_ptr<SettingsMoreProvidersViewController> moreProviders_;
  // May be null, since the player is created on first use. The destructor releases it explicitly.
  std::shared_ptr<MVPDPickerPlayerController> player_;
  std::shared_ptr<platform::Timer> restartTimer_;
  // Empty in normal use, and then the real application state decides.
  std::function<bool()> applicationActive_;
};
