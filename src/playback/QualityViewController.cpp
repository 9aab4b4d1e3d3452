/*
 * Lets the user pick an image and a video quality, each separately for Wi-Fi and cellular, and
 * keeps the picks in VideoManager. The views are built once in loadView; viewDidLoad then finds
 * out whether the device has cellular, styles the views and marks the stored picks. A tap is
 * traced through the button's tag to its group's list, and the button's index in that list is both
 * the value stored and the button marked. The order of those lists is therefore part of the stored
 * data. Frames are computed by hand on each layout pass, from the order of the subviews in each
 * panel.
 */
#include "playback/QualityViewController.h"

#include "config/ServiceCallDM.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "playback/VideoManager.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <cstdint>

using namespace ui;

namespace {
// Serves both as the gap around and between the panels and as the side inset of the rows inside
// them, so a change moves both.
constexpr double kMargin = 20;
constexpr double kRowHeight = 44;
constexpr double kTitleHeight = 40;
constexpr double kHeadingHeight = 34;
// The back and close buttons start at 8 and are 40 high, ending at 48; 56 leaves the same gap of 8
// below them.
constexpr double kTopBarHeight = 56;

std::shared_ptr<Label> makeLabel(const std::string& text) {
  auto label = std::make_shared<Label>();
  label->setText(text);
  return label;
}
}  // namespace

// The base call comes first, so that view() has a root to give when buildViews adds to it.
void QualityViewController::loadView() {
  ViewController::loadView();
  buildViews();
}

// The group travels in the button's tag, which onQualityButtonPressed reads back to find the list
// and the setter. The button does not know its own value: that comes from its place in the group's
// list.
std::shared_ptr<Button> QualityViewController::makeChoice(const std::string& title, long group) {
  auto button = std::make_shared<Button>();
  button->setTitleForState(title, ControlStateNormal);
  button->setTag(group);
  button->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
  // The screen owns the button and the button owns its handler, so a strong capture would keep the
  // screen alive for good. shared_from_this also requires that the screen is already held by a
  // shared_ptr.
  std::weak_ptr<QualityViewController> weak = std::static_pointer_cast<QualityViewController>(shared_from_this());
  button->addTargetActionForControlEvents(
      this,
      [weak](Control& sender) {
        if (auto self = weak.lock()) self->onQualityButtonPressed(static_cast<Button&>(sender));
      },
      ControlEventTouchUpInside);
  return button;
}

