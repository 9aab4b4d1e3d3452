/*
 * Runs the settings menu: it fetches the rows, shows a spinner, a message or the list, and opens
 * the screen a tapped row stands for. initWithNibName() starts the support and layout requests
 * before any view exists; the layout's reply names the menu module, whose reply fills
 * settingsOptions_. Replies can therefore come before or after loadView(), so the outcome is kept
 * in settingsOptions_, menuFailed_, supportReady_ and supportFailed_, and showMenuState() draws
 * the menu's part once there is a view. A failed support document shows on the help screen, a
 * failed layout or module in the menu itself.
 */
#include "settings/SettingsViewController.h"

#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "config/Notifications.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "playback/QualityViewController.h"
#include "playback/VideoManager.h"
#include "settings/FeedbackViewController.h"
#include "settings/HelpViewController.h"
#include "settings/ProfileViewController.h"
#include "settings/ReadableColor.h"
#include "settings/SettingsCell.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsWebViewController.h"
#include "shell/AppDelegate.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"
#include "signin/Authentication.h"


#include <stdexcept>

using namespace ui;

namespace {

// A text of a reply: absent or null gives none; any other kind than a string is an error of the reply.
std::optional<std::string> textOf(const platform::Value& object, const char* key) {
  const platform::Value* v = platform::find(object, key);
  if (!v || v->is_null()) return std::nullopt;
  // Thrown while a reply is being handled, this is caught by the model, which calls back through
  // onParsingServiceError().
  if (!v->is_string()) throw std::runtime_error(std::string("settings menu: \"") + key + "\" is not a text");
  return v->get<std::string>();
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  // The search resumes behind the inserted text, so a replacement that itself contains the
  // placeholder is not replaced again and the loop ends. The placeholder must not be empty, since
  // find() would match it at every position.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

const platform::Value kPageContext = {{"pagetype", "settings"}};

}  // namespace

// A missing title or type is allowed: the row is shown blank, or a tap on it opens nothing. An
// entry or link of the wrong kind throws instead, which turns down the whole menu reply.
SettingOption SettingOption::initWithDictionary(const platform::Value& entry) {
  if (!entry.is_object()) throw std::runtime_error("settings menu: an item is not an object");
  SettingOption option;
  option.title = textOf(entry, "title");
  if (const platform::Value* link = platform::find(entry, "link"); link && !link->is_null()) {
    if (!link->is_object()) throw std::runtime_error("settings menu: an item's link is not an object");
    option.type = textOf(*link, "type");
  }
  return option;
}

std::shared_ptr<SettingsViewController> SettingsViewController::initWithNibName(const std::string&) {
  auto screen = std::make_shared<SettingsViewController>();
  // Done here and not in the constructor, because the delegate needs a screen that is already
  // owned by a shared_ptr.
  screen->utilsModel_->setDelegate(screen);
  // The screen shows its own errors (the menu's message, the help screen's): a failed request of this tab must
  // not raise an alert over the application, nor, made at start-up, end the start-up.
  screen->utilsModel_->setIgnoreErrorAlert(true);
  // Asked for when the tab bar is built, so the menu is there by the first visit.
  screen->utilsModel_->requestUtilsSupport();
  screen->utilsModel_->getLayoutData();
  return screen;
}

SettingsViewController::SettingsViewController() : utilsModel_(SettingsModel::init()) {
  setHeaderTitle(std::string("SETTINGS"));
  setTitle(platform::Bundle::mainBundle()->localizedStringForKeyValueTable("Settings", ""));
}

SettingsViewController::~SettingsViewController() {
  // The table exists only if the view was ever loaded. Clearing both links leaves nothing pointing
  // at this screen should the table outlive it.
  if (tableView_) {
    tableView_->setDelegate(std::weak_ptr<TableViewDelegate>());
    tableView_->setDataSource(std::weak_ptr<TableViewDataSource>());
  }
}

// Works on its own copy of the text. With version 2.1 and build 7, "$VERSION$ ($BUILD$)" becomes
// "2.1 (7)"; a brand name that is missing or not a text is replaced by nothing.
std::string SettingsViewController::fillFooterText(std::string text) {
  auto brand = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("BrandName");
  replaceAll(text, "$BRAND$", brand.is_string() ? brand.get<std::string>() : "");
  replaceAll(text, "$VERSION$", AppSettings::getAppVersion());
  replaceAll(text, "$BUILD$", AppSettings::getAppBuild());
  return text;
}

// Without an application delegate the height is 0, and the layout simply runs to the bottom edge.
double SettingsViewController::tabBarHeight() const {
  auto app = AppDelegate::shared();
  return app ? app->tabBarHeight() : 0;
}

// --- Views ---

void SettingsViewController::loadView() {
  // Subviews are added from back to front: background, table, spinner, message card, footers.
  // Their frames are left to viewDidLayoutSubviews(), and most fonts and colours to
  // applyBrandUI().
  auto root = std::make_shared<View>(Screen::mainScreen()->bounds());
  auto background = std::make_shared<ImageView>();
  background->setContentMode(ViewContentMode::ScaleAspectFill);
  background->setClipsToBounds(true);
  root->addSubview(background);
  backgroundImageView_ = background;

  tableView_ = TableView::initWithFrameStyle(Rect(), TableViewStyle::Plain);
  tableView_->setBackgroundColor(Color::clearColor());
  tableView_->setSeparatorColor(std::nullopt);
  root->addSubview(tableView_);

  loadingIndicator_ = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorViewStyle::WhiteLarge);
  // Grey keeps the spinner visible when the brand defines no colour.
  loadingIndicator_->setColor(ZelvorColors::defaultBrandColor().value_or(Color::grayColor()));
  root->addSubview(loadingIndicator_);
  menuMessageLabel_ = std::make_shared<Label>();
  menuMessageLabel_->setNumberOfLines(0);
  menuMessageLabel_->setTextAlignment(TextAlignment::Center);
  menuMessageLabel_->setText(kMenuUnavailableMessage);
  tryAgainButton_ = Button::buttonWithType(ButtonType::System);
  tryAgainButton_->setTitleForState(kTryAgainTitle, ControlStateNormal);
  // The message and its button stand on a card of the rows' own colour, so they read on every background.
  menuMessagePanel_ = std::make_shared<View>();
  menuMessagePanel_->setBackgroundColor(ZelvorColors::settingsCellBackgroundColor().value_or(Color::whiteColor()));
  menuMessagePanel_->layer()->setCornerRadius(kBrand2CornerRadius);
  // Stays hidden until showMenuState() finds that the menu has failed.
  menuMessagePanel_->setHidden(true);
  menuMessagePanel_->addSubview(menuMessageLabel_);
  menuMessagePanel_->addSubview(tryAgainButton_);
  root->addSubview(menuMessagePanel_);

  auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
  // The button belongs to this screen's view, so an action holding the screen strongly would form
  // a ring and keep both alive.
  std::weak_ptr<SettingsViewController> weak = self;
  tryAgainButton_->addTargetActionForControlEvents(this, [weak](Control&) {
    if (auto s = weak.lock()) s->tryAgain();
  }, ControlEventTouchUpInside);
  // A tablet gets two footers side by side, a phone a single one. viewDidLayoutSubviews() and
  // applyBrandUI() make the same split, so a change to one of the three has to be carried through
  // the others.
  if (DeviceUtility::isTablet()) {
    auto left = std::make_shared<Label>();
    left->setText(kFooterText);
    left->setNumberOfLines(0);
    root->addSubview(left);
    iPadLeftSideBrandLabel_ = left;
    auto right = std::make_shared<TextView>();
    right->setText(kTabletRightFooterText);
    right->setTextAlignment(TextAlignment::Right);
    right->setBackgroundColor(Color::clearColor());
    right->setDelegate(std::weak_ptr<TextViewDelegate>(self));
    root->addSubview(right);
    iPadRightSideBrandLabel_ = right;
  } else {
    auto footer = std::make_shared<TextView>();
    footer->setText(kFooterText);
    footer->setTextAlignment(TextAlignment::Center);
    footer->setBackgroundColor(Color::clearColor());
    footer->setDelegate(std::weak_ptr<TextViewDelegate>(self));
    root->addSubview(footer);
    iPhoneBrandTextView_ = footer;
  }
  // Set last, when the table, spinner and message card that viewDidLoad() works on all exist.
  setView(root);
}

