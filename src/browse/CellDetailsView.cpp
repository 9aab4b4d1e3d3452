/*
 * Fills and places a slide's text, title and lock mark. initWithStyle builds the three subviews
 * once and fixes the style; each updateWithSlideDataModel call then clears them, writes the new
 * slide's strings, decides on the lock and asks for a layout pass. layoutSubviews works from the
 * text upwards: the text's measured height places the text, the text's top places the title, and
 * the title's top places the lock. Brand and device are read afresh where they are needed, not
 * stored with the style.
 */
#include "browse/CellDetailsView.h"

#include "browse/CustomSlideShowView.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "shell/DeviceUtility.h"
#include "shell/MinimumLineSpacing.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <algorithm>
#include <cctype>

using namespace ui;

namespace {

// The cast to unsigned char matters: toupper is undefined for the negative values a signed char
// gives for bytes above 127.
std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The centred form: a text in style 1 on the first brand sits in the middle of the slide.
bool centred(long style) { return style == SlideShowStyleDetail && ServiceCallDM::getBrand() == 0; }

}  // namespace

std::shared_ptr<CellDetailsView> CellDetailsView::initWithStyle(long style) {
  auto view = std::make_shared<CellDetailsView>();
  view->style_ = style;
  // The same two widths cap the texts in layoutSubviews, so keep both places in step.
  double width = DeviceUtility::isTablet() ? 656 : 280;
  view->textLabel_ = std::make_shared<Label>();
  view->textLabel_->setNumberOfLines(3);
  view->textLabel_->setFont(ZelvorFonts::slideshowDescriptionFont());
  if (auto c = ZelvorColors::slideshowDescriptionColor()) view->textLabel_->setTextColor(*c);
  view->textLabel_->setPreferredMaxLayoutWidth(width);
  view->addSubview(view->textLabel_);
  view->titleLabel_ = std::make_shared<Label>();
  view->titleLabel_->setNumberOfLines(1);
  view->titleLabel_->setFont(ZelvorFonts::slideshowTitleFont());
  if (auto c = ZelvorColors::slideshowTitleColor()) view->titleLabel_->setTextColor(*c);
  view->titleLabel_->setPreferredMaxLayoutWidth(width);
  view->addSubview(view->titleLabel_);
  view->contentLockImageView_ = std::make_shared<ImageView>();
  view->contentLockImageView_->setImage(Image::imageNamed("lock-thumbnail"));
  view->contentLockImageView_->setHidden(true);
  view->addSubview(view->contentLockImageView_);
  return view;
}

void CellDetailsView::updateWithSlideDataModel(const std::shared_ptr<SlideDataModel>& slide) {
  // Both update steps below return early on a null slide, and the label step also on an empty
  // body, so without this reset a reused view would keep the previous slide's content.
  resetContent();
  updateLabelsWithSlideDataModel(slide);
  updateContentLockVisibilityWithSlideDataModel(slide);
  setNeedsLayout();
}

void CellDetailsView::resetContent() {
  titleLabel_->setText("");
  textLabel_->setText("");
  textLabel_->setAttributedText(std::nullopt);
  contentLockImageView_->setHidden(true);
}

void CellDetailsView::updateLabelsWithSlideDataModel(const std::shared_ptr<SlideDataModel>& slide) {
  if (!slide) return;
  std::string body;
  if (style_ == SlideShowStyleFeatured) {
    titleLabel_->setText(upper(slide->text()));
    body = slide->text2();
  } else {
    titleLabel_->setText("");
    body = slide->altText();
  }
  // The title set above stays, while the text and its alignment remain as they were after the
  // reset.
  if (body.empty()) return;
  if (ServiceCallDM::getBrand() != 0) {
    textLabel_->setText(upper(body));
    textLabel_->setTextAlignment(TextAlignment::Left);
    return;
  }
  // Just the first brand gets here: its text needs an attributed string to carry the line spacing,
  // which is why resetContent clears that form too.
  AttributedString text(upper(body));
  if (auto font = textLabel_->font()) MinimumLineSpacing::removeLineSpacingForFont(text, *font);
  textLabel_->setAttributedText(text);
  textLabel_->setTextAlignment(centred(style_) ? TextAlignment::Center : TextAlignment::Left);
}

void CellDetailsView::updateContentLockVisibilityWithSlideDataModel(const std::shared_ptr<SlideDataModel>& slide) {
  if (!slide) return;
  // Stays 0, which hides the lock, for other slide types and for a game or video slide without its
  // model.
  unsigned long level = 0;
  if (slide->slidetype() == "game" && slide->gameDataModel()) level = slide->gameDataModel()->accessLevel();
  else if (slide->slidetype() == "video" && slide->videoData()) level = slide->videoData()->accessLevel();
  // The lock shows for level 1 exactly, and then only while signed out; a level of 0 or 2 keeps it
  // hidden.
  contentLockImageView_->setHidden(!(level == 1 && !ServiceCallManager::instance()->isUserAuthenticated()));
}

bool CellDetailsView::pointInside(Point, const Event*) const { return false; }

void CellDetailsView::layoutSubviews() {
  View::layoutSubviews();
  const bool tablet = DeviceUtility::isTablet();
  const long brand = ServiceCallDM::getBrand();
  const double leading = tablet ? 30 : 20;
  double width = std::min(tablet ? 656.0 : 280.0, std::max(0.0, bounds().width()));
  // On a tablet the bottom-anchored texts share the slide's bottom edge with the sponsor logo in the trailing
  // corner: they wrap short of it instead of running under it (a slide narrower than the texts' full width).
  if (tablet && !centred(style_)) {
    // A 768-point slide leaves 768 - 30 - 20 - 250 - 20 = 448 for the texts; at 1024 the sum is
    // 704, so the cap of 656 holds.
    width = std::min(width, std::max(0.0, bounds().width() - leading - kTabletSponsorLogoInset - kTabletSponsorLogoWidth - kTabletSponsorLogoGap));
  }
  // The huge height lets the label report what it needs at this width. The width is then set back
  // to the full column, so that alignment works across it and the title shares it.
  Size textSize = textLabel_->sizeThatFits({width, 1e6});
  textSize.width = width;
  Rect textFrame;
  if (centred(style_)) {
    textFrame = {(bounds().width() - width) / 2, (bounds().height() - textSize.height) / 2, width, textSize.height};
  } else {
    double bottom = brand == 2 ? 12 : (tablet ? 30 : 20);
    textFrame = {leading, bounds().height() - bottom - textSize.height, width, textSize.height};
  }
  textLabel_->setFrame(textFrame);
  double titleHeight = titleLabel_->sizeThatFits({width, 1e6}).height;
  Rect titleFrame{textFrame.x(), textFrame.y() - 4 - titleHeight, width, titleHeight};
  titleLabel_->setFrame(titleFrame);
  Size lock = tablet ? Size{56, 28} : Size{48, 24};
  // With a phone slide 420 high on the first brand, a text 40 high and a title 20 high, the text
  // starts at 420 - 20 - 40 = 360, the title at 360 - 4 - 20 = 336 and the lock at 336 - 14 - 24 =
  // 298.
  contentLockImageView_->setFrame({textFrame.x(), titleFrame.y() - 14 - lock.height, lock.width, lock.height});
}
