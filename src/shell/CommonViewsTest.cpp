// Gradient views, buttons with a larger touch area and labels whose wrapping width follows their size.
#include "shell/AutoHeightLabel.h"
#include "shell/ExpandedButton.h"
#include "shell/GradientView.h"
#include "testing/ZelvorTest.h"

class CommonViewsTest : public ZelvorTest {};

TEST_F(CommonViewsTest, GradientRunsTopToBottomUnlessHorizontalAndKeepsItsColours) {
  auto view = GradientView::initWithFrame(ui::Rect(0, 0, 100, 50));
  EXPECT_FALSE(view->isHorizontal());
  // The gradient is the view's own backing layer, not a sublayer, so it needs no separate
  // resizing.
  EXPECT_EQ(view->gradientLayer(), view->layer());
  view->setHorizontal(true);
  EXPECT_TRUE(view->isHorizontal());
  // The points are in unit coordinates: from x 0 to x 1 at half height, the colours run sideways.
  EXPECT_EQ(view->gradientLayer()->startPoint(), (ui::Point{0, 0.5}));
  EXPECT_EQ(view->gradientLayer()->endPoint(), (ui::Point{1, 0.5}));
  // Switching back has to restore both points; with only the start reset, the gradient would run
  // slanted from (0.5, 0) to (1, 0.5).
  view->setHorizontal(false);
  EXPECT_FALSE(view->isHorizontal());
  EXPECT_EQ(view->gradientLayer()->startPoint(), (ui::Point{0.5, 0}));
  EXPECT_EQ(view->gradientLayer()->endPoint(), (ui::Point{0.5, 1}));
  // The middle colour is half transparent, so the comparison covers alpha as well.
  std::vector<ui::Color> colors = {ui::Color::redColor(), ui::Color::fromRgb(0x123456, 0.5), ui::Color::blueColor()};
  view->setColors(colors);
  EXPECT_EQ(view->colors(), colors);
}

TEST_F(CommonViewsTest, ExpandedButtonTakesTouchesInItsPaddedArea) {
  auto superview = std::make_shared<ui::View>(ui::Rect(0, 0, 300, 300));
  auto button = ExpandedButton::initWithFrame(ui::Rect(100, 100, 40, 30));
  // This child fills the button, so a touch at {20, 15} lies on it, yet the hit must be the
  // button.
  auto inner = std::make_shared<ui::View>(ui::Rect(0, 0, 40, 30));
  button->addSubview(inner);
  superview->addSubview(button);
  button->setHitAreaPadding({10, 20, 10, 20});
  // With this padding the 40 by 30 button takes touches for x from -20 to 60 and y from -10 to 40.
  // So {-15, -5} hits although it is outside the frame, while {61, 15} and {20, -11} miss by one
  // point.
  struct Case {
    ui::Point point;  // in the button's coordinates
    bool hits;
  } cases[] = {{{-15, -5}, true}, {{-25, 0}, false}, {{20, 15}, true}, {{59, 39}, true}, {{61, 15}, false},
               {{20, -11}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(button->hitTest(c.point, nullptr), c.hits ? button : nullptr) << c.point.x << "," << c.point.y;
    // The button's origin is (100, 100), hence the shift. A miss here falls to the superview, not
    // to null.
    ui::Point inSuper{c.point.x + 100, c.point.y + 100};
    EXPECT_EQ(superview->hitTest(inSuper, nullptr), c.hits ? std::shared_ptr<ui::View>(button) : superview);
  }
  // The padding does not override the usual rules: disabled or hidden, the button refuses even a
  // touch at its centre.
  button->setUserInteractionEnabled(false);
  EXPECT_EQ(button->hitTest({20, 15}, nullptr), nullptr);
  button->setUserInteractionEnabled(true);
  button->setHidden(true);
  EXPECT_EQ(button->hitTest({20, 15}, nullptr), nullptr);
}

TEST_F(CommonViewsTest, ExpandedButtonOverlayFollowsTheAreaAndLeavesWhenOff) {
  auto button = ExpandedButton::initWithFrame(ui::Rect(0, 0, 40, 30));
  button->setTitleForState("Go", 0);
  button->layoutIfNeeded();
  EXPECT_EQ(button->debugView(), nullptr);
  button->setDebugDraw(true);
  auto overlay = button->debugView();
  ASSERT_NE(overlay, nullptr);
  // The first subview is drawn first, so the overlay lies beneath the others.
  EXPECT_EQ(button->subviews().front(), overlay);
  EXPECT_FALSE(overlay->isUserInteractionEnabled());
  EXPECT_EQ(overlay->frame(), ui::Rect(0, 0, 40, 30));
  button->setHitAreaPadding({10, 20, 10, 20});
  // The width is 40 + 20 + 20 = 80 and the height 30 + 10 + 10 = 50. New padding shows at once,
  // with no layout pass in between.
  EXPECT_EQ(overlay->frame(), ui::Rect(-20, -10, 80, 50));
  button->setFrame(ui::Rect(0, 0, 60, 30));
  button->layoutIfNeeded();
  EXPECT_EQ(overlay->frame(), ui::Rect(-20, -10, 100, 50));
  button->setDebugDraw(false);
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_EQ(button->debugView(), overlay);
}

TEST_F(CommonViewsTest, AutoHeightLabelWrapsAtItsOwnWidth) {
  auto label = std::make_shared<AutoHeightLabel>();
  label->setNumberOfLines(0);
  label->setText("A rather long line of text that has to wrap over several lines in a narrow label");
  label->setFrame(ui::Rect(0, 0, 120, 20));
  EXPECT_DOUBLE_EQ(label->preferredMaxLayoutWidth(), 120);
  double tall = label->intrinsicContentSize().height;
  label->setFrame(ui::Rect(0, 0, 120, 80));  // same width: nothing changes
  EXPECT_DOUBLE_EQ(label->preferredMaxLayoutWidth(), 120);
  label->setFrame(ui::Rect(0, 0, 600, 80));
  EXPECT_DOUBLE_EQ(label->preferredMaxLayoutWidth(), 600);
  // At 600 wide the text needs fewer lines than at 120, so its natural height must drop.
  EXPECT_LT(label->intrinsicContentSize().height, tall);
}
