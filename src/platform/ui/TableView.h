#pragma once
// A plain list of rows in sections, each section with an optional header and footer view. Only the rows that
// meet the visible rect have cells; cells that scroll out go back to the pool of their reuse identifier.
//
// Heights: when the table has an estimated row height (or the delegate gives estimates), rows are placed at
// that height until they are shown, and measured then; otherwise every height is read at reload.
//
// Updates: insertions, deletions and reloads of rows, alone or grouped in performBatchUpdatesCompletion.
// Deleted rows are counted before the update, inserted rows after it. With an animation other than None the
// deleted rows fade out where they were, the inserted ones fade in where they land and the others slide, over
// kUpdateAnimationDuration; the completion runs when that is over.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableView;

enum class TableViewStyle { Plain };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual long numberOfSectionsInTableView(TableView&) { return 1; }
  virtual long tableViewNumberOfRowsInSection(TableView&, long section) = 0;
  virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
};

// Every optional answer: nullopt (or null) means "use the table's property".
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(TableView&, const IndexPath&) {
    return std::nullopt;
  }
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, long section) { return nullptr; }
  virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, long section) { return std::nullopt; }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, long section) { return nullptr; }
  virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, long section) { return std::nullopt; }
  virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
 public:
  TableView(const Rect& frame, TableViewStyle style);
  ~TableView() override;
  static std::shared_ptr<TableView> initWithFrameStyle(const Rect& frame, TableViewStyle style) {
    return std::make_shared<TableView>(frame, style);
  }
  std::string className() const override { return "TableView"; }

  static constexpr double kUpdateAnimationDuration = 0.3;

  TableViewStyle style() const { return style_; }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  // 0: no estimates, every height is read at reload.
  double estimatedRowHeight() const { return estimatedRowHeight_; }
  void setEstimatedRowHeight(double h);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h);
  std::optional<Color> separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<Color> color);
  EdgeInsets separatorInset() const { return separatorInset_; }
  // The separator inset the table gives each cell it makes (a cell may change its own later).
  void setSeparatorInset(EdgeInsets insets);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool v) { allowsSelection_ = v; }

  // --- Cells ---
  using CellClass = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
  void registerClassForCellReuseIdentifier(CellClass cellClass, const std::string& identifier);
  // T is made with (TableViewCellStyle::Default, identifier).
  template <class T>
  void registerClassForCellReuseIdentifier(const std::string& identifier) {
    registerClassForCellReuseIdentifier(
        [](const std::string& id) -> std::shared_ptr<TableViewCell> {
          return std::make_shared<T>(TableViewCellStyle::Default, id);
        },
        identifier);
  }
  // A pooled cell (after prepareForReuse) or a new one of the registered class; throws std::logic_error for an
  // identifier never registered.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifierForIndexPath(const std::string& identifier,
                                                                              const IndexPath& indexPath);
  // A pooled cell, a new registered one, or null.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

  // --- Data ---
  void reloadData();
  void insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  void deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  void reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  // The row changes made inside `updates` form one update; completion(finished) runs once it has animated.
  void performBatchUpdatesCompletion(const std::function<void()>& updates, std::function<void(bool)> completion);
  long numberOfSections();
  long numberOfRowsInSection(long section);

  // --- Geometry and queries ---
  Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  Rect rectForHeaderInSection(long section);
  Rect rectForFooterInSection(long section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  // In index-path order.
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::shared_ptr<View> headerViewForSection(long section) const;
  std::shared_ptr<View> footerViewForSection(long section) const;

  // --- Selection and scrolling ---
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPathAnimatedScrollPosition(const std::optional<IndexPath>& indexPath, bool animated,
                                                  TableViewScrollPosition position);
  void deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated);
  // None: the least movement that shows the row.
  void scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath, TableViewScrollPosition position,
                                                      bool animated);

  void layoutSubviews() override;
  void touchesBeganWithEvent(const TouchList& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchList& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchList& touches, const Event* event) override;

 private:
  void unhighlight();
  struct Section {
    long rows = 0;
    std::vector<double> heights;
    std::vector<bool> measured;
    std::vector<double> offsets;  // row tops, relative to the first row of the section
    double header = 0;
    double footer = 0;
    double top = 0;  // of the header
    double rowsHeight = 0;
  };
  struct PendingUpdate {
    std::vector<IndexPath> inserted, deleted, reloaded;
    bool animated = false;
  };

  void loadIfNeeded();
  double exactHeight(const IndexPath& p);
  double estimatedHeight(const IndexPath& p);
  void loadSection(long s, Section& section);
  void recomputeOffsets();
  bool measureVisibleRows();
  std::vector<IndexPath> rowsInRect(const Rect& rect);
  void showCell(const IndexPath& p, const Rect& frame, double alpha);
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void layoutHeadersAndFooters();
  void commit(PendingUpdate update, std::function<void(bool)> completion);
  void record(const std::vector<IndexPath>& rows, TableViewRowAnimation animation,
              std::vector<IndexPath> PendingUpdate::*list);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = 44;
  double estimatedRowHeight_ = 0;
  double sectionHeaderHeight_ = 0;
  double sectionFooterHeight_ = 0;
  std::optional<Color> separatorColor_ = Color::colorWithWhiteAlpha(0.78, 1);
  EdgeInsets separatorInset_{0, TableViewCell::kHorizontalMargin, 0, 0};
  bool allowsSelection_ = true;

  std::map<std::string, CellClass> classes_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  bool loaded_ = false;
  std::vector<Section> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
  std::map<long, std::shared_ptr<View>> headers_;
  std::map<long, std::shared_ptr<View>> footers_;
  std::optional<IndexPath> selected_;
  std::weak_ptr<TableViewCell> highlighted_;
  int batchDepth_ = 0;
  PendingUpdate pending_;
};

}  // namespace ui
