// The more list: rows per brand (the third brand's blank row under the bar), row content, the slide and
// which taps reach the delegate.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/TabBarFixture.h"
#include "shell/TabBarMoreCell.h"

namespace {

class Recorder : public TabBarMoreViewDelegate {
 public:
  void tabBarMoreViewDidSelectMenuModel(TabBarMoreView&, const std::shared_ptr<MenuModel>& m) override {
    chosen.push_back(m->type.value_or(""));
  }
  void tabBarMoreViewDidTapBackgrondView(ui::GestureRecognizer&) override { ++backgroundTaps; }
  std::vector<std::string> chosen;
  int backgroundTaps = 0;
};

class TabBarMoreViewTest : public TabBarFixture {
 protected:
  // The list alone, filling a screen-sized window, opened.
  // A view given as `behind` lies under the list, as the selected screen does.
  std::shared_ptr<TabBarMoreView> open(const std::vector<std::string>& types,
                                       std::shared_ptr<ui::View> behind = nullptr) {
    menu(types);
    list_ = TabBarMoreView::init();
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->setBackgroundColor(ui::Color::blackColor());
    if (behind) window_->addSubview(behind);
    window_->addSubview(list_);
    list_->setFrame(window_->bounds());
    window_->makeKeyAndVisible();
    list_->setMenuModels(ServiceCallManager::instance()->menuModels());
    list_->setDelegate(recorder_);
    window_->layoutIfNeeded();
    list_->openFromLiveCompletion(false, nullptr);
    advance(0.35);
    window_->layoutIfNeeded();
    return list_;
  }
  std::shared_ptr<ui::TableViewCell> row(long i) {
    return list_->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(i, 0));
  }
  std::shared_ptr<TabBarMoreView> list_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(TabBarMoreViewTest, RowsPerBrandAndTheTapsThatReachTheDelegate) {
  struct Case {
    long brand;
    long rows;
    double height;
    bool titles;
  } cases[] = {{0, 2, 116, true}, {1, 2, 116, false}, {2, 3, 191, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "brand " << c.brand);
    use(c.brand, false);
    recorder_ = std::make_shared<Recorder>();
    auto list = open({"games", "settings"});
    EXPECT_EQ(list->numberOfRows(), c.rows);
    EXPECT_DOUBLE_EQ(list->tableViewHeight(), c.height);
    // Open: the table's bottom edge is on the list's bottom edge.
    EXPECT_NEAR(list->tableView()->frame().maxY(), list->bounds().size.height, 1e-6);
    auto first = std::static_pointer_cast<TabBarMoreCell>(row(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textLabel()->text(), c.titles ? "GAMES" : "");
    EXPECT_TRUE(first->imageView()->image()) << "more-icon-games";
    if (!c.titles) {
      EXPECT_NEAR(first->imageView()->center().x, first->contentView()->bounds().midX(), 1e-6);
    }
    if (c.rows == 3) {
      EXPECT_DOUBLE_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(2, 0)).size.height, 75);
      EXPECT_TRUE(list->isCellAtIndexPathAPlaceholder(ui::IndexPath::indexPathForRowInSection(2, 0)));
      EXPECT_FALSE(row(2)->isUserInteractionEnabled());
    }
    ui::EventInjector(window_).tapView(row(1));
    ui::EventInjector(window_).tap({100, 100});
    EXPECT_EQ(recorder_->chosen, (std::vector<std::string>{"settings"}));
    EXPECT_EQ(recorder_->backgroundTaps, 1);

    // Closing slides the table back under the list's bottom edge, then runs the block.
    bool closed = false;
    list->close([&] { closed = true; });
    advance(0.1);
    EXPECT_FALSE(closed);
    advance(0.25);
    EXPECT_TRUE(closed);
    EXPECT_NEAR(list->tableView()->frame().origin.y, list->bounds().size.height, 1e-6);
  }
}

// What lies behind the list shows through its rows exactly as much as the rows' colour lets it (white at
// alpha 0.97, or 0.9 for the third brand), no more: over a black screen every row, the blank one included, is
// that grey and opaque, beside its icon and title as well as under the separators' neighbours.
TEST_F(TabBarMoreViewTest, RowsLetThroughOnlyWhatTheirColourAllows) {
  struct Case {
    long brand;
    double alpha;
  } cases[] = {{0, 0.97}, {1, 0.97}, {2, 0.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "brand " << c.brand);
    use(c.brand, false);
    auto list = open({"games", "settings"});
    double scale = ui::Screen::mainScreen()->scale();
    auto frame = ui::Renderer::snapshotWindow(*window_);
    ASSERT_TRUE(frame && !frame->empty());
    for (long i = 0; i < list->numberOfRows(); ++i) {
      ui::Rect r = list->tableView()->convertRectToView(
          list->tableView()->rectForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(i, 0)), window_.get());
      for (double x : {r.maxX() - 20, r.midX()}) {
        SCOPED_TRACE(testing::Message() << "row " << i << " at x " << x);
        std::uint32_t p = frame->pixel(int(x * scale), int((r.minY() + 8) * scale));
        EXPECT_EQ(p >> 24, 0xffu);
        for (int shift : {16, 8, 0}) EXPECT_NEAR(double((p >> shift) & 0xff), 255 * c.alpha, 1.0);
      }
    }
  }
}

TEST_F(TabBarMoreViewTest, WhatLiesBehindTheRowsIsBlurredNotSharp) {
  for (long brand : {0L, 1L, 2L}) {
    SCOPED_TRACE(testing::Message() << "brand " << brand);
    use(brand, false);
    // A thin white line on black, where the first row will lie: the sharp edge of a tile's title.
    ui::Rect screen = ui::Screen::mainScreen()->bounds();
    double rowsTop = screen.height() - (brand == 2 ? 75 : 0) - 2 * TabBarMoreView::kRowHeight;
    auto line = std::make_shared<ui::View>(ui::Rect{0, rowsTop + 20, screen.width(), 2});
    line->setBackgroundColor(ui::Color::whiteColor());
    auto list = open({"games", "settings"}, line);
    // The picture lies under the rows, the window's origin at the window's origin.
    EXPECT_EQ(list->blurView()->frame(), list->tableView()->frame());
    ASSERT_TRUE(list->blurImageView()->image());
    EXPECT_EQ(list->blurImageView()->convertPointToView({0, 0}, window_.get()), (ui::Point{0, 0}));
    double scale = ui::Screen::mainScreen()->scale();
    auto frame = ui::Renderer::snapshotWindow(*window_);
    ASSERT_TRUE(frame && !frame->empty());
    auto red = [&](double x, double y) { return double((frame->pixel(int(x * scale), int(y * scale)) >> 16) & 0xff); };
    double x = screen.width() - 20;
    // Sharp, the line would stand out by its whole share of the row's colour; blurred, hardly at all.
    EXPECT_LT(red(x, rowsTop + 21) - red(x, rowsTop + 40), 4.0);
    // The list closes and opens again over what shows then: a new picture.
    auto first = list->blurImageView()->image();
    list->close(nullptr);
    advance(0.35);
    list->openFromLiveCompletion(false, nullptr);
    advance(0.35);
    EXPECT_NE(list->blurImageView()->image(), first);
  }
}

}  // namespace
