/*
 * Builds the provider profile page: a view that lays out the provider's logo or name together with
 * either the sign-out texts or the sign-out button, and a controller that decides which of these
 * to show. On each appearance the controller reads the sign-in state from the shared managers,
 * presents the provider picker once per visit when nobody is signed in, and pushes the current
 * provider and the sign-on form into the view. The view reports taps back through a weakly held
 * delegate. Two flags tie the controller's callbacks together: one keeps the picker from opening
 * again, the other, switched by sign-in notifications, decides whether closing the picker also
 * leaves the page.
 */
#include "settings/ProfileViewController.h"

#include "analytics/TrackingManager.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "playback/VideoManager.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"
#include "signin/AdobePassController.h"
#include "signin/DistributorDataModel.h"
#include "signin/SettingsMVPDPickerViewController.h"
#include "signin/SignInNotifications.h"

#include <algorithm>

using namespace ui;

// --- ProfileView ---

ProfileView::ProfileView() {
  backgroundImageView_ = std::make_shared<ImageView>(Image::imageNamed("BackgroundImage"));
  backgroundImageView_->setContentMode(ViewContentMode::ScaleAspectFill);
  backgroundImageView_->setClipsToBounds(true);
  contentView_ = std::make_shared<View>();
  contentView_->setBackgroundColor(Color::whiteColor());
  topLabel_ = newDefaultLabel(kTopText);
  authenticatedLabel_ = newDefaultLabel(kAuthenticatedText);
  mvpdLabel_ = std::make_shared<Label>();
  mvpdLabel_->setFont(ZelvorFonts::settingsProfileMVPDFont());
  if (auto brand = ZelvorColors::defaultBrandColor()) mvpdLabel_->setTextColor(*brand);
  mvpdLabel_->setNumberOfLines(2);
  mvpdLabel_->setTextAlignment(TextAlignment::Center);
  mvpdLogo_ = std::make_shared<ImageView>();
  mvpdLogo_->setBackgroundColor(Color::clearColor());
  mvpdLogo_->setContentMode(ViewContentMode::ScaleAspectFit);
  appleSSOContentView_ = std::make_shared<View>();
  appleSSOContentView_->setBackgroundColor(Color::clearColor());
  signOutInstructionsLabel_ = newDefaultLabel(kSignOutInstructionsText);
  signOutWarningLabel_ = newDefaultLabel(kSignOutWarningText);

  signOutButton_ = std::make_shared<Button>();
  if (auto brand = ZelvorColors::defaultBrandColor()) signOutButton_->setBackgroundColor(*brand);
  signOutButton_->setTitleForState(std::string(kSignOutTitle), ControlStateNormal);
  signOutButton_->setTitleColorForState(Color::whiteColor(), ControlStateNormal);
  signOutButton_->setTitleColorForState(Color::lightGrayColor(), ControlStateHighlighted);
  signOutButton_->titleLabel()->setFont(ZelvorFonts::settingsFeedbackButtonFont());
  signOutButton_->addTargetActionForControlEvents(
      this, [this](Control& sender) { didTapSignOutButton(static_cast<Button&>(sender)); },
      ControlEventTouchUpInside);

  // These can be attached during construction because their parents are already held by shared
  // pointers; attaching anything to this view itself waits for init().
  contentView_->addSubview(topLabel_);
  contentView_->addSubview(authenticatedLabel_);
  contentView_->addSubview(mvpdLogo_);
  contentView_->addSubview(mvpdLabel_);
  contentView_->addSubview(appleSSOContentView_);
  appleSSOContentView_->addSubview(signOutInstructionsLabel_);
  appleSSOContentView_->addSubview(signOutWarningLabel_);
  contentView_->addSubview(signOutButton_);
  if (DeviceUtility::isTablet()) {
    backButton_ = std::make_shared<Button>();
    backButton_->setImageForState(Image::imageNamed("SettingsBackButton"), ControlStateNormal);
    backButton_->setAccessibilityLabel("Back");
    backButton_->addTargetActionForControlEvents(
        this, [this](Control& sender) { didTapBackButton(static_cast<Button&>(sender)); }, ControlEventTouchUpInside);
  }
  applyBrandUI();
  // Must come after the subviews are made, since it touches the panel and the button. It also
  // brings both mode flags, which start out false, in line with what is shown.
  setAppleSSOMode(true);
}

