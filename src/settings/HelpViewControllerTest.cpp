// The help screen: answers as plain text, the accordion that keeps one topic open, and the phone footer.

#include "settings/HelpViewController.h"

#include "platform/ui/Image.h"

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "settings/ReadableColor.h"
#include "shell/BrandDeviceTest.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

#include <string>
#include <vector>

namespace {

// Each row pairs an answer's markup with the exact plain text expected, line breaks at the ends
// included, since the result isn't trimmed. An opening and a closing block tag each give one
// break, so "<p>One</p><br/>" ends in two. Entities must be decoded after the tags are gone:
// "&lt;b&gt;" has to come out as a visible "<b>", which stripping would remove if decoding ran
// first. Tabs and newlines stay as they are, and brackets or entities that form nothing valid pass
// through unchanged.
TEST(HelpAnswerText, MarkupIsStrippedAndSpacesKeepWordsApart) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"<p>Open <b>Settings</b> <a href=\"x\">now</a>.</p>", "\nOpen Settings now.\n"},
      {"<P>Two<BR>lines</P>", "\nTwo\nlines\n"},
      {"<p>One</p><br/>", "\nOne\n\n"},
      {"two  spaces and     five", "two spaces and five"},
      {"tab\tand\nline stay", "tab\tand\nline stay"},
      {"Video &amp; Image &lt;b&gt;", "Video & Image <b>"},
      {"Zelvor&#8482; and &#x2122;", "Zelvor\u2122 and \u2122"},
      {"a&nbsp; b", "a b"},
      {"a <> b < c", "a <> b < c"},
      {"&bogus; &#xZZ; &", "&bogus; &#xZZ; &"},
      {"", ""},
  };
  // A failed expectation doesn't end the loop, so the markup is printed to tell which row it was.
  for (const auto& c : cases) EXPECT_EQ(HelpViewController::stringByStrippingHTML(c.html), c.text) << c.html;
}

// Puts the help screen on a navigation stack in a real window, so that its view callbacks and
// layout run as they would in use. A test calls open first, taps by row number, then compares the
// compact row strings.
class HelpViewControllerTest : public BrandDeviceTest {
 protected:
  // The brand and device are set before the window takes its size from the screen. The topics are
  // handed over before the push, so the screen already has them when its view loads. The plain
  // root controller beneath makes help a pushed screen rather than the bottom of the stack. The
  // closing layout pass gives cells and labels their frames before a test measures them.
  void open(bool tablet, platform::Value topics, long brand = 0) {
    use(brand, tablet);
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    nav = ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    help = std::make_shared<HelpViewController>();
    help->setHeaderTitle("Help");
    help->setHelpTopics(std::move(topics));
    nav->pushViewControllerAnimated(help, false);
    advance(1);
    window->layoutIfNeeded();
  }
  // The references go before the base class tears down; left alone, they would last until the
  // fixture is destroyed, which is later.
  void TearDown() override {
    help.reset();
    nav.reset();
    window.reset();
    BrandDeviceTest::TearDown();
  }
  // Calls the delegate directly, without a touch. The row counts the list as it stands now, open
  // questions included, so the same topic can have a different number after each tap.
  void tapRow(long row) {
    help->tableViewDidSelectRowAtIndexPath(*help->tableView(), {0, row});
    advance(1);  // the row animations and their completions
    window->layoutIfNeeded();
  }
  // The rows as the list shows them: "T:" topic (with "+" when open), "Q:" question.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (const auto& d : help->helpTopicsData())
      out.push_back(d.cellType == 0 ? (d.isExpanded ? "T+" : "T:") + d.text : "Q:" + d.text);
    return out;
  }
  // Covers the shapes a topic can take: A has two questions, the second without an answer, B has
  // no question list, and C has one question whose answer carries no markup.
  static platform::Value topics() {
    return *platform::parseJson(R"([
      {"title": "A", "topics": [{"title": "a1", "description": "<p>x</p>"}, {"title": "a2"}]},
      {"title": "B"},
      {"title": "C", "topics": [{"title": "c1", "description": "y"}]}
    ])");
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<HelpViewController> help;
};

