// The parental gate: the age rule at the 13-year line, the three tries, closing, the birthday field that only
// the picker fills, the keyboard move on phones and the presentation over what the root shows.

#include "platform/foundation/Calendar.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "settings/CustomTextField.h"
#include "settings/ParentExitViewController.h"
#include "shell/BrandDeviceTest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class RecordingGateDelegate : public ParentExitDelegate {
 public:
  void didPassTestUrl(bool passed, const std::optional<std::string>& url) override {
    calls.push_back(std::string(passed ? "pass " : "fail ") + url.value_or("nil"));
  }
  void closeButtonPressed() override { calls.push_back("close"); }
  std::vector<std::string> calls;
};

class ParentExitViewControllerTest : public BrandDeviceTest {
 protected:
  static constexpr const char* kUrl = "https://provider.example.org/account";

  void SetUp() override {
    BrandDeviceTest::SetUp();
    use(0, false);
  }
  // A window showing a plain root, and a gate presented over it.
  void open() {
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    gate = std::make_shared<ParentExitViewController>();
    gate->setDelegate(delegate);
    gate->setUrl(std::string(kUrl));
    ASSERT_TRUE(ParentExitViewController::presentGate(gate));
    advance(1);
    window->layoutIfNeeded();
  }
  bool gateShown() const { return window->rootViewController()->presentedViewController() == gate; }
  // Picks the date on the picker the way the viewer does: wheel by wheel.
  void pick(int year, int month, int day) {
    auto picker = gate->birthdayPicker();
    auto calendar = picker->calendar();
    auto now = calendar.components(picker->date());
    picker->selectRowInComponentAnimated(year - now.year + picker->selectedRowInComponent(ui::DatePicker::Year),
                                         ui::DatePicker::Year, true);
    picker->selectRowInComponentAnimated(month - 1, ui::DatePicker::Month, true);
    picker->selectRowInComponentAnimated(day - 1, ui::DatePicker::Day, true);
  }
  void submit() {
    input.tapView(gate->submitButton());
    advance(1);
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ParentExitViewController> gate;
  std::shared_ptr<RecordingGateDelegate> delegate = std::make_shared<RecordingGateDelegate>();
  ui::EventInjector input;
};

TEST_F(ParentExitViewControllerTest, PassesAtThirteenWholeYearsAndNotADayLess) {
  // The clock starts on 1 June 2026 at noon UTC.
  struct Case {
    int year, month, day;
    bool passes;
  } cases[] = {
      {2013, 6, 1, true},    // 13 years to the day
      {2013, 6, 2, false},   // a day short
      {2013, 5, 31, true},
      {1950, 1, 1, true},
      {2020, 2, 29, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    delegate->calls.clear();
    open();
    pick(c.year, c.month, c.day);
    submit();
    if (c.passes) {
      EXPECT_EQ(delegate->calls, std::vector<std::string>{std::string("pass ") + kUrl});
      EXPECT_FALSE(gateShown());
    } else {
      EXPECT_TRUE(delegate->calls.empty());
      EXPECT_TRUE(gateShown());
      EXPECT_FALSE(gate->errorLabel()->isHidden());
    }
  }
}

TEST_F(ParentExitViewControllerTest, ThirdFailureClosesSilentlyAndAPassAfterTwoStillCounts) {
  open();
  EXPECT_TRUE(gate->errorLabel()->isHidden());
  submit();  // nothing picked yet: a failed try
  EXPECT_EQ(gate->submitTries(), 1);
  EXPECT_FALSE(gate->errorLabel()->isHidden());
  pick(2020, 1, 1);
  submit();
  EXPECT_EQ(gate->submitTries(), 2);
  EXPECT_TRUE(gateShown());
  submit();
  EXPECT_FALSE(gateShown());
  EXPECT_TRUE(delegate->calls.empty());

  // A new gate starts afresh: two failures, then an old enough birthday passes.
  open();
  EXPECT_EQ(gate->submitTries(), 0);
  EXPECT_FALSE(gate->lastDate());
  pick(2020, 1, 1);
  submit();
  submit();
  pick(1980, 3, 15);
  submit();
  EXPECT_EQ(delegate->calls, std::vector<std::string>{std::string("pass ") + kUrl});
  EXPECT_FALSE(gateShown());
}

TEST_F(ParentExitViewControllerTest, CloseTellsTheDelegateTwiceInOrderAndLaterTapsDoNothing) {
  open();
  input.tapView(gate->closeButton());
  gate->submitButtonPressed();  // a tap that lands while the gate goes
  advance(1);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"close", "fail nil"}));
  EXPECT_FALSE(gateShown());
}

TEST_F(ParentExitViewControllerTest, BirthdayFieldShowsMonthDayYearAndTakesNoTypingPasteCaretOrMenu) {
  open();
  auto field = gate->birthdayTextField();
  input.tapView(field);
  ASSERT_TRUE(field->isFirstResponder());
  auto keyboard = ui::Keyboard::keyboardViewInWindow(*window);
  ASSERT_TRUE(keyboard);
  EXPECT_EQ(keyboard->inputView(), gate->birthdayPicker());

  pick(2009, 7, 4);
  EXPECT_EQ(field->text(), "07 / 04 / 2009");
  EXPECT_TRUE(input.typeText("12 / 12 / 1970"));
  input.typeText("\b\b");
  field->paste("01 / 01 / 1970");
  EXPECT_EQ(field->text(), "07 / 04 / 2009");
  EXPECT_EQ(field->caretRectForPosition(3), ui::Rect(0, 0, 0, 0));
  EXPECT_TRUE(field->editMenuActions().empty());
  EXPECT_EQ(field->textRectForBounds(field->bounds()).x(), 12);

  // A tap anywhere on the gate puts the picker away.
  input.tap({5, 300});
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(ui::Keyboard::keyboardViewInWindow(*window));
}

