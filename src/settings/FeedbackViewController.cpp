/*
 * Builds the feedback form by hand, checks its entries and hands a filled ticket to
 * FeedbackTicketModel, whose reply comes back through the delegate methods. loadView creates the
 * views and pickers, viewDidLoad styles and wires them, and viewDidLayoutSubviews stacks them in
 * one column; the sending code also calls it directly after changing a message. The pickers write
 * to selectedOption_ and lastDate_, which validate reads on send. A good reply leads to a dialog
 * and then to leave(); a failed one turns the send button on again. Keyboard notices lift the
 * whole view using viewOriginalFrame_, so viewDidAppear must have recorded that frame first.
 */
#include "settings/FeedbackViewController.h"

#include "analytics/TrackingManager.h"
#include "config/ServiceCallDM.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "settings/CustomTextField.h"
#include "settings/FeedbackTicketModel.h"
#include "settings/ReadableColor.h"
#include "settings/RegexValidator.h"
#include "shell/AppDelegate.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DeviceUtility.h"
#include "shell/UniversalAlert.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>

using namespace ui;

namespace {

constexpr const char* kFeedbackInquiryError = "Please choose the type of your inquiry.";
constexpr const char* kFeedbackNoBirthdayError = "Please enter date of birth.";
constexpr const char* kFeedbackUnderAgeError =
    "You must be 13 years old or older to submit feedback.\nPlease have your parent/guardian submit this for you.";
constexpr const char* kFeedbackEmailError = "Please enter a valid e-mail address.";
constexpr const char* kFeedbackConfirmError = "The e-mail addresses do not match.";
constexpr const char* kFeedbackMessageError = "Please write your message.";
constexpr const char* kFeedbackSendFailed = "Your feedback could not be sent. Please check your connection and try again.";
constexpr const char* kFeedbackNoTemplate = "Feedback cannot be sent right now. Please try again later.";
constexpr const char* kFeedbackTooLong = "Your message is too long to send. Please shorten it and try again.";
// Shown when the error came from reading the reply, where the ticket may already have arrived, so
// unlike kFeedbackSendFailed it does not say that sending failed.
constexpr const char* kFeedbackNotRead = "Your feedback may not have been sent. Please try again later.";
// The highest age that is still refused: validate fails on 12 or less, so 13 is the first age that
// passes.
constexpr long kFeedbackYearsBelowPassing = 12;
constexpr double kFeedbackMoveDuration = 0.3;

// A colour missing from the configuration becomes clear instead of making each caller test the
// optional.
Color feedbackColor(const std::optional<Color>& c) { return c.value_or(Color::clearColor()); }

// Makes a caption or, with error set, an error message. Zero lines means no line limit, so a long
// text wraps and the layout can measure its full height.
std::shared_ptr<Label> feedbackLabel(const std::string& text, bool error = false) {
  auto label = std::make_shared<Label>();
  label->setText(text);
  label->setNumberOfLines(0);
  if (error) {
    label->setTextColor(feedbackColor(ZelvorColors::settingsFeedbackErrorLabelColors()));
    label->setFont(ZelvorFonts::settingsFeedbackErrorLabelsFont());
  } else {
    label->setTextColor(feedbackColor(ZelvorColors::defaultBrandColor()));
    label->setFont(ZelvorFonts::settingsFeedbackLabelsFont());
  }
  return label;
}

}  // namespace

FeedbackViewController::~FeedbackViewController() {
  // Both kinds of observer hold the form weakly, so they do not keep it alive, but the center
  // would go on holding their blocks if the tokens were not given back. The keyboard observers are
  // removed here and not when the view disappears.
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto t : keyboardTokens_) center->removeObserver(t);
  for (auto t : appStateTokens_) center->removeObserver(t);
  if (dismissTimer_) dismissTimer_->invalidate();
}

// Relies on shared_from_this, so the form must already be owned by a shared_ptr. It cannot be used
// in the constructor or the destructor, which is why the destructor works on the members directly.
std::shared_ptr<FeedbackViewController> FeedbackViewController::self() {
  return std::static_pointer_cast<FeedbackViewController>(shared_from_this());
}

// ---- building the form ----

