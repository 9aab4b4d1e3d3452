#pragma once
// A scrolling text that finds web addresses in its text, colours them as links and opens a tapped one: an
// address on one of our own service hosts in the in-app web page, any other behind the parental gate
// (WebLinkPolicy).

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <optional>
#include <string>
#include <vector>

class CustomTextView : public ui::ScrollView {
 public:
  struct LinkRange {
    size_t location;  // bytes of the text
    size_t length;
    bool operator==(const LinkRange&) const = default;
  };

  CustomTextView() = default;
  std::string className() const override { return "CustomTextView"; }

  // Set-up once the view exists in its screen: the tap recogniser.
  void awakeFromNib();
  // Keeps the plain text only, in the view's font and colour, with every address found in the link colour.
  void setAttributedText(const ui::AttributedString& text);
  const ui::AttributedString& attributedText() const { return attributedText_; }
  void setFont(std::shared_ptr<ui::Font> font) { font_ = std::move(font); }
  void setTextColor(const ui::Color& color) { textColor_ = color; }

  // The tap at a point in the view's coordinates (its scroll offset included).
  void tapResponse(ui::Point location);
  // An address the platform recognised by itself: always behind the parental gate; false while it stands.
  bool textViewShouldInteractWithURLInRange(const std::string& url, LinkRange range);

  const std::vector<LinkRange>& links() const { return links_; }
  // The last address handed to the parental gate.
  const std::optional<std::string>& url() const { return url_; }
  std::shared_ptr<ui::Label> textLabel() const { return label_; }

  void layoutSubviews() override;

 private:
  bool openBehindParentalGate(const std::string& address);
  void openInAppWebView(const std::string& address);

  ui::AttributedString attributedText_;
  std::shared_ptr<ui::Font> font_;
  ui::Color textColor_ = ui::Color::blackColor();
  std::vector<LinkRange> links_;
  std::optional<std::string> url_;
  std::shared_ptr<ui::Label> label_;
  bool awoken_ = false;
};
