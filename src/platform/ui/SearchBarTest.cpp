// The search bar reports what the viewer types, not what the program sets.

#include "platform/ui/SearchBar.h"

#include "platform/ui/EventInjector.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

// Keeps each reported text in order, so the test checks the whole sequence and not only the last
// state.
class Filter : public SearchBarDelegate {
 public:
  void searchBarTextDidChange(SearchBar&, const std::string& text) override { texts.push_back(text); }
  void searchBarSearchButtonClicked(SearchBar&) override { ++searches; }
  std::vector<std::string> texts;
  int searches = 0;
};

class SearchBarTest : public ZelvorTest {};

TEST_F(SearchBarTest, TypedTextReachesTheDelegateAndProgramTextDoesNot) {
  auto window = Window::initWithFrame(Rect(0, 0, 320, 480));
  auto bar = std::make_shared<SearchBar>(Rect(0, 20, 320, 56));
  // The bar holds its delegate weakly; this local keeps the filter alive through the test.
  auto filter = std::make_shared<Filter>();
  bar->setDelegate(filter);
  bar->setPlaceholder(std::string("search"));
  window->addSubview(bar);
  window->makeKeyAndVisible();
  EventInjector input(window);
  input.tapView(bar->searchField());
  // Two letters and a backspace are three editing changes, hence A, Ab and A again.
  input.typeText("Ab\b");
  input.typeText("\n");
  // Set after the typing, so a report of it would show as a fourth entry in texts.
  bar->setText("zz");
  EXPECT_EQ(filter->texts, (std::vector<std::string>{"A", "Ab", "A"}));
  EXPECT_EQ(filter->searches, 1);
  EXPECT_EQ(bar->text(), "zz");
}

}  // namespace
