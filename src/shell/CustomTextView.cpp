#include "shell/CustomTextView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Regex.h"
#include "platform/ui/GestureRecognizer.h"
#include "shell/ZelvorColors.h"

#include <algorithm>
#include <cctype>

namespace {

// Web addresses in free text: a scheme, "www", or a domain-like name with a slash, then a run without blanks
// that may hold balanced parentheses, not ending on punctuation or quotes.
const char* kAddressPattern =
    "(?i)\\b((?:[a-z][\\w-]+:(?:/{1,3}|[a-z0-9%])|www\\d{0,3}[.]|[a-z0-9.\\-]+[.][a-z]{2,4}/)(?:[^\\s()<>]+|\\(([^\\s()<>]+"
    "|(\\([^\\s()<>]+\\)))*\\))+(?:\\(([^\\s()<>]+|(\\([^\\s()<>]+\\)))*\\)|[^\\s`!()\\[\\]{};:'\".,<>?\u00ab\u00bb\u201c\u201d"
    "\u2018\u2019]))";

const platform::Regex& addressRegex() {
  static const platform::Regex regex = *platform::Regex::compile(kAddressPattern, platform::Regex::CaseInsensitive);
  return regex;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace

void CustomTextView::awakeFromNib() {
  if (awoken_) return;
  awoken_ = true;
  std::weak_ptr<ui::View> weak = weak_from_this();
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
    auto self = std::static_pointer_cast<CustomTextView>(weak.lock());
    if (self) self->tapResponse(recognizer.locationInView(self.get()));
  });
  addGestureRecognizer(tap);
}

void CustomTextView::setAttributedText(const ui::AttributedString& text) {
  links_.clear();
  const std::string& plain = text.string();
  for (const auto& match : addressRegex().matches(plain)) {
    auto range = match.utf8Range(1);
    if (range.length > 0) links_.push_back({range.location, range.length});
  }
  ui::TextAttributes base;
  base.font = font_;
  base.foregroundColor = textColor_;
  ui::AttributedString styled(plain, base);
  auto linkColor = ZelvorColors::hyperLinkColor();
  for (const auto& link : links_) {
    ui::TextAttributes colour;
    colour.foregroundColor = linkColor;
    styled.addAttributesRange(colour, link.location, link.length);
  }
  attributedText_ = styled;
  if (!label_) {
    label_ = std::make_shared<ui::Label>();
    label_->setNumberOfLines(0);
    addSubview(label_);
  }
  label_->setAttributedText(styled);
  setNeedsLayout();
}

void CustomTextView::layoutSubviews() {
  ui::ScrollView::layoutSubviews();
  if (!label_) return;
  double width = bounds().width();
  ui::Size fit = label_->sizeThatFits({width, 1e6});
  label_->setFrame(ui::Rect(0, 0, width, fit.height));
  setContentSize({width, fit.height});
}

void CustomTextView::tapResponse(ui::Point location) {
  if (!label_) return;
  layoutIfNeeded();
  // The location already holds the scroll offset (the bounds origin): adding the content offset again would
  // pick the text that far below the finger.
  size_t offset = label_->characterIndexAtPoint(convertPointToView(location, label_.get()));
  const LinkRange* hit = nullptr;
  for (const auto& link : links_) {
    if (offset >= link.location && offset - link.location < link.length) {
      hit = &link;
      break;
    }
  }
  if (!hit) return;
  std::string address = attributedText_.string().substr(hit->location, hit->length);
  if (address.find("http://") == std::string::npos) address = "http://" + address;
  if (lower(address).find("zelvor") != std::string::npos) {
    openInAppWebView(address);
    return;
  }
  url_ = address;
  openBehindParentalGate(address);
}

bool CustomTextView::textViewShouldInteractWithURLInRange(const std::string& url, LinkRange) {
  return openBehindParentalGate(url);
}

bool CustomTextView::openBehindParentalGate(const std::string&) {
  platform::Log::line("CustomTextView: the parental gate is not available yet; the address stays closed");
  return false;
}

void CustomTextView::openInAppWebView(const std::string&) {
  platform::Log::line("CustomTextView: the in-app web view is not available yet; the address stays closed");
}
