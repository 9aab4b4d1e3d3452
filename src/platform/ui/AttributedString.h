#pragma once
// Text with runs of attributes: font, colour, paragraph style, baseline offset and kerning. Ranges are byte
// offsets into the UTF-8 text. Later runs override the attributes they set on the bytes they cover.

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  double lineSpacing = 0;        // extra points between lines
  double minimumLineHeight = 0;  // 0: none
  double maximumLineHeight = 0;  // 0: none
};

struct TextAttributes {
  std::shared_ptr<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<ParagraphStyle> paragraphStyle;
  std::optional<double> baselineOffset;  // points, up
  std::optional<double> kern;            // extra points between characters
};

class AttributedString {
 public:
  struct Run {
    size_t location;
    size_t length;
    TextAttributes attributes;
  };
  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});
  static AttributedString initWithStringAttributes(std::string text, TextAttributes attributes) {
    return AttributedString(std::move(text), std::move(attributes));
  }

  const std::string& string() const { return text_; }
  size_t length() const { return text_.size(); }
  const std::vector<Run>& runs() const { return runs_; }
  // Applies attributes to a byte range (clamped to the text).
  void addAttributesRange(const TextAttributes& attributes, size_t location, size_t length);
  void appendAttributedString(const AttributedString& other);
  // The paragraph style that applies to the whole text: the first one set.
  std::optional<ParagraphStyle> paragraphStyle() const;
  bool operator==(const AttributedString& o) const { return text_ == o.text_ && runs_.size() == o.runs_.size(); }

 private:
  std::string text_;
  std::vector<Run> runs_;
};

}  // namespace ui
