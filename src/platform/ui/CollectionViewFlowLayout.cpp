/*
 * Lays items out in lines that wrap across the scroll direction, section after section, with
 * optional headers and footers. prepareLayout does all the measuring in one pass and stores the
 * attributes twice: in a flat list in layout order, with a parallel list of main-axis bands, and
 * in tables by section and item. The queries only read these, so they answer from the last
 * prepareLayout until it runs again.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

namespace ui {

void CollectionViewFlowLayout::prepareLayout() {
  CollectionViewLayout::prepareLayout();
  // Cleared before the collection view is checked, so a layout without one answers the queries as
  // empty instead of with old frames.
  all_.clear();
  bands_.clear();
  items_.clear();
  headers_.clear();
  footers_.clear();
  contentSize_ = {};
  auto cv = collectionView();
  if (!cv) return;
  Size view = cv->bounds().size;
  preparedFor_ = view;
  // Null when the delegate doesn't implement the flow methods; the layout's own values then apply.
  // When it does, an empty optional falls back in the same way, value by value.
  auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());
  bool vertical = direction_ == CollectionViewScrollDirection::Vertical;

  // Works in (main, cross) coordinates: main runs along the scroll direction, cross across it.
  auto makeRect = [vertical](double main, double cross, double mainLength, double crossLength) {
    return vertical ? Rect(cross, main, crossLength, mainLength) : Rect(main, cross, mainLength, crossLength);
  };
  double crossExtent = vertical ? view.width : view.height;
  double pos = 0;
  long sections = cv->numberOfSections();
  items_.resize(size_t(sections));
  headers_.resize(size_t(sections));
  footers_.resize(size_t(sections));

  for (long s = 0; s < sections; ++s) {
    EdgeInsets in = sectionInset_;
    double lineSpacing = lineSpacing_, interSpacing = interitemSpacing_;
    Size header = headerSize_, footer = footerSize_;
    if (flow) {
      in = flow->collectionViewLayoutInsetForSectionAtIndex(*cv, *this, s).value_or(in);
      lineSpacing = flow->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*cv, *this, s).value_or(lineSpacing);
      interSpacing =
          flow->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*cv, *this, s).value_or(interSpacing);
      header = flow->collectionViewLayoutReferenceSizeForHeaderInSection(*cv, *this, s).value_or(header);
      footer = flow->collectionViewLayoutReferenceSizeForFooterInSection(*cv, *this, s).value_or(footer);
    }
    double inMainStart = vertical ? in.top : in.left, inMainEnd = vertical ? in.bottom : in.right;
    double inCrossStart = vertical ? in.left : in.top, inCrossEnd = vertical ? in.right : in.bottom;

    double headerLength = vertical ? header.height : header.width;
    // A header of zero length leaves its slot null and takes no space. One that is present spans
    // the full cross extent, because the section insets apply to the items only.
    if (headerLength > 0) {
      auto a = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKindWithIndexPath(
          kCollectionElementKindSectionHeader, {s, 0});
      a->setFrame(makeRect(pos, 0, headerLength, crossExtent));
      headers_[size_t(s)] = a;
      all_.push_back(a);
      bands_.emplace_back(pos, pos + headerLength);
      pos += headerLength;
    }

    long count = cv->numberOfItemsInSection(s);
    auto& sectionItems = items_[size_t(s)];
    // A section without items skips its insets too, so its header and footer touch.
    if (count > 0) {
      pos += inMainStart;
      double available = crossExtent - inCrossStart - inCrossEnd;
      // Sizes in (main, cross) order.
      std::vector<std::pair<double, double>> sizes;
      sizes.reserve(size_t(count));
      for (long i = 0; i < count; ++i) {
        Size sz = itemSize_;
        if (flow) sz = flow->collectionViewLayoutSizeForItemAtIndexPath(*cv, *this, {s, i}).value_or(sz);
        sizes.emplace_back(vertical ? sz.height : sz.width, vertical ? sz.width : sz.height);
      }
      // Lines: [first, last) ranges of items.
      std::vector<std::pair<long, long>> lines;
      long first = 0;
      double used = 0;
      for (long i = 0; i < count; ++i) {
        double c = sizes[size_t(i)].second;
        // With 320 available, spacing 10 and items 100 wide, three fit exactly (100, 210, 320) and
        // the fourth starts a new line. The i > first test gives an item wider than the line a
        // line of its own rather than closing an empty range.
        if (i > first && used + interSpacing + c > available) {
          lines.emplace_back(first, i);
          first = i;
          used = 0;
        }
        used += (i > first ? interSpacing : 0) + c;
      }
      lines.emplace_back(first, count);

      for (size_t l = 0; l < lines.size(); ++l) {
        auto [from, to] = lines[l];
        double lineLength = 0, crossSum = 0;
        for (long i = from; i < to; ++i) {
          lineLength = std::max(lineLength, sizes[size_t(i)].first);
          crossSum += sizes[size_t(i)].second;
        }
        long n = to - from;
        bool full = l + 1 < lines.size();
        // Every line but the section's last is justified: three items of 90 in 320 get gaps of
        // (320 - 270) / 2 = 25. The last line keeps the minimum spacing, and n > 1 avoids dividing
        // by zero.
        double gap = full && n > 1 ? std::max(interSpacing, (available - crossSum) / double(n - 1)) : interSpacing;
        double cross = inCrossStart;
        for (long i = from; i < to; ++i) {
          auto [m, c] = sizes[size_t(i)];
          auto a = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath({s, i});
          // Centres shorter items within the line: an item of 30 in a line of 50 starts 10 in.
          a->setFrame(makeRect(pos + (lineLength - m) / 2, cross, m, c));
          sectionItems.push_back(a);
          all_.push_back(a);
          // The band covers the whole line, not the item's own frame. Items of mixed lengths would
          // otherwise give ends that go up and down, and the binary search over bands_ needs them
          // in order.
          bands_.emplace_back(pos, pos + lineLength);
          cross += c + gap;
        }
        // Line spacing goes between lines only; after the last one comes the end inset.
        pos += lineLength + (full ? lineSpacing : 0);
      }
      pos += inMainEnd;
    }

    double footerLength = vertical ? footer.height : footer.width;
    if (footerLength > 0) {
      auto a = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKindWithIndexPath(
          kCollectionElementKindSectionFooter, {s, 0});
      a->setFrame(makeRect(pos, 0, footerLength, crossExtent));
      footers_[size_t(s)] = a;
      all_.push_back(a);
      bands_.emplace_back(pos, pos + footerLength);
      pos += footerLength;
    }
  }
  contentSize_ = vertical ? Size{view.width, pos} : Size{pos, view.height};
}

// Finds the first band ending after the rect's start by binary search, then walks on until a band
// starts at or past its end. For bands 0-50, 50-100 and 110-160 and a rect from 100 to 150, only
// the third is examined.
std::vector<LayoutAttributesPtr> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect) {
  std::vector<LayoutAttributesPtr> out;
  bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
  double lo = vertical ? rect.minY() : rect.minX(), hi = vertical ? rect.maxY() : rect.maxX();
  auto first = std::partition_point(bands_.begin(), bands_.end(), [lo](auto& b) { return b.second <= lo; });
  for (auto it = first; it != bands_.end() && it->first < hi; ++it) {
    auto& a = all_[size_t(it - bands_.begin())];
    // A band match covers the main axis only, so this drops items off to the side or shorter than
    // their line.
    if (a->frame().intersects(rect)) out.push_back(a);
  }
  return out;
}

LayoutAttributesPtr CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& p) {
  // Also covers a layout not yet prepared, whose table is empty.
  if (p.section < 0 || p.section >= long(items_.size())) return nullptr;
  auto& section = items_[size_t(p.section)];
  return p.item >= 0 && p.item < long(section.size()) ? section[size_t(p.item)] : nullptr;
}

LayoutAttributesPtr CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
    const std::string& kind, const IndexPath& p) {
  // Both tables are resized together, so one check serves headers and footers.
  if (p.section < 0 || p.section >= long(headers_.size())) return nullptr;
  if (kind == kCollectionElementKindSectionHeader) return headers_[size_t(p.section)];
  if (kind == kCollectionElementKindSectionFooter) return footers_[size_t(p.section)];
  return nullptr;
}

// Lines depend only on the cross extent, so scrolling, or a height change in a vertical layout,
// keeps the prepared frames.
bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) {
  return direction_ == CollectionViewScrollDirection::Vertical ? newBounds.width() != preparedFor_.width
                                                                : newBounds.height() != preparedFor_.height;
}

}  // namespace ui
