/*
 * Carries one element's placement from a layout to the collection view. A factory fixes the
 * category and kind, for which there are no setters, and the layout then fills in the rest. Centre
 * and size are not stored apart but derived from the frame, so the geometry cannot disagree with
 * itself.
 */
#pragma once
// Where a layout puts one element of a collection view: a cell, a supplementary view (section header or
// footer, by kind) or a decoration view (by kind). Layouts hand out shared records; copy() before changing one
// that the layout keeps.

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

namespace ui {

enum class CollectionElementCategory { Cell, SupplementaryView, DecorationView };

inline const std::string kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline const std::string kCollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

class CollectionViewLayoutAttributes {
 public:
  static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForCellWithIndexPath(const IndexPath& p) {
    auto a = std::make_shared<CollectionViewLayoutAttributes>();
    a->indexPath_ = p;
    return a;
  }
  static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKindWithIndexPath(
      const std::string& kind, const IndexPath& p) {
    // Starts from a cell record for the index path, then overwrites the category and kind that
    // mark it as supplementary.
    auto a = layoutAttributesForCellWithIndexPath(p);
    a->category_ = CollectionElementCategory::SupplementaryView;
    a->kind_ = kind;
    return a;
  }
  static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKindWithIndexPath(
      const std::string& kind, const IndexPath& p) {
    auto a = layoutAttributesForCellWithIndexPath(p);
    a->category_ = CollectionElementCategory::DecorationView;
    a->kind_ = kind;
    return a;
  }
  // Duplicates every field into a new record, so later setters on it leave the original unchanged.
  std::shared_ptr<CollectionViewLayoutAttributes> copy() const {
    return std::make_shared<CollectionViewLayoutAttributes>(*this);
  }

  const IndexPath& indexPath() const { return indexPath_; }
  void setIndexPath(const IndexPath& p) { indexPath_ = p; }
  CollectionElementCategory representedElementCategory() const { return category_; }
  // Empty for cells.
  const std::string& representedElementKind() const { return kind_; }

  Rect frame() const { return frame_; }
  void setFrame(const Rect& f) { frame_ = f.standardized(); }
  Point center() const { return frame_.center(); }
  // Moves the origin and keeps the size: centre (50, 25) with size 100 by 50 gives origin (0, 0).
  void setCenter(Point c) { frame_.origin = {c.x - frame_.width() / 2, c.y - frame_.height() / 2}; }
  Size size() const { return frame_.size; }
  void setSize(Size s) {
    // The centre must be read before the size changes, because it is computed from the frame.
    // Resizing (0, 0, 100, 50) to 50 by 50 keeps centre (50, 25) and moves the origin to (25, 0).
    Point c = center();
    frame_.size = s;
    setCenter(c);
  }
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& t) { transform_ = t; }
  double alpha() const { return alpha_; }
  void setAlpha(double a) { alpha_ = a; }
  // Higher in front; equal values keep the order of the layout's list.
  long zIndex() const { return zIndex_; }
  void setZIndex(long z) { zIndex_ = z; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }

  // Compares all eight fields by value, with alpha matched exactly and no tolerance. A new field
  // counts towards equality only once it is added here.
  bool isEqual(const CollectionViewLayoutAttributes& o) const {
    return indexPath_ == o.indexPath_ && category_ == o.category_ && kind_ == o.kind_ && frame_ == o.frame_ &&
           transform_ == o.transform_ && alpha_ == o.alpha_ && zIndex_ == o.zIndex_ && hidden_ == o.hidden_;
  }

 private:
  IndexPath indexPath_;
  CollectionElementCategory category_ = CollectionElementCategory::Cell;
  std::string kind_;
  Rect frame_;
  AffineTransform transform_;
  double alpha_ = 1;
  long zIndex_ = 0;
  bool hidden_ = false;
};

using LayoutAttributesPtr = std::shared_ptr<CollectionViewLayoutAttributes>;

}  // namespace ui
