// A one-column picker: the viewer's taps and drags reach the delegate; the program's selections and reloads
// keep the selection within the rows.

#include "platform/ui/PickerView.h"

#include "platform/ui/EventInjector.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

class Inquiries : public PickerViewDataSource, public PickerViewDelegate {
 public:
  long numberOfComponentsInPickerView(PickerView&) override { return 1; }
  long pickerViewNumberOfRowsInComponent(PickerView&, long) override { return long(rows.size()); }
  std::string pickerViewTitleForRowForComponent(PickerView&, long row, long) override { return rows[size_t(row)]; }
  void pickerViewDidSelectRowInComponent(PickerView&, long row, long) override { picks.push_back(row); }
  std::vector<std::string> rows{"Question", "Problem", "Idea", "Praise", "Other"};
  std::vector<long> picks;
};

class PickerViewTest : public ZelvorTest {};

TEST_F(PickerViewTest, ViewerPicksReachTheDelegateAndSelectionsStayInRange) {
  auto window = Window::initWithFrame(Rect(0, 0, 320, 480));
  auto picker = std::make_shared<PickerView>(Rect(0, 264, 320, 216));
  auto rows = std::make_shared<Inquiries>();
  picker->setDataSource(rows);
  picker->setDelegate(rows);
  window->addSubview(picker);
  window->makeKeyAndVisible();
  EventInjector input(window);
  double middle = 264 + 108;

  input.tap({160, middle + 2 * PickerView::kRowHeight});  // two rows below
  input.drag({160, middle}, {160, middle - 5 * PickerView::kRowHeight});  // past the last row
  input.tap({160, middle});  // the selected row: nothing changes
  EXPECT_EQ(rows->picks, (std::vector<long>{2, 4}));

  picker->selectRowInComponentAnimated(-3, 0, false);
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  picker->selectRowInComponentAnimated(3, 0, false);
  rows->rows.resize(2);
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
  rows->rows.clear();
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), -1);
  EXPECT_EQ(rows->picks.size(), 2u);  // the program's changes were not reported
}

}  // namespace
