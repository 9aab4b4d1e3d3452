#pragma once
// The views a collection view recycles. A reusable view is made once per reuse identifier by its registered
// class, shown for one element, and when it leaves the visible area it goes back to the pool of its
// identifier; prepareForReuse runs before it is handed out again.

#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class CollectionReusableView : public View {
 public:
  using View::View;
  std::string className() const override { return "CollectionReusableView"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Clears what the last element left (subclasses call the base).
  virtual void prepareForReuse() {}
  // The attributes the collection view gave this view last (after frame, alpha and the rest were applied).
  virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) {}
  LayoutAttributesPtr layoutAttributes() const { return attributes_; }

 private:
  friend class CollectionView;
  friend class TableView;
  std::string reuseIdentifier_;
  LayoutAttributesPtr attributes_;
};

class CollectionViewCell : public CollectionReusableView {
 public:
  using CollectionReusableView::CollectionReusableView;
  std::string className() const override { return "CollectionViewCell"; }

  // Holds the cell's own subviews, above the background views; made on first use and sized to the cell.
  std::shared_ptr<View> contentView();
  // Behind the content; the selected one replaces it while the cell is selected.
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  void arrangeBackgrounds();
  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

// A registered class: makes a new view of it with a frame.
using ReusableViewClass = std::function<std::shared_ptr<CollectionReusableView>(const Rect&)>;

template <class T>
ReusableViewClass reusableViewClass() {
  return [](const Rect& frame) -> std::shared_ptr<CollectionReusableView> { return std::make_shared<T>(frame); };
}

}  // namespace ui