// The steps run in order on one screen, each starting from the rows the last one left. With A open
// the rows are A, a1, a2, B, C, so tapping 4 hits C; closing A then takes two rows away above it,
// and C ends at row 2 with c1 at row 3.
TEST_F(HelpViewControllerTest, OneTopicOpensAtATime) {
  open(false, topics());
  using Rows = std::vector<std::string>;
  struct Step {
    // Row number in the list before this tap.
    long tap;
    Rows rows;
  } steps[] = {
      {0, {"T+A", "Q:a1", "Q:a2", "T:B", "T:C"}},   // open one
      {4, {"T:A", "T:B", "T+C", "Q:c1"}},           // another closes the first
      {1, {"T:A", "T+B", "T:C"}},                   // a topic without questions opens with no rows
      {1, {"T:A", "T:B", "T:C"}},                   // tapping it again closes it
      {2, {"T:A", "T:B", "T+C", "Q:c1"}},
      {3, {"T:A", "T:B", "T+C", "Q:c1"}},           // a question row changes nothing
      {2, {"T:A", "T:B", "T:C"}},                   // closing the open topic
  };
  EXPECT_EQ(rows(), (Rows{"T:A", "T:B", "T:C"}));
  for (const auto& step : steps) {
    tapRow(step.tap);
    EXPECT_EQ(rows(), step.rows) << "after tapping row " << step.tap;
    // The list and the model agree, and the open topic's questions are exactly the rows listed as open.
    EXPECT_EQ(help->tableView()->numberOfRowsInSection(0), long(step.rows.size()));
    // The expected open rows come from the positions of the "Q:" strings: 1 and 2 with A open, 3
    // with C open, none with B open. The vectors are compared element by element, so the screen
    // must list its rows in ascending order.
    std::vector<long> open;
    for (size_t i = 0; i < step.rows.size(); ++i)
      if (step.rows[i].starts_with("Q:")) open.push_back(long(i));
    std::vector<long> listed;
    for (const auto& p : help->openedSubtopicsIndexes()) listed.push_back(p.row());
    EXPECT_EQ(listed, open) << "after tapping row " << step.tap;
  }
}

TEST_F(HelpViewControllerTest, OpenTopicShowsTurnedArrowAndPlainAnswer) {
  open(false, topics());
  tapRow(0);
  // The cast gives null for a missing row as well as for a cell of another type, and the assertion
  // then stops the test before the pointer is used.
  auto topic = std::dynamic_pointer_cast<HelpSettingsCell>(help->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(topic);
  EXPECT_TRUE(topic->rotatedArrow());
  EXPECT_TRUE(topic->separatorView()->isHidden());
  EXPECT_EQ(topic->cellLabel()->text(), "A");
  auto question = std::dynamic_pointer_cast<QuestionTableViewCell>(help->tableView()->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(question);
  EXPECT_EQ(question->answerLabel()->text(), "\nx\n");
  EXPECT_GT(help->tableView()->rectForRowAtIndexPath({0, 1}).size.height, 20);
  // Closing it by tap, or by opening another topic, shows the closed state again.
  for (long tap : {0L, 3L}) {
    // The first pass closes A, which is still open from above. The second finds it closed, so A is
    // reopened to give A, a1, a2, B, C, where row 3 is B.
    if (tap == 3) tapRow(0);  // open A again, then open B below its questions
    tapRow(tap);
    // Fetched again on each pass, because the table may show a different cell for the row after an
    // update.
    topic = std::dynamic_pointer_cast<HelpSettingsCell>(help->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(topic);
    EXPECT_FALSE(topic->rotatedArrow()) << "after tapping row " << tap;
    EXPECT_FALSE(topic->separatorView()->isHidden()) << "after tapping row " << tap;
  }
}

// Covering the screen and coming back must reset both the rows and the list of open question rows;
// if one kept its old state, the two would disagree at the next tap.
TEST_F(HelpViewControllerTest, ReappearingClosesEveryTopic) {
  open(false, topics());
  tapRow(0);
  auto other = std::make_shared<ui::ViewController>();
  nav->pushViewControllerAnimated(other, false);
  advance(1);
  nav->popViewControllerAnimated(false);
  advance(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"T:A", "T:B", "T:C"}));
  EXPECT_TRUE(help->openedSubtopicsIndexes().empty());
}

TEST_F(HelpViewControllerTest, FooterOnPhonesFadesOnTablets) {
  // With no topics there are no rows, yet the footer must still be there, as it belongs to the
  // section.
  open(false, platform::Value::array());
  EXPECT_EQ(help->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_NE(help->footerText().find("Zelvor Channel Version "), std::string::npos) << help->footerText();
  EXPECT_NE(help->footerText().find("All rights reserved."), std::string::npos);
  EXPECT_TRUE(help->tableView()->footerViewForSection(0));
  EXPECT_FALSE(help->gradientMask());
  EXPECT_TRUE(help->iPadLeftSideBrandLabel()->isHidden());
  EXPECT_TRUE(help->iPadRightSideBrandLabel()->isHidden());
  help.reset();

  open(true, topics());
  EXPECT_EQ(help->footerText(), "");
  // The tablet says the same beside the list: brand, version and build on the left, rights and address right.
  auto left = help->iPadLeftSideBrandLabel();
  auto right = help->iPadRightSideBrandLabel();
  EXPECT_EQ(left->text(), HelpViewController::formatStringToBrand("$BRAND$\nVersion $VERSION$.$BUILD$"));
  EXPECT_NE(left->text().find("Zelvor Channel\nVersion "), std::string::npos) << left->text();
  EXPECT_NE(right->text().find("All rights reserved.\nVisit us at "), std::string::npos) << right->text();
  auto list = help->tableView()->frame();
  for (const auto& side : std::vector<std::shared_ptr<ui::View>>{left, right}) {
    EXPECT_FALSE(side->isHidden());
    auto f = side->frame();
    EXPECT_GT(f.size.height, 12);
    EXPECT_GE(f.origin.x, 0);
    EXPECT_LE(f.origin.x + f.size.width, help->view()->bounds().size.width);
    // Wholly left or wholly right of the list; touching its edge is allowed.
    EXPECT_TRUE(f.origin.x + f.size.width <= list.origin.x || f.origin.x >= list.origin.x + list.size.width)
        << "beside the list, not over it";
  }
  auto footerFont = ZelvorFonts::settingsFooterFontWithSize(12);
  for (const auto& font : {left->font(), right->font()}) {
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName(), footerFont->fontName());
    EXPECT_EQ(font->pointSize(), 12);
  }
  // The footer colour reads on the background artwork (the brand's own where it does).
  EXPECT_EQ(left->textColor(), help->footerColor());
  EXPECT_EQ(right->textColor(), help->footerColor());
  // Without artwork, or without an average colour for it, the contrast is measured against the
  // default background colour instead.
  auto artwork = ui::Image::imageNamed("BackgroundImage");
  auto behind = artwork ? ReadableColor::averageColor(*artwork) : std::nullopt;
  EXPECT_GE(ReadableColor::contrast(help->footerColor(), behind.value_or(ZelvorColors::defaultBackgroundColor().value())),
            ReadableColor::kMinimumContrast);
  auto mask = help->gradientMask();
  ASSERT_TRUE(mask);
  // Checked with an assertion because the first and last entries are indexed below.
  ASSERT_EQ(mask->colors().size(), 4u);
  // A short list at its top fades only at the bottom.
  EXPECT_EQ(mask->colors()[0].alpha, 0);
  EXPECT_EQ(mask->colors()[3].alpha, 1);
}

TEST_F(HelpViewControllerTest, ALongTopicTitleShowsWholeOnItsLine) {
  // Titles as long as the support document's: on phone and tablet the row's title fits its line whole (it
  // shrinks a little rather than losing its end to an ellipsis).
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    open(tablet, *platform::parseJson(R"([{"title": "Watching on Zelvor Channel\u2122"},
                                          {"title": "Games and Favourites"}])"));
    for (long row : {0L, 1L}) {
      auto topic = std::dynamic_pointer_cast<HelpSettingsCell>(help->tableView()->cellForRowAtIndexPath({0, row}));
      ASSERT_TRUE(topic);
      auto label = topic->cellLabel();
      double scale = label->fontScaleToFitRect(label->bounds());
      EXPECT_GE(scale, label->minimumScaleFactor());
      // A practically unlimited box yields the title's width at full font size. Scaled, it must
      // fit the label: a title 220 wide at scale 0.9 takes 198 and fits a label 200 wide. The half
      // point allows for rounding.
      ui::Size whole = label->sizeThatFits({1e6, 1e6});
      EXPECT_LE(whole.width * scale, label->bounds().size.width + 0.5) << label->text();
    }
    help.reset();
    nav.reset();
    window.reset();
  }
}

