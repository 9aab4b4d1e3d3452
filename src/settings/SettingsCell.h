#pragma once
// One row of the settings menu: the row's text, a disclosure arrow at its end and a separator line under it.
// A highlighted row is drawn in the brand's colour with white text and a white arrow, and hides its separator.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class SettingsCell : public ui::TableViewCell {
 public:
  SettingsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  // A cell with its subviews (they are added once the cell is owned, so that they know their superview).
  static std::shared_ptr<ui::TableViewCell> make(const std::string& reuseIdentifier);
  std::string className() const override { return "SettingsCell"; }

  const std::shared_ptr<ui::View>& seperatorView() const { return seperatorView_; }
  const std::shared_ptr<ui::ImageView>& arrow() const { return arrow_; }
  const std::shared_ptr<ui::Label>& cellLabel() const { return cellLabel_; }
  // The separator's width (the menu gives it the table's width).
  double separatorWidth() const { return separatorWidth_; }
  void setSeparatorWidth(double width);

  void setHighlightedAnimated(bool highlighted, bool animated) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::View> seperatorView_;
  std::shared_ptr<ui::ImageView> arrow_;
  std::shared_ptr<ui::Label> cellLabel_;
  double separatorWidth_ = 0;
};