// Use this rather than the bare constructor, which leaves the background, the panel and the back
// button unattached. The order of adding puts the panel over the background and the back button
// over both.
std::shared_ptr<ProfileView> ProfileView::init() {
  auto view = std::make_shared<ProfileView>();
  view->addSubview(view->backgroundImageView_);
  view->addSubview(view->contentView_);
  if (view->backButton_) view->addSubview(view->backButton_);
  return view;
}

std::shared_ptr<Label> ProfileView::newDefaultLabel(const std::string& text) {
  auto label = std::make_shared<Label>();
  if (auto color = ZelvorColors::defaultProfileFontColor()) label->setTextColor(*color);
  label->setFont(ZelvorFonts::defaultProfileFont());
  label->setTextAlignment(TextAlignment::Center);
  // Zero means no limit on lines, so that the height measured in layoutSubviews covers the whole
  // wrapped text.
  label->setNumberOfLines(0);
  label->setText(text);
  return label;
}

void ProfileView::applyBrandUI() { roundCorners(); }

// Only brand 2 gets rounded corners; for the others this does nothing. It runs once from the
// constructor, before the frames are set, and again at the end of each layout, when the panel and
// the button have their final sizes.
void ProfileView::roundCorners() {
  if (ServiceCallDM::getBrand() != 2) return;
  CompositeRoundCorners::roundCornersWithRadius(*contentView_, CompositeRoundCorners::CompositeCornerAll, 13);
  CompositeRoundCorners::roundCornersWithRadius(*signOutButton_, CompositeRoundCorners::CompositeCornerAll, 6);
}

// Both forms exclude each other: true shows the two texts and hides the button, false does the
// reverse. Layout reads ssoContentHidden_, not this flag, so a direct call to hideAppleSSOContent
// changes the look without changing isAppleSSOMode().
void ProfileView::setAppleSSOMode(bool mode) {
  appleSSOMode_ = mode;
  hideAppleSSOContent(!mode);
}

void ProfileView::hideAppleSSOContent(bool hide) {
  ssoContentHidden_ = hide;
  // The panel is pulled up against the logo (and its texts hidden) when the button takes its place.
  appleSSOContentView_->setHidden(hide);
  signOutButton_->setHidden(!hide);
  setNeedsLayout();
}

void ProfileView::updateMVPDWithImageURL(const std::optional<std::string>& url,
                                         const std::optional<std::string>& fallbackText) {
  if (!url) return;
  // The previous provider's logo is cleared first, so it does not stand in for the new one while
  // the load runs.
  mvpdLogo_->setImage(nullptr);
  toggleMVPD(true);
  // The callbacks hold the view weakly: a load that ends after the page is gone finds nothing to
  // update and does not keep the view alive.
  std::weak_ptr<View> weakSelf = weak_from_this();
  net::ImageLoader::sharedLoader()->loadImageForOwner(
      mvpdLogo_.get(), net::UrlRequest::requestWithUrl(*url),
      [weakSelf, fallbackText](const std::shared_ptr<const platform::Bitmap>& bitmap,
                               const std::optional<platform::HttpUrlResponse>&) {
        auto self = std::static_pointer_cast<ProfileView>(weakSelf.lock());
        if (!self) return;
        // A load can succeed and still bring no bitmap; that case falls back to the name just as
        // an error does.
        if (bitmap)
          self->mvpdLogo_->setImage(std::make_shared<Image>(bitmap, 2));
        else
          self->updateMVPDWithText(fallbackText);
      },
      [weakSelf, fallbackText](const platform::Error&) {
        // A logo that does not load leaves the viewer the provider's name rather than an empty space.
        if (auto self = std::static_pointer_cast<ProfileView>(weakSelf.lock())) self->updateMVPDWithText(fallbackText);
      });
}

