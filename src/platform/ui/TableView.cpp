/*
 * Lays out rows, headers and footers by section and keeps cells for the rows in sight. A reload
 * only drops state; loadIfNeeded asks for counts and heights at the next query or layout pass, and
 * recomputeOffsets turns them into positions. A layout pass measures estimated rows, recycles
 * cells that left the bounds and asks the data source for missing ones. Row updates gather in
 * pending_, then commit maps old rows to new and moves the cells. Touches highlight a cell when
 * they begin and select its row when they end.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace ui {

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  delegate_ = delegate;
  // The scroll view gets the same object, so one delegate receives both the scrolling and the
  // table callbacks.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  reloadData();
}

void TableView::setRowHeight(double h) {
  rowHeight_ = h;
  reloadData();
}

void TableView::setEstimatedRowHeight(double h) {
  estimatedRowHeight_ = h;
  reloadData();
}

void TableView::setSectionHeaderHeight(double h) {
  sectionHeaderHeight_ = h;
  reloadData();
}

void TableView::setSectionFooterHeight(double h) {
  sectionFooterHeight_ = h;
  reloadData();
}

void TableView::setSeparatorColor(std::optional<Color> color) {
  separatorColor_ = color;
  // Recolours the cells now shown; showCell gives the colour to those that come later.
  for (auto& [p, cell] : cells_) cell->setSeparatorColor(color);
}

void TableView::setSeparatorInset(EdgeInsets insets) { separatorInset_ = insets; }

// --- Cells ---

void TableView::registerClassForCellReuseIdentifier(CellClass cellClass, const std::string& identifier) {
  classes_[identifier] = std::move(cellClass);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  // Pooled cells are used before new ones are made. A null result means that the pool is empty and
  // no class is registered for the identifier, or that the registered maker gave nothing.
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = std::move(pool.back());
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto it = classes_.find(identifier);
  if (it == classes_.end()) return nullptr;
  auto cell = it->second(identifier);
  if (!cell) return nullptr;
  // recycle files a cell under this name, so without it a cell made here would not return to the
  // pool it is dequeued from.
  cell->reuseIdentifier_ = identifier;
  cell->setSeparatorInset(separatorInset_);
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifierForIndexPath(const std::string& identifier,
                                                                                       const IndexPath& p) {
  auto cell = dequeueReusableCellWithIdentifier(identifier);
  if (!cell)
    throw std::logic_error("could not dequeue a cell with identifier " + identifier +
                           ": register a class for it first");
  // Sized before the data source fills it, so that its own layout sees the row's size.
  cell->setFrame(rectForRowAtIndexPath(p));
  return cell;
}

// --- Data ---

void TableView::reloadData() {
  // Cells go back to the pool, while header and footer views are let go and asked for anew.
  for (auto& [p, cell] : cells_) recycle(cell);
  cells_.clear();
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
  selected_.reset();
  // The data source is not asked here, so several setters in a row cost one load, made when a
  // layout pass or a query first needs it.
  loaded_ = false;
  sections_.clear();
  setNeedsLayout();
}

double TableView::exactHeight(const IndexPath& p) {
  auto d = delegate();
  // The delegate's height wins, rowHeight_ stands in when it gives none, and a negative height
  // becomes 0.
  return std::max(0.0, (d ? d->tableViewHeightForRowAtIndexPath(*this, p) : std::nullopt).value_or(rowHeight_));
}

double TableView::estimatedHeight(const IndexPath& p) {
  auto d = delegate();
  // A result of 0 or less means no estimate, and loadSection then takes the exact height at once.
  if (auto e = d ? d->tableViewEstimatedHeightForRowAtIndexPath(*this, p) : std::nullopt) return *e;
  return estimatedRowHeight_;
}

void TableView::loadSection(long s, Section& section) {
  auto ds = dataSource();
  auto d = delegate();
  // Fills only the section it is handed and leaves sections_ alone, so commit can build the new
  // sections while the old ones are still there to compare.
  section.rows = ds ? std::max(0L, ds->tableViewNumberOfRowsInSection(*this, s)) : 0;
  section.heights.assign(size_t(section.rows), 0);
  section.measured.assign(size_t(section.rows), false);
  for (long r = 0; r < section.rows; ++r) {
    double e = estimatedHeight({s, r});
    if (e > 0) {
      // The row stays unmeasured; measureVisibleRows asks for its exact height once it comes into
      // view.
      section.heights[size_t(r)] = e;
    } else {
      section.heights[size_t(r)] = exactHeight({s, r});
      section.measured[size_t(r)] = true;
    }
  }
  section.header = std::max(0.0, (d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt)
                                     .value_or(sectionHeaderHeight_));
  section.footer = std::max(0.0, (d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt)
                                     .value_or(sectionFooterHeight_));
}

void TableView::loadIfNeeded() {
  if (loaded_) return;
  // Set before the calls below, so a data source or delegate that queries the table from inside
  // them does not start a second load.
  loaded_ = true;
  auto ds = dataSource();
  long count = ds ? std::max(0L, ds->numberOfSectionsInTableView(*this)) : 0;
  sections_.assign(size_t(count), Section{});
  for (long s = 0; s < count; ++s) loadSection(s, sections_[size_t(s)]);
  recomputeOffsets();
}

void TableView::recomputeOffsets() {
  double y = 0;
  for (auto& s : sections_) {
    // Row offsets count from the section's first row, not from the table's top. With a header of
    // 20, two rows of 44 and a footer of 10, the offsets are 0 and 44, rowsHeight is 88 and the
    // next section's top is 118.
    s.top = y;
    y += s.header;
    s.offsets.resize(size_t(s.rows));
    double r = 0;
    for (long i = 0; i < s.rows; ++i) {
      s.offsets[size_t(i)] = r;
      r += s.heights[size_t(i)];
    }
    s.rowsHeight = r;
    y += r + s.footer;
  }
  setContentSize({bounds().width(), y});
}

long TableView::numberOfSections() {
  loadIfNeeded();
  return long(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
  loadIfNeeded();
  // A section out of range has no rows; the rectangle queries below likewise answer an empty Rect.
  return section >= 0 && section < long(sections_.size()) ? sections_[size_t(section)].rows : 0;
}

// --- Geometry ---

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) {
  loadIfNeeded();
  if (p.section < 0 || p.section >= long(sections_.size())) return Rect();
  auto& s = sections_[size_t(p.section)];
  if (p.row() < 0 || p.row() >= s.rows) return Rect();
  return Rect(0, s.top + s.header + s.offsets[size_t(p.row())], bounds().width(), s.heights[size_t(p.row())]);
}

Rect TableView::rectForHeaderInSection(long section) {
  loadIfNeeded();
  if (section < 0 || section >= long(sections_.size())) return Rect();
  auto& s = sections_[size_t(section)];
  return Rect(0, s.top, bounds().width(), s.header);
}

Rect TableView::rectForFooterInSection(long section) {
  loadIfNeeded();
  if (section < 0 || section >= long(sections_.size())) return Rect();
  auto& s = sections_[size_t(section)];
  return Rect(0, s.top + s.header + s.rowsHeight, bounds().width(), s.footer);
}

std::vector<IndexPath> TableView::rowsInRect(const Rect& rect) {
  std::vector<IndexPath> out;
  // Works on sections_ as it stands, so callers load first. The result is in section and row
  // order, and only the vertical extent of the rectangle counts.
  for (long si = 0; si < long(sections_.size()); ++si) {
    auto& s = sections_[size_t(si)];
    double rowsTop = s.top + s.header;
    if (rowsTop + s.rowsHeight <= rect.minY()) continue;
    // Section tops never decrease, so no later section can reach the rectangle either.
    if (rowsTop >= rect.maxY()) break;
    // Finds the last row starting at or above the rectangle's top. With offsets 0, 44 and 88 and a
    // top 50 below the first row, upper_bound stops at 88 and one step back gives row 1. A
    // rectangle starting above the section would give -1, hence the max with 0.
    auto it = std::upper_bound(s.offsets.begin(), s.offsets.end(), rect.minY() - rowsTop);
    long i = std::max(0L, long(it - s.offsets.begin()) - 1);
    for (; i < s.rows && rowsTop + s.offsets[size_t(i)] < rect.maxY(); ++i) {
      double h = s.heights[size_t(i)];
      // Rows of height 0 are left out and so get no cell.
      if (h > 0 && rowsTop + s.offsets[size_t(i)] + h > rect.minY()) out.push_back({si, i});
    }
  }
  return out;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  loadIfNeeded();
  // The thin rectangle only narrows the search by height; the test on the row's own rectangle also
  // rejects a point left or right of the rows.
  for (auto& p : rowsInRect(Rect(point.x, point.y, 1, 0.001)))
    if (rectForRowAtIndexPath(p).containsPoint(point)) return p;
  return std::nullopt;
}

bool TableView::measureVisibleRows() {
  bool changed = false;
  for (auto& p : rowsInRect(bounds())) {
    auto& s = sections_[size_t(p.section)];
    if (s.measured[size_t(p.row())]) continue;
    // Each row is measured once per load: the mark goes on first and stays even if the height
    // proves equal to the estimate.
    s.measured[size_t(p.row())] = true;
    double h = exactHeight(p);
    if (h != s.heights[size_t(p.row())]) {
      s.heights[size_t(p.row())] = h;
      changed = true;
    }
  }
  // Offsets are rebuilt once after the whole pass, so every row in it was chosen by the old
  // positions. True tells the caller that other rows may now be in view.
  if (changed) recomputeOffsets();
  return changed;
}

// --- Layout pass ---

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  loadIfNeeded();
  if (contentSize().width != bounds().width()) setContentSize({bounds().width(), contentSize().height});
  // Measuring estimated rows moves the rows below them; a few rounds settle it.
  for (int round = 0; round < 4 && measureVisibleRows(); ++round) {
  }
  auto visible = rowsInRect(bounds());
  std::set<IndexPath> wanted(visible.begin(), visible.end());
  // Cells out of sight are recycled before new ones are shown, so a row scrolling in can take the
  // cell of one that just scrolled out.
  for (auto it = cells_.begin(); it != cells_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    recycle(it->second);
    it = cells_.erase(it);
  }
  for (auto& p : visible) {
    auto it = cells_.find(p);
    if (it != cells_.end())
      it->second->setFrame(rectForRowAtIndexPath(p));
    else
      showCell(p, rectForRowAtIndexPath(p), 1);
  }
  layoutHeadersAndFooters();
}

void TableView::showCell(const IndexPath& p, const Rect& frame, double alpha) {
  auto ds = dataSource();
  if (!ds) return;
  auto cell = ds->tableViewCellForRowAtIndexPath(*this, p);
  // The row stays blank and gets no entry in cells_, so the next layout pass asks for it again.
  if (!cell) {
    platform::Log::line("TableView: the data source gave no cell for " + p.description());
    return;
  }
  // A reused cell still has its former frame; if this ran inside an animation, it would fly in
  // from there.
  View::performWithoutAnimation([&] {
    cell->setFrame(frame);
    cell->setAlpha(alpha);
  });
  cell->setSeparatorColor(separatorColor_);
  // Selection belongs to the table, not the cell: a reused cell may carry another row's state, and
  // a selected row may scroll back in with a different cell.
  cell->setSelected(selected_ == p);
  // The delegate comes after the table's own settings and before the cell is added, so its changes
  // to the look are not overwritten here.
  if (auto d = delegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, p);
  addSubview(cell);
  cells_[p] = cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  // A cell that faded out ends with alpha 0 and perhaps a running animation; both are undone so
  // that its next row starts visible and still.
  cell->removeAllAnimations();
  cell->setAlpha(1);
  // A cell without an identifier cannot be asked for again, so it is not kept.
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::layoutHeadersAndFooters() {
  auto d = delegate();
  Rect visible = bounds();
  auto place = [&](std::map<long, std::shared_ptr<View>>& shown, long s, const Rect& r, bool header) {
    auto it = shown.find(s);
    // Views exist only while their area has height and touches the visible bounds. They sit at
    // their section's own place and scroll away with it.
    if (r.height() <= 0 || !r.intersects(visible)) {
      if (it != shown.end()) {
        it->second->removeFromSuperview();
        shown.erase(it);
      }
      return;
    }
    if (it == shown.end()) {
      auto v = d ? (header ? d->tableViewViewForHeaderInSection(*this, s) : d->tableViewViewForFooterInSection(*this, s))
                 : nullptr;
      // Nothing is stored for a missing view, so the delegate is asked again at each pass while
      // the area is in sight.
      if (!v) return;
      addSubview(v);
      it = shown.emplace(s, v).first;
    }
    it->second->setFrame(r);
    bringSubviewToFront(it->second);  // headers and footers stay above the rows
  };
  for (long s = 0; s < long(sections_.size()); ++s) {
    place(headers_, s, rectForHeaderInSection(s), true);
    place(footers_, s, rectForFooterInSection(s), false);
  }
  // Must come last, since each header or footer brought to the front above would cover the
  // indicators.
  bringScrollIndicatorsToFront();
}

// --- Queries ---

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& p) const {
  auto it = cells_.find(p);
  return it == cells_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (auto& [p, c] : cells_)
    if (c.get() == &cell) return p;
  return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> out;
  // cells_ is a sorted map, so the cells come out in index path order.
  for (auto& [p, c] : cells_) out.push_back(c);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (auto& [p, c] : cells_) out.push_back(p);
  return out;
}

std::shared_ptr<View> TableView::headerViewForSection(long section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) const {
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

// --- Updates ---

void TableView::record(const std::vector<IndexPath>& rows, TableViewRowAnimation animation,
                       std::vector<IndexPath> PendingUpdate::*list) {
  // The member pointer chooses the list, so inserts, deletes and reloads share one path: they wait
  // inside a batch and are committed at once outside it.
  auto& target = pending_.*list;
  target.insert(target.end(), rows.begin(), rows.end());
  // One animated change animates the whole batch.
  if (animation != TableViewRowAnimation::None) pending_.animated = true;
  if (batchDepth_ > 0) return;
  PendingUpdate u = std::move(pending_);
  // Emptied before commit, which calls the data source and delegate: a change recorded from inside
  // those calls must not meet rows already being committed.
  pending_ = {};
  commit(std::move(u), nullptr);
}

void TableView::insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& rows,
                                                       TableViewRowAnimation animation) {
  record(rows, animation, &PendingUpdate::inserted);
}

void TableView::deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& rows,
                                                       TableViewRowAnimation animation) {
  record(rows, animation, &PendingUpdate::deleted);
}

void TableView::reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& rows,
                                                       TableViewRowAnimation animation) {
  record(rows, animation, &PendingUpdate::reloaded);
}

void TableView::performBatchUpdatesCompletion(const std::function<void()>& updates,
                                              std::function<void(bool)> completion) {
  ++batchDepth_;
  if (updates) updates();
  // Only the outermost batch commits; an inner one leaves its rows in pending_ for it.
  if (--batchDepth_ > 0) return;
  PendingUpdate u = std::move(pending_);
  pending_ = {};
  commit(std::move(u), std::move(completion));
}

void TableView::commit(PendingUpdate u, std::function<void(bool)> completion) {
  auto ds = dataSource();
  long newSectionCount = ds ? std::max(0L, ds->numberOfSectionsInTableView(*this)) : 0;
  if (!loaded_ || newSectionCount != long(sections_.size())) {
    // Nothing laid out yet, or sections changed: a plain reload.
    reloadData();
    if (completion) platform::RunLoop::main().post([completion] { completion(true); });
    return;
  }
  // Finishes any waiting layout with the old sections, so the cells begin the move from their old
  // places.
  layoutIfNeeded();

  // Old row -> new row, per section. Deletions and reloads count before the update, insertions after it.
  std::vector<std::map<long, long>> moves(sections_.size());
  // As sets, the lists may name a row twice without its being counted twice.
  std::set<IndexPath> deleted(u.deleted.begin(), u.deleted.end());
  std::set<IndexPath> reloadedOld(u.reloaded.begin(), u.reloaded.end());
  std::set<IndexPath> inserted(u.inserted.begin(), u.inserted.end());
  std::set<IndexPath> appearing;  // new index paths that fade in
  std::vector<Section> next(sections_.size());
  for (long s = 0; s < long(sections_.size()); ++s) {
    auto& old = sections_[size_t(s)];
    auto& now = next[size_t(s)];
    loadSection(s, now);
    // j is the next free new row. With four rows, deleting row 1 and inserting at 0 skips j to 1,
    // so old row 0 becomes 1, row 1 is dropped, and rows 2 and 3 keep their numbers.
    long j = 0;
    for (long i = 0; i < old.rows; ++i) {
      if (deleted.count({s, i})) continue;
      while (inserted.count({s, j})) ++j;
      if (j >= now.rows) break;  // the data source disagrees with the update; its counts win
      moves[size_t(s)][i] = j;
      if (reloadedOld.count({s, i})) {
        appearing.insert({s, j});
      } else {
        // A surviving row keeps its height and measured mark, so the rows do not jump back to
        // their estimates. A reloaded row keeps what loadSection just gave it.
        now.heights[size_t(j)] = old.heights[size_t(i)];
        now.measured[size_t(j)] = old.measured[size_t(i)];
      }
      ++j;
    }
  }
  for (auto& p : inserted) appearing.insert(p);
  sections_ = std::move(next);
  recomputeOffsets();

  std::vector<std::shared_ptr<TableViewCell>> fading;   // deleted or reloaded: fade where they are
  std::vector<std::pair<std::shared_ptr<TableViewCell>, Rect>> leaving;  // moved out of sight: slide, then go
  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  for (auto& [p, cell] : cells_) {
    auto& m = moves[size_t(p.section)];
    auto it = m.find(p.row());
    // A reloaded row has a new place too, but its old cell is left out of kept, so the row is in
    // need of a fresh cell below.
    if (it == m.end() || reloadedOld.count(p))
      fading.push_back(cell);
    else
      kept[{p.section, it->second}] = cell;
  }
  cells_ = std::move(kept);
  if (selected_) {
    auto& m = moves[size_t(selected_->section)];
    auto it = m.find(selected_->row());
    // The selection follows its row to the new number, also through a reload, and is dropped when
    // the row is deleted.
    selected_ = it == m.end() ? std::nullopt : std::optional<IndexPath>(IndexPath{selected_->section, it->second});
  }

  for (int round = 0; round < 4 && measureVisibleRows(); ++round) {
  }
  auto visible = rowsInRect(bounds());
  std::set<IndexPath> wanted(visible.begin(), visible.end());
  for (auto it = cells_.begin(); it != cells_.end();) {
    if (wanted.count(it->first)) {
      ++it;
    } else {
      // Taken out of cells_ but not yet recycled: the cell must remain a subview to be seen
      // sliding away.
      leaving.emplace_back(it->second, rectForRowAtIndexPath(it->first));
      it = cells_.erase(it);
    }
  }
  std::vector<std::shared_ptr<TableViewCell>> fadingIn;
  for (auto& p : visible) {
    if (cells_.count(p)) continue;
    // Only inserted and reloaded rows fade in. A row that is in view merely because others moved
    // up starts at full alpha.
    bool fades = u.animated && appearing.count(p);
    showCell(p, rectForRowAtIndexPath(p), fades ? 0 : 1);
    if (fades)
      if (auto c = cellForRowAtIndexPath(p)) fadingIn.push_back(c);
  }

  std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(weak_from_this().lock());
  std::vector<std::pair<std::shared_ptr<TableViewCell>, Rect>> targets;
  for (auto& [p, cell] : cells_) targets.emplace_back(cell, rectForRowAtIndexPath(p));
  // Rows pushed out of sight slide to their new (hidden) places before they go back to the pool.
  for (auto& [cell, frame] : leaving) targets.emplace_back(cell, frame);
  // Refers to this function's locals, so it is valid only while commit runs. The done function
  // below runs later and therefore copies what it needs.
  auto animations = [&] {
    for (auto& [cell, frame] : targets) cell->setFrame(frame);
    for (auto& cell : fadingIn) cell->setAlpha(1);
    if (u.animated)
      for (auto& cell : fading) cell->setAlpha(0);
    layoutHeadersAndFooters();
  };
  // Weak: the cells stay subviews until the completion, and a strong capture would tie each of them to its own
  // running animation.
  std::vector<std::weak_ptr<TableViewCell>> gone(fading.begin(), fading.end());
  for (auto& [cell, frame] : leaving) gone.push_back(cell);
  auto done = [weak, gone, completion](bool finished) {
    auto table = weak.lock();
    for (auto& w : gone) {
      auto cell = w.lock();
      if (!cell) continue;
      // Recycling waits until now because it removes the cell and its animations; with the table
      // gone there is no pool, so the cell is only detached.
      if (table)
        table->recycle(cell);
      else
        cell->removeFromSuperview();
    }
    if (completion) completion(finished);
  };
  if (u.animated) {
    View::animateWithDurationAnimationsCompletion(kUpdateAnimationDuration, animations, done);
  } else {
    View::performWithoutAnimation(animations);
    // The completion always comes after the update returns, animated or not.
    platform::RunLoop::main().post([done] { done(true); });
  }
}

// --- Selection and scrolling ---

void TableView::selectRowAtIndexPathAnimatedScrollPosition(const std::optional<IndexPath>& p, bool animated,
                                                           TableViewScrollPosition position) {
  // Changes the state without telling the delegate; a touch that selects does that itself in
  // touchesEndedWithEvent.
  if (selected_)
    if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelectedAnimated(false, animated);
  // Stored even if the row has no cell now; showCell reads it when the row comes into view.
  selected_ = p;
  if (!p) return;
  if (auto c = cellForRowAtIndexPath(*p)) c->setSelectedAnimated(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPathAtScrollPositionAnimated(*p, position, animated);
}

void TableView::deselectRowAtIndexPathAnimated(const IndexPath& p, bool animated) {
  // Naming a row that is not the selected one leaves the selection as it is.
  if (selected_ != p) return;
  selected_.reset();
  if (auto c = cellForRowAtIndexPath(p)) c->setSelectedAnimated(false, animated);
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& p, TableViewScrollPosition position,
                                                               bool animated) {
  Rect r = rectForRowAtIndexPath(p);
  Rect b = bounds();
  EdgeInsets in = contentInset();
  double y = b.y();
  switch (position) {
    case TableViewScrollPosition::None:
      scrollRectToVisibleAnimated(r, animated);
      return;
    case TableViewScrollPosition::Top:
      y = r.minY() - in.top;
      break;
    case TableViewScrollPosition::Middle:
      y = r.midY() - b.height() / 2;
      break;
    case TableViewScrollPosition::Bottom:
      // The inset lifts the row clear of the covered strip: a row ending at 484 in a view 400 high
      // with a bottom inset of 20 gives 104, so it ends 20 above the view's lower edge.
      y = r.maxY() - b.height() + in.bottom;
      break;
  }
  // Rows near either end cannot always reach the asked position; the offset then stops at the
  // scrolling limit.
  y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffsetAnimated({b.x(), y}, animated);
}

void TableView::touchesBeganWithEvent(const TouchList& touches, const Event* event) {
  unhighlight();
  // A touch that halts a fling is used up by that and highlights nothing; the touchStoppedFling
  // check at the touch's end keeps it from selecting.
  if (stopFlingForTouch()) return;
  if (!allowsSelection_ || touches.empty() || isDecelerating()) {
    ScrollView::touchesBeganWithEvent(touches, event);
    return;
  }
  auto p = indexPathForRowAtPoint(touches.front()->locationInView(this));
  auto cell = p ? cellForRowAtIndexPath(*p) : nullptr;
  if (!cell) {
    ScrollView::touchesBeganWithEvent(touches, event);
    return;
  }
  // When a cell takes the touch, it is not passed on to the scroll view's handler.
  cell->setHighlightedAnimated(true, false);
  highlighted_ = cell;
}

void TableView::touchesCancelledWithEvent(const TouchList& touches, const Event* event) {
  // A drag took the touch: no highlight, no selection.
  unhighlight();
  ScrollView::touchesCancelledWithEvent(touches, event);
}

void TableView::unhighlight() {
  // The cell is held weakly and may be gone by now. The reset below makes a second call harmless.
  if (auto cell = highlighted_.lock()) cell->setHighlightedAnimated(false, false);
  highlighted_.reset();
}

void TableView::touchesEndedWithEvent(const TouchList& touches, const Event* event) {
  unhighlight();
  if (!allowsSelection_ || touches.empty() || isDragging() || isDecelerating() || touchStoppedFling()) {
    ScrollView::touchesEndedWithEvent(touches, event);
    return;
  }
  // The row is looked up again where the finger lifts, so that position decides the selection, not
  // the cell highlighted at the start.
  auto p = indexPathForRowAtPoint(touches.front()->locationInView(this));
  if (!p) {
    ScrollView::touchesEndedWithEvent(touches, event);
    return;
  }
  // Selected before the delegate hears of it, so the delegate can deselect the row from its
  // callback. Tapping the selected row again is reported again.
  selectRowAtIndexPathAnimatedScrollPosition(p, false, TableViewScrollPosition::None);
  if (auto d = delegate()) d->tableViewDidSelectRowAtIndexPath(*this, *p);
}

}  // namespace ui
