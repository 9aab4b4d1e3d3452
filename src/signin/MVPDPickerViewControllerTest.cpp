// The provider pickers: grid arithmetic, header and footer sizes per device and brand, the sign-in reaction
// (only the picker the provider was chosen on), the delegate's calls, the more-providers child screen.

#include "analytics/TrackingManager.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/AuthClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/media/VirtualMedia.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassController.h"
#include "signin/CongratsPlayerManager.h"
#include "signin/ContextMVPDPickerViewController.h"
#include "signin/DistributorDataModel.h"
#include "signin/LiveMVPDPickerViewController.h"
#include "signin/MVPDPickerCollectionViewCell.h"
#include "signin/MVPDPickerCollectionViewFooter.h"
#include "signin/MVPDPickerCollectionViewHeader.h"
#include "signin/SettingsMVPDPickerViewController.h"
#include "shell/ZelvorFonts.h"
#include "signin/SignInNotifications.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

// An absent tier leaves the "@tier" key out of the entry altogether, so the model meets a missing
// value and not an empty one.
std::shared_ptr<DistributorDataModel> provider(const std::string& id, std::optional<std::string> tier) {
  Value entry{{"@id", id}, {"name", id + " TV"}};
  if (tier) entry["@tier"] = *tier;
  return DistributorDataModel::initWithDictionary(entry);
}

// grid providers of tier "0", then others of tier "1".
std::vector<std::shared_ptr<DistributorDataModel>> providers(int grid, int others) {
  // The index in the id lets a test name the record it expects: providers(2, 1) gives Grid0,
  // Grid1, Other0, in that order.
  std::vector<std::shared_ptr<DistributorDataModel>> out;
  for (int i = 0; i < grid; ++i) out.push_back(provider("Grid" + std::to_string(i), "0"));
  for (int i = 0; i < others; ++i) out.push_back(provider("Other" + std::to_string(i), "1"));
  return out;
}

TEST(MVPDPickerGridTest, ItemsPerRowExclusiveRowAndIndexClamping) {
  // The count includes the "more providers" record where there is one, and the length of items is
  // the expected number of sections. Seven records at three a row, exclusive, on a tablet
  // therefore stand for six providers in two full rows plus one more section.
  struct Case {
    long count, perRow;
    bool exclusive, tablet;
    std::vector<long> items;  // per section
  } cases[] = {
      {7, 3, true, true, {3, 3, 1}},      // 6 providers + "more providers" alone in the last row
      {8, 3, true, true, {3, 3, 1, 1}},   // 7 providers: the seventh alone, then "more providers"
      {11, 5, false, true, {5, 5, 1}},    // settings picker: five a row
      {10, 5, false, true, {5, 5}},       // a full last row keeps five
      {6, 3, true, true, {3, 2, 1}},      // no other providers: the last grid provider sits alone
      {1, 3, true, true, {1}},
      {1, 1, false, true, {1}},           // the intro screen's single tile
      {0, 3, true, true, {}},             // no providers: no sections at all
      {4, 3, true, false, {1, 1, 1, 1}},  // a phone: one record per section
      {0, 1, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " records, " << c.perRow << " a row, exclusive " << c.exclusive
                                    << (c.tablet ? ", tablet" : ", phone"));
    // The section count comes first because itemsInSection needs it as an argument, to know which
    // section is the last.
    long sections = MVPDPickerViewController::sectionsForCount(c.count, c.perRow, c.exclusive, c.tablet);
    std::vector<long> items;
    for (long s = 0; s < sections; ++s)
      items.push_back(MVPDPickerViewController::itemsInSection(s, c.count, c.perRow, c.exclusive, sections, c.tablet));
    // Comparing whole vectors checks the number of sections and the size of each one together, and
    // a failure prints both lists.
    EXPECT_EQ(items, c.items);
    // Every tile shows a record; the last tile of the grid shows the last record (the "more providers" one).
    long last = -1;
    // The tiles are walked in display order and last is overwritten on the way, so after the loops
    // it holds the record index of the final tile.
    for (long s = 0; s < sections; ++s)
      for (long i = 0; i < items[s]; ++i) {
        long index = MVPDPickerViewController::objectIndexFor({s, i}, c.count, c.perRow, c.tablet);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, c.count);
        last = index;
      }
    // An empty list has no final tile, so there is nothing to compare.
    if (c.count > 0) {
      EXPECT_EQ(last, c.count - 1);
    }
  }
  // Beyond the last record the index is clamped to it.
  EXPECT_EQ(MVPDPickerViewController::objectIndexFor({3, 0}, 8, 3, true), 7);
  // The same clamp on a phone, one record a section: section 9 of a four-record list gives 3, the
  // last valid index. In the tablet case above, three a row would put section 3 at 3 * 3 + 0 = 9,
  // and the eight records end at 7.
  EXPECT_EQ(MVPDPickerViewController::objectIndexFor({9, 0}, 4, 1, false), 3);
}