// Without a text nothing changes, neither the label nor which of logo and name is visible.
void ProfileView::updateMVPDWithText(const std::optional<std::string>& text) {
  if (!text) return;
  mvpdLabel_->setText(*text);
  toggleMVPD(false);
}

void ProfileView::toggleMVPD(bool showLogo) {
  mvpdLogo_->setHidden(!showLogo);
  mvpdLabel_->setHidden(showLogo);
  // A name of two lines pushes what sits under it down.
  setNeedsLayout();
}

void ProfileView::didTapBackButton(Button& button) {
  if (auto d = delegate()) d->profileViewDidTapBackButton(*this, button);
}

void ProfileView::didTapSignOutButton(Button& button) {
  if (auto d = delegate()) d->profileViewDidTapSignOutButton(*this, button);
}

void ProfileView::layoutSubviews() {
  View::layoutSubviews();
  bool tablet = DeviceUtility::isTablet();
  Rect b = bounds();
  backgroundImageView_->setFrame(b);
  if (backButton_) backButton_->setFrame(Rect(10, 25, 40, 40));
  // Margins around the white panel. On a 320 by 568 phone the panel starts at (20, 56) and
  // measures 280 by 432; a screen smaller than its margins gives zero, never a negative size.
  double top = tablet ? 86 : 56, side = tablet ? 122 : 20, bottom = tablet ? 131 : 80;
  contentView_->setFrame(Rect(side, top, std::max(0.0, b.width() - 2 * side), std::max(0.0, b.height() - top - bottom)));
  double w = contentView_->bounds().width();
  // A tablet's texts keep 170 points from the panel's sides where the panel is as wide as in landscape; a
  // narrower panel (portrait) keeps the column as wide as it is there and gives up side room instead, down to
  // a phone's 35 points, rather than wrapping a sentence over a column a third of the panel wide.
  constexpr double kTabletLandscapeInset = 170, kTabletTextWidth = 1024 - 2 * 122 - 2 * kTabletLandscapeInset;
  // The column aims at 440 points on a tablet. A panel 780 wide (1024 screen) gives an inset of
  // 170; one 524 wide (768 screen) gives 42, and the text still gets 440. Only below 510 does the
  // inset stop at 35 and the column shrink.
  double inset = tablet ? std::clamp((w - kTabletTextWidth) / 2, 35.0, kTabletLandscapeInset) : 35;
  double textWidth = std::max(0.0, w - 2 * inset);
  // Places a label at the height its text needs for the given width and returns its bottom edge,
  // so each call feeds the y of the next. The 10000 is just a height too large to limit the
  // measurement.
  auto fit = [&](const std::shared_ptr<Label>& label, double x, double y, double width) {
    Size s = label->sizeThatFits({width, 10000});
    label->setFrame(Rect(x, y, width, s.height));
    return y + s.height;
  };
  double y = fit(topLabel_, inset, tablet ? 125 : 35, textWidth);
  y = fit(authenticatedLabel_, inset, y + (tablet ? 25 : 20), textWidth);
  double logoTop = y + (tablet ? 6 : 3);
  mvpdLogo_->setFrame(Rect((w - 150) / 2, logoTop, 150, 32));
  Size nameSize = mvpdLabel_->sizeThatFits({textWidth, 10000});
  mvpdLabel_->setFrame(Rect(inset, logoTop, textWidth, std::max(32.0, nameSize.height)));
  // Logo and name share the same top, and only a visible name can take more than the logo's 32
  // points. A name 48 high moves everything below down by 16; the same name hidden behind a logo
  // moves nothing.
  double logoBottom = logoTop + std::max(32.0, mvpdLabel_->isHidden() ? 32.0 : nameSize.height);
  double panelBottom = logoBottom;
  if (!ssoContentHidden_) {
    double panelTop = logoBottom + (tablet ? 25 : 20);
    double warnInset = tablet ? 55 : 0;
    // These two labels are children of the panel, so their positions count from its own corner,
    // and the final yy is the panel's height.
    double yy = fit(signOutInstructionsLabel_, 0, 0, textWidth);
    yy = fit(signOutWarningLabel_, warnInset, yy + (tablet ? 20 : 15), std::max(0.0, textWidth - 2 * warnInset));
    appleSSOContentView_->setFrame(Rect(inset, panelTop, textWidth, yy));
    panelBottom = panelTop + yy;
  } else {
    appleSSOContentView_->setFrame(Rect(inset, logoBottom, textWidth, 0));
  }
  // The button hangs 25 points below panelBottom, which equals logoBottom when the texts are
  // hidden, so it moves up into their place. It is given a frame even while hidden.
  if (tablet)
    signOutButton_->setFrame(Rect((w - 289) / 2, panelBottom + 25, 289, 48));
  else
    signOutButton_->setFrame(Rect(inset, panelBottom + 25, textWidth, 52));
  roundCorners();
}

