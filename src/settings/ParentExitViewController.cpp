/*
 * Builds and runs a modal screen that lets an outside address through only after a birthday old
 * enough is chosen on a date picker. The constructor captures the blurred background, presentGate
 * finds the screen to present over, and loadView, viewDidLoad and the layout callback build, style
 * and place the elements. Picker changes are stored in lastDate_, which submit judges through
 * checkAge, and the outcome goes to a weakly held delegate before the gate dismisses itself.
 * Keyboard notifications, observed between appearing and disappearing, slide the view so that the
 * picker does not cover the field. The gate must be owned by a shared_ptr, because its callbacks
 * take weak references from self().
 */
#include "settings/ParentExitViewController.h"

#include "config/ServiceCallDM.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "settings/CustomTextField.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/ImageEffects.h"
#include "shell/Snapshot.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>
#include <cmath>

using namespace ui;

namespace {

// The gate's own wording.
constexpr const char* kDescription =
    "This part is for grown-ups. You are about to leave the app. Please enter your birthday to continue.";
constexpr const char* kErrorMessage = "Sorry, only grown-ups can continue.";
constexpr const char* kSubmitTitle = "Submit";
constexpr const char* kCloseTitle = "Close";
constexpr const char* kBirthdayPlaceholder = "MM / DD / YYYY";
constexpr double kMoveDuration = 0.3;

bool isPad() { return Device::profile().idiom == UserInterfaceIdiom::Pad; }

// Shared by layoutElements and setViewMovedUp, so that both start from the same resting place
// before adding pickerShift_.
double closeButtonTop() { return isPad() ? 40.0 : 24.0; }

}  // namespace

// backgroundImage_ stays empty when there is no window or the snapshot yields nothing; the root's
// black background then stands in for the picture.
ParentExitViewController::ParentExitViewController() {
  auto windows = Application::sharedApplication()->windows();
  if (!windows.empty() && windows.front()) {
    if (auto picture = Snapshot::snapshot(*windows.front())) backgroundImage_ = ImageEffects::applyBlurEffect(*picture);
  }
}

// Tokens are still set here if the gate is destroyed without viewDidDisappear having run after
// viewWillAppear.
ParentExitViewController::~ParentExitViewController() {
  auto center = platform::NotificationCenter::defaultCenter();
  if (keyboardShowToken_) center->removeObserver(*keyboardShowToken_);
  if (keyboardHideToken_) center->removeObserver(*keyboardHideToken_);
}

// shared_from_this needs an owning shared_ptr, so this cannot be used in the constructor or on a
// gate created on the stack.
std::shared_ptr<ParentExitViewController> ParentExitViewController::self() {
  return std::static_pointer_cast<ParentExitViewController>(shared_from_this());
}

namespace {

// The screen a new one goes over: the last of the chain presented from vc that is not on its way out.
std::shared_ptr<ViewController> topmostPresenter(std::shared_ptr<ViewController> vc) {
  // With root presenting A and A presenting B, the result is B; if B is already being dismissed,
  // it is A. A null start gives null.
  while (vc) {
    auto next = vc->presentedViewController();
    if (!next || next->isBeingDismissed()) break;
    vc = next;
  }
  return vc;
}

void presentOver(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ParentExitViewController>& gate) {
  // A screen already presenting something cannot take the gate at once, so this direct path is
  // only for a presenter that is free.
  if (!from->presentedViewController()) {
    from->presentViewControllerAnimatedCompletion(gate, true, nullptr);
    return;
  }
  // What from presents is on its way out; the gate follows once it has gone.
  std::weak_ptr<ViewController> weakFrom = from;
  // The wait is slightly longer than one transition, so the outgoing screen has time to finish.
  // The task holds the gate strongly, since nobody else may own it meanwhile, but the presenter
  // only weakly, so a pending gate does not keep a closed screen alive.
  platform::RunLoop::main().postDelayed(ViewController::kTransitionDuration + 0.05, [weakFrom, gate] {
    auto f = weakFrom.lock();
    if (f && !f->presentedViewController()) f->presentViewControllerAnimatedCompletion(gate, true, nullptr);
    else platform::Log::line("ParentExitViewController: the screen beneath did not go; the parental gate stays away");
  });
}

}  // namespace

