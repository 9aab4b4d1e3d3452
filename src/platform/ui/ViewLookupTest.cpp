/*
 * Checks which texts the lookup reports as on screen, by building small view trees in a shown
 * window of 320 by 480 and querying them. The fixture supplies the window and two helpers, one to
 * add a label and one to ask whether a text is found. Trees are changed and queried directly,
 * since a lookup runs the window's pending layout first. The tests go from a table of visibility
 * cases through text matching to front-to-back order, scrolled content and an alert that comes and
 * goes.
 */
#include "platform/ui/ViewLookup.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <functional>

using namespace ui;

namespace {

// The window is created with the fixture object, before SetUp runs, and is made key only after the
// base class has set up. The test framework builds a new fixture object for each test, so no views
// carry over.
class ViewLookupTest : public ZelvorTest {
 protected:
  std::shared_ptr<Window> window = Window::initWithFrame(Rect(0, 0, 320, 480));
  void SetUp() override {
    ZelvorTest::SetUp();
    window->makeKeyAndVisible();
  }
  std::shared_ptr<Label> label(const std::string& text, Rect frame, const std::shared_ptr<View>& parent) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    parent->addSubview(l);
    return l;
  }
  // One match is enough here; tests that care about the number or order of matches call the lookup
  // themselves.
  bool visible(const std::string& text) { return !ViewLookup::visibleViewsShowingText(*window, text).empty(); }
};

