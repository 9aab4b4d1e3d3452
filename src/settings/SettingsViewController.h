#pragma once
// The settings tab's menu. The rows come from the service: the "settings" layout names a "submenu" module,
// whose "menu"."item" entries become the rows, each with a title and a type ("profile", "help", "feedback",
// "quality", "terms", "privacy") that says what a tap opens. The menu and the support document are asked for
// when the screen is made (the tab bar makes it once, when it is built), so they are there by the first visit.
// Under the rows a footer tells the brand, the version and the build.

#include "config/BaseDataModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "settings/SettingsBaseViewController.h"
#include "signin/AdobePassController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActivityIndicatorView;
class Button;
}  // namespace ui

class FeedbackViewController;
class HelpViewController;
class ProfileViewController;
class QualityViewController;
class SettingsModel;

// One menu row.
struct SettingOption {
  std::optional<std::string> title;
  std::optional<std::string> type;
  // From a module entry: "title", and "link"."type". Throws on entries of the wrong kind.
  static SettingOption initWithDictionary(const platform::Value& entry);
};

class SettingsViewController : public SettingsBaseViewController,
                               public CongratsPlayerManagerDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public BaseDataModelDelegate,
                               public ui::TextViewDelegate {
 public:
  static constexpr double kPhoneRowHeight = 54, kTabletRowHeight = 85;
  static constexpr double kBrand2CornerRadius = 13;
  static constexpr const char* kCellIdentifier = "SettingsCell";

  // Makes the screen and asks for the support document and the menu.
  static std::shared_ptr<SettingsViewController> initWithNibName(const std::string& nibName);
  SettingsViewController();
  ~SettingsViewController() override;
  std::string className() const override { return "SettingsViewController"; }

  // The menu could not be had (a failed request, a reply that cannot be read or one without rows): the list's
  // place says so, with a button that asks again. The rest of the application goes on.
  bool menuFailed() const { return menuFailed_; }
  // The support document could not be had: the help screen shows its own error.
  bool supportFailed() const { return supportFailed_; }
  static constexpr const char* kMenuUnavailableMessage = "Settings are not available right now.";
  static constexpr const char* kTryAgainTitle = "Try Again";
  std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator() const { return loadingIndicator_; }
  std::shared_ptr<ui::Label> menuMessageLabel() const { return menuMessageLabel_; }
  std::shared_ptr<ui::Button> tryAgainButton() const { return tryAgainButton_; }
  void tryAgain();
  const std::vector<SettingOption>& settingsOptions() const { return settingsOptions_; }
  const std::shared_ptr<SettingsModel>& utilsModel() const { return utilsModel_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  std::shared_ptr<ui::ImageView> backgroundImageView() const { return backgroundImageView_.lock(); }
  std::shared_ptr<ui::Label> iPadLeftSideBrandLabel() const { return iPadLeftSideBrandLabel_.lock(); }
  std::shared_ptr<ui::TextView> iPadRightSideBrandLabel() const { return iPadRightSideBrandLabel_.lock(); }
  std::shared_ptr<ui::TextView> iPhoneBrandTextView() const { return iPhoneBrandTextView_.lock(); }
  const std::shared_ptr<ProfileViewController>& profileViewController() const { return profileViewController_; }
  const std::shared_ptr<ui::ViewController>& helpViewController() const { return helpViewController_; }
  const std::shared_ptr<ui::ViewController>& feedbackViewController() const { return feedbackViewController_; }
  const std::shared_ptr<QualityViewController>& qualityViewController() const { return qualityViewController_; }

  // The footer texts as laid out, before the brand, version and build are put in. The version reads as the
  // help screen's footer writes it, so that both screens name the same build the same way.
  static constexpr const char* kFooterText = "$BRAND$ Version $VERSION$.$BUILD$";
  static constexpr const char* kTabletRightFooterText = "Made for kids and grown-ups who watch with them.";
  // Puts the brand name, the version and the build in place of "$BRAND$", "$VERSION$" and "$BUILD$".
  static std::string fillFooterText(std::string text);

  void pushProfileViewController();
  double tabBarHeight() const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Sign-in (after a single sign-on from the profile row).
  void didFinishPlayingCongratsVideo() override;

  // Table.
  long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  // Replies of the settings model.
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onParsingServiceError() override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

  // The footers can never be edited.
  bool textViewShouldBeginEditing(ui::TextView&) override { return false; }

 private:
  void applyBrandUI();
  void setupNavigationBar();
  void setIphoneOffsets();
  void trackPageStart();
  void trackClick(const std::optional<std::string>& linkName);
  // The profile row while signed out: the sign-in flow, then the profile page.
  void presentAuthenticationFlowForProfile();

  // The loading look while the menu is on its way, its message when it cannot be had, nothing once it is here.
  void showMenuState();
  void menuFailedToArrive();
  void supportFailedToArrive();

  bool menuFailed_ = false;
  bool supportFailed_ = false;
  bool supportReady_ = false;
  std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator_;
  std::shared_ptr<ui::View> menuMessagePanel_;
  std::shared_ptr<ui::Label> menuMessageLabel_;
  std::shared_ptr<ui::Button> tryAgainButton_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ProfileViewController> profileViewController_;
  std::shared_ptr<ui::ViewController> helpViewController_;
  std::shared_ptr<ui::ViewController> feedbackViewController_;
  std::shared_ptr<QualityViewController> qualityViewController_;
  std::vector<SettingOption> settingsOptions_;
  std::weak_ptr<ui::ImageView> backgroundImageView_;
  std::weak_ptr<ui::Label> iPadLeftSideBrandLabel_;
  std::weak_ptr<ui::TextView> iPadRightSideBrandLabel_;
  std::weak_ptr<ui::TextView> iPhoneBrandTextView_;
  std::shared_ptr<SettingsModel> utilsModel_;
};