void FeedbackViewController::loadView() {
  auto root = std::make_shared<View>();
  root->setBackgroundColor(feedbackColor(ZelvorColors::defaultBackgroundColor()));
  auto background = std::make_shared<ImageView>();
  // applyBrandUI and viewDidLayoutSubviews find the background again through this tag, as no
  // member keeps it.
  background->setTag(1);
  root->addSubview(background);
  scrollView_ = std::make_shared<ScrollView>();
  root->addSubview(scrollView_);
  feedbackView_ = std::make_shared<View>();
  feedbackView_->setBackgroundColor(Color::whiteColor());
  scrollView_->addSubview(feedbackView_);

  titleLabel_ = feedbackLabel("SEND FEEDBACK");
  subTitleLabel_ = feedbackLabel("We'd love to hear from you. All fields are required.");
  enquiryTypeLabel_ = feedbackLabel("Type of inquiry");
  birthDayLabel_ = feedbackLabel("Date of birth");
  emailLabel_ = feedbackLabel("E-mail address");
  confirmLabel_ = feedbackLabel("Confirm e-mail address");
  feedbackLabel_ = feedbackLabel("Your message");
  typeErrorLabel_ = feedbackLabel(kFeedbackInquiryError, true);
  birthdayErrorLabel_ = feedbackLabel(kFeedbackNoBirthdayError, true);
  emailErrorLabel_ = feedbackLabel(kFeedbackEmailError, true);
  confirmErrorLabel_ = feedbackLabel(kFeedbackConfirmError, true);
  feedbackErrorLabel_ = feedbackLabel(kFeedbackMessageError, true);
  sendErrorLabel_ = feedbackLabel(kFeedbackSendFailed, true);
  messageCountLabel_ = feedbackLabel("");
  messageCountLabel_->setTextAlignment(TextAlignment::Right);
  // Error messages start hidden; validate shows or hides the first five, while the send paths
  // handle sendErrorLabel_.
  for (const auto& l : {typeErrorLabel_, birthdayErrorLabel_, emailErrorLabel_, confirmErrorLabel_,
                        feedbackErrorLabel_, sendErrorLabel_})
    l->setHidden(true);

  typeInquiryTextField_ = std::make_shared<CustomTextField>();
  typeInquiryTextField_->setPlaceholder("Issue");
  birthdayTextField_ = std::make_shared<CustomTextField>();
  emailTextField_ = std::make_shared<CustomTextField>();
  confirmTextField_ = std::make_shared<CustomTextField>();
  for (const auto& f : {emailTextField_, confirmTextField_}) {
    f->setKeyboardType(KeyboardType::EmailAddress);
  }
  feedbackTextView_ = std::make_shared<TextView>();
  // The same limit feeds the countdown in updateMessageCount, so the two must change together.
  feedbackTextView_->setMaximumLength(kMaxMessageCharacters);
  sendButton_ = std::make_shared<Button>();
  sendButton_->setTitleForState(std::string("SEND"), ControlStateNormal);
  backButton_ = std::make_shared<Button>();
  backButton_->setTitleForState(std::string("Back"), ControlStateNormal);
  ReadableColor::styleBackButton(*backButton_, feedbackColor(ZelvorColors::defaultBrandColor()));

  // The list type is spelled out because the elements are pointers to different view classes, from
  // which the compiler could not deduce a common type.
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
           titleLabel_, subTitleLabel_, enquiryTypeLabel_, typeInquiryTextField_, typeErrorLabel_, birthDayLabel_,
           birthdayTextField_, birthdayErrorLabel_, emailLabel_, emailTextField_, emailErrorLabel_, confirmLabel_,
           confirmTextField_, confirmErrorLabel_, feedbackLabel_, feedbackTextView_, messageCountLabel_, feedbackErrorLabel_,
           sendErrorLabel_, sendButton_})
    feedbackView_->addSubview(v);
  // Added to the root and not to the scrolled panel, so it stays in place while the form scrolls.
  root->addSubview(backButton_);

  // The pickers are not added to the view tree here; viewDidLoad makes them the input views of
  // their two fields, where they take the place of a keyboard.
  auto screenWidth = Screen::mainScreen()->bounds().size.width;
  inquiryPicker_ = std::make_shared<PickerView>(Rect{0, 0, screenWidth, 216});
  birthdayPicker_ = std::make_shared<DatePicker>(Rect{0, 0, screenWidth, DatePicker::kDefaultHeight});
  birthdayPicker_->setDatePickerMode(DatePickerMode::Date);
  setView(root);
}

