// The date wheels: picks keep within the minimum and maximum, impossible days take the month's last, and only
// the viewer's picks send value-changed.

#include "platform/ui/DatePicker.h"

#include "platform/ui/EventInjector.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

using namespace ui;

namespace {

class DatePickerTest : public ZelvorTest {
 protected:
  platform::Calendar calendar{platform::TimeZone::utc()};
  std::shared_ptr<DatePicker> picker = std::make_shared<DatePicker>();
  int changes = 0;

  void SetUp() override {
    ZelvorTest::SetUp();
    picker->setCalendar(calendar);
    picker->addTargetActionForControlEvents(this, [this](Control&) { ++changes; }, ControlEventValueChanged);
  }
  platform::Date day(int y, int m, int d) { return *calendar.dateFromComponents({y, m, d, 12, 0, 0}); }
  platform::DateComponents shown() { return calendar.components(picker->date()); }
};

TEST_F(DatePickerTest, PicksStayWithinTheLimitsAndTheMonth) {
  picker->setMinimumDate(day(2000, 3, 15));
  picker->setMaximumDate(day(2010, 8, 20));
  picker->setDate(day(1990, 1, 1));
  EXPECT_EQ(picker->date(), day(2000, 3, 15));  // held at the minimum
  EXPECT_EQ(changes, 0);                        // the program's own setting sends nothing
  EXPECT_EQ(picker->numberOfRowsInComponent(DatePicker::Year), 11);
  EXPECT_EQ(picker->titleForRowForComponent(0, DatePicker::Year), "2000");

  struct Case {
    long component, row;
    int year, month, day;
  } cases[] = {
      {DatePicker::Year, 8, 2008, 3, 15},
      {DatePicker::Day, 30, 2008, 3, 31},
      {DatePicker::Month, 1, 2008, 2, 29},    // 31 February is the last of the month
      {DatePicker::Year, 10, 2010, 2, 28},
      {DatePicker::Month, 11, 2010, 8, 20},   // December 2010 is past the maximum
      {DatePicker::Year, 0, 2000, 8, 20},
      {DatePicker::Month, 0, 2000, 3, 15},    // January 2000 is before the minimum
  };
  int expectedChanges = 0;
  for (const auto& c : cases) {
    picker->selectRowInComponentAnimated(c.row, c.component, true);
    auto s = shown();
    EXPECT_EQ((std::vector<int>{s.year, s.month, s.day}), (std::vector<int>{c.year, c.month, c.day}))
        << "component " << c.component << " row " << c.row;
    EXPECT_EQ(changes, ++expectedChanges);
  }
  // A pick that lands on the same date sends nothing.
  picker->selectRowInComponentAnimated(0, DatePicker::Month, true);
  EXPECT_EQ(changes, expectedChanges);
}

TEST_F(DatePickerTest, TapsAndDragsOnAWheelMoveItsSelection) {
  auto window = Window::initWithFrame(Rect(0, 0, 320, 480));
  picker->setFrame(Rect(0, 200, 320, 216));
  window->addSubview(picker);
  window->makeKeyAndVisible();
  EventInjector input(window);
  picker->setDate(day(2020, 6, 10));
  Rect year = picker->rectForComponent(DatePicker::Year);
  double x = year.center().x;
  double middle = 200 + 108;
  input.tap({x, middle - DatePicker::kRowHeight});  // the row above
  EXPECT_EQ(shown().year, 2019);
  input.drag({x, middle}, {x, middle + 3 * DatePicker::kRowHeight});  // down: three rows back
  EXPECT_EQ(shown().year, 2016);
  input.drag({x, middle}, {x, middle - 2 * DatePicker::kRowHeight});
  EXPECT_EQ(shown().year, 2018);
  EXPECT_EQ(changes, 3);
}

}  // namespace