// The screen's views, built once when the view loads, as a layout resource would give them.
void QualityViewController::buildViews() {
  auto root = view();
  root->setBackgroundColor(Color::whiteColor());
  // Added first, so it lies behind the scroll view and the buttons.
  auto background = std::make_shared<ImageView>();
  root->addSubview(background);
  backgroundImageView_ = background;

  scrollView_ = std::make_shared<ScrollView>();
  root->addSubview(scrollView_);
  auto content = std::make_shared<View>();
  // Slightly see-through, so the background image shows faintly around the two opaque white
  // panels.
  content->setBackgroundColor(Color::colorWithWhiteAlpha(1, 0.9));
  scrollView_->addSubview(content);
  contentBackgroundView_ = content;

  imageQualityView_ = std::make_shared<View>();
  videoQualityView_ = std::make_shared<View>();
  imageQualityView_->setBackgroundColor(Color::whiteColor());
  videoQualityView_->setBackgroundColor(Color::whiteColor());
  content->addSubview(imageQualityView_);
  content->addSubview(videoQualityView_);

  imageQualityTitle_ = makeLabel("Image Quality");
  wifiTitle_ = makeLabel("Wi-Fi");
  lowImageQualityButton_ = makeChoice("Low", GroupImageWifi);
  mediumImageQualityButton_ = makeChoice("Medium", GroupImageWifi);
  highImageQualityButton_ = makeChoice("High", GroupImageWifi);
  cellTitle_ = makeLabel("Cellular");
  lowImageQualityCellButton_ = makeChoice("Low", GroupImageCell);
  mediumImageQualityCellButton_ = makeChoice("Medium", GroupImageCell);
  highImageQualityCellButton_ = makeChoice("High", GroupImageCell);
  // This order is the order on screen: layoutSection stacks the subviews as it finds them. A row
  // added out of place would appear under the wrong heading.
  for (const std::shared_ptr<View>& v :
       std::vector<std::shared_ptr<View>>{imageQualityTitle_, wifiTitle_, lowImageQualityButton_,
                                          mediumImageQualityButton_, highImageQualityButton_, cellTitle_,
                                          lowImageQualityCellButton_, mediumImageQualityCellButton_,
                                          highImageQualityCellButton_})
    imageQualityView_->addSubview(v);

  videoQualityTitle_ = makeLabel("Video Quality");
  videoWifiTitle_ = makeLabel("Wi-Fi");
  lowVideoQualityButton_ = makeChoice("Low", GroupVideoWifi);
  mediumVideoQualityButton_ = makeChoice("Medium", GroupVideoWifi);
  highVideoQualityButton_ = makeChoice("High", GroupVideoWifi);
  videoCellTitle_ = makeLabel("Cellular");
  lowVideoQualityCellButton_ = makeChoice("Low", GroupVideoCell);
  mediumVideoQualityCellButton_ = makeChoice("Medium", GroupVideoCell);
  highVideoQualityCellButton_ = makeChoice("High", GroupVideoCell);
  // Only cellular video can be switched off. The button is fourth in its group's list, so picking
  // it stores 3.
  offVideoQualityButton_ = makeChoice("Off", GroupVideoCell);
  for (const std::shared_ptr<View>& v :
       std::vector<std::shared_ptr<View>>{videoQualityTitle_, videoWifiTitle_, lowVideoQualityButton_,
                                          mediumVideoQualityButton_, highVideoQualityButton_, videoCellTitle_,
                                          lowVideoQualityCellButton_, mediumVideoQualityCellButton_,
                                          highVideoQualityCellButton_, offVideoQualityButton_})
    videoQualityView_->addSubview(v);

  std::weak_ptr<QualityViewController> weak = std::static_pointer_cast<QualityViewController>(shared_from_this());
  backButton_ = std::make_shared<Button>();
  backButton_->setTitleForState(std::string("Back"), ControlStateNormal);
  backButton_->setTitleColorForState(Color::blackColor(), ControlStateNormal);
  backButton_->addTargetActionForControlEvents(
      this,
      [weak](Control& sender) {
        if (auto self = weak.lock()) self->onBackButtonPressed(static_cast<Button&>(sender));
      },
      ControlEventTouchUpInside);
  // Added after the scroll view, so it lies above it, as the close button does.
  root->addSubview(backButton_);
  auto close = std::make_shared<Button>();
  close->setTitleForState(std::string("Close"), ControlStateNormal);
  close->setTitleColorForState(Color::blackColor(), ControlStateNormal);
  close->addTargetActionForControlEvents(
      this,
      [weak](Control& sender) {
        if (auto self = weak.lock()) self->onCloseButtonPressed(static_cast<Button&>(sender));
      },
      ControlEventTouchUpInside);
  root->addSubview(close);
  closeButton_ = close;
}

// Stacks a panel's rows and sets the panel's height from them, keeping its origin. The image panel
// without a title band runs 10 + 40 for the title, then twice 34 + 3 * 44 for a heading and its
// choices, which gives 382, and 392 with the bottom padding. The Off row makes the video panel 44
// taller.
void QualityViewController::layoutSection(const std::shared_ptr<View>& panel, double width) {
  // Rows from top to bottom in the order the panel holds them: the section title, then headings and choices.
  // A title on a band of its own spans the panel's top edge to edge.
  double y = 10;
  for (const auto& v : panel->subviews()) {
    bool title = v == imageQualityTitle_ || v == videoQualityTitle_;
    // The choices are buttons, so a label that is not a section title can only be a heading.
    bool heading = std::dynamic_pointer_cast<Label>(v) && !title;
    double h = title ? kTitleHeight : heading ? kHeadingHeight : kRowHeight;
    // applyStyle gives a title a background colour only when it needs a band. The band then covers
    // 0 to 50 and the extra 6 makes the first heading start at 56 instead of 50. This relies on
    // the title being the panel's first subview.
    if (title && v->backgroundColor()) {
      v->setFrame({{0, 0}, {width, y + h}});
      y += 6;
    } else {
      v->setFrame({{kMargin, y}, {width - 2 * kMargin, h}});
    }
    y += h;
  }
  Rect f = panel->frame();
  panel->setFrame({f.origin, {width, y + 10}});
}