// A picker shown in a window, with the controller over a local client and the facade's list set by the test.
class PickerTest : public ZelvorTest {
 protected:
  // The observers are registered for the length of one test and write into the fixture's own
  // members, so links_ and authHits_ start empty for each test.
  void SetUp() override {
    ZelvorTest::SetUp();
    // The congratulation clip is replaced by a virtual one of known length, three seconds, which
    // is what the advance() calls in the sign-in tests are measured against.
    CongratsPlayerController::setClipUrlForTesting(media::VirtualMedia::shared()->registerMedia("congrats", clip_));
    // The controller is kept in a member because useDevice() resets the singletons and must hand
    // the same controller to VideoManager again.
    controller_ = AdobePassController::init(std::make_shared<clients::LocalAuthClient>());
    VideoManager::instance()->setAdobePassController(controller_);
    // A notification without a link name is recorded as an empty string, so it still shows up as
    // an extra entry in the comparison.
    tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
        kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) {
          links_.push_back(n.userInfo.value("linkName", ""));
        }));
    // Counts the hits as well as checking their name, so a test can tell one sign-in hit from a
    // doubled one.
    tokens_.push_back(platform::NotificationCenter::defaultCenter()->addObserverForName(
        kAuthTrackerEvents, nullptr, [this](const platform::Notification& n) {
          ++authHits_;
          // The trackers act on the event's name: a sign-in through the picker is "AUTHNSUCCESS".
          EXPECT_TRUE(n.userInfo.contains("AUTHNSUCCESS")) << n.userInfo.dump();
        }));
  }
  void TearDown() override {
    // The handlers capture this, so they must be gone before the fixture is destroyed; a later
    // post would otherwise reach a dead object.
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    CongratsPlayerController::setClipUrlForTesting(std::nullopt);
    // The root controller is detached before the window is released. A test that showed nothing
    // has no window, hence the check.
    if (window_) window_->setRootViewController(nullptr);
    window_.reset();
    // The device profile is global state. Putting it back to a portrait phone keeps a tablet test
    // from changing the layout of the tests after it.
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    ZelvorTest::TearDown();
  }
  // Call this before creating views or calling show(), which reads the screen bounds for its
  // window. The brand is an index into kBrands, 0 to 2, and is not range checked.
  void useDevice(bool tablet, long brand = 0) {
    static const char* kBrands[] = {"zev", "zqv", "zsp"};
    // The reset comes before the brand and the controller are set, so that both are in place on
    // the state the test goes on to use.
    platform::Singletons::resetForTesting();
    platform::Bundle::setMainBrand(kBrands[brand]);
    VideoManager::instance()->setAdobePassController(controller_);
    ui::Device::useProfile(tablet ? ui::DeviceProfile::tablet() : ui::DeviceProfile::phone(),
                           tablet ? ui::InterfaceOrientation::LandscapeLeft : ui::InterfaceOrientation::Portrait);
  }
  // The picker as the window's root screen, laid out.
  template <class T>
  std::shared_ptr<T> show(std::vector<std::shared_ptr<DistributorDataModel>> list) {
    // The providers are set before the picker becomes the root, so its first layout already has
    // its records.
    auto picker = MVPDPickerViewController::create<T>();
    picker->setDistributors(std::move(list));
    // The window is held by the fixture, so it outlives this call. A second show() in the same
    // test replaces it, and measurements of the earlier picker belong before that.
    window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window_->setRootViewController(picker);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    // The window's pass gives the collection view its frame; this second pass places the tiles in
    // it, which itemSize() and the frame checks read.
    picker->mvpdPickerCollectionView()->layoutIfNeeded();
    return picker;
  }
  // Reads the size from the finished layout rather than asking the picker for it, so the layout
  // must have run, as show() makes sure.
  ui::Size itemSize(const std::shared_ptr<MVPDPickerViewController>& picker, long section, long item) {
    return picker->mvpdPickerCollectionView()->layoutAttributesForItemAtIndexPath({section, item})->frame().size;
  }

  // The three callbacks write into one list, so a test can check their order as well as their
  // number.
  struct RecordingDelegate : MVPDPickerViewControllerDelegate {
    std::vector<std::string> calls;
    void didFinishPlayingCongratsVideo() override { calls.push_back("finish"); }
    void didDismissMVPDPickerViewController() override { calls.push_back("dismiss"); }
    // The message is kept after the prefix: "Not entitled" is recorded as "error:Not entitled".
    void didCloseMVPDPickerWithErrorMessage(MVPDPickerViewController&, const std::string& m) override {
      calls.push_back("error:" + m);
    }
  };

  // A member initializer runs before SetUp(), which registers this clip.
  media::VirtualMediaDescription clip_ = [] {
    media::VirtualMediaDescription d;
    d.duration = 3;
    return d;
  }();
  std::shared_ptr<AdobePassController> controller_;
  std::shared_ptr<ui::Window> window_;
  // Kept for TearDown(), which removes the observers by these tokens.
  std::vector<platform::ObserverToken> tokens_;
  std::vector<std::string> links_;
  int authHits_ = 0;
};

