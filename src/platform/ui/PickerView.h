#pragma once
// Wheels of rows named by a data source and a delegate: one column per component, the selected row in the
// middle band. A tap on a row selects it; a vertical drag moves the selection one row per row height dragged.
// The viewer's picks reach the delegate's didSelectRowInComponent; selections made by the program do not.

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class PickerView;
class Touch;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual long numberOfComponentsInPickerView(PickerView& picker) = 0;
  virtual long pickerViewNumberOfRowsInComponent(PickerView& picker, long component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string pickerViewTitleForRowForComponent(PickerView&, long row, long component) { return "?"; }
  virtual void pickerViewDidSelectRowInComponent(PickerView&, long row, long component) {}
};

class PickerView : public View {
 public:
  static constexpr double kRowHeight = 36;
  static constexpr double kDefaultHeight = 216;

  PickerView();
  explicit PickerView(const Rect& frame);
  std::string className() const override { return "PickerView"; }

  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PickerViewDataSource> d) { dataSource_ = std::move(d); reloadAllComponents(); }
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); setNeedsDisplay(); }

  long numberOfComponents() const { return long(rows_.size()); }
  long numberOfRowsInComponent(long component) const;
  // -1 when the component has no rows.
  long selectedRowInComponent(long component) const;
  // Held within the rows; the delegate is not told.
  void selectRowInComponentAnimated(long row, long component, bool animated);
  // Asks the data source again; selections are kept where the rows allow.
  void reloadAllComponents();
  void reloadComponent(long component);
  Rect rectForComponent(long component) const;

  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchList& touches, const Event* event) override;
  Size intrinsicContentSize() const override { return {320, kDefaultHeight}; }
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  long componentAtX(double x) const;
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<long> rows_;
  std::vector<long> selected_;
  long trackedComponent_ = -1;
  double trackStartY_ = 0;
  double dragOffset_ = 0;
  bool dragged_ = false;
};

}  // namespace ui
