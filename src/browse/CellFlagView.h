#pragma once
// The small badge in a tile's top corner ("NEW VIDEO", "EXPIRES TODAY"): a label on the brand's flag colour,
// or on a background picture when one is named. Its size follows its text.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

class CellFlagView : public ui::View {
 public:
  // The views are made on first use (a view cannot take subviews before it is owned).
  explicit CellFlagView(std::optional<std::string> backgroundImageName = std::nullopt);
  static std::shared_ptr<CellFlagView> initWithBackgroundImageName(const std::optional<std::string>& name);
  std::string className() const override { return "CellFlagView"; }

  std::shared_ptr<ui::Label> label();
  // Null without a background picture.
  std::shared_ptr<ui::ImageView> backgroundImageView();
  std::string text();
  void setText(const std::string& text);
  std::shared_ptr<ui::Font> font();
  void setFont(std::shared_ptr<ui::Font> font);

  // The badge's size for its text, by the rule of its form (picture, third brand, others).
  ui::Size preferredSize();
  void layoutSubviews() override;

 private:
  void build();
  std::optional<std::string> backgroundImageName_;
  bool built_ = false;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
};
