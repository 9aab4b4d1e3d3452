/*
 * Resolves the title, colours and images for the current control state and pushes them into a
 * label and an image view that are made on demand. The per-state setters and stateDidChange lead
 * to refresh, which picks the values, creates a missing subview and asks for new sizing, layout
 * and drawing. layoutSubviews then places image and title side by side inside the content insets.
 * The background image has no subview; drawRect paints it.
 */
#include "platform/ui/Button.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace ui {

Button::Button() : Button(Rect()) {}
Button::Button(const Rect& frame) : Control(frame) { setOpaque(false); }

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
  auto b = std::make_shared<Button>();
  b->type_ = type;
  // Stored as the normal colour, so other states fall back to it and a later normal colour from
  // the caller replaces it.
  if (type == ButtonType::System) b->setTitleColorForState(Color::fromRgb(0x007aff), ControlStateNormal);
  return b;
}

// Tries the exact state, then selected if that bit is set, then normal. With values for selected
// and normal, highlighted plus selected gives the selected one, while highlighted alone gives the
// normal one.
template <typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  auto it = m.find(state);
  if (it != m.end()) return it->second;
  // Highlighted while selected falls back to selected, then to normal.
  if (state & ControlStateSelected) {
    it = m.find(ControlStateSelected);
    if (it != m.end()) return it->second;
  }
  it = m.find(ControlStateNormal);
  if (it != m.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> Button::titleForState(unsigned s) const {
  // An attributed title wins even when it is found by fallback: one set for normal hides a plain
  // title set for highlighted.
  if (auto a = lookup(attributedTitles_, s)) return a->string();
  return lookup(titles_, s);
}
std::optional<Color> Button::titleColorForState(unsigned s) const { return lookup(titleColors_, s); }
std::shared_ptr<Image> Button::imageForState(unsigned s) const { return lookup(images_, s).value_or(nullptr); }
std::shared_ptr<Image> Button::backgroundImageForState(unsigned s) const {
  return lookup(backgroundImages_, s).value_or(nullptr);
}

void Button::setTitleForState(const std::optional<std::string>& t, unsigned s) {
  // No value removes the entry, which makes the state fall back again. The other setters treat a
  // missing value or a null image the same way.
  if (t)
    titles_[s] = *t;
  else
    titles_.erase(s);
  refresh();
}
void Button::setTitleColorForState(const std::optional<Color>& c, unsigned s) {
  if (c)
    titleColors_[s] = *c;
  else
    titleColors_.erase(s);
  refresh();
}
void Button::setAttributedTitleForState(const std::optional<AttributedString>& t, unsigned s) {
  if (t)
    attributedTitles_[s] = *t;
  else
    attributedTitles_.erase(s);
  refresh();
}
void Button::setImageForState(std::shared_ptr<Image> img, unsigned s) {
  if (img)
    images_[s] = std::move(img);
  else
    images_.erase(s);
  refresh();
}
void Button::setBackgroundImageForState(std::shared_ptr<Image> img, unsigned s) {
  if (img)
    backgroundImages_[s] = std::move(img);
  else
    backgroundImages_.erase(s);
  refresh();
}

std::shared_ptr<Label> Button::titleLabel() {
  // titleLabel_ has to be set before refresh runs, or refresh would find it missing and call back
  // here without end. imageView() follows the same order.
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFontOfSize(15));
    titleLabel_->setTextColor(Color::whiteColor());
    addSubview(titleLabel_);
    refresh();
  }
  return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    // Index 0 puts the image behind the title label.
    insertSubviewAtIndex(imageView_, 0);
    refresh();
  }
  return imageView_;
}

