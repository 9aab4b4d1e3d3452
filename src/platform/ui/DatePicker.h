#pragma once
// A date chosen on wheels: month, day and year, each a column of rows that the viewer drags or taps. A tap on a
// row selects it; a vertical drag moves the selection by one row per row height dragged (down shows earlier
// rows). A pick that forms no date (31 April) takes the month's last day; one outside the minimum or the
// maximum date goes back to that limit. Each pick that changes the date sends the value-changed event; dates set
// by the program do not.
//
// The date keeps its time of day; the wheels read and make dates in the calendar's time zone (the process's
// default zone unless set).

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/ui/Control.h"

#include <optional>
#include <string>

namespace ui {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class DatePicker : public Control {
 public:
  static constexpr double kRowHeight = 36;
  static constexpr double kDefaultHeight = 216;
  // The year wheel's range when no limit is set.
  static constexpr int kFirstYear = 1900;
  static constexpr int kLastYear = 2100;
  enum Component : long { Month = 0, Day = 1, Year = 2 };

  DatePicker();
  explicit DatePicker(const Rect& frame);
  std::string className() const override { return "DatePicker"; }

  // Only the date wheels exist; the mode is kept for callers that set it.
  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode m) { mode_ = m; }
  platform::Date date() const { return date_; }
  void setDate(platform::Date d) { setDateAnimated(d, false); }
  void setDateAnimated(platform::Date d, bool animated);
  const std::optional<platform::Date>& minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<platform::Date> d);
  const std::optional<platform::Date>& maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<platform::Date> d);
  const platform::Calendar& calendar() const { return calendar_; }
  void setCalendar(platform::Calendar c) { calendar_ = std::move(c); setNeedsDisplay(); }

  // --- Wheels ---
  long numberOfComponents() const { return 3; }
  long numberOfRowsInComponent(long component) const;
  std::string titleForRowForComponent(long row, long component) const;
  long selectedRowInComponent(long component) const;
  // A pick, as the viewer makes it: the rules above, then value-changed when the date changed.
  void selectRowInComponentAnimated(long row, long component, bool animated);
  // The wheel's column in the picker's coordinates.
  Rect rectForComponent(long component) const;

  bool beginTrackingWithTouchWithEvent(const Touch& touch, const Event* event) override;
  bool continueTrackingWithTouchWithEvent(const Touch& touch, const Event* event) override;
  void endTrackingWithTouchWithEvent(const Touch* touch, const Event* event) override;
  void cancelTrackingWithEvent(const Event* event) override;
  Size intrinsicContentSize() const override { return {320, kDefaultHeight}; }
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  int firstYear() const;
  int lastYear() const;
  platform::Date clamped(platform::Date d) const;
  long componentAtX(double x) const;

  DatePickerMode mode_ = DatePickerMode::Date;
  platform::Date date_;
  std::optional<platform::Date> minimum_, maximum_;
  platform::Calendar calendar_ = platform::Calendar::current();
  long trackedComponent_ = -1;
  double trackStartY_ = 0;
  double dragOffset_ = 0;
  bool dragged_ = false;
};

}  // namespace ui
