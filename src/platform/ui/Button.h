/*
 * Holds the button's per-state values in maps keyed by state bits, next to the two subviews that
 * mirror the values for the current state. Setters change a map and refresh the subviews; getters
 * resolve a state through lookup and its fallbacks, so they may answer with another state's value.
 * Size and layout are worked out from the subviews, not from the maps.
 */
#pragma once
// A push button: per-state title, title colour, attributed title, image and background image (a state without
// its own value uses the normal one), an image followed by a title laid out by the content alignment and
// insets, and the control events of Control.

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// System differs from Custom in one thing: buttonWithType gives it a blue normal title colour.
enum class ButtonType { Custom, System };

class Button : public Control {
 public:
  Button();
  explicit Button(const Rect& frame);
  static std::shared_ptr<Button> buttonWithType(ButtonType type);
  std::string className() const override { return "Button"; }
  ButtonType buttonType() const { return type_; }

  // Passing no value, or a null image in the image setters, removes the state's own entry.
  void setTitleForState(const std::optional<std::string>& title, unsigned state);
  void setTitleColorForState(const std::optional<Color>& color, unsigned state);
  void setAttributedTitleForState(const std::optional<AttributedString>& title, unsigned state);
  void setImageForState(std::shared_ptr<Image> image, unsigned state);
  void setBackgroundImageForState(std::shared_ptr<Image> image, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  std::optional<Color> titleColorForState(unsigned state) const;
  std::shared_ptr<Image> imageForState(unsigned state) const;
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
  std::optional<std::string> currentTitle() const { return titleForState(state()); }
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }

  // The subviews that show the current title and image (made on first use).
  std::shared_ptr<Label> titleLabel();
  std::shared_ptr<ImageView> imageView();

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  // These insets are part of the intrinsic size, so it has to be invalidated. Title and image
  // insets enter layoutSubviews alone and need just a new layout.
  void setContentEdgeInsets(EdgeInsets i) { contentInsets_ = i; invalidateIntrinsicContentSize(); }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets i) { titleInsets_ = i; setNeedsLayout(); }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets i) { imageInsets_ = i; setNeedsLayout(); }
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  // Takes effect at the next refresh, for example when the state changes.
  void setAdjustsImageWhenHighlighted(bool v) { adjustsImageWhenHighlighted_ = v; }

  Size intrinsicContentSize() const override;
  // Ignores the proposed size.
  Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
  void layoutSubviews() override;
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void stateDidChange() override;
  void describeProperties(std::string& out) const override;

 private:
  // Can be defined in the source file because it is private and used there alone.
  template <typename T>
  static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
  // Has to run after a change to the maps or the state, since the subviews hold copies of the
  // resolved values.
  void refresh();
  Size contentSize() const;

  ButtonType type_ = ButtonType::Custom;
  // Keys are whole combinations of state bits, so highlighted plus selected is a key of its own. A
  // missing key means the state has no value of its own.
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, AttributedString> attributedTitles_;
  std::map<unsigned, std::shared_ptr<Image>> images_;
  std::map<unsigned, std::shared_ptr<Image>> backgroundImages_;
  // Null until a title resolves for the current state or a caller asks for the label; imageView_
  // works the same way for images.
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
  bool adjustsImageWhenHighlighted_ = true;
};

}  // namespace ui