// --- ProfileViewController ---

namespace {
// Shared by the page start and the click reports, so both are filed under the same page.
const platform::Value kProfileContext = {{"pagetype", "settings"}, {"subpage", "profile"}};
}  // namespace

ProfileViewController::~ProfileViewController() {
  for (auto token : observers_) platform::NotificationCenter::defaultCenter()->removeObserver(token);
}

// The controller must already be owned by a shared pointer here, because shared_from_this() needs
// an owner. The view keeps its delegate weakly, so page and view do not hold each other alive.
void ProfileViewController::viewDidLoad() {
  SettingsBaseViewController::viewDidLoad();
  profileView_ = ProfileView::init();
  profileView_->setDelegate(std::static_pointer_cast<ProfileViewController>(shared_from_this()));
  profileView_->setFrame(view()->bounds());
  profileView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
  view()->addSubview(profileView_);
  addNotifications();
}

// Keeps shouldReturnOnMVPDDismiss_ in step with sign-in while the page lives: a provider being set
// means stay after the picker closes, a logout means go back. The blocks hold the page weakly, and
// the tokens are kept for the destructor to remove.
void ProfileViewController::addNotifications() {
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  observers_.push_back(center->addObserverForName(kDistributorSet, nullptr, [weakSelf](const platform::Notification&) {
    if (auto self = std::static_pointer_cast<ProfileViewController>(weakSelf.lock()))
      self->shouldReturnOnMVPDDismiss_ = false;
  }));
  observers_.push_back(center->addObserverForName(kAdobePassLoggedOut, nullptr, [weakSelf](const platform::Notification&) {
    if (auto self = std::static_pointer_cast<ProfileViewController>(weakSelf.lock()))
      self->shouldReturnOnMVPDDismiss_ = true;
  }));
  distributorDataModelsTiered();
}

// Rebuilds the list of provider names that may show a logo: those whose tier is the string "0".
// Entries without a tier or a name are left out. updateMVPDLogo depends on this list, which
// viewDidLoad fills before the page first appears.
void ProfileViewController::distributorDataModelsTiered() {
  distributorTiered_.clear();
  for (const auto& distributor : VideoManager::instance()->getDistributors())
    if (distributor && distributor->tier == std::optional<std::string>("0") && distributor->name)
      distributorTiered_.push_back(*distributor->name);
}

void ProfileViewController::viewWillAppear(bool animated) {
  SettingsBaseViewController::viewWillAppear(animated);
  auto app = Application::sharedApplication();
  app->setStatusBarHidden(false);
  // Once per visit: the page shows again when the picker closes, and must then go back rather than reopen it.
  if (!ServiceCallManager::instance()->isUserAuthenticated() && !pickerPresented_) {
    app->setStatusBarHidden(true);
    presentSettingsMVPDPickerViewController();
  }
  updateMVPDLogo();
  // With no controller to ask, the view keeps the form it had, which for a new view is the single
  // sign-on one.
  if (auto adobePass = VideoManager::instance()->adobePassController())
    profileView_->setAppleSSOMode(adobePass->isUsingAppleSSO());
}

