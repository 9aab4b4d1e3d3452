#pragma once
// The more list: a table of the menu items that do not fit in a phone's tab bar, sliding up from under the
// bar over the selected screen. A row opens its item through the delegate; the radio row starts and stops
// the radio in place; a tap beside the table reaches the delegate as a background tap.

#include "config/MenuModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class GestureRecognizer;
class ImageView;
class LayoutConstraint;
}  // namespace ui

class TabBarMoreView;

class TabBarMoreViewDelegate {
 public:
  virtual ~TabBarMoreViewDelegate() = default;
  virtual void tabBarMoreViewDidSelectMenuModel(TabBarMoreView& view, const std::shared_ptr<MenuModel>& model) {}
  virtual void tabBarMoreViewDidTapBackgrondView(ui::GestureRecognizer& recognizer) {}
};

class TabBarMoreView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kRadioReuseIdentifier = "RadioOverlayCellIdentifier";
  static constexpr double kRowHeight = 58;
  static constexpr double kBlankRowHeight = 75;
  static constexpr double kAnimationDuration = 0.3;

  // Hidden until it first opens.
  static std::shared_ptr<TabBarMoreView> init();
  std::string className() const override { return "TabBarMoreView"; }

  const std::vector<std::shared_ptr<MenuModel>>& menuModels() const { return menuModels_; }
  void setMenuModels(std::vector<std::shared_ptr<MenuModel>> models);
  std::shared_ptr<TabBarMoreViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TabBarMoreViewDelegate> delegate);
  bool openFromLive() const { return openFromLive_; }

  void openFromLiveCompletion(bool fromLive, std::function<void()> completion);
  void close(std::function<void()> completion);
  void animateTableViewWithOffsetCompletion(double offset, std::function<void()> completion);

  // Rows: the menu items, and for the third brand one blank row that lies under the tab bar.
  long numberOfRows() const;
  double tableViewHeight() const;
  bool isCellAtIndexPathAPlaceholder(const ui::IndexPath& indexPath) const;
  void increaseSeparatorHeightOfInCell(unsigned long height, ui::TableViewCell& cell);

  long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  void updateConstraints() override;

  std::shared_ptr<ui::View> backgroundView() const { return backgroundView_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // Under the rows, moving with them: a blurred picture of what the list covers once open, taken as it
  // opens, so the rows' translucent colour tints a blur rather than the sharp text of the screen behind.
  std::shared_ptr<ui::View> blurView() const { return blurView_; }
  std::shared_ptr<ui::ImageView> blurImageView() const { return blurImageView_; }
  std::shared_ptr<ui::LayoutConstraint> tableViewConstraintTop() const { return tableViewConstraintTop_; }

 private:
  // The radio row: refused while the list was opened over the live screen with the radio stopped, else the
  // row changes its look and the radio starts or stops.
  void toggleRadioRowAtIndexPath(const ui::IndexPath& p);
  void setupSubviews();
  void takeBlurredPictureOfWhatLiesBehind();

  bool openFromLive_ = false;
  std::weak_ptr<TabBarMoreViewDelegate> delegate_;
  std::vector<std::shared_ptr<MenuModel>> menuModels_;
  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> blurView_;
  std::shared_ptr<ui::ImageView> blurImageView_;
  std::shared_ptr<ui::LayoutConstraint> tableViewConstraintTop_;
  std::shared_ptr<ui::GestureRecognizer> backgroundTap_;
  double tableViewOffset_ = 0;
};