// True means that a presenter was found and the gate handed to presentOver. On the delayed path
// the gate may still not appear, and that is only logged.
bool ParentExitViewController::presentGate(const std::shared_ptr<ParentExitViewController>& gate) {
  auto app = Application::sharedApplication();
  auto windows = app->windows();
  std::shared_ptr<Window> window = app->keyWindow();
  // Without a key window the first window serves; if that entry is null, root becomes null too and
  // the call fails below.
  if (!window && !windows.empty()) window = windows.front();
  auto root = window ? window->rootViewController() : nullptr;
  if (!gate || !root) {
    platform::Log::line("ParentExitViewController: no window to show the parental gate in");
    return false;
  }
  auto from = topmostPresenter(root);
  // One grown-up question at a time: an earlier gate goes without an answer (its address is forgotten by
  // whoever asked, since a new gate was made for another) and the new one takes its place.
  if (auto earlier = std::dynamic_pointer_cast<ParentExitViewController>(from)) {
    // Setting dismissing_ first makes the earlier gate ignore its submit and close buttons from
    // now on, so its delegate hears nothing more. It is removed without animation, and the new
    // gate goes over the screen beneath. An earlier gate with no presenter stays, and the new one
    // is presented over it.
    if (auto beneath = earlier->presentingViewController()) {
      earlier->dismissing_ = true;
      beneath->dismissViewControllerAnimatedCompletion(false, nullptr);
      from = beneath;
    }
  }
  presentOver(from, gate);
  return true;
}

// --- Lifecycle ---

void ParentExitViewController::loadView() {
  Rect screen = Screen::mainScreen()->bounds();
  auto root = std::make_shared<View>(screen);
  root->setBackgroundColor(Color::blackColor());
  root->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);

  // The picture is added before the scroll view so that it lies behind all the other elements.
  blurredBackgroundImageView_ = std::make_shared<ImageView>(screen);
  blurredBackgroundImageView_->setContentMode(ViewContentMode::ScaleAspectFill);
  blurredBackgroundImageView_->setClipsToBounds(true);
  root->addSubview(blurredBackgroundImageView_);

  scrollView_ = std::make_shared<ScrollView>(screen);
  root->addSubview(scrollView_);
  mainView_ = std::make_shared<View>(screen);
  scrollView_->addSubview(mainView_);

  // Both a label and a text view are made on every device, with one of them hidden. This lets
  // layoutElements place both without checking which exists, while formatTextDescription styles
  // only the visible one.
  iPhoneDescriptionLabel_ = std::make_shared<Label>();
  iPhoneDescriptionLabel_->setText(kDescription);
  iPhoneDescriptionLabel_->setNumberOfLines(0);
  iPhoneDescriptionLabel_->setTextAlignment(TextAlignment::Center);
  iPhoneDescriptionLabel_->setHidden(isPad());
  mainView_->addSubview(iPhoneDescriptionLabel_);

  descriptionTextView_ = std::make_shared<TextView>();
  descriptionTextView_->setText(kDescription);
  descriptionTextView_->setEditable(false);
  descriptionTextView_->setSelectable(false);
  descriptionTextView_->setBackgroundColor(std::nullopt);
  descriptionTextView_->setTextAlignment(TextAlignment::Center);
  descriptionTextView_->setHidden(!isPad());
  mainView_->addSubview(descriptionTextView_);

  birthdayTextField_ = std::make_shared<CustomTextField>();
  birthdayTextField_->setPlaceholder(std::string(kBirthdayPlaceholder));
  mainView_->addSubview(birthdayTextField_);

  errorLabel_ = std::make_shared<Label>();
  errorLabel_->setText(kErrorMessage);
  errorLabel_->setNumberOfLines(0);
  errorLabel_->setTextAlignment(TextAlignment::Center);
  errorLabel_->setHidden(true);
  mainView_->addSubview(errorLabel_);

  submitButton_ = std::make_shared<Button>();
  submitButton_->setTitleForState(std::string(kSubmitTitle), ControlStateNormal);
  mainView_->addSubview(submitButton_);

  closeButton_ = std::make_shared<Button>();
  closeButton_->setTitleForState(std::string(kCloseTitle), ControlStateNormal);
  mainView_->addSubview(closeButton_);

  // The picker is not added to the view tree; setupUI makes it the input view of the birthday
  // field.
  birthdayPicker_ = std::make_shared<DatePicker>(Rect{0, 0, screen.width(), DatePicker::kDefaultHeight});
  birthdayPicker_->setDatePickerMode(DatePickerMode::Date);
  platform::Calendar calendar = platform::Calendar::current();
  birthdayPicker_->setMinimumDate(calendar.dateFromComponents({1900, 1, 1, 0, 0, 0}));
  birthdayPicker_->setMaximumDate(platform::Date::now());
  // The picker starts at today, but lastDate_ remains empty until a value change arrives.
  // Submitting with an untouched picker therefore counts as a failed try.
  birthdayPicker_->setDate(platform::Date::now());

  // The actions hold the gate weakly: its elements must not keep it alive.
  std::weak_ptr<ParentExitViewController> weak = self();
  birthdayPicker_->addTargetActionForControlEvents(this, [weak](Control& sender) {
    if (auto s = weak.lock()) s->onValueChanged(static_cast<DatePicker&>(sender));
  }, ControlEventValueChanged);
  submitButton_->addTargetActionForControlEvents(this, [weak](Control&) {
    if (auto s = weak.lock()) s->submitButtonPressed();
  }, ControlEventTouchUpInside);
  closeButton_->addTargetActionForControlEvents(this, [weak](Control&) {
    if (auto s = weak.lock()) s->closeButtonPressed();
  }, ControlEventTouchUpInside);

  // The root is handed over last, when every element exists; layoutElements relies on this.
  setView(root);
}