// Runs on each appearance, so coming back to the page reports another page start.
void ProfileViewController::viewDidAppear(bool animated) {
  SettingsBaseViewController::viewDidAppear(animated);
  trackPageStart();
}

void ProfileViewController::didMoveToParentViewController(ui::ViewController* parent) {
  SettingsBaseViewController::didMoveToParentViewController(parent);
  // Being removed from its parent ends the visit, so the same page object may present the picker
  // again when next opened.
  if (!parent) pickerPresented_ = false;
}

void ProfileViewController::viewWillDisappear(bool animated) {
  SettingsBaseViewController::viewWillDisappear(animated);
  Application::sharedApplication()->setStatusBarHidden(true);
}

void ProfileViewController::presentSettingsMVPDPickerViewController() {
  // Assumes that no provider will be chosen; the distributor notification turns this off. Both
  // flags are set before presenting, so any callback during the presentation already sees them.
  shouldReturnOnMVPDDismiss_ = true;
  pickerPresented_ = true;
  auto picker = MVPDPickerViewController::create<SettingsMVPDPickerViewController>();
  picker->setDelegate(std::static_pointer_cast<ProfileViewController>(shared_from_this()));
  presentViewControllerAnimatedCompletion(picker, false, nullptr);
}

void ProfileViewController::updateMVPDLogo() {
  const platform::Value& provider = VideoManager::instance()->currentDistributor();
  const platform::Value* nameValue = platform::find(provider, "name");
  std::optional<std::string> name;
  if (nameValue && nameValue->is_string()) name = nameValue->get<std::string>();
  // With no provider name the view stays as it was.
  if (!name) return;
  // A provider outside the tier "0" list is shown by name, even if it has a thumbnail.
  if (std::find(distributorTiered_.begin(), distributorTiered_.end(), *name) == distributorTiered_.end()) {
    profileView_->updateMVPDWithText(name);
    return;
  }
  // A single thumbnail object counts as a list of one; the last "selector" picture wins.
  std::optional<std::string> url;
  if (const platform::Value* thumbnails = platform::findPath(provider, "thumbnails.thumbnail")) {
    platform::Value list = thumbnails->is_array() ? *thumbnails : platform::Value::array({*thumbnails});
    for (const auto& thumbnail : list)
      if (thumbnail.is_object() && platform::stringOr(thumbnail, "@type") == "selector") {
        // The picture's address is the text under "$". A selector entry without such a string
        // leaves an address found earlier in place.
        if (const platform::Value* u = platform::find(thumbnail, "$"); u && u->is_string()) url = u->get<std::string>();
      }
  }
  // A provider with no logo to show is named, so the page never ends blank after "You are authenticated with".
  if (url)
    profileView_->updateMVPDWithImageURL(url, name);
  else
    profileView_->updateMVPDWithText(name);
}

// The click is reported first, then the logout is asked for, then the page goes back. Without a
// sign-in controller the page still goes back.
void ProfileViewController::profileViewDidTapSignOutButton(ProfileView&, Button&) {
  trackClick(std::string("sign out"));
  if (auto adobePass = VideoManager::instance()->adobePassController()) adobePass->logout();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ProfileViewController::profileViewDidTapBackButton(ProfileView&, Button&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The status bar returns in either case, since presenting the picker hid it. If a provider was set
// meanwhile the flag is false and the page stays; otherwise it pops itself.
void ProfileViewController::didDismissMVPDPickerViewController() {
  Application::sharedApplication()->setStatusBarHidden(false);
  if (!shouldReturnOnMVPDDismiss_) return;
  // The picker may report one closing twice: only a page still on top goes back.
  auto nav = navigationController();
  if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

// Reads the current provider again, as it may have changed since the page last drew it.
void ProfileViewController::didFinishPlayingCongratsVideo() { updateMVPDLogo(); }

void ProfileViewController::trackPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(kProfileContext);
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}

void ProfileViewController::trackClick(const std::optional<std::string>& linkName) {
  if (!linkName) return;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(kProfileContext);
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", *linkName, trackable);
}
