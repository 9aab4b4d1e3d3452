// Addresses found in a text view, coloured as links, and where a tap on one goes.
#include "shell/CustomTextView.h"
#include "shell/ZelvorColors.h"
#include "testing/ZelvorTest.h"

namespace {

class CustomTextViewTest : public ZelvorTest {
 protected:
  std::shared_ptr<CustomTextView> make(const std::string& text) {
    auto view = std::make_shared<CustomTextView>();
    view->setFrame(ui::Rect(0, 0, 320, 200));
    view->setFont(ui::Font::fontWithNameSize("HelveticaNeue", 16));
    view->awakeFromNib();
    view->setAttributedText(ui::AttributedString(text));
    view->layoutIfNeeded();
    return view;
  }
  // Taps along the first line until the view has handed an address on (or the line is done).
  static void tapAlongFirstLine(CustomTextView& view, const std::function<bool()>& done) {
    for (double x = 2; x < 318 && !done(); x += 4) view.tapResponse({x, 8});
  }
};

TEST_F(CustomTextViewTest, FindsAddressesWithoutTrailingPunctuation) {
  struct Case {
    const char* text;
    std::vector<std::string> links;
  } cases[] = {
      {"see example.org/page and (more)", {"example.org/page"}},
      {"example.org/x, then", {}},
      {"example.org/xy, then", {"example.org/xy"}},
      {"go to http://example.org/a?b=1. Or www.zelvor.com!", {"http://example.org/a?b=1", "www.zelvor.com"}},
      {"\u00abhttps://example.org/q\u00bb", {"https://example.org/q"}},
      {"wiki en.example.org/Foo_(bar) ok", {"en.example.org/Foo_(bar)"}},
      {"no address here.", {}},
  };
  for (const auto& c : cases) {
    auto view = make(c.text);
    std::vector<std::string> found;
    for (const auto& link : view->links()) found.push_back(std::string(c.text).substr(link.location, link.length));
    EXPECT_EQ(found, c.links) << c.text;
  }
}

TEST_F(CustomTextViewTest, LinksTakeTheLinkColourAndTheRestThePlainStyle) {
  ui::TextAttributes bold;
  bold.font = ui::Font::fontWithNameSize("HelveticaNeue-Bold", 30);
  auto view = make("");
  view->setTextColor(ui::Color::darkGrayColor());
  view->setAttributedText(ui::AttributedString("see example.org/page and (more)", bold));
  const auto& runs = view->attributedText().runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].location, 0u);
  EXPECT_EQ(runs[0].length, view->attributedText().length());
  EXPECT_EQ(runs[0].attributes.font->fontName(), "HelveticaNeue");  // the given attributes are dropped
  EXPECT_EQ(runs[0].attributes.foregroundColor, ui::Color::darkGrayColor());
  EXPECT_EQ(runs[1].location, 4u);
  EXPECT_EQ(runs[1].length, 16u);
  EXPECT_EQ(runs[1].attributes.foregroundColor, ZelvorColors::hyperLinkColor());
}

TEST_F(CustomTextViewTest, ATappedAddressGoesBehindTheGateWithItsScheme) {
  auto view = make("Visit example.org/page today");
  tapAlongFirstLine(*view, [&] { return view->url().has_value(); });
  EXPECT_EQ(view->url(), "http://example.org/page");

  auto withScheme = make("go http://example.org/a now");
  tapAlongFirstLine(*withScheme, [&] { return withScheme->url().has_value(); });
  EXPECT_EQ(withScheme->url(), "http://example.org/a");

  // Our own addresses open in the application, never behind the gate.
  auto own = make("see www.Zelvor.com/kids now");
  ASSERT_EQ(own->links().size(), 1u);
  tapAlongFirstLine(*own, [] { return false; });
  EXPECT_EQ(own->url(), std::nullopt);

  // A tap away from every address does nothing.
  auto plain = make("Visit example.org/page today");
  plain->tapResponse({10, 150});
  plain->tapResponse({4, 8});
  EXPECT_EQ(plain->url(), std::nullopt);
  EXPECT_FALSE(plain->textViewShouldInteractWithURLInRange("http://example.org", {0, 5}));
}

}  // namespace