void FeedbackViewController::applyBrandUI() {
  // If the tagged view is missing or is not an image view, the cast gives null and the background
  // is skipped.
  if (auto bg = std::dynamic_pointer_cast<ImageView>(view()->viewWithTag(1))) {
    // The background is drawn at a tablet's proportions: filled in proportion and clipped, its bubbles stay round.
    bg->setContentMode(ViewContentMode::ScaleAspectFill);
    bg->setClipsToBounds(true);
    bg->setImage(Image::imageNamed("BackgroundImage"));
  }
  bool tablet = DeviceUtility::isTablet();
  auto brand = feedbackColor(ZelvorColors::defaultBrandColor());
  if (tablet) titleLabel_->setFont(ZelvorFonts::settingsFeedbackTitleFont());
  titleLabel_->setHidden(!tablet);  // a phone's navigation bar carries the title
  subTitleLabel_->setFont(ZelvorFonts::settingsFeedbackSubtitleLabelFont());
  // Two loops set the same style because these members are CustomTextField pointers and the e-mail
  // members are TextField pointers, so one plain brace list would not compile.
  for (const auto& f : {typeInquiryTextField_, birthdayTextField_}) {
    f->setFont(ZelvorFonts::settingsFeedbackFieldsFont());
    f->setTextColor(brand);
  }
  for (const auto& f : {emailTextField_, confirmTextField_}) {
    f->setFont(ZelvorFonts::settingsFeedbackFieldsFont());
    f->setTextColor(brand);
  }
  feedbackTextView_->setFont(ZelvorFonts::settingsFeedbackFieldsFont());
  feedbackTextView_->setTextColor(brand);
  sendButton_->setTitleColorForState(Color::whiteColor(), ControlStateNormal);
  sendButton_->titleLabel()->setFont(ZelvorFonts::settingsFeedbackButtonFont());
  sendButton_->setBackgroundColor(brand);
  auto fieldBackground = ZelvorColors::settingsFeedbackTextFieldBackgroundColor();
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{emailTextField_, confirmTextField_,
                                                                    feedbackTextView_, typeInquiryTextField_,
                                                                    birthdayTextField_})
    v->setBackgroundColor(feedbackColor(fieldBackground));
  if (ServiceCallDM::getBrand() == 2) {
    CompositeRoundCorners::roundCornersWithRadius(*feedbackView_, 8, 13);
    CompositeRoundCorners::roundCornersWithRadius(*sendButton_, 8, 6);
  }
}

void FeedbackViewController::viewDidLoad() {
  SettingsBaseViewController::viewDidLoad();
  // Runs before the first layout, since the fonts and the hidden state of the title set here
  // decide the heights measured there.
  applyBrandUI();
  auto me = self();
  ticketModel_ = FeedbackTicketModel::init();
  ticketModel_->setDelegate(std::static_pointer_cast<BaseDataModelDelegate>(me));

  inquiryPicker_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(me));
  inquiryPicker_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(me));
  typeInquiryTextField_->setInputView(inquiryPicker_);
  birthdayTextField_->setInputView(birthdayPicker_);
  // The text of these two fields comes from the pickers, so no typing position is shown.
  typeInquiryTextField_->setHideCaret(true);
  birthdayTextField_->setHideCaret(true);
  for (const auto& f : std::initializer_list<std::shared_ptr<TextField>>{typeInquiryTextField_, birthdayTextField_, emailTextField_, confirmTextField_})
    f->setDelegate(std::static_pointer_cast<TextFieldDelegate>(me));
  feedbackTextView_->setDelegate(std::static_pointer_cast<TextViewDelegate>(me));
  messageCountLabel_->setFont(ZelvorFonts::settingsFeedbackErrorLabelsFont());
  updateMessageCount();
  auto now = platform::Date::now();
  // Keeps the picker from offering a birthday in the future.
  birthdayPicker_->setMaximumDate(now);
  birthdayPicker_->setDate(now);
  // Called by hand so that lastDate_ and the field text start out equal to the picker. As that
  // date is today, a viewer who never touches the picker has an age of 0 and gets the under-age
  // message on send.
  onValueChanged(*birthdayPicker_);
  // A phone always gets scrolling; a tablet keeps whatever setting the scroll view already has.
  scrollView_->setScrollEnabled(!DeviceUtility::isTablet() || scrollView_->isScrollEnabled());

  // The form owns the controls and the controls own these blocks, so a strong capture would form a
  // cycle and the form would never be freed.
  std::weak_ptr<FeedbackViewController> weak = me;
  birthdayPicker_->addTargetActionForControlEvents(this, [weak](Control& sender) {
    if (auto s = weak.lock()) s->onValueChanged(static_cast<DatePicker&>(sender));
  }, ControlEventValueChanged);
  sendButton_->addTargetActionForControlEvents(this, [weak](Control&) {
    if (auto s = weak.lock()) s->onSendPressed();
  }, ControlEventTouchUpInside);
  backButton_->addTargetActionForControlEvents(this, [weak](Control&) {
    if (auto s = weak.lock()) s->onBackButtonPressed();
  }, ControlEventTouchUpInside);
  feedbackTextView_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto s = weak.lock()) s->editFeedback();
  }));
  auto beside = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto s = weak.lock()) s->tapResponse();
  });
  // The delegate is what lets gestureRecognizerShouldReceiveTouch hold this recognizer back over
  // the message box.
  beside->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(me));
  view()->addGestureRecognizer(beside);
}