void SettingsViewController::viewDidLoad() {
  SettingsBaseViewController::viewDidLoad();
  auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
  tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(self));
  applyBrandUI();
  setupNavigationBar();
  // Has to happen before the table asks for its first row. make() is registered because the
  // constructor alone leaves the subviews unattached.
  tableView_->registerClassForCellReuseIdentifier(&SettingsCell::make, kCellIdentifier);
  if (!DeviceUtility::isTablet()) setIphoneOffsets();
  // Replies may have come before the view did; this shows the state they left.
  showMenuState();
}

// No rows and no failure means waiting, with the spinner on. A failure shows the card, and rows
// that have arrived show neither. Before the view is loaded there is nothing to draw, and
// viewDidLoad() calls this again.
void SettingsViewController::showMenuState() {
  if (!isViewLoaded()) return;
  bool waiting = settingsOptions_.empty() && !menuFailed_;
  if (waiting) loadingIndicator_->startAnimating();
  else loadingIndicator_->stopAnimating();
  menuMessagePanel_->setHidden(!menuFailed_);
}

void SettingsViewController::menuFailedToArrive() {
  if (!settingsOptions_.empty()) return;  // a later failure leaves the rows that came
  menuFailed_ = true;
  showMenuState();
}

void SettingsViewController::supportFailedToArrive() {
  // Once the document has been read, a later failure does not take the help away.
  if (supportReady_) return;
  // Remembered for a help screen that is opened later; one that already exists is told at once
  // below.
  supportFailed_ = true;
  if (auto help = std::dynamic_pointer_cast<HelpViewController>(helpViewController_))
    help->setTopicsState(HelpViewController::TopicsState::Failed);
}

void SettingsViewController::tryAgain() {
  // Cleared before the request goes out, so a failure reported straight away is not wiped out
  // again.
  menuFailed_ = false;
  showMenuState();
  utilsModel_->getLayoutData();
  // The support document is asked for again only if it had failed, so one still under way or
  // already read is not fetched twice.
  if (supportFailed_) {
    supportFailed_ = false;
    if (auto help = std::dynamic_pointer_cast<HelpViewController>(helpViewController_))
      help->setTopicsState(HelpViewController::TopicsState::Loading);
    utilsModel_->requestUtilsSupport();
  }
}

