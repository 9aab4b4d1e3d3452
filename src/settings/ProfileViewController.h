#pragma once
// The provider profile page: with which television provider the viewer is signed in (the provider's logo, or
// its name when it has no logo or the logo does not load) and the way out. Signed in through the application's
// own provider picker, the page shows "SIGN OUT"; signed in through the device's single sign-on, it explains
// that signing out happens in the device's settings instead. Opened while signed out, the page presents the
// provider picker over itself, stays when a provider was chosen and goes back to the menu when it was not.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "settings/SettingsBaseViewController.h"
#include "signin/MVPDPickerViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ProfileView;

class ProfileViewDelegate {
 public:
  virtual ~ProfileViewDelegate() = default;
  virtual void profileViewDidTapSignOutButton(ProfileView& view, ui::Button& button) = 0;
  virtual void profileViewDidTapBackButton(ProfileView& view, ui::Button& button) {}
};

class ProfileView : public ui::View {
 public:
  static constexpr const char* kTopText = "Now you can watch all available episodes and live TV.";
  static constexpr const char* kAuthenticatedText = "You are authenticated with";
  static constexpr const char* kSignOutInstructionsText =
      "To sign out of your TV provider account, go to your device Settings, select 'TV Provider', and confirm the "
      "account from which you wish to sign out.";
  static constexpr const char* kSignOutWarningText =
      "If you choose to sign out, you will no longer be able to watch select videos and live TV.";
  static constexpr const char* kSignOutTitle = "SIGN OUT";

  ProfileView();
  // A profile view with its subviews in place (added once the view is owned, so that they know their superview).
  static std::shared_ptr<ProfileView> init();
  std::string className() const override { return "ProfileView"; }

  // The single sign-on form: the two sign-out texts and no button. A new view starts in it.
  bool isAppleSSOMode() const { return appleSSOMode_; }
  void setAppleSSOMode(bool mode);
  void hideAppleSSOContent(bool hide);
  std::shared_ptr<ProfileViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ProfileViewDelegate> d) { delegate_ = std::move(d); }

  // Loads the logo from url and shows it; when it does not load, fallbackText is shown in its place.
  void updateMVPDWithImageURL(const std::optional<std::string>& url,
                              const std::optional<std::string>& fallbackText = std::nullopt);
  void updateMVPDWithText(const std::optional<std::string>& text);
  // true shows the logo and hides the name; false the other way round.
  void toggleMVPD(bool showLogo);

  void didTapBackButton(ui::Button& button);
  void didTapSignOutButton(ui::Button& button);

  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::View>& appleSSOContentView() const { return appleSSOContentView_; }
  const std::shared_ptr<ui::Label>& topLabel() const { return topLabel_; }
  const std::shared_ptr<ui::Label>& authenticatedLabel() const { return authenticatedLabel_; }
  const std::shared_ptr<ui::Label>& mvpdLabel() const { return mvpdLabel_; }
  const std::shared_ptr<ui::Label>& signOutInstructionsLabel() const { return signOutInstructionsLabel_; }
  const std::shared_ptr<ui::Label>& signOutWarningLabel() const { return signOutWarningLabel_; }
  const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
  const std::shared_ptr<ui::ImageView>& mvpdLogo() const { return mvpdLogo_; }
  const std::shared_ptr<ui::Button>& signOutButton() const { return signOutButton_; }
  // Tablet only (a phone goes back through the navigation bar).
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }

  void layoutSubviews() override;

 private:
  void applyBrandUI();
  void roundCorners();
  static std::shared_ptr<ui::Label> newDefaultLabel(const std::string& text);

  bool appleSSOMode_ = false;
  bool ssoContentHidden_ = false;
  std::weak_ptr<ProfileViewDelegate> delegate_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::View> appleSSOContentView_;
  std::shared_ptr<ui::Label> topLabel_;
  std::shared_ptr<ui::Label> authenticatedLabel_;
  std::shared_ptr<ui::Label> mvpdLabel_;
  std::shared_ptr<ui::Label> signOutInstructionsLabel_;
  std::shared_ptr<ui::Label> signOutWarningLabel_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ui::ImageView> mvpdLogo_;
  std::shared_ptr<ui::Button> signOutButton_;
  std::shared_ptr<ui::Button> backButton_;
};

class ProfileViewController : public SettingsBaseViewController,
                              public ProfileViewDelegate,
                              public MVPDPickerViewControllerDelegate {
 public:
  ProfileViewController() = default;
  ~ProfileViewController() override;
  std::string className() const override { return "ProfileViewController"; }

  bool shouldReturnOnMVPDDismiss() const { return shouldReturnOnMVPDDismiss_; }
  const std::vector<std::string>& distributorTiered() const { return distributorTiered_; }
  const std::shared_ptr<ProfileView>& profileView() const { return profileView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didMoveToParentViewController(ui::ViewController* parent) override;

  void presentSettingsMVPDPickerViewController();
  void updateMVPDLogo();
  void distributorDataModelsTiered();

  void profileViewDidTapSignOutButton(ProfileView& view, ui::Button& button) override;
  void profileViewDidTapBackButton(ProfileView& view, ui::Button& button) override;
  void didDismissMVPDPickerViewController() override;
  void didFinishPlayingCongratsVideo() override;

 private:
  void addNotifications();
  void trackPageStart();
  void trackClick(const std::optional<std::string>& linkName);

  bool shouldReturnOnMVPDDismiss_ = false;
  bool pickerPresented_ = false;
  std::vector<std::string> distributorTiered_;
  std::shared_ptr<ProfileView> profileView_;
  std::vector<platform::ObserverToken> observers_;
};
