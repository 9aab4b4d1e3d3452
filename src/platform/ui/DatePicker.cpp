/*
 * Holds a single date and derives the wheels from it: row counts, titles and selected rows are
 * worked out from the date, the limits and the calendar on each call, so no wheel state can drift
 * from the date. A touch fixes the column it started in, a drag changes only the offset used for
 * drawing, and the release turns offset or tap position into a row. That row goes through
 * selectRowInComponentAnimated, which fits it to the month and the limits and sends the event.
 */
#include "platform/ui/DatePicker.h"

#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {

// Indexed by the row of the month wheel, which is the month number minus one.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Fraction of the width each wheel takes: month, day, year.
constexpr double kColumnShare[] = {0.45, 0.2, 0.35};
// Movement of up to this many points still counts as a tap.
constexpr double kDateDragThreshold = 5;

// Tries 31, 30 and 29 and returns the first day the calendar can turn into a date. This relies on
// dateFromComponents giving an empty result for a day the month lacks; in February 2023 all three
// fail, which leaves 28.
int daysInMonth(const platform::Calendar& calendar, int year, int month) {
  for (int day = 31; day > 28; --day) {
    platform::DateComponents c{year, month, day, 12, 0, 0};
    if (calendar.dateFromComponents(c)) return day;
  }
  return 28;
}

}  // namespace

DatePicker::DatePicker() : DatePicker(Rect{0, 0, 320, kDefaultHeight}) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(platform::Date::now()) {
  setBackgroundColor(Color::whiteColor());
}

// The animated flag is ignored: the new date shows at the next drawing.
void DatePicker::setDateAnimated(platform::Date d, bool) {
  date_ = clamped(d);
  setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<platform::Date> d) {
  minimum_ = d;
  // A new limit can move the stored date at once, and does so without sending an event.
  date_ = clamped(date_);
  setNeedsDisplay();
}

void DatePicker::setMaximumDate(std::optional<platform::Date> d) {
  maximum_ = d;
  date_ = clamped(date_);
  setNeedsDisplay();
}

platform::Date DatePicker::clamped(platform::Date d) const {
  if (maximum_ && d > *maximum_) d = *maximum_;
  // The minimum wins when the limits cross, as it is checked last.
  if (minimum_ && d < *minimum_) d = *minimum_;
  return d;
}

int DatePicker::firstYear() const { return minimum_ ? calendar_.components(*minimum_).year : kFirstYear; }
int DatePicker::lastYear() const {
  int last = maximum_ ? calendar_.components(*maximum_).year : kLastYear;
  // Keeps at least one row on the year wheel. With a minimum in 2150 and no maximum, the last year
  // is raised from 2100 to 2150.
  return std::max(last, firstYear());
}

long DatePicker::numberOfRowsInComponent(long component) const {
  switch (component) {
    case Month: return 12;
    // The day wheel has 31 rows in every month. A row past the month's end can be picked, and the
    // pick is then shortened to the last day.
    case Day: return 31;
    case Year: return lastYear() - firstYear() + 1;
    default: return 0;
  }
}

std::string DatePicker::titleForRowForComponent(long row, long component) const {
  // This check also keeps the index into kMonthNames within its twelve entries.
  if (row < 0 || row >= numberOfRowsInComponent(component)) return "";
  if (component == Month) return kMonthNames[row];
  return std::to_string(component == Day ? row + 1 : firstYear() + row);
}

long DatePicker::selectedRowInComponent(long component) const {
  auto c = calendar_.components(date_);
  switch (component) {
    case Month: return c.month - 1;
    case Day: return c.day - 1;
    case Year: return c.year - firstYear();
    default: return -1;
  }
}

void DatePicker::selectRowInComponentAnimated(long row, long component, bool) {
  long rows = numberOfRowsInComponent(component);
  if (rows <= 0) return;
  // Callers may pass a row beyond the wheel, as a long drag does; it stops at the first or last
  // row.
  row = std::clamp(row, 0L, rows - 1);
  auto c = calendar_.components(date_);
  if (component == Month) c.month = int(row) + 1;
  else if (component == Day) c.day = int(row) + 1;
  else if (component == Year) c.year = firstYear() + int(row);
  else return;
  // Must come before the date is made, since the old day may not exist in the new month: 31
  // January with April picked becomes 30 April.
  c.day = std::min(c.day, daysInMonth(calendar_, c.year, c.month));
  auto made = calendar_.dateFromComponents(c);
  if (!made) return;
  platform::Date next = clamped(*made);
  // Compared after clamping, so a pick that a limit pushes back to the current date sends no
  // event.
  if (next == date_) {
    setNeedsDisplay();
    return;
  }
  date_ = next;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged);
}

// Adds up the shares of the columns to the left. At a width of 320 the month spans 0 to 144, the
// day 144 to 208 and the year 208 to 320.
Rect DatePicker::rectForComponent(long component) const {
  Rect b = bounds();
  double x = b.x();
  for (long i = 0; i < component && i < 3; ++i) x += b.width() * kColumnShare[i];
  if (component < 0 || component > 2) return Rect::null();
  return Rect{x, b.y(), b.width() * kColumnShare[component], b.height()};
}

long DatePicker::componentAtX(double x) const {
  for (long i = 0; i < 3; ++i) {
    Rect r = rectForComponent(i);
    // The right edge is excluded, so a border between two columns belongs to the right-hand one.
    if (x >= r.x() && x < r.x() + r.width()) return i;
  }
  return -1;
}

