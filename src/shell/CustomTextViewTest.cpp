// Addresses found in a text view, coloured as links, and where a tap on one goes.
#include "shell/CustomTextView.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "shell/WebLinkPolicy.h"
#include "shell/ZelvorColors.h"
#include "testing/ZelvorTest.h"

namespace {

// Drives a text view from its text to its found links, their colours and the effect of taps, then
// checks the address rules of WebLinkPolicy directly. The tests that need a view build it through
// make, which leaves it laid out and ready for taps. A tap's outcome is read from the view's url,
// which holds only what went to the parental gate, so an empty one stands for an address opened
// inside or for no link hit. The site test first installs a service configuration, since that
// decides which hosts count as ours.
class CustomTextViewTest : public ZelvorTest {
 protected:
  std::shared_ptr<CustomTextView> make(const std::string& text) {
    auto view = std::make_shared<CustomTextView>();
    view->setFrame(ui::Rect(0, 0, 320, 200));
    // The font goes in before the text, because setAttributedText styles the text with the font
    // the view holds at that moment.
    view->setFont(ui::Font::fontWithNameSize("HelveticaNeue", 16));
    view->awakeFromNib();
    view->setAttributedText(ui::AttributedString(text));
    view->layoutIfNeeded();
    return view;
  }
  // Taps along the first line until the view has handed an address on (or the line is done).
  static void tapAlongFirstLine(CustomTextView& view, const std::function<bool()>& done) {
    // The taps fall at x = 2, 6, 10 and so on to 314, which is 79 at most, so a link is hit
    // wherever it stands on the line. For an address opened inside, done never turns true and the
    // whole line is tapped.
    for (double x = 2; x < 318 && !done(); x += 4) view.tapResponse({x, 8});
  }
};

TEST_F(CustomTextViewTest, FindsAddressesWithoutTrailingPunctuation) {
  // The second and third cases differ by one character: before a comma, a path of one letter gives
  // no link at all, while "/xy" gives one without the comma. The bracket case keeps its closing
  // bracket, as that belongs to the address.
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
    // Link positions count bytes, as substr does. The opening quotation mark of the fifth case
    // takes two bytes in UTF-8, so its link begins at 2, not at 1.
    for (const auto& link : view->links()) found.push_back(std::string(c.text).substr(link.location, link.length));
    EXPECT_EQ(found, c.links) << c.text;
  }
}

TEST_F(CustomTextViewTest, LinksTakeTheLinkColourAndTheRestThePlainStyle) {
  ui::TextAttributes bold;
  bold.font = ui::Font::fontWithNameSize("HelveticaNeue-Bold", 30);
  auto view = make("");
  // The colour is set before the text is given again, since setTextColor only stores it and does
  // not restyle text already set.
  view->setTextColor(ui::Color::darkGrayColor());
  view->setAttributedText(ui::AttributedString("see example.org/page and (more)", bold));
  const auto& runs = view->attributedText().runs();
  // The runs overlap: the first spans the whole text in the plain style and the second lies over
  // the address. "see " is 4 bytes and "example.org/page" is 16, hence location 4 and length 16.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].location, 0u);
  EXPECT_EQ(runs[0].length, view->attributedText().length());
  EXPECT_EQ(runs[0].attributes.font->fontName(), "HelveticaNeue");  // the given attributes are dropped
  EXPECT_EQ(runs[0].attributes.foregroundColor, ui::Color::darkGrayColor());
  EXPECT_EQ(runs[1].location, 4u);
  EXPECT_EQ(runs[1].length, 16u);
  EXPECT_EQ(runs[1].attributes.foregroundColor, ZelvorColors::hyperLinkColor());
}