// Works from the top down because later frames need earlier results: the visible buttons decide
// where scrolling starts, and in a tall view the height of the image panel decides where the video
// panel goes.
void QualityViewController::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  Rect b = view()->bounds();
  if (auto background = backgroundImageView()) background->setFrame(b);
  backButton_->setFrame({{10, 8}, {80, 40}});
  auto close = closeButton();
  if (close) close->setFrame({{b.size.width - 90, 8}, {80, 40}});
  // The band of the back and close buttons, when one of them shows.
  double top = !backButton_->isHidden() || (close && !close->isHidden()) ? kTopBarHeight : 0;
  scrollView_->setFrame({{0, top}, {b.size.width, b.size.height - top}});
  auto content = contentBackgroundView();
  // The shape of the view decides, not the kind of device. At 1024 by 768 the panels stand side by
  // side, each (1024 - 60) / 2 = 482 wide, with the video panel at x = 522. At 320 wide and taller
  // than that, they are stacked, each 280 wide.
  bool wide = b.size.width > b.size.height;
  double panelWidth = wide ? (b.size.width - 3 * kMargin) / 2 : b.size.width - 2 * kMargin;
  // The height of 0 is filled in by layoutSection, which reads only the origin from this frame.
  // The image panel's real frame must be read after that call.
  imageQualityView_->setFrame({{kMargin, kMargin}, {panelWidth, 0}});
  layoutSection(imageQualityView_, panelWidth);
  Rect image = imageQualityView_->frame();
  Point videoOrigin = wide ? Point{2 * kMargin + panelWidth, kMargin} : Point{kMargin, image.origin.y + image.size.height + kMargin};
  videoQualityView_->setFrame({videoOrigin, {panelWidth, 0}});
  layoutSection(videoQualityView_, panelWidth);
  Rect video = videoQualityView_->frame();
  // The lower of the two bottoms counts, since side by side the video panel is the longer one.
  // Stacked without bands, the image panel ends at 412, the video panel spans 432 to 868, and the
  // content is 888 high.
  double height = std::max(image.origin.y + image.size.height, video.origin.y + video.size.height) + kMargin;
  if (content) content->setFrame({{0, 0}, {b.size.width, height}});
  scrollView_->setContentSize({b.size.width, height});
}

// The index in this list is the stored value: 0 low, 1 medium, 2 high. Reordering it would change
// the meaning of picks already saved. Like the other lists it is filled on first use and then
// kept, so it must not be asked for before buildViews: it would keep null buttons.
const QualityViewController::Buttons& QualityViewController::imageWifiButtonsArray() {
  if (imageWifiButtons_.empty())
    imageWifiButtons_ = {lowImageQualityButton_, mediumImageQualityButton_, highImageQualityButton_};
  return imageWifiButtons_;
}

const QualityViewController::Buttons& QualityViewController::imageCelularButtonsArray() {
  if (imageCellButtons_.empty())
    imageCellButtons_ = {lowImageQualityCellButton_, mediumImageQualityCellButton_, highImageQualityCellButton_};
  return imageCellButtons_;
}

const QualityViewController::Buttons& QualityViewController::videoWifiButtonsArray() {
  if (videoWifiButtons_.empty())
    videoWifiButtons_ = {lowVideoQualityButton_, mediumVideoQualityButton_, highVideoQualityButton_};
  return videoWifiButtons_;
}

// The same order as the other groups with Off at the end, so that 0 to 2 mean the same in all four
// groups.
const QualityViewController::Buttons& QualityViewController::videoCelularButtonsArray() {
  if (videoCellButtons_.empty())
    videoCellButtons_ = {lowVideoQualityCellButton_, mediumVideoQualityCellButton_, highVideoQualityCellButton_,
                         offVideoQualityButton_};
  return videoCellButtons_;
}

// Joins the four groups for styling. An index in this list is not a stored value.
const QualityViewController::Buttons& QualityViewController::allButtonsArray() {
  if (allButtons_.empty()) {
    for (const Buttons* list : {&imageWifiButtonsArray(), &imageCelularButtonsArray(), &videoWifiButtonsArray(),
                                &videoCelularButtonsArray()})
      allButtons_.insert(allButtons_.end(), list->begin(), list->end());
  }
  return allButtons_;
}

// The network headings only; the two section titles have their own font and colour in applyStyle.
const std::vector<std::shared_ptr<Label>>& QualityViewController::subtitleLabelArray() {
  if (subtitleLabels_.empty()) subtitleLabels_ = {wifiTitle_, cellTitle_, videoWifiTitle_, videoCellTitle_};
  return subtitleLabels_;
}

// The default stands for the cellular video group, and the switch in onQualityButtonPressed falls
// back the same way. A new group needs a case in both, or its picks would be looked up among the
// cellular video buttons.
const QualityViewController::Buttons& QualityViewController::buttonsOfGroup(long group) {
  switch (group) {
    case GroupImageWifi: return imageWifiButtonsArray();
    case GroupImageCell: return imageCelularButtonsArray();
    case GroupVideoWifi: return videoWifiButtonsArray();
    default: return videoCelularButtonsArray();
  }
}