// The contrast ratio of two opaque colours (relative luminance of sRGB).
double contrast(const ui::Color& a, const ui::Color& b) {
  auto luminance = [](const ui::Color& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
  };
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(ParentExitViewControllerTest, BirthdayFormatReadsOnTheFieldOfEveryBrand) {
  for (long brand : {0L, 1L, 2L}) {
    SCOPED_TRACE(testing::Message() << "brand " << brand);
    use(brand, true);
    open();
    auto field = gate->birthdayTextField();
    ASSERT_TRUE(field->backgroundColor());
    ASSERT_TRUE(field->placeholderColor());
    EXPECT_EQ(field->placeholder(), "MM / DD / YYYY");
    // The format shows as clearly as the date the picker writes over it.
    EXPECT_TRUE(field->placeholderColor()->isEqual(field->textColor()));
    EXPECT_GE(contrast(*field->placeholderColor(), *field->backgroundColor()), 2.0);
    gate.reset();
    window.reset();
  }
}

TEST_F(ParentExitViewControllerTest, PickerLeavesFieldSubmitAndCloseInSightAndMovesOnlyWhatItCovers) {
  // In the window's coordinates: the part of a view that shows.
  auto inWindow = [this](const std::shared_ptr<ui::View>& v) {
    return v->superview()->convertRectToView(v->frame(), window.get());
  };
  struct Case {
    bool tablet;
    double height;  // the phone's screen, points
  };
  for (Case c : {Case{false, 667}, Case{false, 568}, Case{true, 1024}}) {
    SCOPED_TRACE(testing::Message() << (c.tablet ? "tablet " : "phone ") << c.height);
    use(0, c.tablet);
    if (!c.tablet) {
      auto profile = ui::DeviceProfile::phone();
      profile.portraitSize = {320, c.height};
      ui::Device::useProfile(profile, ui::InterfaceOrientation::Portrait);
    }
    open();
    auto field = gate->birthdayTextField();
    ui::Rect close = inWindow(gate->closeButton());
    ui::Rect submit = inWindow(gate->submitButton());
    double pickerTop = window->bounds().height() - ui::DatePicker::kDefaultHeight;
    input.tapView(field);
    advance(1);
    EXPECT_EQ(gate->keyboardSize().height, ui::DatePicker::kDefaultHeight);
    // Nothing moves that the picker would not cover; what it would cover goes just above it.
    double needed = std::max(0.0, submit.maxY() + 10 - pickerTop);
    EXPECT_NEAR(gate->view()->frame().y(), c.tablet ? 0 : -std::min(needed, (field->frame().y() /
                                                     gate->view()->frame().height()) * ui::DatePicker::kDefaultHeight),
                1e-9);
    if (!c.tablet) {
      EXPECT_LE(inWindow(gate->submitButton()).maxY(), pickerTop);
    }
    // The close button stays where it was, inside the window.
    EXPECT_EQ(inWindow(gate->closeButton()), close);
    EXPECT_GE(close.y(), 0);
    // A failed try leaves it there too.
    gate->submitButtonPressed();
    window->layoutIfNeeded();
    EXPECT_EQ(inWindow(gate->closeButton()), close);
    field->resignFirstResponder();
    advance(1);
    EXPECT_EQ(gate->view()->frame().y(), 0);
    EXPECT_EQ(inWindow(gate->closeButton()), close);
    gate.reset();
    window.reset();
  }
}

TEST_F(ParentExitViewControllerTest, CloseReadsOnTheBlurredPictureOfEveryBrand) {
  for (long brand : {0L, 1L, 2L}) {
    SCOPED_TRACE(testing::Message() << "brand " << brand);
    use(brand, false);
    open();
    auto colour = gate->closeButton()->titleColorForState(ui::ControlStateNormal);
    ASSERT_TRUE(colour);
    // The picture under it is the screen behind, blurred and darkened by half.
    EXPECT_GE(contrast(*colour, ui::Color::colorWithWhiteAlpha(0.25, 1)), 4.5);
    gate.reset();
    window.reset();
  }
}

TEST_F(ParentExitViewControllerTest, ShowsABlurredPictureOverTheTopmostScreenWhichStays) {
  window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  auto root = std::make_shared<ui::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto sheet = std::make_shared<ui::ViewController>();
  root->presentViewControllerAnimatedCompletion(sheet, false, nullptr);
  gate = std::make_shared<ParentExitViewController>();
  ASSERT_TRUE(gate->backgroundImage());
  EXPECT_EQ(gate->backgroundImage()->size(), ui::Screen::mainScreen()->bounds().size);
  ASSERT_TRUE(ParentExitViewController::presentGate(gate));
  advance(1);
  EXPECT_EQ(root->presentedViewController(), sheet);
  EXPECT_EQ(sheet->presentedViewController(), gate);
  window->layoutIfNeeded();
  EXPECT_EQ(gate->blurredBackgroundImageView()->image(), gate->backgroundImage());

  // A second gate takes the first one's place over the same screen.
  auto second = std::make_shared<ParentExitViewController>();
  ASSERT_TRUE(ParentExitViewController::presentGate(second));
  advance(1);
  EXPECT_EQ(sheet->presentedViewController(), second);
  EXPECT_FALSE(gate->presentingViewController());

  // A screen on its way out is let go first; the gate then comes over what stays.
  second->dismissViewControllerAnimatedCompletion(false, nullptr);
  sheet->dismissViewControllerAnimatedCompletion(true, nullptr);
  auto third = std::make_shared<ParentExitViewController>();
  ASSERT_TRUE(ParentExitViewController::presentGate(third));
  advance(1);
  EXPECT_EQ(root->presentedViewController(), third);
}

}  // namespace
