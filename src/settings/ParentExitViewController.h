#pragma once
// The parental gate: a modal screen over a blurred picture of the window that asks for a birthday on a date
// picker and lets an outside address open only when that birthday lies 13 or more whole years back.
//
// The gate decides and reports; the application delegate creates it for every outside address, presents it
// (presentGate), remembers the outcome and opens the address. A pass tells the delegate
// didPassTestUrl(true, url) and dismisses the gate; the close button tells closeButtonPressed() and then
// didPassTestUrl(false, nullopt); a third failed try dismisses the gate silently, so the address is dropped.
// A new gate is made for each presentation: tries and the chosen date never outlive it.

#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class DatePicker;
class Image;
class ImageView;
class Label;
class ScrollView;
struct Range;
class TapGestureRecognizer;
class TextField;
class TextFieldDelegate;
class TextView;
class View;
}  // namespace ui

class CustomTextField;

// The outcome of a gate. Both are required of a delegate.
class ParentExitDelegate {
 public:
  virtual ~ParentExitDelegate() = default;
  // true with the gate's address after a pass; false with no address when the gate was closed.
  virtual void didPassTestUrl(bool passed, const std::optional<std::string>& url) = 0;
  // The viewer closed the gate (told before didPassTestUrl(false, nullopt)).
  virtual void closeButtonPressed() = 0;
};

class ParentExitViewController : public ui::ViewController {
 public:
  // Failed tries after which the gate closes by itself.
  static constexpr long kMaximumTries = 3;
  // Whole years back a birthday must lie to pass: more than this many.
  static constexpr long kYearsBelowPassing = 12;

  // Takes the blurred picture of the application's first window now, so that the background shows the
  // screen the viewer was on.
  ParentExitViewController();
  ~ParentExitViewController() override;
  std::string className() const override { return "ParentExitViewController"; }

  // Presents the gate modally, animated, over the topmost screen presented from the window's root, which
  // stays beneath it (the update screen that asked for the store page is still there when the gate goes).
  // An earlier gate still up gives way to the new one; a screen on its way out is let go first.
  // False (and a console line) when there is no window or root to present from.
  static bool presentGate(const std::shared_ptr<ParentExitViewController>& gate);

  std::shared_ptr<ParentExitDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ParentExitDelegate> d) { delegate_ = std::move(d); }
  const std::optional<std::string>& url() const { return url_; }
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }

  // --- Lifecycle ---
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // --- Actions ---
  void onValueChanged(ui::DatePicker& sender);
  void submitButtonPressed();
  void closeButtonPressed();
  // Any tap on the gate: the birthday field resigns first responder, which puts the picker away.
  void tapResponse();
  // Nothing can be typed or pasted into the birthday field: only the picker fills it.
  bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field, ui::Range range,
                                                               const std::string& replacement);

  // True when a date was chosen and it lies 13 or more whole years before now.
  bool checkAge() const;

  // --- Keeping the field above the picker ---
  void keyboardWillShow(const platform::Notification& n);
  void keyboardWillHide(const platform::Notification& n);
  void setViewMovedUp(bool up);

  // --- State ---
  long submitTries() const { return submitTries_; }
  const std::optional<platform::Date>& lastDate() const { return lastDate_; }
  ui::Size keyboardSize() const { return keyboardSize_; }
  const std::shared_ptr<ui::Image>& backgroundImage() const { return backgroundImage_; }

  // --- Elements (made by loadView) ---
  std::shared_ptr<ui::DatePicker> birthdayPicker() const { return birthdayPicker_; }
  std::shared_ptr<CustomTextField> birthdayTextField() const { return birthdayTextField_; }
  std::shared_ptr<ui::Label> errorLabel() const { return errorLabel_; }
  std::shared_ptr<ui::Label> iPhoneDescriptionLabel() const { return iPhoneDescriptionLabel_; }
  std::shared_ptr<ui::TextView> descriptionTextView() const { return descriptionTextView_; }
  std::shared_ptr<ui::Button> submitButton() const { return submitButton_; }
  std::shared_ptr<ui::Button> closeButton() const { return closeButton_; }
  std::shared_ptr<ui::View> mainView() const { return mainView_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::ImageView> blurredBackgroundImageView() const { return blurredBackgroundImageView_; }

 private:
  void setupUI();
  void formatTextDescription();
  void roundCornersIfNeeded();
  void layoutElements();
  void dismissGate();
  std::shared_ptr<ParentExitViewController> self();

  std::weak_ptr<ParentExitDelegate> delegate_;
  std::optional<std::string> url_;
  std::shared_ptr<ui::DatePicker> birthdayPicker_;
  std::shared_ptr<CustomTextField> birthdayTextField_;
  std::shared_ptr<ui::Label> errorLabel_;
  std::shared_ptr<ui::Label> iPhoneDescriptionLabel_;
  std::shared_ptr<ui::TextView> descriptionTextView_;
  // How far the picker moved the view up; the close button moves down as far.
  double pickerShift_ = 0;
  std::shared_ptr<ui::Button> submitButton_;
  std::shared_ptr<ui::Button> closeButton_;
  std::shared_ptr<ui::View> mainView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> blurredBackgroundImageView_;
  std::shared_ptr<ui::Image> backgroundImage_;
  long submitTries_ = 0;
  std::optional<platform::Date> lastDate_;
  ui::Size keyboardSize_;
  std::optional<platform::ObserverToken> keyboardShowToken_;
  std::optional<platform::ObserverToken> keyboardHideToken_;
  bool dismissing_ = false;
  std::shared_ptr<ui::TextFieldDelegate> fieldDelegate_;
};