void SettingsViewController::viewDidLayoutSubviews() {
  SettingsBaseViewController::viewDidLayoutSubviews();
  Rect b = view()->bounds();
  if (auto background = backgroundImageView()) background->setFrame(b);
  double bottom = tabBarHeight();
  if (DeviceUtility::isTablet()) {
    // On a 1024 by 768 view with a tab bar of 50, the table is 600 wide at x 212. The footers
    // start at 668, the table runs from 60 to 658, and each footer is 472 wide, at x 40 and 512.
    // On a view narrower than 680 the table keeps 40 free on either side.
    double width = std::min(600.0, b.width() - 80);
    double footerTop = b.height() - bottom - 50;
    tableView_->setFrame(Rect((b.width() - width) / 2, 60, width, std::max(0.0, footerTop - 70)));
    double half = (b.width() - 80) / 2;
    if (auto left = iPadLeftSideBrandLabel()) left->setFrame(Rect(40, footerTop, half, 40));
    if (auto right = iPadRightSideBrandLabel()) right->setFrame(Rect(40 + half, footerTop, half, 40));
  } else {
    // With a height of 667 and a tab bar of 49, the table ends at 633 and the footer spans 578 to
    // 612, which leaves 6 between it and the bar.
    double footerHeight = 34;
    tableView_->setFrame(Rect(15, 0, b.width() - 30, b.height() - footerHeight));
    if (auto footer = iPhoneBrandTextView())
      footer->setFrame(Rect(15, b.height() - bottom - footerHeight - 6, b.width() - 30, footerHeight));
  }
  // The loading look and the menu's message stand where the rows would.
  Rect list = tableView_->frame();
  Size spin = loadingIndicator_->intrinsicContentSize();
  loadingIndicator_->setFrame(Rect(list.x() + (list.width() - spin.width) / 2, list.y() + 120, spin.width, spin.height));
  double messageWidth = std::max(0.0, list.width() - 40);
  // The height of 1e6 stands for no limit, so the label answers with the height its wrapped text
  // needs at this width.
  double messageHeight = menuMessageLabel_->sizeThatFits(Size{messageWidth, 1e6}).height;
  menuMessageLabel_->setFrame(Rect(20, 20, messageWidth, messageHeight));
  Size button = tryAgainButton_->sizeThatFits(Size{list.width(), 44});
  // The button is its title plus 40, but at least 160: a title of 100 gives 160, one of 150 gives
  // 190.
  double buttonWidth = std::max(160.0, button.width + 40);
  tryAgainButton_->setFrame(Rect((list.width() - buttonWidth) / 2, 32 + messageHeight, buttonWidth, 44));
  // The 92 is made up of 20 above the message, 12 between message and button, the button's 44 and
  // 16 below it. For a message 40 high the button starts at 72 and the card is 132 high. Changing
  // one of the offsets above means changing this sum.
  menuMessagePanel_->setFrame(Rect(list.x(), list.y() + 60, list.width(), 92 + messageHeight));
}

void SettingsViewController::setIphoneOffsets() {
  // The bottom inset is the tab bar's height at the time the view loads, so that the last rows can
  // be scrolled up from behind the bar.
  tableView_->setContentInset(EdgeInsets{21, 0, tabBarHeight(), 0});
}

void SettingsViewController::applyBrandUI() {
  // Set before the footer's colour is chosen, because that choice looks at this image.
  if (auto background = backgroundImageView()) background->setImage(Image::imageNamed("BackgroundImage"));
  if (auto brand = ZelvorColors::defaultBrandColor()) {
    menuMessageLabel_->setTextColor(*brand);
    tryAgainButton_->setTitleColorForState(*brand, ControlStateNormal);
  }
  menuMessageLabel_->setFont(ZelvorFonts::settingsCellFont());
  tryAgainButton_->titleLabel()->setFont(ZelvorFonts::settingsCellFont());
  // The brand's footer colour where it reads on the background artwork; else the brand's colour, else one made
  // readable there (white on a pale background cannot be read).
  std::optional<Color> footerColor = ZelvorColors::settingsFooterColor();
  // Without a footer colour from the brand nothing is checked, and the footers keep the text
  // colour they have.
  if (footerColor) {
    std::vector<Color> alternatives;
    if (auto brand = ZelvorColors::defaultBrandColor()) alternatives.push_back(*brand);
    auto background = backgroundImageView();
    footerColor = ReadableColor::onImage(*footerColor, background ? background->image() : nullptr,
                                         ZelvorColors::defaultBackgroundColor().value_or(Color::whiteColor()),
                                         alternatives);
  }
  if (DeviceUtility::isTablet()) {
    if (auto left = iPadLeftSideBrandLabel()) {
      // The label's present text is the template, and the filled text takes its place.
      left->setText(fillFooterText(left->text()));
      if (footerColor) left->setTextColor(*footerColor);
      left->setFont(ZelvorFonts::settingsFooterFontWithSize(12));
    }
    // The right footer is fixed text: its placeholders, if any, stay as they are.
    if (auto right = iPadRightSideBrandLabel()) {
      if (footerColor) right->setTextColor(*footerColor);
      right->setFont(ZelvorFonts::settingsFooterFontWithSize(12));
    }
  } else if (auto footer = iPhoneBrandTextView()) {
    footer->setText(fillFooterText(footer->text()));
    if (footerColor) footer->setTextColor(*footerColor);
    footer->setFont(ZelvorFonts::settingsFooterFontWithSize(10));
  }
}

