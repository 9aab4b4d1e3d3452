#pragma once
// One row of a table view. The default style shows an optional image at the leading edge and a text label;
// the subtitle style adds a smaller detail label under the text. The labels and the image view are made on
// first use, inside the content view, so a cell that draws its own content pays for none of them.
//
// A selected cell whose selection style is not None is drawn on a light grey fill. The separator is a hairline
// at the bottom, inset by separatorInset, in the table's separator colour.

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class Label;
class ImageView;

enum class TableViewCellStyle { Default, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

class TableViewCell : public View {
 public:
  TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier);
  // Registered classes are made with the default style.
  explicit TableViewCell(const Rect& frame);
  ~TableViewCell() override;
  static std::shared_ptr<TableViewCell> initWithStyleReuseIdentifier(TableViewCellStyle style,
                                                                      const std::string& reuseIdentifier) {
    return std::make_shared<TableViewCell>(style, reuseIdentifier);
  }
  std::string className() const override { return "TableViewCell"; }

  // Insets of the text from the cell's edges, and the gap between image and text.
  static constexpr double kHorizontalMargin = 15;
  static constexpr double kSeparatorThickness = 0.5;

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  std::shared_ptr<View> contentView();
  std::shared_ptr<Label> textLabel();
  // Null in the default style.
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelectedAnimated(selected, false); }
  virtual void setSelectedAnimated(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { setHighlightedAnimated(highlighted, false); }
  // The table highlights the row under a finger from touch down to touch up.
  virtual void setHighlightedAnimated(bool highlighted, bool animated);
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets insets);
  // Set by the table view that shows the cell (null: no separator).
  std::optional<Color> separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<Color> color);

  // Clears the selection and highlight; subclasses call the base and reset their own content.
  virtual void prepareForReuse();
  void layoutSubviews() override;
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 private:
  friend class TableView;
  void updateSeparator();
  TableViewCellStyle style_ = TableViewCellStyle::Default;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> separator_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  bool selected_ = false;
  bool highlighted_ = false;
  EdgeInsets separatorInset_{0, kHorizontalMargin, 0, 0};
  std::optional<Color> separatorColor_;
};

}  // namespace ui