bool DatePicker::beginTrackingWithTouchWithEvent(const Touch& touch, const Event*) {
  Point p = touch.locationInView(this);
  trackedComponent_ = componentAtX(p.x);
  trackStartY_ = p.y;
  dragOffset_ = 0;
  dragged_ = false;
  // A touch outside the columns is declined, and Control then calls no further hooks for it.
  return trackedComponent_ >= 0;
}

bool DatePicker::continueTrackingWithTouchWithEvent(const Touch& touch, const Event*) {
  dragOffset_ = touch.locationInView(this).y - trackStartY_;
  // Stays set for the rest of the touch, so a finger that returns to its start ends as a drag of
  // zero rows, not as a tap.
  if (std::fabs(dragOffset_) > kDateDragThreshold) dragged_ = true;
  setNeedsDisplay();
  return true;
}

void DatePicker::endTrackingWithTouchWithEvent(const Touch* touch, const Event*) {
  // The drag state is copied and reset before the selection, because selecting sends an event
  // whose actions may use the picker.
  long component = trackedComponent_;
  trackedComponent_ = -1;
  double offset = dragOffset_;
  dragOffset_ = 0;
  if (component < 0 || !touch) return;
  long selected = selectedRowInComponent(component);
  long target = selected;
  if (dragged_) {
    // Dragging down is positive and goes to earlier rows: 80 points are 80 / 36 = 2.2, rounded to
    // 2 rows back. Half a row, 18 points, already counts as one.
    target = selected - std::lround(offset / kRowHeight);
  } else {
    // A tap selects the row under it.
    double center = bounds().y() + bounds().height() / 2;
    double y = touch->locationInView(this).y;
    // Half a row is added because the chosen row is centred on the middle line. A tap 60 points
    // below it gives (60 + 18) / 36 = 2.17, so two rows down; within 18 points above it the result
    // is 0.
    target = selected + long(std::floor((y - center + kRowHeight / 2) / kRowHeight));
  }
  if (target != selected) selectRowInComponentAnimated(target, component, true);
  setNeedsDisplay();
}

// Drops the drag without a pick, so the date stays and the wheel is drawn at rest again.
void DatePicker::cancelTrackingWithEvent(const Event*) {
  trackedComponent_ = -1;
  dragOffset_ = 0;
  setNeedsDisplay();
}

void DatePicker::drawRect(const Rect&, GraphicsContext& context) {
  Rect b = bounds();
  double center = b.y() + b.height() / 2;
  // The band of the chosen rows.
  context.setFillColor(Color::colorWithWhiteAlpha(0.93, 1));
  context.fillRect(Rect{b.x(), center - kRowHeight / 2, b.width(), kRowHeight});
  context.setFillColor(Color::colorWithWhiteAlpha(0.78, 1));
  context.fillRect(Rect{b.x(), center - kRowHeight / 2, b.width(), 0.5});
  context.fillRect(Rect{b.x(), center + kRowHeight / 2 - 0.5, b.width(), 0.5});

  auto c = calendar_.components(date_);
  int monthDays = daysInMonth(calendar_, c.year, c.month);
  auto font = Font::systemFontOfSize(21);
  // Rows to each side of the middle: at a height of 216 it is 3, plus one for rows that show only
  // in part.
  long visible = long(std::ceil(b.height() / kRowHeight / 2)) + 1;
  context.saveGState();
  context.clipToRect(b);
  for (long component = 0; component < 3; ++component) {
    Rect column = rectForComponent(component);
    double offset = component == trackedComponent_ ? dragOffset_ : 0;
    long selected = selectedRowInComponent(component);
    long shift = std::lround(offset / kRowHeight);
    // A drag brings rows into view from further away, so the range widens by the rows dragged.
    // Those that still fall outside the picker are skipped below.
    for (long k = -visible - std::labs(shift); k <= visible + std::labs(shift); ++k) {
      long row = selected + k;
      if (row < 0 || row >= numberOfRowsInComponent(component)) continue;
      // The offset moves rows the same way as the finger, which matches the sign used when the
      // drag ends.
      double y = center + k * kRowHeight + offset;
      if (y < b.y() - kRowHeight || y > b.y() + b.height() + kRowHeight) continue;
      TextLayoutSpec s;
      s.text = AttributedString(titleForRowForComponent(row, component));
      s.font = font;
      s.alignment = TextAlignment::Center;
      s.width = column.width() - 8;
      // Row 30 is day 31, so in April it is drawn paler than the rest.
      bool outOfMonth = component == Day && row + 1 > monthDays;
      // Black marks the chosen row only at rest; while a column is off its resting place, none of
      // its rows is black.
      s.color = k == 0 && offset == 0   ? Color::blackColor()
                : outOfMonth            ? Color::colorWithWhiteAlpha(0.85, 1)
                                        : Color::colorWithWhiteAlpha(0.55, 1);
      double h = measureText(s).height;
      drawText(s, context, Rect{column.x() + 4, std::floor(y - h / 2), column.width() - 8, h});
    }
  }
  // Ends the clip to the bounds set before the loop.
  context.restoreGState();
}

void DatePicker::describeProperties(std::string& out) const {
  Control::describeProperties(out);
  auto c = calendar_.components(date_);
  char buf[48];
  std::snprintf(buf, sizeof buf, " date=%04d-%02d-%02d", c.year, c.month, c.day);
  out += buf;
}

}  // namespace ui