void SettingsViewController::setupNavigationBar() {
  // A tablet shows no navigation bar in the settings tab.
  if (DeviceUtility::isTablet()) return;
  auto nav = navigationController();
  // The view can be loaded outside a navigation controller, and then there is no bar to set up.
  if (!nav) return;
  auto bar = nav->navigationBar();
  if (auto color = ZelvorColors::settingsNavBarBackgroundColor()) bar->setBackgroundColor(*color);
  bar->setTintColor(ZelvorColors::settingsDefaultFontColor());
  // Every settings screen pushed on top shows the back image alone.
  bar->setBackIndicatorImage(Image::imageNamed("SettingsBackButton"));
}

// --- Appearance ---

void SettingsViewController::viewWillAppear(bool animated) {
  SettingsBaseViewController::viewWillAppear(animated);
  Application::sharedApplication()->setStatusBarHidden(false);
}

void SettingsViewController::viewDidAppear(bool animated) {
  SettingsBaseViewController::viewDidAppear(animated);
  // Counted on every appearance, so coming back from a pushed screen starts the page again.
  trackPageStart();
}

void SettingsViewController::viewWillDisappear(bool animated) {
  SettingsBaseViewController::viewWillDisappear(animated);
  // Pushing one of the menu's own screens also makes this one disappear, so the status bar is
  // hidden then too and shown again on return.
  Application::sharedApplication()->setStatusBarHidden(true);
}

void SettingsViewController::trackPageStart() {
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(kPageContext);
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}

void SettingsViewController::trackClick(const std::optional<std::string>& linkName) {
  // A row whose type the menu does not know has no link name, and its tap is not tracked.
  if (!linkName) return;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(kPageContext);
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", *linkName, trackable);
}

// --- Replies ---

void SettingsViewController::onDataReadyResponseRequestId(const net::ResponseObject& data,
                                                          const std::optional<platform::HttpUrlResponse>&,
                                                          ServiceRequestId requestId) {
  if (requestId == RequestId::kLayout) {
    const platform::Value reply = data.json() ? *data.json() : platform::Value();
    // The layout carries no rows itself; it names the module that does. The first "submenu" module
    // is the one used, and the spinner goes on until its reply has come as well.
    auto modules = utilsModel_->filteredModulesFromPresentationForType(reply, "submenu");
    if (!modules.empty()) utilsModel_->getModuleDataForId(textOf(modules[0], "id"));
    else menuFailedToArrive();  // no menu will come
  } else if (requestId == RequestId::kModule) {
    const platform::Value reply = data.json() ? *data.json() : platform::Value();
    const platform::Value* items = platform::findPath(reply, "menu.item");
    if (items && !items->is_null()) {
      if (!items->is_array()) throw std::runtime_error("settings menu: \"item\" is not a list");
      // Entries are gathered aside first: if the third of three is malformed, the throw comes
      // before settingsOptions_ is touched and none of them is shown.
      std::vector<SettingOption> options;
      for (const auto& entry : *items) options.push_back(SettingOption::initWithDictionary(entry));
      settingsOptions_.insert(settingsOptions_.end(), options.begin(), options.end());
    }
    // The reply may be ahead of the view; the table then reads the rows when it is first shown.
    if (tableView_) tableView_->reloadData();
    // A menu without rows would leave Help, Feedback and the rest out of reach without a word.
    if (settingsOptions_.empty()) menuFailedToArrive();
    else showMenuState();
  } else if (requestId == RequestId::kUtilsSupport) {
    supportReady_ = true;
    supportFailed_ = false;
    // A help screen that was opened while the document was under way gets its topics now. If there
    // is none yet, it takes them from the model when it is made.
    if (auto help = std::dynamic_pointer_cast<HelpViewController>(helpViewController_))
      help->topicsArrived(utilsModel_->helpTopics());
  }
}

// The callback carries no request id, so the model's record of the latest parse error tells which
// part of the screen is concerned.
void SettingsViewController::onParsingServiceError() {
  // A reply of this screen that cannot be read ends in this screen's own error; the rest of the application
  // goes on.
  if (utilsModel_->lastParsingErrorRequestId() == RequestId::kUtilsSupport) supportFailedToArrive();
  else menuFailedToArrive();
}

