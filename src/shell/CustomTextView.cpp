#include "shell/CustomTextView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Regex.h"
#include "platform/ui/GestureRecognizer.h"
#include "shell/WebLinkPolicy.h"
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
  // An address written without a scheme is a web address; one with a scheme keeps it ("https://x" must not
  // become "http://https://x").
  std::string address = WebLinkPolicy::withScheme(attributedText_.string().substr(hit->location, hit->length));
  if (WebLinkPolicy::isRefusedScheme(address)) {
    platform::Log::line("CustomTextView: a script, data or file address is refused");
    return;
  }
  // Only our own services open inside the application, decided by the address's host: a brand word elsewhere
  // in an address ("zelvor.example.net", "example.org/zelvor") does not make it ours.
  if (WebLinkPolicy::isOwnServiceAddress(address)) {
    openInAppWebView(address);
    return;
  }
  url_ = address;
  openBehindParentalGate(address);
}

bool CustomTextView::textViewShouldInteractWithURLInRange(const std::string& url, LinkRange) {
  return openBehindParentalGate(url);
}

bool CustomTextView::openBehindParentalGate(const std::string& address) {
  WebLinkPolicy::openBehindParentalGate(nullptr, address);
  // The gate stands between the tap and the address: the text view never opens it itself.
  return false;
}

void CustomTextView::openInAppWebView(const std::string& address) { WebLinkPolicy::openInAppWebPage(nullptr, address); }