// Lays the form out from top to bottom with a running y, then sizes the panel and the scroll
// content to where y ended. It reads only current sizes, texts and hidden flags, so it may be
// called again whenever a message changes.
void FeedbackViewController::viewDidLayoutSubviews() {
  auto b = view()->bounds();
  if (auto bg = view()->viewWithTag(1)) bg->setFrame(b);
  bool tablet = DeviceUtility::isTablet();
  double bottomBar = AppDelegate::shared() ? AppDelegate::shared()->tabBarHeight() : 0;
  backButton_->setFrame({20, 20, 96, 44});
  backButton_->setHidden(!tablet);
  double top = tablet ? 72 : 0;
  // On a tablet the panel is at most 600 wide and keeps 40 free on either side: a width of 1024
  // gives 600 placed at x 212, a width of 600 gives 520 at x 40. A phone uses the full width.
  double panelWidth = tablet ? std::min(600.0, b.size.width - 80) : b.size.width;
  scrollView_->setFrame({(b.size.width - panelWidth) / 2, top, panelWidth, std::max(0.0, b.size.height - top - bottomBar)});
  double pad = 20, w = panelWidth - 2 * pad, y = 16;
  auto place = [&](const std::shared_ptr<View>& v, double h, double gap = 4) {
    // The title is the one view that gives up its space when hidden; a hidden error label still
    // moves y on.
    if (v->isHidden() && (v == titleLabel_)) return;
    v->setFrame({pad, y, w, h});
    y += h + gap;
  };
  // The height limit of 1e6 lets the text wrap freely at width w. The floor of 14 keeps a line's
  // room even for a label with little or no text.
  auto labelHeight = [&](const std::shared_ptr<Label>& l) { return std::max(14.0, l->sizeThatFits({w, 1e6}).height); };
  place(titleLabel_, labelHeight(titleLabel_), 8);
  place(subTitleLabel_, labelHeight(subTitleLabel_), 14);
  struct Entry {
    std::shared_ptr<Label> caption;
    std::shared_ptr<View> field;
    double height;
    std::shared_ptr<Label> error;
  } entries[] = {{enquiryTypeLabel_, typeInquiryTextField_, 40, typeErrorLabel_},
                 {birthDayLabel_, birthdayTextField_, 40, birthdayErrorLabel_},
                 {emailLabel_, emailTextField_, 40, emailErrorLabel_},
                 {confirmLabel_, confirmTextField_, 40, confirmErrorLabel_},
                 {feedbackLabel_, feedbackTextView_, 120, feedbackErrorLabel_}};
  for (const auto& e : entries) {
    place(e.caption, labelHeight(e.caption));
    place(e.field, e.height);
    // The countdown belongs directly under the message box, so it goes in before that entry's
    // error label.
    if (e.field == feedbackTextView_) place(messageCountLabel_, labelHeight(messageCountLabel_), 2);
    // Room for the message is kept whether it shows or not, so the form does not jump on send.
    place(e.error, labelHeight(e.error), 10);
  }
  place(sendErrorLabel_, labelHeight(sendErrorLabel_), 8);
  sendButton_->setFrame({pad + (w - 160) / 2, y, 160, 44});
  y += 44 + 24;
  feedbackView_->setFrame({0, 0, panelWidth, y});
  // Content as tall as the panel lets the form scroll as soon as y exceeds the height of the
  // scroll view.
  scrollView_->setContentSize({panelWidth, y});
}