TEST_F(HelpViewControllerTest, OnAPhoneTheFirstTopicStartsBelowTheBarAndAnswersRead) {
  for (long brand : {0L, 1L, 2L}) {
    SCOPED_TRACE(brand);
    open(false, topics(), brand);
    ASSERT_FALSE(nav->isNavigationBarHidden());
    auto bar = nav->navigationBar();
    // A null view asks for window coordinates, which lets the bar and the cell be compared
    // although they have different parents.
    const double barBottom = bar->convertRectToView(bar->bounds(), nullptr).maxY();
    auto first = help->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    EXPECT_GE(first->convertRectToView(first->bounds(), nullptr).y(), barBottom - 0.5);

    tapRow(0);
    auto question =
        std::dynamic_pointer_cast<QuestionTableViewCell>(help->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(question);
    // The answer's colour is measured against white, so a change of the question row's background
    // needs a change here too.
    EXPECT_GE(ReadableColor::contrast(question->answerLabel()->textColor(), ui::Color::whiteColor()),
              ReadableColor::kMinimumContrast);
    help.reset();
    nav.reset();
    window.reset();
  }
}

TEST_F(HelpViewControllerTest, OnATabletTheTitleStandsBesideAReadableBack) {
  for (long brand : {0L, 1L, 2L}) {
    SCOPED_TRACE(brand);
    open(true, topics(), brand);
    auto title = help->tabletTitleLabel();
    EXPECT_FALSE(title->isHidden());
    // The header was set as "Help"; the tablet title shows it in capitals.
    EXPECT_EQ(title->text(), "HELP");
    auto back = help->backButton();
    // The background colour is optional and is dereferenced in the contrast check, so it has to be
    // present first.
    ASSERT_TRUE(back->backgroundColor());
    EXPECT_GE(ReadableColor::contrast(back->titleColorForState(ui::ControlStateNormal).value(),
                                      *back->backgroundColor()),
              ReadableColor::kMinimumContrast);
    help.reset();
    nav.reset();
    window.reset();
  }
}

}  // namespace