void SettingsViewController::onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId requestId) {
  // The layout and the module are two steps towards the same menu, so a failure of either means
  // that no rows will come.
  if (requestId == RequestId::kUtilsSupport) supportFailedToArrive();
  else menuFailedToArrive();
}

// --- Table ---

long SettingsViewController::tableViewNumberOfRowsInSection(TableView&, long) { return long(settingsOptions_.size()); }

std::optional<double> SettingsViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
  return DeviceUtility::isTablet() ? kTabletRowHeight : kPhoneRowHeight;
}

std::shared_ptr<TableViewCell> SettingsViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                     const IndexPath& indexPath) {
  // The cast holds because SettingsCell::make is what was registered for this identifier.
  auto cell = std::static_pointer_cast<SettingsCell>(
      table.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, indexPath));
  // Keeps two rows from being pressed at the same time, which could open two screens.
  cell->setExclusiveTouch(true);
  // Both branches set the separator's colour, because a reused cell may have been the last row
  // before, or may become it now.
  bool last = indexPath.row() + 1 == long(settingsOptions_.size());
  if (last) {
    cell->seperatorView()->setBackgroundColor(Color::clearColor());
  } else {
    cell->seperatorView()->setBackgroundColor(ZelvorColors::settingsSeparatorColor().value_or(Color::clearColor()));
    cell->setSeparatorWidth(table.frame().width());
  }
  // Set on every use: SettingsCell turns its background white when a highlight ends, whatever the
  // brand's row colour is.
  if (auto color = ZelvorColors::settingsCellBackgroundColor()) cell->setBackgroundColor(*color);
  const auto& option = settingsOptions_[size_t(indexPath.row())];
  cell->cellLabel()->setText(option.title.value_or(""));
  if (auto brand = ZelvorColors::defaultBrandColor()) cell->cellLabel()->setTextColor(*brand);
  cell->cellLabel()->setFont(ZelvorFonts::settingsCellFont());
  return cell;
}

void SettingsViewController::tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell& cell,
                                                                        const IndexPath& indexPath) {
  if (auto color = ZelvorColors::settingsCellBackgroundColor()) cell.setBackgroundColor(*color);
  // The rounded card belongs to brand 2 alone. With six rows, row 0 gets the top corners, row 5
  // the bottom ones, and rows 1 to 4 are not rounded.
  if (ServiceCallDM::getBrand() != 2) return;
  // The menu reads as one card: its top corners on the first row, its bottom corners on the last (a single
  // row is the last row).
  if (indexPath.row() + 1 == long(settingsOptions_.size())) {
    CompositeRoundCorners::roundCornersWithRadius(cell, CompositeRoundCorners::CompositeCornerBottom,
                                                  kBrand2CornerRadius);
  } else if (indexPath.row() == 0) {
    CompositeRoundCorners::roundCornersWithRadius(cell, CompositeRoundCorners::CompositeCornerTop,
                                                  kBrand2CornerRadius);
  }
}