TEST_F(PickerTest, RecordsSplitByTierWithTheMoreProvidersTileLast) {
  // Four records go in: Grid0, Grid1 and Other0, plus one with no tier. Two of them belong to the
  // grid, and the third grid entry expected below is the tile the picker adds itself.
  auto list = providers(2, 1);
  list.push_back(provider("NoTier", std::nullopt));
  auto picker = MVPDPickerViewController::create<ContextMVPDPickerViewController>();
  picker->setDistributors(list);
  std::vector<std::string> grid, tiered;
  // A record without an id becomes an empty string here, which fails the comparison below instead
  // of stopping the loop.
  for (const auto& d : picker->distributorDataModels()) grid.push_back(d->idName.value_or(""));
  for (const auto& d : picker->distributorDataModelsTiered()) tiered.push_back(d->idName.value_or(""));
  EXPECT_EQ(grid, (std::vector<std::string>{"Grid0", "Grid1", "moreproviders"}));
  EXPECT_EQ(tiered, (std::vector<std::string>{"Other0", "NoTier"}));  // a missing tier is never the grid's

  // Setting a second list on the same picker must replace the first one, the added tile included:
  // the count falls from three to two.
  picker->setDistributors(providers(2, 0));
  EXPECT_EQ(picker->distributorDataModels().size(), 2u) << "no other providers, no \"more providers\" tile";
}