namespace {
// Answers the birthday field's edit questions for the gate without keeping it alive.
class BirthdayFieldDelegate : public TextFieldDelegate {
 public:
  explicit BirthdayFieldDelegate(std::weak_ptr<ParentExitViewController> gate) : gate_(std::move(gate)) {}
  bool textFieldShouldChangeCharactersInRangeReplacementString(TextField& field, Range range,
                                                               const std::string& text) override {
    auto gate = gate_.lock();
    // Once the gate is gone, edits are refused, the same answer the gate itself gives.
    return gate ? gate->textFieldShouldChangeCharactersInRangeReplacementString(field, range, text) : false;
  }

 private:
  // Weak because the gate owns this object through fieldDelegate_; a strong reference would form a
  // cycle and neither would be freed.
  std::weak_ptr<ParentExitViewController> gate_;
};
}  // namespace

void ParentExitViewController::viewDidLoad() {
  submitTries_ = 0;
  // Needs the elements made by loadView, and a valid self() for the field's delegate.
  setupUI();
  std::weak_ptr<ParentExitViewController> weak = self();
  view()->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto s = weak.lock()) s->tapResponse();
  }));
}

void ParentExitViewController::viewWillAppear(bool) {
  auto center = platform::NotificationCenter::defaultCenter();
  std::shared_ptr<const void> window = view()->window();
  std::weak_ptr<ParentExitViewController> weak = self();
  // Dropping earlier tokens first keeps a second appearance without a disappearance between from
  // leaving two sets of observers.
  if (keyboardShowToken_) center->removeObserver(*keyboardShowToken_);
  if (keyboardHideToken_) center->removeObserver(*keyboardHideToken_);
  keyboardShowToken_ = center->addObserverForName(kKeyboardWillShowNotification, window,
                                                  [weak](const platform::Notification& n) {
                                                    if (auto s = weak.lock()) s->keyboardWillShow(n);
                                                  });
  keyboardHideToken_ = center->addObserverForName(kKeyboardWillHideNotification, window,
                                                  [weak](const platform::Notification& n) {
                                                    if (auto s = weak.lock()) s->keyboardWillHide(n);
                                                  });
}