void Button::refresh() {
  unsigned s = state();
  auto title = titleForState(s);
  // If both subviews are missing, the calls nest: this makes the label, the refresh inside makes
  // the image view, and the innermost refresh fills in both.
  if (title && !titleLabel_) {
    titleLabel();
    return;  // titleLabel() refreshes
  }
  auto image = imageForState(s);
  if (image && !imageView_) {
    imageView();
    return;
  }
  if (titleLabel_) {
    if (auto a = lookup(attributedTitles_, s))
      titleLabel_->setAttributedText(*a);
    else
      titleLabel_->setText(title.value_or(""));
    // Overwrites a colour set directly on the label, so callers have to use setTitleColorForState
    // for a lasting change.
    titleLabel_->setTextColor(titleColorForState(s).value_or(Color::whiteColor()));
    titleLabel_->setHidden(!title);
  }
  if (imageView_) {
    imageView_->setImage(image);
    imageView_->setHidden(!image);
    // Dims when the exact state has no image of its own. With just a normal image, a highlighted
    // button shows it at 0.6; with a highlighted image it stays at 1.
    imageView_->setAlpha(isHighlighted() && adjustsImageWhenHighlighted_ && !images_.count(s) ? 0.6 : 1);
  }
  invalidateIntrinsicContentSize();
  setNeedsLayout();
  setNeedsDisplay();
}

void Button::stateDidChange() { refresh(); }

Size Button::contentSize() const {
  Size img{0, 0}, text{0, 0};
  if (imageView_ && !imageView_->isHidden() && imageView_->image()) img = imageView_->image()->size();
  if (titleLabel_ && !titleLabel_->isHidden()) text = titleLabel_->intrinsicContentSize();
  // Widths add up and the taller one sets the height: a 20 by 20 image and a 50 by 18 title give
  // 70 by 20.
  return {img.width + text.width, std::max(img.height, text.height)};
}

Size Button::intrinsicContentSize() const {
  Size c = contentSize();
  // The background sets a minimum before the insets are added: 70 by 20 content on a 100 by 40
  // background with insets of 10 gives 120 by 60.
  if (auto bg = backgroundImageForState(state())) {
    c.width = std::max(c.width, bg->size().width);
    c.height = std::max(c.height, bg->size().height);
  }
  return {c.width + contentInsets_.left + contentInsets_.right, c.height + contentInsets_.top + contentInsets_.bottom};
}

void Button::layoutSubviews() {
  Rect area = bounds().insetBy(contentInsets_);
  Size img{0, 0}, text{0, 0};
  bool hasImage = imageView_ && !imageView_->isHidden() && imageView_->image();
  bool hasTitle = titleLabel_ && !titleLabel_->isHidden();
  if (hasImage) img = imageView_->image()->size();
  if (hasTitle) text = titleLabel_->intrinsicContentSize();
  auto h = contentHorizontalAlignment();
  auto v = contentVerticalAlignment();
  // Fill stretches an image that stands alone. Beside a title the image keeps its size, and the
  // pair starts at the left and is centred vertically.
  if (h == ControlContentHorizontalAlignment::Fill && hasImage && !hasTitle) img.width = area.width();
  if (v == ControlContentVerticalAlignment::Fill && hasImage && !hasTitle) img.height = area.height();
  // The title takes what the image leaves.
  text.width = std::min(text.width, std::max(0.0, area.width() - img.width));
  // In an area 100 wide, a 30 wide image cuts a 90 wide title to 70, for a total of 100.
  double total = img.width + text.width;
  double x = area.minX();
  if (h == ControlContentHorizontalAlignment::Center) x = area.midX() - total / 2;
  if (h == ControlContentHorizontalAlignment::Right) x = area.maxX() - total;
  auto yFor = [&](double height) {
    if (v == ControlContentVerticalAlignment::Top) return area.minY();
    if (v == ControlContentVerticalAlignment::Bottom) return area.maxY() - height;
    return area.midY() - height / 2;
  };
  if (hasImage) {
    Rect r(x, yFor(img.height), img.width, img.height);
    // Applied to the finished frame, so image insets don't move the title, nor title insets the
    // image.
    imageView_->setFrame(r.insetBy(imageInsets_));
  }
  if (hasTitle) {
    Rect r(x + img.width, yFor(text.height), text.width, text.height);
    titleLabel_->setFrame(r.insetBy(titleInsets_));
  }
}

void Button::drawRect(const Rect&, GraphicsContext& context) {
  // Covers the full bounds, content insets included. An image without a bitmap is skipped.
  if (auto bg = backgroundImageForState(state()); bg && bg->bitmap()) context.drawBitmapInRect(*bg->bitmap(), bounds());
}

void Button::describeProperties(std::string& out) const {
  Control::describeProperties(out);
  if (auto t = titleForState(state())) out += " title=\"" + *t + "\"";
}

}  // namespace ui