void FeedbackViewController::viewWillAppear(bool animated) {
  SettingsBaseViewController::viewWillAppear(animated);
  if (auto app = Application::sharedApplication()) app->setStatusBarHidden(false);
  auto center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<FeedbackViewController> weak = self();
  // Appearing twice without disappearing in between would otherwise leave the earlier observers
  // registered and their tokens lost.
  for (auto t : appStateTokens_) center->removeObserver(t);
  appStateTokens_ = {
      center->addObserverForName(kAppWillResignActive, nullptr, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->appWillResignActiveNotificationReceived();
      }),
      center->addObserverForName(kAppDidBecomeActive, nullptr, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->appDidBecomeActiveNotificationReceived();
      })};
  // Registered once and kept until the form is destroyed; without this test each new appearance
  // would add another pair and handle every keyboard notice several times.
  if (keyboardTokens_.empty()) {
    std::shared_ptr<const void> window = view()->window();
    keyboardTokens_ = {
        center->addObserverForName(kKeyboardWillShowNotification, window, [weak](const platform::Notification& n) {
          if (auto s = weak.lock()) s->keyboardWillShow(n);
        }),
        center->addObserverForName(kKeyboardWillHideNotification, window, [weak](const platform::Notification&) {
          if (auto s = weak.lock()) s->keyboardWillHide();
        })};
  }
}

void FeedbackViewController::viewDidAppear(bool animated) {
  SettingsBaseViewController::viewDidAppear(animated);
  trackPageStart();
  // The resting position from which setViewMovedUp computes each lift and to which it returns the
  // view when the keyboard hides.
  viewOriginalFrame_ = view()->frame();
}

void FeedbackViewController::viewWillDisappear(bool animated) {
  SettingsBaseViewController::viewWillDisappear(animated);
  if (auto app = Application::sharedApplication()) app->setStatusBarHidden(true);
  auto center = platform::NotificationCenter::defaultCenter();
  for (auto t : appStateTokens_) center->removeObserver(t);
  appStateTokens_.clear();
}

// ---- entries ----

void FeedbackViewController::onBackButtonPressed() { leave(); }

// The back button, a tap on the dialog and the dialog's timer all end here. The flag is set before
// the pop, so whichever comes second does nothing and the screen beneath is not popped as well. It
// is not cleared again, so a form object serves one visit.
void FeedbackViewController::leave() {
  if (leaving_) return;
  leaving_ = true;
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void FeedbackViewController::onValueChanged(DatePicker& sender) {
  // lastDate_ is the value that validate checks; the field text is for display and is not parsed
  // back.
  lastDate_ = sender.date();
  platform::DateFormatter formatter;
  // One formatter is reused with three patterns, and the pieces are joined by hand, for example
  // "March 05, 2001". The day keeps two digits because of "dd".
  formatter.setDateFormat("MMMM");
  std::string month = formatter.stringFromDate(*lastDate_);
  formatter.setDateFormat("dd");
  std::string day = formatter.stringFromDate(*lastDate_);
  formatter.setDateFormat("yyyy");
  std::string year = formatter.stringFromDate(*lastDate_);
  birthdayTextField_->setText(month + " " + day + ", " + year);
}

long FeedbackViewController::pickerViewNumberOfRowsInComponent(PickerView&, long) {
  return inquiryOptions_.is_array() ? long(inquiryOptions_.size()) : 0;
}

std::string FeedbackViewController::pickerViewTitleForRowForComponent(PickerView&, long row, long) {
  // The title is empty for a row outside the list and for an entry without a text title. The sign
  // is tested before the cast, since a negative row would turn into a huge size_t.
  if (!inquiryOptions_.is_array() || row < 0 || size_t(row) >= inquiryOptions_.size()) return "";
  const auto& option = inquiryOptions_[size_t(row)];
  auto it = option.find("title");
  return it != option.end() && it->is_string() ? it->get<std::string>() : "";
}

void FeedbackViewController::pickerViewDidSelectRowInComponent(PickerView& picker, long row, long component) {
  // Row 0 is the placeholder, so choosing it again makes validate fail just as if nothing had been
  // chosen.
  selectedOption_ = row;
  typeInquiryTextField_->setText(pickerViewTitleForRowForComponent(picker, row, component));
  // Ends the editing, which puts the picker away as soon as a row is picked.
  typeInquiryTextField_->resignFirstResponder();
}

void FeedbackViewController::textFieldDidBeginEditing(TextField& field) {
  // Remembered so that tapResponse can end the editing and setViewMovedUp knows which entry to
  // lift. The pointer is weak, so it does not prolong the life of the field.
  selectedTextField_ = field.shared_from_this();
}

void FeedbackViewController::textViewDidChange(TextView&) { updateMessageCount(); }

void FeedbackViewController::updateMessageCount() {
  size_t used = 0;
  // Counts UTF-8 characters, not bytes, by skipping continuation bytes, whose top bits are 10. An
  // "é" is C3 A9: C3 is counted, A9 is not, so it uses one character.
  for (unsigned char c : feedbackTextView_->text()) used += (c & 0xc0) != 0x80;
  // Both values are unsigned, so the comparison comes first; a plain subtraction would wrap to a
  // huge number once the limit is passed.
  size_t left = used >= kMaxMessageCharacters ? 0 : kMaxMessageCharacters - used;
  messageCountLabel_->setText(left == 1 ? std::string("1 character left") : std::to_string(left) + " characters left");
}

void FeedbackViewController::editFeedback() {
  // The message box is no TextField and does not reach textFieldDidBeginEditing, so it is recorded
  // here.
  selectedTextField_ = feedbackTextView_;
  feedbackTextView_->becomeFirstResponder();
}

bool FeedbackViewController::gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch) {
  auto v = touch.view();
  return !(v && feedbackTextView_ && v->isDescendantOfView(feedbackTextView_.get()));
}