void ParentExitViewController::viewDidDisappear(bool) {
  auto center = platform::NotificationCenter::defaultCenter();
  if (keyboardShowToken_) center->removeObserver(*keyboardShowToken_);
  if (keyboardHideToken_) center->removeObserver(*keyboardHideToken_);
  // Cleared so that neither the destructor nor the next viewWillAppear removes the same observer
  // again.
  keyboardShowToken_.reset();
  keyboardHideToken_.reset();
}

// Runs on each layout pass, also while the picker is up, so the frames set there must take the
// current shift into account.
void ParentExitViewController::viewDidLayoutSubviews() { layoutElements(); }

void ParentExitViewController::layoutElements() {
  auto root = viewIfLoaded();
  // Only the root and mainView_ are checked. The other elements are used unchecked, because
  // loadView creates them all before it sets the root.
  if (!root || !mainView_) return;
  // Bounds rather than frame: setViewMovedUp changes the frame's origin, and that must not affect
  // the placing of the elements.
  Rect b = root->bounds();
  blurredBackgroundImageView_->setFrame(b);
  scrollView_->setFrame(b);
  mainView_->setFrame(Rect{0, 0, b.width(), b.height()});
  scrollView_->setContentSize(b.size);
  bool pad = isPad();
  // A phone 375 wide gets a column of 335 starting at x = 20; a pad 768 wide gets 520, starting at
  // 124.
  double column = pad ? std::min(520.0, b.width() - 80) : b.width() - 40;
  double x = (b.width() - column) / 2;
  double fieldWidth = pad ? 360 : std::min(300.0, column);
  double fieldHeight = pad ? 64 : 56;
  // The elements are stacked downwards from here. On a phone 480 high, 14 percent is 67.2, so the
  // minimum of 70 applies: description at 70, field at 220, error at 286, submit at 340 and ending
  // at 396.
  double y = pad ? b.height() * 0.22 : std::max(70.0, b.height() * 0.14);

  // Adding pickerShift_ keeps a layout pass from putting the button back at its resting place
  // while the view is raised, which would carry it up with the view.
  closeButton_->setFrame(Rect{b.width() - (pad ? 150.0 : 110.0), closeButtonTop() + pickerShift_, pad ? 130.0 : 100.0, 44.0});
  double descriptionHeight = pad ? 170 : 130;
  iPhoneDescriptionLabel_->setFrame(Rect{x, y, column, descriptionHeight});
  descriptionTextView_->setFrame(Rect{x, y, column, descriptionHeight});
  y += descriptionHeight + 20;
  birthdayTextField_->setFrame(Rect{(b.width() - fieldWidth) / 2, y, fieldWidth, fieldHeight});
  y += fieldHeight + 10;
  errorLabel_->setFrame(Rect{x, y, column, 44});
  y += 54;
  double submitWidth = pad ? 260 : 200;
  submitButton_->setFrame(Rect{(b.width() - submitWidth) / 2, y, submitWidth, fieldHeight});
}

// --- Look ---

void ParentExitViewController::setupUI() {
  blurredBackgroundImageView_->setImage(backgroundImage_);

  // With the picker as input view, focusing the field brings up the picker instead of a keyboard.
  birthdayTextField_->setInputView(birthdayPicker_);
  birthdayTextField_->setBackgroundColor(ZelvorColors::parentGateCalendarPickerBackgroundColor());
  const Color fieldText = ZelvorColors::parentGateCalendarPickerFontColor().value_or(Color::whiteColor());
  birthdayTextField_->setTextColor(fieldText);
  // The format is what the grown-up reads first: it takes the field's own text colour, made for the field's
  // background, not the generic placeholder grey that vanishes on the brands' light fields.
  TextAttributes placeholder;
  placeholder.foregroundColor = fieldText;
  birthdayTextField_->setAttributedPlaceholder(AttributedString(kBirthdayPlaceholder, placeholder));
  birthdayTextField_->setFont(ZelvorFonts::parentGateButtonFont());
  birthdayTextField_->setHideCaret(true);
  fieldDelegate_ = std::make_shared<BirthdayFieldDelegate>(self());
  birthdayTextField_->setDelegate(fieldDelegate_);

  errorLabel_->setTextColor(ZelvorColors::parentGateTextFontColor().value_or(Color::whiteColor()));
  errorLabel_->setFont(ZelvorFonts::parentGateDefaultFontWithSize(15));

  submitButton_->setBackgroundColor(Color::whiteColor());
  submitButton_->setTitleColorForState(ZelvorColors::defaultBrandColor(), ControlStateNormal);
  submitButton_->titleLabel()->setFont(ZelvorFonts::parentGateButtonFont());

  // The close button lies on the blurred picture, not on the field: it takes the gate's text colour, which
  // reads there for every brand (the field's colour is made for the field and sank into a picture of the
  // same hue).
  closeButton_->setTitleColorForState(ZelvorColors::parentGateTextFontColor(), ControlStateNormal);
  closeButton_->titleLabel()->setFont(ZelvorFonts::parentGateButtonFont());

  formatTextDescription();
  roundCornersIfNeeded();
}