TEST_F(PickerTest, TabletTileSizesOfEachPicker) {
  useDevice(true);
  // Seven grid providers and the added tile make eight records, laid out as 3, 3, 1 and 1, hence
  // the four sections.
  auto context = show<ContextMVPDPickerViewController>(providers(7, 2));
  ASSERT_EQ(context->numberOfSectionsInCollectionView(*context->mvpdPickerCollectionView()), 4);
  EXPECT_EQ(itemSize(context, 0, 0), (ui::Size{220, 83}));
  // Section 2 holds the seventh provider alone. It keeps the width of a normal tile and is not
  // stretched to fill the row.
  EXPECT_EQ(itemSize(context, 2, 0), (ui::Size{220, 83}));
  // The added tile spans the row: 3 * 220 + 2 * 1 = 662.
  EXPECT_EQ(itemSize(context, 3, 0), (ui::Size{662, 63}));
  // Three tiles and their two 1-point gaps are as wide as the "more providers" row, and both are centred.
  auto row = context->mvpdPickerCollectionView()->layoutAttributesForItemAtIndexPath({0, 0})->frame();
  auto more = context->mvpdPickerCollectionView()->layoutAttributesForItemAtIndexPath({3, 0})->frame();
  EXPECT_DOUBLE_EQ(row.origin.x, more.origin.x);
  EXPECT_DOUBLE_EQ(more.origin.x, (1024 - 662) / 2.0);

  // Ten providers and the added tile make eleven records, five a row: 5, 5 and 1. This picker
  // gives the last tile no special width rule in the checks here, just a section to itself.
  auto settings = show<SettingsMVPDPickerViewController>(providers(10, 1));
  double w = settings->mvpdPickerCollectionView()->bounds().size.width;
  EXPECT_EQ(settings->numberOfSectionsInCollectionView(*settings->mvpdPickerCollectionView()), 3);
  // The tile width follows the list's width: 220 points are taken off, the rest is split in five,
  // and one point a tile is left for the gap. A list 1024 wide would give 804 / 5 - 1 = 159.8.
  EXPECT_EQ(itemSize(settings, 0, 0), (ui::Size{(w - 220) / 5 - 1, 61}));
  EXPECT_EQ(settings->collectionViewNumberOfItemsInSection(*settings->mvpdPickerCollectionView(), 2), 1);
}

TEST_F(PickerTest, PhoneTilesOneARowWithHeaderFirstAndFooterLast) {
  useDevice(false);
  // Three providers and the added tile make four records, and a phone puts one in each section, so
  // the last section is 3.
  auto picker = show<SettingsMVPDPickerViewController>(providers(3, 1));
  auto list = picker->mvpdPickerCollectionView();
  ASSERT_EQ(picker->numberOfSectionsInCollectionView(*list), 4);
  double w = list->bounds().size.width;
  EXPECT_EQ(itemSize(picker, 3, 0), (ui::Size{w - 26, 70}));
  for (long s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    // Both sides are booleans: the header must have height in section 0 and none in the others.
    // The footer check below does the same for section 3.
    EXPECT_EQ(picker->referenceSizeForHeaderInSectionHeaderView(s, picker->mvpdPickerCollectionViewHeader()).height > 0,
              s == 0);
    EXPECT_EQ(picker->referenceSizeForFooterInSectionFooterView(s, picker->mvpdPickerCollectionViewFooter()).height > 0,
              s == 3);
  }
}