// The order matters: applyStyle and the initial marks both depend on the cellular answer, and the
// marks need the radio images that applyBrandUI loads.
void QualityViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // A supplied hasCellular_ function takes precedence over asking the device.
  deviceSupportsCellular_ = hasCellular_ ? hasCellular_() : DeviceUtility::hasCellular();
  applyBrandUI();
  setupCheckBoxInitialStates();
}

void QualityViewController::applyBrandUI() {
  if (auto background = backgroundImageView()) {
    // The background is drawn at a tablet's proportions: filled in proportion and clipped, its bubbles stay round.
    background->setContentMode(ViewContentMode::ScaleAspectFill);
    background->setClipsToBounds(true);
    background->setImage(Image::imageNamed("BackgroundImage"));
  }
  // Loaded before applyStyle, because disableCellSettings puts the unselected image on the
  // cellular buttons.
  checkBoxOff_ = Image::imageNamed("SettingsRadioNormal");
  checkBoxOn_ = Image::imageNamed("SettingsRadioSelected");
  applyStyle();
  roundCorners();
}

void QualityViewController::applyStyle() {
  auto brand = ZelvorColors::defaultBrandColor();
  for (const auto& button : allButtonsArray()) {
    button->setTitleColorForState(brand, ControlStateNormal);
    button->titleLabel()->setFont(ZelvorFonts::settingsVideoImageQualityButtonFont());
  }
  for (const auto& label : subtitleLabelArray()) {
    if (brand) label->setTextColor(*brand);
    label->setFont(ZelvorFonts::settingsVideoImageQualityButtonGroupTitleFont());
  }
  // The section titles are white on the phones of two brands: there each title stands on a band of the brand
  // colour across the top of its white panel, so that it shows.
  auto titleColor = ZelvorColors::settingsVideoImageQualityTitleFontColor();
  // A band needs a brand colour to paint; without one a white title keeps its plain background.
  bool onBand = titleColor == Color::whiteColor() && brand;
  for (const auto& label : {imageQualityTitle_, videoQualityTitle_}) {
    if (titleColor) label->setTextColor(*titleColor);
    label->setFont(ZelvorFonts::settingsVideoImageQualityTitleFont());
    if (onBand) {
      // This colour is also the sign by which layoutSection knows to stretch the title across the
      // panel.
      label->setBackgroundColor(*brand);
      label->setTextAlignment(TextAlignment::Center);
    }
  }
  if (!deviceSupportsCellular_) disableCellSettings();
}

// Shows both cellular groups greyed out and unselected, and keeps them from taking taps. The
// values stored for cellular are left untouched.
void QualityViewController::disableCellSettings() {
  for (const Buttons* list : {&videoCelularButtonsArray(), &imageCelularButtonsArray()}) {
    for (const auto& button : *list) {
      button->setTitleColorForState(ZelvorColors::settingsVideoImageQualityDisabledColor(), ControlStateDisabled);
      button->setEnabled(false);
      button->setImageForState(checkBoxOff_, ControlStateDisabled);
    }
  }
  cellTitle_->setEnabled(false);
  videoCellTitle_->setEnabled(false);
}

// Applies to one brand only. On a tablet the whole content area is rounded as a single card;
// elsewhere each panel is rounded by itself.
void QualityViewController::roundCorners() {
  if (ServiceCallDM::getBrand() != 2) return;
  if (DeviceUtility::isTablet()) {
    if (auto content = contentBackgroundView())
      CompositeRoundCorners::roundCornersWithRadius(*content, CompositeRoundCorners::CompositeCornerAll, 13);
  } else {
    CompositeRoundCorners::roundCornersWithRadius(*imageQualityView_, CompositeRoundCorners::CompositeCornerAll, 13);
    CompositeRoundCorners::roundCornersWithRadius(*videoQualityView_, CompositeRoundCorners::CompositeCornerAll, 13);
  }
}

// Turns a stored value into a button index, falling back to the first button. A stored -1 gives 0,
// and so does 3 in a group of three, while 3 in the cellular video group stays 3 and means Off.
long QualityViewController::normalizedIndexForQualityButtonsArray(long value, const Buttons& buttons) {
  if (static_cast<std::int32_t>(static_cast<std::uint64_t>(value) & 0xffffffffu) < 0) return 0;
  if (value > long(buttons.size()) - 1) return 0;
  return value;
}