TEST_F(CustomTextViewTest, ATappedAddressOpensInsideOnlyOnOurServiceSitesAndKeepsItsScheme) {
  // The configuration's services live on services.zelvor.kids.
  auto config = std::make_shared<clients::RMQConfiguration>();
  // Our own site is taken from the address of this one service, so the configuration must be in
  // place before the first tap.
  config->webServices = std::map<std::string, clients::RMQWebService>{
      {"layout", {std::string("https://services.zelvor.kids/layout?type=%TYPE%")}}};
  ServiceCallManager::instance()->setConfig(config);
  struct Case {
    const char* text;
    std::optional<std::string> gated;  // the address handed to the parental gate; none: opened inside
  } cases[] = {
      {"Visit example.org/page today", "http://example.org/page"},
      {"go http://example.org/a now", "http://example.org/a"},
      {"go https://example.org/a now", "https://example.org/a"},
      // The brand word anywhere but in one of our hosts does not make an address ours.
      {"see www.Zelvor.com/kids now", "http://www.Zelvor.com/kids"},
      {"see example.org/zelvor now", "http://example.org/zelvor"},
      {"see https://services.zelvor.kids/help now", std::nullopt},
      {"see HTTPS://Services.Zelvor.Kids:443/help now", std::nullopt},
      // Ours is the services' scheme, host and port: the same host otherwise is another site.
      {"see services.zelvor.kids/help now", "http://services.zelvor.kids/help"},
      {"see https://services.zelvor.kids:8443/help now", "https://services.zelvor.kids:8443/help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto view = make(c.text);
    // Without this check a text in which no link was found would also leave url empty, and the
    // cases opened inside would pass for the wrong reason.
    ASSERT_EQ(view->links().size(), 1u);
    tapAlongFirstLine(*view, [&] { return view->url().has_value(); });
    EXPECT_EQ(view->url(), c.gated);
  }

  // A tap away from every address does nothing.
  auto plain = make("Visit example.org/page today");
  // The first point lies far below the single line of text, the second on the word "Visit" before
  // the address.
  plain->tapResponse({10, 150});
  plain->tapResponse({4, 8});
  EXPECT_EQ(plain->url(), std::nullopt);
  EXPECT_FALSE(plain->textViewShouldInteractWithURLInRange("http://example.org", {0, 5}));
}

TEST_F(CustomTextViewTest, AddressesKeepTheSchemeTheyHaveAndHostsAreReadAsBrowsersDo) {
  // A colon alone does not make a scheme: "mailto:" is kept, but in "localhost:8080" it starts a
  // port, so http is added. A "://" later in the path does not count either.
  struct Case {
    const char* address;
    const char* opened;
  } cases[] = {
      {"example.org/page", "http://example.org/page"},
      {"https://example.org/a", "https://example.org/a"},
      {"HTTP://example.org/a", "HTTP://example.org/a"},
      {"mailto:kids@example.org", "mailto:kids@example.org"},
      {"example.org:8080/page", "http://example.org:8080/page"},
      {"localhost:8080", "http://localhost:8080"},
      {"www.example.org/http://x", "http://www.example.org/http://x"},
  };
  for (const auto& c : cases) EXPECT_EQ(WebLinkPolicy::withScheme(c.address), c.opened) << c.address;

  // Hosts decide what is ours; read the way browsers read them.
  struct HostCase {
    // In the fourth case the backslash ends the host just as a slash would. Were it skipped, the
    // part before "@" would pass for a user name and the address for one of ours.
    const char* address;
    const char* host;
  } hosts[] = {
      {"https://User@Example.ORG:8080/x", "example.org"},
      {"http://example.org?q=1", "example.org"},
      {"https://services.zelvor.kids/layout?type=%TYPE%", "services.zelvor.kids"},
      {"http://other.example\\@services.zelvor.kids/", "other.example"},
      {"example.org/page", ""},
      {"mailto:kids@example.org", ""},
  };
  for (const auto& h : hosts) EXPECT_EQ(WebLinkPolicy::hostOf(h.address), h.host) << h.address;

  // A site is a scheme, a host and a port, the scheme's default port when none is written.
  struct SiteCase {
    // Ports are compared as numbers, so "0080" equals the default 80. A port that is no number or
    // is above 65535 gives no origin, as does a scheme other than http and https.
    const char* address;
    const char* origin;
  } sites[] = {
      {"https://User@Example.ORG:8080/x", "https://example.org:8080"},
      {"http://example.org?q=1", "http://example.org:80"},
      {"HTTPS://example.org/", "https://example.org:443"},
      {"http://example.org:0080/", "http://example.org:80"},
      {"http://[::1]:8080/x", "http://[::1]:8080"},
      {"https://services.zelvor.kids/layout?type=%TYPE%", "https://services.zelvor.kids:443"},
      {"http://example.org:http/", ""},
      {"http://example.org:99999/", ""},
      {"ftp://example.org/", ""},
      {"example.org/page", ""},
  };
  for (const auto& c : sites) EXPECT_EQ(WebLinkPolicy::originOf(c.address), c.origin) << c.address;
  EXPECT_TRUE(WebLinkPolicy::isSameSite("http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b?c"));
  EXPECT_FALSE(WebLinkPolicy::isSameSite("http://127.0.0.1:8081/a", "http://127.0.0.1:8080/a"));
  EXPECT_FALSE(WebLinkPolicy::isSameSite("https://127.0.0.1:8080/a", "http://127.0.0.1:8080/a"));
  // Two addresses without an origin are not the same site, even when their texts are equal.
  EXPECT_FALSE(WebLinkPolicy::isSameSite("mailto:a@b", "mailto:a@b"));
}

}  // namespace