// Header height less the text's own height, and footer height less the button's and the note's, per picker,
// device and brand: what the constraints add around the text.
TEST_F(PickerTest, HeaderAndFooterSizesPerDeviceAndBrand) {
  // Covers the three brands on both devices; brand is the index that useDevice() takes.
  struct Case {
    bool tablet;
    long brand;
  } devices[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}, {false, 2}, {true, 2}};
  for (const auto& d : devices) {
    SCOPED_TRACE(testing::Message() << (d.tablet ? "tablet" : "phone") << ", brand " << d.brand);
    useDevice(d.tablet, d.brand);
    // The smallest height the constraints allow. Subtracting the text's own height leaves the
    // fixed margins, so the expectations do not depend on the font or the wording.
    auto fitting = [](const std::shared_ptr<ui::View>& v) {
      return v->systemLayoutSizeFittingSize(ui::kLayoutFittingCompressedSize).height;
    };
    auto labelHeight = [](const std::shared_ptr<ui::Label>& l) { return l->intrinsicContentSize().height; };

    auto settings = MVPDPickerCollectionViewHeader::create<SettingsMVPDPickerCollectionViewHeader>();
    // The clip is 16:9, so its height is the player's width times 9 / 16 = 0.5625.
    double clip = SettingsMVPDPickerCollectionViewHeader::playerWidth() * 0.5625;
    // Apart from the clip, the margins add up to 22 points on a tablet and 29 on a phone. Half a
    // point of tolerance absorbs rounding in the layout.
    EXPECT_NEAR(fitting(settings) - labelHeight(settings->headerLabel()), (d.tablet ? 10 + 10 + 2 : 10 + 18 + 1) + clip, 0.5);
    // The player's corners are rounded for brand index 2 and square for the other two.
    EXPECT_EQ(settings->playerContainerView()->layer()->cornerRadius(), d.brand == 2 ? 6 : 0);

    auto context = MVPDPickerCollectionViewHeader::create<ContextMVPDPickerCollectionViewHeader>();
    // The fixed parts come to 233 points on a tablet and 190 on a phone.
    EXPECT_NEAR(fitting(context) - labelHeight(context->headerLabel()), d.tablet ? 30 + 163 + 20 + 20 : 10 + 150 + 15 + 15, 0.5);
    auto live = MVPDPickerCollectionViewHeader::create<LiveMVPDPickerCollectionViewHeader>();
    // The live header has its own fixed parts: 238 points on a tablet and 174 on a phone.
    EXPECT_NEAR(fitting(live) - labelHeight(live->headerLabel()), d.tablet ? 91 + 107 + 20 + 20 : 50 + 94 + 15 + 15, 0.5);
    // One line of text on a tablet, two on a phone.
    EXPECT_EQ(live->headerLabel()->numberOfLines(), d.tablet ? 1 : 2);

    // The footer holds two pieces of content, the button and the note, so both heights are taken
    // off before the margins are compared.
    auto footerExtra = [&](const std::shared_ptr<MVPDPickerCollectionViewFooter>& f) {
      return fitting(f) - f->faqButton()->intrinsicContentSize().height - labelHeight(f->footerLabel());
    };
    EXPECT_NEAR(footerExtra(MVPDPickerCollectionViewFooter::create<SettingsMVPDPickerCollectionViewFooter>()),
                (d.tablet ? 15 : 10) + 20, 0.5);
    // The live footer leaves 35 points on a tablet, the same as the settings one, but 90 on a
    // phone against 30 there.
    EXPECT_NEAR(footerExtra(MVPDPickerCollectionViewFooter::create<LiveMVPDPickerCollectionViewFooter>()),
                (d.tablet ? 15 + 20 : 10 + 80), 0.5);
  }
}