void FeedbackViewController::tapResponse() {
  if (auto field = selectedTextField_.lock()) field->resignFirstResponder();
}

// ---- checks and sending ----

bool FeedbackViewController::validate(std::shared_ptr<View>& firstFailed) {
  // Shows or hides one message and returns true when the check passed. The element is stored only
  // while firstFailed is empty, so the order of the calls below decides where the form scrolls to.
  auto fail = [&](const std::shared_ptr<Label>& label, bool failed, const std::shared_ptr<View>& element) {
    label->setHidden(!failed);
    if (failed && !firstFailed) firstFailed = element;
    return !failed;
  };
  // In the lines that follow, fail stands to the left of "&& ok". The other way round, the first
  // failure would short-circuit the rest and leave their messages as they were after the last
  // send.
  bool ok = fail(typeErrorLabel_, selectedOption_ == 0, typeInquiryTextField_);
  if (!lastDate_) {
    birthdayErrorLabel_->setText(kFeedbackNoBirthdayError);
    ok = fail(birthdayErrorLabel_, true, birthdayTextField_) && ok;
  } else {
    // Counts completed years: someone one day short of a 13th birthday has 12 and fails, and on
    // the birthday itself has 13 and passes.
    long years = platform::Calendar::current().wholeYears(*lastDate_, platform::Date::now());
    birthdayErrorLabel_->setText(kFeedbackUnderAgeError);
    ok = fail(birthdayErrorLabel_, years <= kFeedbackYearsBelowPassing, birthdayTextField_) && ok;
  }
  const std::string& email = emailTextField_->text();
  ok = fail(emailErrorLabel_, email.empty() || !RegexValidator::gInstance()->isEmail(email), emailTextField_) && ok;
  // An exact comparison, so a difference in case counts as a mismatch. Two empty fields do match,
  // and then only the e-mail message above is shown.
  ok = fail(confirmErrorLabel_, confirmTextField_->text() != email, confirmTextField_) && ok;
  ok = fail(feedbackErrorLabel_, feedbackTextView_->text().empty(), feedbackTextView_) && ok;
  return ok;
}

