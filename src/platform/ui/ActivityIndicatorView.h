#pragma once
// A spinner: twelve spokes around a centre, fading from the leading one, turning once a second while it
// animates (drawn at the run loop's time, so a screenshot shows where it stands). Hidden while stopped unless
// told otherwise.

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
  static std::shared_ptr<ActivityIndicatorView> initWithActivityIndicatorStyle(ActivityIndicatorViewStyle style) {
    return std::make_shared<ActivityIndicatorView>(style);
  }
  std::string className() const override { return "ActivityIndicatorView"; }

  ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s);
  Color color() const { return color_; }
  void setColor(const Color& c) { color_ = c; setNeedsDisplay(); }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool v);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  Size intrinsicContentSize() const override;
  Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
  void drawRect(const Rect& rect, GraphicsContext& context) override;

 protected:
  void describeProperties(std::string& out) const override;

 private:
  ActivityIndicatorViewStyle style_;
  Color color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace ui