// Every brand's header text, on a phone and a tablet, fits its label at the size it is drawn: wrapped in the
// label's width it takes no more lines (two on a phone, one on a tablet) and no more height than the label has.
// The footer's title stays inside the footer, and its underline lies under the letters "FAQ" as drawn.
TEST_F(PickerTest, HeaderTextAndFAQUnderlineFitEveryBrandAndDevice) {
  struct Case {
    bool tablet;
    long brand;
  } devices[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}, {false, 2}, {true, 2}};
  // Measures one piece of text in a throwaway label, so the real views are left untouched.
  auto widthOf = [](const std::shared_ptr<ui::Font>& font, const std::string& text) {
    ui::Label l;
    l.setFont(font);
    l.setText(text);
    return l.sizeThatFits({0, 0}).width;
  };
  for (const auto& d : devices) {
    useDevice(d.tablet, d.brand);
    double width = ui::Screen::mainScreen()->bounds().width();
    // Gives a view that is in no window the full screen width and its fitted height, then lays it
    // out. Without this the frames of its subviews would not be settled when they are read below.
    auto placed = [width](const std::shared_ptr<ui::View>& v) {
      double height = v->systemLayoutSizeFittingSize(ui::kLayoutFittingCompressedSize).height;
      v->setFrame({0, 0, width, height});
      v->layoutIfNeeded();
    };

    auto marketing = MVPDPickerCollectionViewHeader::create<ContextMVPDPickerCollectionViewHeader>();
    // The context header has a second text, chosen by this data, so it is measured as a header of
    // its own.
    marketing->setPickerDataModelWithData(platform::Value{{"type", "marketing"}});
    std::pair<const char*, std::shared_ptr<MVPDPickerCollectionViewHeader>> headers[] = {
        {"settings", MVPDPickerCollectionViewHeader::create<SettingsMVPDPickerCollectionViewHeader>()},
        {"context", MVPDPickerCollectionViewHeader::create<ContextMVPDPickerCollectionViewHeader>()},
        {"context, full episodes", marketing},
        {"live", MVPDPickerCollectionViewHeader::create<LiveMVPDPickerCollectionViewHeader>()},
    };
    for (const auto& [what, header] : headers) {
      SCOPED_TRACE(testing::Message() << (d.tablet ? "tablet" : "phone") << ", brand " << d.brand << ", " << what);
      placed(header);
      auto label = header->headerLabel();
      ui::Rect frame = label->frame();
      EXPECT_GE(frame.minX(), 0);
      EXPECT_LE(frame.maxX(), width);
      // The label may shrink its text to fit. The text is measured again at that drawn size in a
      // free label with no line limit, so that a text needing more lines shows them instead of
      // being cut.
      double scale = label->fontScaleToFitRect(label->bounds());
      ui::Label free;
      free.setFont(label->font()->fontWithSize(label->font()->pointSize() * scale));
      free.setText(label->text());
      free.setNumberOfLines(0);
      ui::Size wrapped = free.sizeThatFits({frame.width(), 10000});
      // Turns the height into a line count: with a line height of 20, a wrapped height of 40 gives
      // 2. Rounding absorbs fractions of a point.
      long lines = std::lround(wrapped.height / free.font()->lineHeight());
      EXPECT_LE(lines, d.tablet ? 1 : 2) << label->text() << " at " << scale;
      EXPECT_LE(wrapped.height, frame.height() + 0.5);
      // The live headline keeps to the column of the buttons below it on a tablet.
      if (d.tablet && std::string(what) == "live") {
        EXPECT_NEAR(frame.width(), 662, 0.5);
        EXPECT_NEAR(frame.midX(), width / 2, 0.5);
      }
    }

    std::pair<const char*, std::shared_ptr<MVPDPickerCollectionViewFooter>> footers[] = {
        {"settings footer", MVPDPickerCollectionViewFooter::create<SettingsMVPDPickerCollectionViewFooter>()},
        {"live footer", MVPDPickerCollectionViewFooter::create<LiveMVPDPickerCollectionViewFooter>()},
    };
    for (const auto& [what, footer] : footers) {
      SCOPED_TRACE(testing::Message() << (d.tablet ? "tablet" : "phone") << ", brand " << d.brand << ", " << what);
      placed(footer);
      auto button = footer->faqButton();
      EXPECT_GE(button->frame().minX(), 0);
      EXPECT_LE(button->frame().maxX(), width);
      auto label = button->titleLabel();
      ui::Rect frame = label->frame();
      // The underline must match the letters after shrinking, so the title font is scaled by the
      // same factor before its widths are measured.
      double scale = label->fontScaleToFitRect(label->bounds());
      auto drawn = ZelvorFonts::mvpdFAQButtonTitleFont();
      drawn = drawn->fontWithSize(drawn->pointSize() * scale);
      const std::string title = MVPDPickerCollectionViewFooter::kFAQTitle;
      double whole = widthOf(drawn, title);
      EXPECT_LE(whole, frame.width() + 1);
      // The title is centred in its label, so half the spare width comes before it, then the text
      // in front of "FAQ". With a label at 10, 200 wide, a title of 160 and 100 in front of the
      // word, the word starts at 10 + 20 + 100 = 130.
      double wordLeft = frame.minX() + (frame.width() - whole) / 2 + widthOf(drawn, title.substr(0, title.find("FAQ")));
      ui::Rect line = footer->faqUnderline()->frame();
      // The underline's frame is in its superview's coordinates, so the comparisons below hold on
      // the condition that it sits in the button itself.
      EXPECT_EQ(footer->faqUnderline()->superview().get(), button.get());
      EXPECT_NEAR(line.minX(), wordLeft, 1.5);
      EXPECT_NEAR(line.width(), widthOf(drawn, "FAQ"), 1.5);
      // Below the middle of the letters, not below the label.
      EXPECT_GT(line.minY(), frame.midY());
      EXPECT_LE(line.maxY(), frame.maxY() + 2);
    }
  }
}

