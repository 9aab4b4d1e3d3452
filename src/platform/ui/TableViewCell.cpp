/*
 * Builds a table row's child views when they are first asked for and places them by hand at each
 * layout. The getters only create a view and request layout; layoutSubviews then reads the image
 * and text sizes and sets the frames, so a cell must be laid out before those frames mean
 * anything. The separator is kept outside the content view and is refreshed both at layout and
 * when its inset or colour changes. Selection and highlight are plain flags that drawRect turns
 * into a background fill, which is why their setters request a redraw.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

namespace {
const Color kSelectedFill = Color::colorWithWhiteAlpha(0.85, 1);
}

TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier) {}

TableViewCell::TableViewCell(const Rect& frame) : View(frame) {}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<View> TableViewCell::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<View>(Rect(Point{}, bounds().size));
    contentView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    // Index 0 keeps the content view beneath the separator even when the separator was created
    // first.
    insertSubviewAtIndex(contentView_, 0);
  }
  return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(Font::systemFontOfSize(17));
    contentView()->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // Layout relies on this: in a default-style cell detailTextLabel_ stays null, so no room is ever
  // set aside for it.
  if (style_ != TableViewCellStyle::Subtitle) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setFont(Font::systemFontOfSize(12));
    detailTextLabel_->setTextColor(Color::darkGrayColor());
    contentView()->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView()->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle s) {
  selectionStyle_ = s;
  setNeedsDisplay();
}

void TableViewCell::setSelectedAnimated(bool selected, bool animated) {
  selected_ = selected;
  setNeedsDisplay();
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool animated) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void TableViewCell::setSeparatorInset(EdgeInsets insets) {
  separatorInset_ = insets;
  updateSeparator();
}

void TableViewCell::setSeparatorColor(std::optional<Color> color) {
  separatorColor_ = color;
  updateSeparator();
}

void TableViewCell::prepareForReuse() {
  // The flags are written directly, so a subclass's override of the virtual setters does not run
  // during reuse.
  selected_ = false;
  highlighted_ = false;
  setNeedsDisplay();
}

void TableViewCell::updateSeparator() {
  if (!separatorColor_) {
    // The view is hidden rather than removed, so a later colour can show it again without building
    // a new one.
    if (separator_) separator_->setHidden(true);
    return;
  }
  if (!separator_) {
    separator_ = std::make_shared<View>();
    separator_->setUserInteractionEnabled(false);
    addSubview(separator_);
  }
  Rect b = bounds();
  separator_->setHidden(false);
  separator_->setBackgroundColor(separatorColor_);
  separator_->setFrame(Rect(separatorInset_.left, b.height() - kSeparatorThickness,
                            std::max(0.0, b.width() - separatorInset_.left - separatorInset_.right),
                            kSeparatorThickness));
  // Subviews added to the cell since the last call would otherwise lie over the line.
  bringSubviewToFront(separator_);
}

void TableViewCell::layoutSubviews() {
  View::layoutSubviews();
  Rect b(Point{}, bounds().size);
  if (contentView_) contentView_->setFrame(b);
  double x = kHorizontalMargin;
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    // An image is shrunk to the cell height but never enlarged, and its width follows in
    // proportion: 88 by 88 in a 44-high cell becomes 44 by 44. The zero-height check below avoids
    // a division by zero.
    double h = std::min(s.height, b.height());
    double w = s.height > 0 ? s.width * h / s.height : s.width;
    imageView_->setFrame(Rect(x, (b.height() - h) / 2, w, h));
    x += w + kHorizontalMargin;
  } else if (imageView_) {
    // An image view without an image collapses to nothing and leaves x alone, so the text starts
    // at the plain margin.
    imageView_->setFrame(Rect(x, b.height() / 2, 0, 0));
  }
  double width = std::max(0.0, b.width() - x - kHorizontalMargin);
  if (textLabel_) {
    double textHeight = textLabel_->sizeThatFits({width, b.height()}).height;
    // An empty detail label counts as zero height, which keeps the title centred by itself.
    bool subtitle = detailTextLabel_ && !detailTextLabel_->text().empty();
    double detailHeight = subtitle ? detailTextLabel_->sizeThatFits({width, b.height()}).height : 0;
    // Title and detail are centred as one block: heights of 20 and 14 in a 60-high cell give a top
    // of 13, with the detail starting at 33.
    double top = (b.height() - textHeight - detailHeight) / 2;
    textLabel_->setFrame(Rect(x, top, width, textHeight));
    if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x, top + textHeight, width, detailHeight));
  } else if (detailTextLabel_) {
    double h = detailTextLabel_->sizeThatFits({width, b.height()}).height;
    detailTextLabel_->setFrame(Rect(x, (b.height() - h) / 2, width, h));
  }
  updateSeparator();
}

void TableViewCell::drawRect(const Rect& rect, GraphicsContext& context) {
  if (!selected_ && !highlighted_) return;
  if (selectionStyle_ == TableViewCellSelectionStyle::None) return;
  context.setFillColor(kSelectedFill);
  context.fillRect(Rect(Point{}, bounds().size));
}

}  // namespace ui