TEST_F(ViewLookupTest, VisibilityFollowsWhatIsOnScreen) {
  struct Case {
    std::string name;
    // Starts from a parent at (0, 0, 320, 100) with the label at (20, 20, 100, 20) inside it, so
    // the label's frame is also its place in the window.
    std::function<void(View& parent, Label& target, View& window)> change;
    bool visible;
  };
  auto opaque = [](Rect r) {
    auto v = View::initWithFrame(r);
    // Full alpha makes the view count as a cover, but it hides a label only if it is drawn later
    // and contains the label's whole visible part.
    v->setBackgroundColor(Color::whiteColor());
    return v;
  };
  const std::vector<Case> cases = {
      {"plain", [](View&, Label&, View&) {}, true},
      {"hidden", [](View&, Label& t, View&) { t.setHidden(true); }, false},
      {"ancestor hidden", [](View& p, Label&, View&) { p.setHidden(true); }, false},
      {"alpha 0", [](View&, Label& t, View&) { t.setAlpha(0); }, false},
      {"ancestor almost transparent", [](View& p, Label&, View&) { p.setAlpha(0.005); }, false},
      {"half transparent", [](View&, Label& t, View&) { t.setAlpha(0.5); }, true},
      {"outside the window", [](View&, Label& t, View&) { t.setFrame(Rect(400, 20, 100, 20)); }, false},
      {"partly in the window", [](View&, Label& t, View&) { t.setFrame(Rect(300, 20, 100, 20)); }, true},
      {"no size", [](View&, Label& t, View&) { t.setFrame(Rect(20, 20, 0, 20)); }, false},
      {"outside a clipping parent",
       [](View& p, Label& t, View&) {
         // The parent ends at y = 100 and the label starts at y = 150, so clipping leaves nothing
         // of it.
         p.setClipsToBounds(true);
         t.setFrame(Rect(20, 150, 100, 20));
       },
       false},
      {"sticking out of a parent that does not clip",
       [](View&, Label& t, View&) { t.setFrame(Rect(20, 150, 100, 20)); }, true},
      {"covered by an opaque view in front",
       [&](View&, Label&, View& w) { w.addSubview(opaque(Rect(0, 0, 320, 200))); }, false},
      {"an opaque view covers only a part",
       [&](View&, Label&, View& w) { w.addSubview(opaque(Rect(0, 0, 50, 200))); }, true},
      {"a translucent view in front",
       [&](View&, Label&, View& w) {
         auto v = opaque(Rect(0, 0, 320, 200));
         // The view is large enough to cover the label, but a background alpha of 0.4 is below the
         // 1 that a cover needs.
         v->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.4));
         w.addSubview(v);
       },
       true},
      {"an opaque view in a half-transparent parent",
       [&](View&, Label&, View& w) {
         auto veil = View::initWithFrame(Rect(0, 0, 320, 480));
         // Alpha multiplies down the tree: 0.5 times 1 leaves the white view at 0.5, so it does
         // not count as a cover.
         veil->setAlpha(0.5);
         veil->addSubview(opaque(Rect(0, 0, 320, 200)));
         w.addSubview(veil);
       },
       true},
      {"an opaque view behind",
       [&](View& p, Label&, View&) { p.insertSubviewAtIndex(opaque(Rect(0, 0, 320, 200)), 0); }, true},
      {"its own opaque background",
       [](View&, Label& t, View&) { t.setBackgroundColor(Color::whiteColor()); }, true},
      {"removed from the window", [](View&, Label& t, View&) { t.removeFromSuperview(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loops over a copy of the list, because each removal changes the window's own list.
    for (auto v : std::vector<std::shared_ptr<View>>(window->subviews())) v->removeFromSuperview();
    auto parent = View::initWithFrame(Rect(0, 0, 320, 100));
    window->addSubview(parent);
    auto target = label("Target", Rect(20, 20, 100, 20), parent);
    c.change(*parent, *target, *window);
    EXPECT_EQ(visible("Target"), c.visible);
  }
}

TEST_F(ViewLookupTest, TextsOfLabelsButtonsAndAccessibilityMatchWhole) {
  label("Featured shows", Rect(0, 0, 200, 20), window);
  auto button = Button::buttonWithType(ButtonType::System);
  button->setFrame(Rect(0, 40, 100, 40));
  button->setTitleForState("Play", ControlStateNormal);
  window->addSubview(button);
  auto icon = View::initWithFrame(Rect(0, 100, 40, 40));
  icon->setAccessibilityLabel("Search");
  window->addSubview(icon);
  auto fancy = label("", Rect(0, 150, 200, 20), window);
  // The plain text was set to empty, so a match on "Live TV" has to come from the attributed text.
  fancy->setAttributedText(AttributedString("Live TV"));
  // An element read out as its kind and a value is found by the value; a value of a view that is no element
  // is never read out.
  auto tile = View::initWithFrame(Rect(0, 200, 80, 40));
  tile->setIsAccessibilityElement(true);
  tile->setAccessibilityLabel("Provider");
  tile->setAccessibilityValue("North Cable");
  window->addSubview(tile);
  auto plain = View::initWithFrame(Rect(0, 250, 80, 40));
  plain->setAccessibilityValue("Hidden value");
  window->addSubview(plain);

  EXPECT_TRUE(visible("Featured shows"));
  EXPECT_FALSE(visible("Featured"));  // whole texts only
  EXPECT_FALSE(visible("featured shows"));
  EXPECT_TRUE(visible("Search"));
  EXPECT_TRUE(visible("Live TV"));
  EXPECT_TRUE(visible("North Cable"));
  EXPECT_TRUE(visible("Provider"));
  EXPECT_FALSE(visible("Hidden value"));
  auto matches = ViewLookup::visibleViewsShowingText(*window, "Play");
  ASSERT_EQ(matches.size(), 2u);  // the button and its title label, front-most first
  // The title label is drawn after the button that contains it, so it comes first once the drawing
  // order is reversed.
  EXPECT_EQ(matches[0].view, button->titleLabel());
  EXPECT_EQ(matches[1].view, button);
  EXPECT_EQ(matches[1].visibleRect, Rect(0, 40, 100, 40));
}

TEST_F(ViewLookupTest, FrontMostMatchComesFirstAndScrolledContentIsClipped) {
  auto back = label("OK", Rect(0, 0, 100, 20), window);
  auto scroll = std::make_shared<ScrollView>(Rect(0, 100, 320, 100));
  scroll->setContentSize(Size{320, 1000});
  window->addSubview(scroll);
  // At offset 0 the row lies at window y = 100 + 450 = 550, past the scroll view's end at 200.
  auto deep = label("Row 9", Rect(0, 450, 320, 20), scroll);
  // Overlaps the first label only from (50, 10) to (100, 20), so both stay visible and only their
  // order is in question.
  auto front = label("OK", Rect(50, 10, 100, 20), window);
  auto matches = ViewLookup::visibleViewsShowingText(*window, "OK");
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].view, front);
  EXPECT_EQ(matches[1].view, back);

  EXPECT_FALSE(visible("Row 9"));
  scroll->setContentOffset(Point{0, 400});
  // Ends the test on a miss, because the next line reads the first match. The row is now at y =
  // 100 + 450 - 400 = 150.
  ASSERT_TRUE(visible("Row 9"));
  EXPECT_EQ(ViewLookup::visibleViewsShowingText(*window, "Row 9")[0].visibleRect, Rect(0, 150, 320, 20));
  // A label half scrolled out: visible, and only its visible half is touchable.
  scroll->setContentOffset(Point{0, 460});
  // The row now spans y = 90 to 110, and the scroll view's top at 100 cuts off the upper 10.
  EXPECT_EQ(ViewLookup::touchableRect(*deep), Rect(0, 100, 320, 10));
}

TEST_F(ViewLookupTest, AnAlertsTextsAreFoundWhileItIsShown) {
  auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  auto alert = AlertController::alertControllerWithTitleMessagePreferredStyle("No connection", "Try later",
                                                                              AlertControllerStyle::Alert);
  alert->addAction(AlertAction::actionWithTitleStyleHandler("Retry", AlertActionStyle::Default, nullptr));
  EXPECT_FALSE(visible("Retry"));
  root->presentViewControllerAnimatedCompletion(alert, true, nullptr);
  // Moves the test clock on by a second so that the animated presentation can finish before the
  // texts are looked up.
  advance(1);
  EXPECT_TRUE(visible("No connection"));
  EXPECT_TRUE(visible("Retry"));
  alert->dismissViewControllerAnimatedCompletion(true, nullptr);
  advance(1);
  EXPECT_FALSE(visible("Retry"));
}

}  // namespace