TEST_F(PickerTest, LiveIntroScreenIsOneTileBelowAHalfScreenHeader) {
  useDevice(true);
  auto picker = show<LiveMVPDPickerViewController>(providers(6, 2));
  // The intro is switched on after the picker is already on screen, so this also covers the change
  // from a full grid to one tile.
  picker->setIntroScreen(true);
  advance(0);
  auto list = picker->mvpdPickerCollectionView();
  // The new tile has to be laid out before its size and its cell can be read.
  list->layoutIfNeeded();
  // The six grid providers and the added tile are still set, yet the intro shows a single section.
  ASSERT_EQ(picker->numberOfSectionsInCollectionView(*list), 1);
  EXPECT_EQ(picker->maxNumberOfItemsPerSection(), 1);
  EXPECT_EQ(itemSize(picker, 0, 0), (ui::Size{662, 63}));
  auto header = picker->collectionViewLayoutReferenceSizeForHeaderInSection(*list, *list->collectionViewLayout(), 0);
  EXPECT_DOUBLE_EQ(header->height, ui::Screen::mainScreen()->bounds().size.height / 2);
  auto cell = std::dynamic_pointer_cast<MVPDPickerCollectionViewCell>(list->cellForItemAtIndexPath({0, 0}));
  // A missing cell or one of another class gives null from the cast, so the test stops here before
  // using it.
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->distributorLabel()->text(), "GET STARTED");
}

TEST_F(PickerTest, LiveBackgroundKeepsItsProportionsOnEveryDevice) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    useDevice(tablet);
    auto picker = show<LiveMVPDPickerViewController>(providers(6, 2));
    advance(0);
    auto background = picker->mvpdPickerBackgroundImageView();
    // The lines below use the image and the view directly, so the test stops if either is missing.
    ASSERT_TRUE(background && background->image());
    background->superview()->layoutIfNeeded();
    ui::Size image = background->image()->size();
    // The rectangle the picture takes up when drawn, which may reach outside the view. A 100 by 50
    // picture filling a 100 by 100 view is drawn 200 by 100 and keeps its ratio of 2.
    ui::Rect drawn = ui::ImageView::rectForContentMode(background->contentMode(), image, background->bounds());
    // Round bubbles stay round: the picture is scaled alike both ways, covers the screen, and is cut at it.
    EXPECT_NEAR(drawn.width() / drawn.height(), image.width / image.height, 1e-6);
    EXPECT_TRUE(drawn.containsRect(background->bounds()));
    EXPECT_TRUE(background->clipsToBounds());
  }
}

// Two pickers exist (the live tab's and a settings picker); the viewer chooses a provider on the settings one.
TEST_F(PickerTest, OnlyThePickerTheProviderWasChosenOnAnswersTheSignIn) {
  // The live picker has the same providers and a delegate of its own, but no choice is made on it,
  // so whatever it did would show in liveDelegate.
  auto live = MVPDPickerViewController::create<LiveMVPDPickerViewController>();
  live->setDistributors(providers(2, 1));
  auto liveDelegate = std::make_shared<RecordingDelegate>();
  live->setDelegate(liveDelegate);
  auto settings = show<SettingsMVPDPickerViewController>(providers(2, 1));
  auto delegate = std::make_shared<RecordingDelegate>();
  settings->setDelegate(delegate);

  // Index 1 is Grid1, an ordinary provider; the added tile is at index 2.
  settings->didSelectDistributorWithDataModel(settings->distributorDataModels()[1]);
  EXPECT_EQ(MVPDPickerViewController::selectingPicker(), settings);
  platform::NotificationCenter::defaultCenter()->post(kAdobePassAuthenticated);
  // Half a second in, the three-second clip is still running, so its player can be observed.
  advance(0.5);
  EXPECT_TRUE(settings->congratsPlayerManager()->congratsPlayerController()) << "the clip plays";
  EXPECT_FALSE(live->congratsPlayerManager()->congratsPlayerController()) << "the other picker plays nothing";
  EXPECT_EQ(VideoManager::instance()->currentDistributor().value("@id", ""), "Grid1");

  advance(4);  // the clip ends; the picker closes
  // The picker is dismissed first and the end of the clip reported after it; the order is part of
  // the check.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"dismiss", "finish"}));
  EXPECT_EQ(authHits_, 1);
  EXPECT_TRUE(liveDelegate->calls.empty());

  // A second sign-in announcement (another flow) finds no picker waiting for it.
  platform::NotificationCenter::defaultCenter()->post(kAdobePassAuthenticated);
  // Longer than the clip, so a replay started by mistake would have ended and added its calls by
  // now.
  advance(5);
  EXPECT_EQ(delegate->calls.size(), 2u);
}