void ParentExitViewController::formatTextDescription() {
  bool pad = isPad();
  Color color = ZelvorColors::parentGateTextFontColor().value_or(Color::whiteColor());
  auto font = ZelvorFonts::parentGateDefaultFontWithSize(pad ? 24 : 16);
  // Line spacing can only be given through a paragraph style, so this brand gets attributed text.
  // Colour and font are then set below for every brand.
  if (ServiceCallDM::getBrand() == 2) {
    ParagraphStyle style;
    style.alignment = TextAlignment::Center;
    style.lineSpacing = 5;
    TextAttributes attributes;
    attributes.paragraphStyle = style;
    attributes.font = font;
    attributes.foregroundColor = color;
    if (pad) descriptionTextView_->setAttributedText(AttributedString(descriptionTextView_->text(), attributes));
    else iPhoneDescriptionLabel_->setAttributedText(AttributedString(iPhoneDescriptionLabel_->text(), attributes));
  }
  if (pad) {
    descriptionTextView_->setTextColor(color);
    descriptionTextView_->setFont(font);
  } else {
    iPhoneDescriptionLabel_->setTextColor(color);
    iPhoneDescriptionLabel_->setFont(font);
  }
}

void ParentExitViewController::roundCornersIfNeeded() {
  if (ServiceCallDM::getBrand() != 2) return;
  CompositeRoundCorners::roundCornersWithRadius(*submitButton_, CompositeRoundCorners::CompositeCornerAll, 6);
  CompositeRoundCorners::roundCornersWithRadius(*birthdayTextField_, CompositeRoundCorners::CompositeCornerAll, 6);
}

// --- Actions ---

void ParentExitViewController::onValueChanged(DatePicker& sender) {
  platform::Date date = sender.date();
  platform::DateFormatter formatter;
  formatter.setDateFormat("dd");
  std::string day = formatter.stringFromDate(date);
  formatter.setDateFormat("MM");
  std::string month = formatter.stringFromDate(date);
  formatter.setDateFormat("yyyy");
  std::string year = formatter.stringFromDate(date);
  // checkAge judges this stored date; the text is for display and is never parsed back. A choice
  // of 5 March 2001 shows as "03 / 05 / 2001", in the order of the placeholder.
  lastDate_ = date;
  birthdayTextField_->setText(month + " / " + day + " / " + year);
}

bool ParentExitViewController::checkAge() const {
  if (!lastDate_) return false;
  long years = platform::Calendar::current().wholeYears(*lastDate_, platform::Date::now());
  // Twelve years and eleven months count as 12 whole years and fail; thirteen years and a month
  // count as 13 and pass.
  return years > kYearsBelowPassing;
}

void ParentExitViewController::submitButtonPressed() {
  // The buttons can still be pressed while the dismissal is animated; without this check a second
  // press could report the outcome twice.
  if (dismissing_) return;
  if (checkAge()) {
    // If the delegate no longer exists, the gate still closes but nobody receives the address.
    if (auto d = delegate()) d->didPassTestUrl(true, url_);
    dismissGate();
    return;
  }
  ++submitTries_;
  // Failures one and two show the message, and the third reaches the limit of 3. The message is
  // not hidden again, even when another date is chosen.
  if (submitTries_ < kMaximumTries) {
    errorLabel_->setHidden(false);
    return;
  }
  // The third failure ends the gate without a word: the address is dropped.
  dismissGate();
}