void QualityViewController::setupCheckBoxInitialStates() {
  auto manager = VideoManager::instance();
  // Only moves the mark. A stored value that was out of range shows as Low but is not written
  // back.
  auto mark = [this](const Buttons& buttons, long stored) {
    setupButtonGroupSelectedButton(buttons, buttons[size_t(normalizedIndexForQualityButtonsArray(stored, buttons))]);
  };
  mark(imageWifiButtonsArray(), manager->getImageQualityWifi());
  mark(videoWifiButtonsArray(), manager->getVideoQualityWifi());
  // Without cellular those groups stay unmarked, in keeping with their disabled look.
  if (deviceSupportsCellular_) {
    mark(imageCelularButtonsArray(), manager->getImageQualityCell());
    mark(videoCelularButtonsArray(), manager->getVideoQualityCell());
  }
}

// Clears the whole group before marking one, so at most one button is marked. A null selection
// leaves the group with no mark.
void QualityViewController::setupButtonGroupSelectedButton(const Buttons& buttons,
                                                            const std::shared_ptr<Button>& selected) {
  for (const auto& button : buttons) button->setImageForState(checkBoxOff_, ControlStateNormal);
  if (selected) selected->setImageForState(checkBoxOn_, ControlStateNormal);
}

// Reads the pick from the image on the buttons, not from VideoManager, and gives null if no button
// is marked.
std::shared_ptr<Button> QualityViewController::markedButtonInGroup(const Buttons& buttons) const {
  // Without this check, a button with no image would match the radio image that is not loaded yet.
  if (!checkBoxOn_) return nullptr;
  for (const auto& button : buttons)
    if (button->imageForState(ControlStateNormal) == checkBoxOn_) return button;
  return nullptr;
}

// Stores the pick at once; there is no separate save step. Tapping High under the Wi-Fi heading
// for images finds index 2, calls setImageQualityWifi(2) and moves the mark to that button.
void QualityViewController::onQualityButtonPressed(Button& button) {
  long group = button.tag();
  const Buttons& buttons = buttonsOfGroup(group);
  long value = -1;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].get() == &button) value = long(i);
  // A button that is not in its group's list stores nothing and leaves the marks alone.
  if (value < 0) return;
  auto manager = VideoManager::instance();
  switch (group) {
    case GroupImageWifi: manager->setImageQualityWifi(value); break;
    case GroupImageCell: manager->setImageQualityCell(value); break;
    case GroupVideoWifi: manager->setVideoQualityWifi(value); break;
    default: manager->setVideoQualityCell(value); break;
  }
  setupButtonGroupSelectedButton(buttons, buttons[size_t(value)]);
}

void QualityViewController::onBackButtonPressed(Button&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The delegate hears of the close only once the dismissal has finished. By then the screen may
// have been released, hence the weak capture; in that case no call is made.
void QualityViewController::onCloseButtonPressed(Button&) {
  std::weak_ptr<QualityViewController> weak = std::static_pointer_cast<QualityViewController>(shared_from_this());
  dismissViewControllerAnimatedCompletion(true, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate()) delegate->qualityViewControllerOnModalClose(*self);
  });
}

void QualityViewController::viewWillAppear(bool animated) {
  // The base shows a phone's navigation bar with this screen's title in it.
  SettingsBaseViewController::viewWillAppear(animated);
  // Shown for as long as this screen is up; viewWillDisappear hides it again, whatever its state
  // was before.
  Application::sharedApplication()->setStatusBarHidden(false);
  bool modal = isModal();
  if (auto close = closeButton()) close->setHidden(!modal);
  // One back control: under a navigation bar that shows, its back arrow goes back.
  auto nav = navigationController();
  // A bar over the first controller of the stack has no back arrow, so the stack must hold more
  // than one.
  bool barShows = nav && !nav->isNavigationBarHidden() && nav->viewControllers().size() > 1;
  backButton_->setHidden(modal || barShows);
  // The scroll view's top depends on which of the two buttons is hidden, so the frames must be
  // worked out again.
  view()->setNeedsLayout();
}

void QualityViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  Application::sharedApplication()->setStatusBarHidden(true);
}

// Tablets are held to landscape, which gives the side-by-side panels when the view fills the
// screen; other devices stay upright with stacked panels.
unsigned long QualityViewController::supportedInterfaceOrientations() const {
  return DeviceUtility::isTablet() ? (InterfaceOrientationMaskLandscapeLeft | InterfaceOrientationMaskLandscapeRight)
                                   : InterfaceOrientationMaskPortrait;
}