void FeedbackViewController::onSendPressed() {
  // The button is switched off while a ticket is under way; testing it here also stops a direct
  // call from sending a second one.
  if (!sendButton_->isUserInteractionEnabled()) return;
  std::shared_ptr<View> firstFailed;
  bool ok = validate(firstFailed);
  // The birthday message may have changed between its short and its long text, which alters the
  // heights. The scrolling below needs the new frames.
  viewDidLayoutSubviews();
  if (!ok) {
    sendErrorLabel_->setHidden(true);
    // The form is brought to the first failed entry on phones only; on a tablet the messages
    // appear without scrolling.
    if (DeviceUtility::isTablet() || !firstFailed) return;
    Rect visible = scrollView_->bounds();
    auto app = Application::sharedApplication();
    double statusBar = app && !app->isStatusBarHidden() ? Application::kStatusBarHeight : 0;
    double tabBar = AppDelegate::shared() ? AppDelegate::shared()->tabBarHeight() : 0;
    visible.origin.y -= statusBar;
    visible.size.height -= tabBar;
    // The entry's frame is relative to the panel, while the bounds test and the scroll call work
    // in the scroll view's coordinates.
    Rect frame = firstFailed->superview()->convertRectToView(firstFailed->frame(), scrollView_.get());
    if (!visible.containsRect(frame)) scrollView_->scrollRectToVisibleAnimated(frame, true);
    return;
  }
  // Without a template there is nothing to fill: no ticket goes out, and the viewer is told.
  if (!ticketTemplate_ || ticketTemplate_->empty()) {
    sendErrorLabel_->setText(kFeedbackNoTemplate);
    sendErrorLabel_->setHidden(false);
    viewDidLayoutSubviews();
    return;
  }
  // Stays empty when the chosen option has no text id, and the ticket is still filled and sent.
  std::string issueId;
  if (inquiryOptions_.is_array() && size_t(selectedOption_) < inquiryOptions_.size()) {
    const auto& option = inquiryOptions_.at(size_t(selectedOption_));
    if (auto it = option.find("id"); option.is_object() && it != option.end() && it->is_string())
      issueId = it->get<std::string>();
  }
  // The birthday serves the age check in validate and is not passed on here.
  auto entries = currentTicketEntries(feedbackTextView_->text(), emailTextField_->text(), issueId);
  std::string ticket = fillTicketTemplate(*ticketTemplate_, entries);
  // A ticket the service would refuse is not sent: the viewer learns why here, not as a connection failure.
  if (!FeedbackTicketModel::fitsTicketService(ticket)) {
    sendErrorLabel_->setText(kFeedbackTooLong);
    sendErrorLabel_->setHidden(false);
    viewDidLayoutSubviews();
    return;
  }
  // Clears a message left by an earlier attempt before the new one starts.
  sendErrorLabel_->setHidden(true);
  ticketModel_->submitTicket(ticket);
  sendButton_->setUserInteractionEnabled(false);
  trackClick("send feedback");
}

void FeedbackViewController::onDataReadyResponseRequestId(const net::ResponseObject&,
                                                          const std::optional<platform::HttpUrlResponse>&,
                                                          ServiceRequestId) {
  // While the app is inactive the dialog is only noted, so that its short timer does not run out
  // unseen; appDidBecomeActiveNotificationReceived shows it later.
  if (appInactive_) {
    handleDialog_ = true;
    return;
  }
  displayFeedbackSentDialog();
}

void FeedbackViewController::onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId) {
  // The viewer may try again from the same form: the entries stay as typed and the button comes back.
  sendErrorLabel_->setText(error.domain == FeedbackTicketModel::kReplyErrorDomain ? kFeedbackNotRead
                                                                                  : kFeedbackSendFailed);
  sendErrorLabel_->setHidden(false);
  sendButton_->setUserInteractionEnabled(true);
  // The two texts can need different heights, so the form is laid out again.
  viewDidLayoutSubviews();
}

void FeedbackViewController::appWillResignActiveNotificationReceived() { appInactive_ = true; }

void FeedbackViewController::appDidBecomeActiveNotificationReceived() {
  // handleDialog_ is set only by a reply that came in while inactive, so an ordinary return to the
  // app shows nothing.
  if (handleDialog_) displayFeedbackSentDialog();
  appInactive_ = false;
}

void FeedbackViewController::displayFeedbackSentDialog() {
  handleDialog_ = false;
  // alert_ is owned by the form, so its tap block holds the form weakly to avoid a cycle.
  std::weak_ptr<FeedbackViewController> weak = self();
  alert_ = UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      self(), std::string("Feedback Sent"), std::string("Thanks for your feedback!"), std::string("Continue"),
      std::nullopt, {}, [weak](long) {
        if (auto s = weak.lock()) {
          // The timer is stopped first, or it would still fire after the viewer has tapped the
          // dialog away.
          s->invalidateTimer();
          s->alert_.reset();
          s->leave();
        }
      });
  dismissAlertAfter(kDialogSeconds);
}

void FeedbackViewController::dismissAlertAfter(double seconds) {
  // Stops a timer that is still running, so at most one is pending and the countdown starts
  // afresh.
  invalidateTimer();
  std::weak_ptr<FeedbackViewController> weak = self();
  dismissTimer_ = platform::Timer::scheduled(seconds, false, [weak](platform::Timer&) {
    if (auto s = weak.lock()) s->dismiss();
  });
}

// The timer's way out. Clearing alert_ and the leaving_ flag in leave() make a repeated call
// harmless.
void FeedbackViewController::dismiss() {
  invalidateTimer();
  if (alert_) alert_->dismiss();
  alert_.reset();
  leave();
}