void ParentExitViewController::closeButtonPressed() {
  if (dismissing_) return;
  if (auto d = delegate()) {
    d->closeButtonPressed();
    d->didPassTestUrl(false, std::nullopt);
  }
  dismissGate();
}

// The flag is set before anything else so that further presses are ignored during the animation.
// It is never reset, so a dismissed gate cannot be used again.
void ParentExitViewController::dismissGate() {
  dismissing_ = true;
  if (birthdayTextField_) birthdayTextField_->resignFirstResponder();
  dismissViewControllerAnimatedCompletion(true, nullptr);
}

void ParentExitViewController::tapResponse() {
  if (birthdayTextField_) birthdayTextField_->resignFirstResponder();
}

bool ParentExitViewController::textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range,
                                                                                       const std::string&) {
  // Range and text are ignored, so deleting is refused as well. The field therefore cannot drift
  // from lastDate_, the date that is actually judged.
  return false;
}

// --- Keeping the field above the picker ---

void ParentExitViewController::keyboardWillShow(const platform::Notification& n) {
  auto frame = Keyboard::rectFromValue(platform::find(n.userInfo, kKeyboardFrameEndUserInfoKey));
  // Without a frame the last known size is kept and the view does not move.
  if (!frame) return;
  // The keyboard's frame comes in the window's coordinates, which turn with the interface: its height is the
  // keyboard's height in every orientation, so it is kept as it comes.
  keyboardSize_ = frame->size;
  setViewMovedUp(true);
}

void ParentExitViewController::keyboardWillHide(const platform::Notification&) { setViewMovedUp(false); }

void ParentExitViewController::setViewMovedUp(bool up) {
  // On a pad the view stays put, so pickerShift_ remains 0 there.
  if (isPad()) return;
  auto root = viewIfLoaded();
  if (!root || !birthdayTextField_) return;
  auto fieldSuper = birthdayTextField_->superview();
  // Measured in the root's own coordinates, so the result is the same whether or not the view is
  // already raised.
  double y = fieldSuper ? fieldSuper->convertPointToView(birthdayTextField_->frame().origin, root.get()).y
                        : birthdayTextField_->frame().origin.y;
  double height = root->frame().height();
  double keyboardHeight = keyboardSize_.height;
  // The view goes up in proportion to the field's place, but only as far as the picker would cover the
  // field or the submit button: on a tall phone the full move pushed the close button off the top while
  // nothing needed to move.
  double shift = height > 0 ? (y / height) * keyboardHeight : 0;
  if (submitButton_) {
    auto submitSuper = submitButton_->superview();
    double submitBottom =
        (submitSuper ? submitSuper->convertPointToView(submitButton_->frame().origin, root.get()).y
                     : submitButton_->frame().origin.y) +
        submitButton_->frame().height();
    // Take a picker 216 high. On a 480 high phone the proportional move is 220 / 480 * 216 = 99,
    // and clearing the submit button would need 396 + 10 - 264 = 142, so the view moves 99. On a
    // 667 high phone the button ends well above the picker, the need is negative, and the outer
    // max makes the move 0.
    shift = std::min(shift, std::max(0.0, submitBottom + 10 - (height - keyboardHeight)));
  }
  double offset = up ? -shift : 0;
  // The close button stays where the viewer found it, whatever the move.
  pickerShift_ = -offset;
  if (closeButton_) {
    Rect f = closeButton_->frame();
    // Raised by 99, the view needs the button at 24 + 99 = 123 inside it to show it at 24 on
    // screen.
    f.origin.y = closeButtonTop() + pickerShift_;
    closeButton_->setFrame(f);
  }
  std::weak_ptr<View> weakRoot = root;
  View::animateWithDurationAnimations(kMoveDuration, [weakRoot, offset] {
    auto v = weakRoot.lock();
    if (!v) return;
    Rect f = v->frame();
    // The origin is set to an absolute value rather than changed by a difference, so repeated show
    // notifications do not add up and hiding returns it exactly to 0.
    f.origin.y = offset;
    v->setFrame(f);
  });
}