void SettingsViewController::tableViewDidSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
  // An index outside the list is ignored before anything is opened or tracked.
  if (indexPath.row() < 0 || size_t(indexPath.row()) >= settingsOptions_.size()) return;
  // A copy, so the title and type stay valid whatever happens to the list while a screen is being
  // opened.
  const SettingOption option = settingsOptions_[size_t(indexPath.row())];
  const std::string type = option.type.value_or("");
  auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
  // May be null; the pushes below are then skipped, while the tap is still tracked and the row
  // deselected.
  auto nav = navigationController();
  std::optional<std::string> linkName;
  if (type == "profile") {
    // Made anew for each tap and kept in a member, because a signed-out viewer reaches it later,
    // from the sign-in flow's callbacks.
    profileViewController_ = std::make_shared<ProfileViewController>();
    profileViewController_->setHeaderTitle(option.title);
    if (ServiceCallManager::instance()->isUserAuthenticated())
      pushProfileViewController();
    else
      presentAuthenticationFlowForProfile();
    linkName = "profile";
  } else if (type == "help") {
    // Made once and kept: later visits find the help as the viewer left it.
    if (!helpViewController_) {
      auto help = std::make_shared<HelpViewController>();
      help->setHeaderTitle(option.title);
      help->setHelpTopics(utilsModel_->helpTopics());
      // The support document may still be on its way, or not to be had: the screen says which.
      help->setTopicsState(supportReady_    ? HelpViewController::TopicsState::Ready
                           : supportFailed_ ? HelpViewController::TopicsState::Failed
                                            : HelpViewController::TopicsState::Loading);
      helpViewController_ = help;
    }
    if (nav) nav->pushViewControllerAnimated(helpViewController_, true);
    linkName = "help";
  } else if (type == "feedback") {
    // A new form for every visit, unlike the help screen. It takes the options and the template as
    // they are at this moment, so before the support document has been read it gets a null list
    // and no template.
    auto feedback = std::make_shared<FeedbackViewController>();
    feedback->setHeaderTitle(option.title);
    feedback->setInquiryOptions(utilsModel_->supportOptions());
    feedback->setTicketTemplate(utilsModel_->ticketTemplate());
    feedbackViewController_ = feedback;
    if (nav) nav->pushViewControllerAnimated(feedbackViewController_, true);
    linkName = "feedback";
  } else if (type == "quality") {
    qualityViewController_ = std::make_shared<QualityViewController>();
    qualityViewController_->setHeaderTitle(option.title);
    if (nav) nav->pushViewControllerAnimated(qualityViewController_, true);
    linkName = "video and image quality";
  } else if (type == "terms") {
    // The web pages are presented from this screen and not pushed. An address the configuration
    // lacks is passed on as an empty text.
    SettingsWebViewController::presentWithUrl(self, ServiceCallManager::instance()->getTermsURL().value_or(""),
                                              std::string("terms of use"));
    linkName = "terms of use";
  } else if (type == "privacy") {
    SettingsWebViewController::presentWithUrl(
        self, ServiceCallManager::instance()->getPrivacyPolicyURL().value_or(""), std::string("privacy policy"));
    linkName = "privacy policy";
  }
  // A type that matched no branch also ends here: nothing was opened, nothing is tracked, and the
  // row is still deselected.
  trackClick(linkName);
  table.deselectRowAtIndexPathAnimated(indexPath, true);
}

void SettingsViewController::presentAuthenticationFlowForProfile() {
  auto adobePass = VideoManager::instance()->adobePassController();
  // Without a sign-in controller the tap leads nowhere, and the profile screen just made is not
  // shown.
  if (!adobePass) return;
  auto self = std::static_pointer_cast<SettingsViewController>(shared_from_this());
  // Set before the flow starts, so that the end of its video is reported to
  // didFinishPlayingCongratsVideo() below.
  adobePass->setCongratsDelegate(std::weak_ptr<CongratsPlayerManagerDelegate>(self));
  // The flow keeps the handler for as long as it needs it; a weak reference lets this screen go in
  // the meantime.
  std::weak_ptr<SettingsViewController> weakSelf = self;
  adobePass->presentAuthenticationFlowFromOriginClassicFlowHandler(std::string("settings"), [weakSelf] {
    // The application's own picker: the profile page opens and presents it, since the viewer is signed out.
    auto screen = weakSelf.lock();
    if (!screen) return;
    // Looked up when the handler runs, not when the flow starts, so it is the navigation
    // controller the screen is in by then.
    if (auto nav = screen->navigationController())
      Authentication::checkProviderAndPushViewController(nav, screen->profileViewController_);
  });
}

// Shared by the tap of a signed-in viewer and the end of the sign-in video. It relies on
// profileViewController_ having been made by the row's tap.
void SettingsViewController::pushProfileViewController() {
  if (auto nav = navigationController()) nav->pushViewControllerAnimated(profileViewController_, true);
}

// The viewer has signed in by way of the profile row, so the screen made on that tap is shown now.
void SettingsViewController::didFinishPlayingCongratsVideo() { pushProfileViewController(); }