void FeedbackViewController::invalidateTimer() {
  if (dismissTimer_) dismissTimer_->invalidate();
  // Clearing the pointer lets this be called at any time, with or without a running timer.
  dismissTimer_.reset();
}

// ---- keeping the edited entry above the keyboard ----

void FeedbackViewController::keyboardWillShow(const platform::Notification& n) {
  auto frame = Keyboard::rectFromValue(platform::find(n.userInfo, kKeyboardFrameEndUserInfoKey));
  // A notice without a usable frame leaves the form where it is.
  if (!frame) return;
  // The shorter side is taken as the height, so the result is the same if the sides arrive
  // swapped: 1024 by 352 and 352 by 1024 both give 352.
  keyboardHeight_ = std::min(frame->size.width, frame->size.height);
  setViewMovedUp(true);
}

void FeedbackViewController::keyboardWillHide() { setViewMovedUp(false); }

// Lifts the form for the entry being edited, or puts it back, and adjusts the scroll insets to
// match. With no known entry the target stays at the original position.
void FeedbackViewController::setViewMovedUp(bool up) {
  auto root = viewIfLoaded();
  if (!root) return;
  // The keyboard is announced before the field hears that its editing began: take the entry that holds it.
  for (const auto& entry : std::initializer_list<std::shared_ptr<View>>{
           typeInquiryTextField_, birthdayTextField_, emailTextField_, confirmTextField_, feedbackTextView_})
    if (entry->isFirstResponder()) selectedTextField_ = entry;
  auto field = selectedTextField_.lock();
  double target = viewOriginalFrame_.origin.y;
  if (up && field && field->superview() && root->frame().size.height > 0) {
    double y = field->superview()->convertPointToView(field->frame().origin, root.get()).y;
    // The lift grows with how far down the entry sits. With a resting origin of 0, y 300 in a view
    // 600 high and a keyboard of 216, the target is -108; an entry near the top hardly moves. The
    // height test above prevents a division by zero.
    target = viewOriginalFrame_.origin.y - (y / root->frame().size.height) * keyboardHeight_;
    // Never lower than where the form stood when it appeared.
    if (target > viewOriginalFrame_.origin.y) target = root->frame().origin.y;
  }
  // Built from the resting frame and not the current one, so repeated keyboard notices do not add
  // up their lifts.
  Rect f = viewOriginalFrame_;
  f.origin.y = target;
  // The lifted form leaves its top above the screen and its foot under the keyboard: the list takes insets of
  // those heights, so that it still scrolls back to the first entry and on to the send button.
  EdgeInsets insets;
  if (up && keyboardHeight_ > 0) {
    insets.top = std::max(0.0, viewOriginalFrame_.origin.y - target);
    double screenHeight = Screen::mainScreen()->bounds().size.height;
    // Uses the target origin because the animation has not moved the view yet; the null view asks
    // for window coordinates, which are then compared with the screen height.
    double rootTop = root->superview() ? root->superview()->convertPointToView(f.origin, nullptr).y : f.origin.y;
    double listBottom = rootTop + scrollView_->frame().maxY();
    // With the root at -108 and a list ending at 600, the list bottom is at 492. On a screen 667
    // high the keyboard's top is at 451, so 41 are added; a list that ends above the keyboard gets
    // 0.
    insets.bottom = std::max(0.0, listBottom - (screenHeight - keyboardHeight_));
  }
  // When the keyboard hides, the block above is skipped and the default insets replace the earlier
  // ones.
  scrollView_->setContentInset(insets);
  // The animation does not keep the view alive if the form is closed meanwhile.
  std::weak_ptr<View> weakRoot = root;
  View::animateWithDurationAnimations(kFeedbackMoveDuration, [weakRoot, f] {
    if (auto v = weakRoot.lock()) v->setFrame(f);
  });
}

// ---- tracking ----

void FeedbackViewController::trackPageStart() {
  // Reached from viewDidAppear, so coming back to this form reports another page start.
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "settings"}, {"subpage", "feedback"}});
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, trackable);
}

void FeedbackViewController::trackClick(const std::optional<std::string>& link) {
  // Without a link name nothing is reported.
  if (!link) return;
  auto trackable = std::make_shared<Trackable>();
  trackable->setContextData(platform::Value{{"pagetype", "settings"}, {"subpage", "feedback"}});
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", *link, trackable);
}