TEST_F(PickerTest, CloseTellsTheDelegateOnceAndTheLinkHitsAreNamedAfterThePage) {
  // A plain root presents the picker, so that closing it has a presentation to undo, unlike
  // show(), which makes the picker the root.
  auto root = std::make_shared<ui::ViewController>();
  window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  auto picker = MVPDPickerViewController::create<SettingsMVPDPickerViewController>();
  picker->setDistributors(providers(2, 3));
  auto delegate = std::make_shared<RecordingDelegate>();
  picker->setDelegate(delegate);
  root->presentViewControllerAnimatedCompletion(picker, false, nullptr);

  // Three providers are outside the grid, so the last record is the "more providers" tile and
  // choosing it opens the child screen.
  picker->didSelectDistributorWithDataModel(picker->distributorDataModels().back());
  ASSERT_TRUE(picker->isMoreProvidersShown());
  auto list = picker->settingsMoreProvidersViewController();
  list->backButtonTapped();
  EXPECT_FALSE(picker->isMoreProvidersShown());
  // Opening the child screen records two links, the tile's and the screen's, and going back
  // records a third.
  EXPECT_EQ(links_, (std::vector<std::string>{"settings:mvpd picker:moreproviders", "settings:mvpd picker:open more mvpds",
                                              "settings:mvpd picker:close more mvpds"}));

  picker->closeButtonTapped();
  picker->closeButtonTapped();  // a second tap while the picker goes changes nothing
  advance(1);
  EXPECT_FALSE(root->presentedViewController());
  // One "dismiss" for two taps, and no "finish", since no clip was played.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"dismiss"}));
  EXPECT_EQ(links_.back(), "settings:mvpd picker:close");
}

TEST_F(PickerTest, EmbeddedLivePickerStillTellsItsOwnerAndReportsLoginErrors) {
  auto live = MVPDPickerViewController::create<LiveMVPDPickerViewController>();
  live->setDistributors(providers(2, 1));
  auto delegate = std::make_shared<RecordingDelegate>();
  live->setDelegate(delegate);
  auto owner = std::make_shared<ui::ViewController>();
  window_ = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  window_->setRootViewController(owner);
  window_->makeKeyAndVisible();
  // The picker is embedded as a child, not presented, so it has no presentation of its own to
  // dismiss.
  owner->addChildViewController(live);
  owner->view()->addSubview(live->view());

  // Goes through the collection view's callback, as a tap would, and so covers the step from index
  // path to provider as well.
  live->collectionViewDidSelectItemAtIndexPath(*live->mvpdPickerCollectionView(), {0, 0});
  EXPECT_EQ(controller_->authenticationOrigin(), std::optional<std::string>("live"));
  live->adobePassWebViewDismissedWithErrorMessage("");  // the viewer's own back button: nothing
  EXPECT_TRUE(delegate->calls.empty());
  live->adobePassWebViewDismissedWithErrorMessage("Not entitled");
  advance(0.1);
  // The error is reported before the dismissal, so the owner has the message by the time it is
  // told to switch.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"error:Not entitled", "dismiss"}));
  EXPECT_EQ(live->parentViewController(), owner) << "the owner switches screens itself";

  delegate->calls.clear();
  // This relies on the phone layout the fixture leaves behind, one record a section, where section
  // 1 is Grid1. Three a row on a tablet would put the "more providers" tile there.
  live->collectionViewDidSelectItemAtIndexPath(*live->mvpdPickerCollectionView(), {1, 0});
  platform::NotificationCenter::defaultCenter()->post(kAdobePassAuthenticated);
  // Covers the whole three-second clip, after which the embedded picker makes the same two calls
  // as a presented one.
  advance(5);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"dismiss", "finish"}));
}

}  // namespace
