#pragma once
// The quality screen: the image and video quality the application loads, each chosen separately for Wi-Fi
// and for cellular connections. Every tap is stored at once through the playback facade; there is no save
// step. Pushed from settings and from the live screen (back button), or presented by the on-demand screen
// (close button), which hears when the dismissal has finished and rebuilds its player with the new choice.
// Pushed on a phone under the navigation bar, the bar's back arrow is the one way back and the bar shows the
// screen's own title (none from the live tab); its own back button serves where no bar shows (a tablet).

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "settings/SettingsBaseViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QualityViewController;

class QualityViewControllerDelegate {
 public:
  virtual ~QualityViewControllerDelegate() = default;
  virtual void qualityViewControllerOnModalClose(QualityViewController& controller) = 0;
};

class QualityViewController : public SettingsBaseViewController {
 public:
  using Buttons = std::vector<std::shared_ptr<ui::Button>>;
  // Button tags: the group a choice belongs to.
  enum Group : long { GroupImageWifi = 0, GroupImageCell = 1, GroupVideoWifi = 2, GroupVideoCell = 3 };

  std::string className() const override { return "QualityViewController"; }

  std::shared_ptr<QualityViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QualityViewControllerDelegate> d) { delegate_ = std::move(d); }
  bool deviceSupportsCellular() const { return deviceSupportsCellular_; }
  // Whether the device has a cellular data interface; asked once when the view loads (tests answer it).
  void setHasCellularQuery(std::function<bool()> query) { hasCellular_ = std::move(query); }
  // Presented rather than pushed.
  bool isModal() const { return presentingViewController() != nullptr; }

  // A stored value as a position in the list: negative (in its low 32 bits) or past the end gives 0.
  static long normalizedIndexForQualityButtonsArray(long value, const Buttons& buttons);

  void onQualityButtonPressed(ui::Button& button);
  void onBackButtonPressed(ui::Button& button);
  void onCloseButtonPressed(ui::Button& button);

  // Views.
  std::shared_ptr<ui::ImageView> backgroundImageView() const { return backgroundImageView_.lock(); }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  std::shared_ptr<ui::View> contentBackgroundView() const { return contentBackgroundView_.lock(); }
  const std::shared_ptr<ui::View>& imageQualityView() const { return imageQualityView_; }
  const std::shared_ptr<ui::View>& videoQualityView() const { return videoQualityView_; }
  const std::shared_ptr<ui::Label>& imageQualityTitle() const { return imageQualityTitle_; }
  const std::shared_ptr<ui::Label>& videoQualityTitle() const { return videoQualityTitle_; }
  const std::shared_ptr<ui::Label>& wifiTitle() const { return wifiTitle_; }
  const std::shared_ptr<ui::Label>& cellTitle() const { return cellTitle_; }
  const std::shared_ptr<ui::Label>& videoWifiTitle() const { return videoWifiTitle_; }
  const std::shared_ptr<ui::Label>& videoCellTitle() const { return videoCellTitle_; }
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
  std::shared_ptr<ui::Button> closeButton() const { return closeButton_.lock(); }
  const Buttons& imageWifiButtonsArray();
  const Buttons& imageCelularButtonsArray();
  const Buttons& videoWifiButtonsArray();
  const Buttons& videoCelularButtonsArray();
  const Buttons& allButtonsArray();
  const std::vector<std::shared_ptr<ui::Label>>& subtitleLabelArray();
  const std::shared_ptr<ui::Image>& checkBoxOn() const { return checkBoxOn_; }
  const std::shared_ptr<ui::Image>& checkBoxOff() const { return checkBoxOff_; }
  // The group's button that carries the selected mark, or null.
  std::shared_ptr<ui::Button> markedButtonInGroup(const Buttons& buttons) const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  unsigned long supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return false; }

 private:
  void buildViews();
  void applyBrandUI();
  void applyStyle();
  void disableCellSettings();
  void roundCorners();
  void setupCheckBoxInitialStates();
  void setupButtonGroupSelectedButton(const Buttons& buttons, const std::shared_ptr<ui::Button>& selected);
  const Buttons& buttonsOfGroup(long group);
  std::shared_ptr<ui::Button> makeChoice(const std::string& title, long group);
  void layoutSection(const std::shared_ptr<ui::View>& panel, double width);

  std::weak_ptr<QualityViewControllerDelegate> delegate_;
  bool deviceSupportsCellular_ = false;
  std::function<bool()> hasCellular_;
  std::shared_ptr<ui::Image> checkBoxOff_, checkBoxOn_;

  std::weak_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::View> contentBackgroundView_;
  std::shared_ptr<ui::View> imageQualityView_, videoQualityView_;
  std::shared_ptr<ui::Label> imageQualityTitle_, videoQualityTitle_;
  std::shared_ptr<ui::Label> wifiTitle_, cellTitle_, videoWifiTitle_, videoCellTitle_;
  std::shared_ptr<ui::Button> lowImageQualityButton_, mediumImageQualityButton_, highImageQualityButton_;
  std::shared_ptr<ui::Button> lowImageQualityCellButton_, mediumImageQualityCellButton_, highImageQualityCellButton_;
  std::shared_ptr<ui::Button> lowVideoQualityButton_, mediumVideoQualityButton_, highVideoQualityButton_;
  std::shared_ptr<ui::Button> lowVideoQualityCellButton_, mediumVideoQualityCellButton_, highVideoQualityCellButton_,
      offVideoQualityButton_;
  std::shared_ptr<ui::Button> backButton_;
  std::weak_ptr<ui::Button> closeButton_;

  Buttons imageWifiButtons_, imageCellButtons_, videoWifiButtons_, videoCellButtons_, allButtons_;
  std::vector<std::shared_ptr<ui::Label>> subtitleLabels_;
};
