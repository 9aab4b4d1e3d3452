// The slideshow's data source: the slide list with its wrap entries, the module's autoplay and delay, the
// cell and interval of video slides by device, the accessibility texts, one sponsor request per real slide
// through the back end, and the host held weakly.

#include "browse/BrowseTestSupport.h"
#include "browse/SlideShowCollectionViewCell.h"
#include "browse/SlideShowVideoPlayerCell.h"
#include "browse/SlideShowViewContainer.h"
#include "browse/SlideShowViewDataSource.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testing/BackendFixture.h"

#include <algorithm>
#include <set>

using platform::Value;

namespace {

// Makes one slide whose id also appears in the ad marker's parameters as "slide=<id>"; that is how
// a sponsor request is later traced back to its slide. The video key is left out altogether when
// no address is given.
Value slideJson(long id, const std::string& text = "", const std::string& video = "") {
  Value s = {{"id", id}, {"type", "show"}, {"text", text}, {"alttext", "Alt " + std::to_string(id)},
             {"admarker", {{"id", "am-" + std::to_string(id)}, {"params", "?slot=spotlight&slide=" + std::to_string(id)}}}};
  if (!video.empty()) s["slidevideo"] = video;
  return s;
}

// Wraps slides in a module of the shape the data source parses. The delay is written in
// milliseconds, so the default 5000 is expected back as 5.
Value slideshowValue(std::vector<Value> slides, long delayMs = 5000, bool autoplay = true) {
  Value list = Value::array();
  for (auto& s : slides) list.push_back(std::move(s));
  return {{"id", "featured-slideshow"},
          {"type", "slideshow"},
          {"slideshow", {{"delay", {{"unit", "millisecond"}, {"value", delayMs}}}, {"autoplay", autoplay},
                         {"slides", {{"slide", list}}}}}};
}

std::vector<Value> slides(std::initializer_list<long> ids) {
  std::vector<Value> out;
  for (long id : ids) out.push_back(slideJson(id));
  return out;
}

// Reads the ids in list order, wrap copies included, so an expected list for slides 1 and 2 is 2,
// 1, 2, 1.
std::vector<unsigned long> idsOf(const SlideShowViewDataSource& source) {
  std::vector<unsigned long> out;
  for (const auto& s : source.slides()) out.push_back(s->slideId());
  return out;
}

class SlideShowViewDataSourceTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // Points the ads address at the fixture's own back end, where the requests can be counted.
    browsetest::configure(7, {{"ads", {{"url", baseUrl() + "/ads?brand=%BRANDID%&device=%DEVICEID%"}}}});
  }
  void TearDown() override {
    // The device profile is shared by the whole process and one test switches it to a tablet;
    // without this reset the next test would inherit it.
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    BackendTest::TearDown();
  }
  // The slides named by the sponsor requests the back end received, among the given ones (each phase of a
  // test uses slides of its own, so that a late request of an earlier phase is not counted).
  std::vector<std::string> sponsorRequests(const std::set<std::string>& among) {
    std::vector<std::string> out;
    for (const auto& r : services().requests()) {
      if (r.path != "/ads") continue;
      auto at = r.body.find("slide=");
      // Cuts the id out of the request body. With "slide=" at 10 and the next ampersand at 19, the
      // length is 19 - 10 - 6 = 3, as for "900". With no ampersand the length becomes huge and
      // substr stops at the end of the body.
      std::string slide = at == std::string::npos ? "?" : r.body.substr(at + 6, r.body.find('&', at) - at - 6);
      if (among.count(slide)) out.push_back(slide);
    }
    // Requests may arrive in another order than they were sent, so they are sorted before
    // comparison. Repeats are kept, which lets a doubled request show up as a failure.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Runs the list building over growing inputs, then checks the wrap copies by pointer, the bounds
// of the index lookup and the delay of the module that won.
TEST_F(SlideShowViewDataSourceTest, TheListCarriesACopyOfTheLastInFrontAndOfTheFirstAtTheEnd) {
  struct Case {
    const char* what;
    Value components;
    std::vector<unsigned long> items;
    unsigned long delay;
  };
  Value tiles = browsetest::groupJson("row", "tilegroup", {browsetest::tileJson("video", "1")});
  std::vector<Case> cases = {
      {"no slideshow module", Value::array({tiles}), {}, 0},
      {"one slide: no copies", Value::array({slideshowValue(slides({1}))}), {1}, 5},
      {"two slides", Value::array({tiles, slideshowValue(slides({1, 2}))}), {2, 1, 2, 1}, 5},
      {"three slides", Value::array({slideshowValue(slides({1, 2, 3}))}), {3, 1, 2, 3, 1}, 5},
      {"two modules: joined, the second's delay",
       Value::array({slideshowValue(slides({1, 2}), 5000), tiles, slideshowValue(slides({3, 4}), 8000, false)}),
       {4, 1, 2, 3, 4, 1},
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto source = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleFeatured, {});
    source->updateSlidesWithModuleComponents(c.components);
    EXPECT_EQ(idsOf(*source), c.items);
    // Leaves out the lists without copies. For 3, 1, 2, 3, 1 the size is 5, so item 0 must be the
    // same record as item 3, and item 4 the same as item 1.
    if (c.items.size() >= 3) {
      // The copies are the records themselves, so a sponsor learnt by one shows on its copy.
      EXPECT_EQ(source->slides().front(), source->slides()[source->slides().size() - 2]);
      EXPECT_EQ(source->slides().back(), source->slides()[1]);
      EXPECT_EQ(source->slideDataModelAtIndex(0), source->slideDataModelAtIndex(static_cast<long>(c.items.size()) - 2));
    }
    // One step outside either end must give null; for the empty list, -1 and 0 are those two
    // indices.
    EXPECT_EQ(source->slideDataModelAtIndex(-1), nullptr);
    EXPECT_EQ(source->slideDataModelAtIndex(static_cast<long>(c.items.size())), nullptr);
    // A delay of 0 marks the case with no slideshow module, where there is no model to read.
    if (c.delay) {
      EXPECT_EQ(source->slideshowDataModel()->delayValue(), c.delay);
    }
  }
  // A later list without a slideshow empties the slides and keeps the last module's settings.
  auto source = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleFeatured, {});
  source->updateSlidesWithModuleComponents(Value::array({slideshowValue(slides({1, 2}), 3000, true)}));
  source->updateSlidesWithModuleComponents(Value::array({tiles}));
  EXPECT_TRUE(source->slides().empty());
  ASSERT_TRUE(source->slideshowDataModel());
  EXPECT_EQ(source->slideshowDataModel()->delayValue(), 3u);
}

// First counts requests for one, two and three slides, then checks that the host hears of a
// sponsor, and last that a repeated request is deferred and dropped with its data source.
TEST_F(SlideShowViewDataSourceTest, EveryRealSlideAsksForItsSponsorOnceAndTheHostHearsOfIt) {
  struct Case {
    std::vector<long> ids;
    std::vector<std::string> requests;
  };
  for (const auto& c : std::vector<Case>{{{900}, {"900"}}, {{901, 902}, {"901", "902"}}, {{903, 904, 905}, {"903", "904", "905"}}}) {
    SCOPED_TRACE(c.ids.size());
    std::vector<Value> list;
    for (long id : c.ids) list.push_back(slideJson(id));
    auto source = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleFeatured, {});
    source->updateSlidesWithModuleComponents(Value::array({slideshowValue(list)}));
    std::set<std::string> mine(c.requests.begin(), c.requests.end());
    // Waits for at least the expected number and not the exact one, so that surplus requests end
    // the wait too and fail the comparison below.
    ASSERT_TRUE(runUntil([&] { return sponsorRequests(mine).size() >= c.requests.size(); }, 10));
    // Never true, so the loop simply runs for 0.2 seconds, giving a surplus request time to arrive
    // before the count is compared.
    runUntil([] { return false; }, 0.2);
    EXPECT_EQ(sponsorRequests(mine), c.requests) << "the wrap entries ask nothing";
  }

  // The host, as slide delegate, hears of the sponsor that the service knows (slide 900), on every copy.
  struct Host : SlideDataModelDelegate {
    std::vector<std::string> logos;
    void slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>&,
                                                   const std::shared_ptr<SlideSponsorDataModel>& s) override {
      logos.push_back(s->sponsorLogoURL());
    }
  };
  // The test keeps the host alive itself, because the data source holds it weakly.
  auto host = std::make_shared<Host>();
  auto source = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleFeatured, host);
  // 9101 has a sponsor in the back end's data, 9103 has none.
  std::set<std::string> mine{"9101", "9103"};
  source->updateSlidesWithModuleComponents(Value::array({slideshowValue(slides({9101, 9103}))}));
  // Waits for both conditions, since the back end may have seen the two requests before the
  // sponsor reply has reached the host.
  ASSERT_TRUE(runUntil([&] { return !host->logos.empty() && sponsorRequests(mine).size() == 2; }, 10));
  EXPECT_NE(host->logos[0].find("/media/"), std::string::npos);
  // The list is 9103, 9101, 9103, 9101, so the front is the slide without a sponsor and the back
  // is the one with it. Only the real entries asked, so a sponsor at the back shows that the copy
  // shares its record.
  EXPECT_TRUE(source->slides().front()->slideAdsDataModel() == nullptr);  // 9103
  EXPECT_TRUE(source->slides().back()->slideAdsDataModel() != nullptr);   // the copy of 9101

  // Asking again happens on the main loop's next turn, and not at all once the data source is gone.
  services().clearRequests();
  source->reloadSponsorAds();
  // The loop has not turned since the call, so the posted task cannot have run yet.
  EXPECT_TRUE(sponsorRequests(mine).empty());
  ASSERT_TRUE(runUntil([&] { return sponsorRequests(mine).size() == 2; }, 10));
  services().clearRequests();
  source->reloadSponsorAds();
  // Dropped before the loop turns: the task is already queued, and its weak pointer must find
  // nothing when it runs.
  source.reset();
  runUntil([] { return false; }, 0.3);
  EXPECT_TRUE(sponsorRequests(mine).empty());
}

// Compares a video slide and a plain one on both device kinds. Cell and interval are checked
// together because they have to agree: a player cell goes with -1, an ordinary cell with the
// module's 5 seconds.
TEST_F(SlideShowViewDataSourceTest, VideoSlidesGetThePlayerCellAndNoTimedAdvanceOnlyOnTablets) {
  // With the wrap copies the items are 3, 1, 2, 3, 1, so item 2 is the video slide and item 1 a
  // plain one.
  Value list = Value::array({slideshowValue({slideJson(1, "One"), slideJson(2, "", "virtual://clip"), slideJson(3)})});
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    // Set before any cell is requested, since the data source asks for the device kind at each
    // call and does not store it.
    ui::Device::useProfile(tablet ? ui::DeviceProfile::tablet() : ui::DeviceProfile::phone(),
                           ui::InterfaceOrientation::Portrait);
    auto source = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleFeatured, {});
    source->updateSlidesWithModuleComponents(list);
    // Built for its collection view, in which the slide cells are registered; dequeuing by
    // identifier below depends on that.
    auto container = SlideShowViewContainer::initWithSlideShowDelegateSlideShowDataSourceStyle({}, source,
                                                                                               SlideShowStyleFeatured);
    auto& view = *container->customSlideShowView();
    auto& strip = *view.collectionView();
    auto video = source->cellForSlideInSlideShowViewWithinCollectionViewAtIndexPath(view, strip, {0, 2});
    auto plain = source->cellForSlideInSlideShowViewWithinCollectionViewAtIndexPath(view, strip, {0, 1});
    EXPECT_EQ(std::dynamic_pointer_cast<SlideShowVideoPlayerCell>(video) != nullptr, tablet);
    // Holds on both devices: a slide without a video address gets the ordinary cell even on a
    // tablet.
    EXPECT_EQ(std::dynamic_pointer_cast<SlideShowVideoPlayerCell>(plain), nullptr);
    EXPECT_EQ(source->autoScrollIntervalForSlideInSlideShowViewAtIndexPath(view, {0, 2}), tablet ? -1 : 5);
    EXPECT_EQ(source->autoScrollIntervalForSlideInSlideShowViewAtIndexPath(view, {0, 1}), 5);
  }
}

// Asks two data sources of different style about the same slides, one with text and one with only
// a type and an alternative text.
TEST_F(SlideShowViewDataSourceTest, AccessibilityTextsByStyle) {
  Value slide = slideJson(1);
  slide["type"] = "game";
  Value list = Value::array({slideshowValue({slideJson(7, "Seven"), slide})});
  auto home = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleFeatured, {});
  auto page = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleDetail, {});
  home->updateSlidesWithModuleComponents(list);
  page->updateSlidesWithModuleComponents(list);
  // Needed only to fill the parameter; the accessibility methods never look at the collection
  // view.
  auto strip = ui::CollectionView::initWithFrameCollectionViewLayout({}, std::make_shared<ui::CollectionViewFlowLayout>());
  // Items: [1, 7, 1, 7].
  EXPECT_EQ(home->accessibilityLabelForCollectionViewAtIndexPath(*strip, {0, 1}), "Slide");
  // The value joins both texts with a space, and the second is empty here, hence the trailing one.
  // For item 2 both are empty and the space alone remains.
  EXPECT_EQ(home->accessibilityValueForCollectionViewAtIndexPath(*strip, {0, 1}), "Seven ");
  EXPECT_EQ(home->accessibilityLabelForCollectionViewAtIndexPath(*strip, {0, 2}), "game slide");
  EXPECT_EQ(home->accessibilityValueForCollectionViewAtIndexPath(*strip, {0, 2}), " ");
  // The detail style gives its fixed label even though this slide would be "game slide" elsewhere;
  // the slide itself is told apart by its alternative text in the value.
  EXPECT_EQ(page->accessibilityLabelForCollectionViewAtIndexPath(*strip, {0, 2}), "Show Detail");
  EXPECT_EQ(page->accessibilityValueForCollectionViewAtIndexPath(*strip, {0, 2}), "Alt 1");
}

// The host owns the data source and the cell, and both point back to it. Were one of these back
// references strong, the host would keep itself alive.
TEST_F(SlideShowViewDataSourceTest, TheHostIsHeldWeaklyByTheDataSourceAndItsVideoCells) {
  // A host that owns its data source and a video cell, as the home screen does through its views.
  struct Host : SlideShowVideoPlayerCellDelegate, SlideDataModelDelegate {
    std::shared_ptr<SlideShowViewDataSource> source;
    std::shared_ptr<SlideShowVideoPlayerCell> cell;
    void slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>&,
                                                   const std::shared_ptr<SlideSponsorDataModel>&) override {}
  };
  auto host = std::make_shared<Host>();
  // The host is passed back three times: here as slide delegate, then as the data source's video
  // cell delegate, then as the cell's own delegate.
  host->source = SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(SlideShowStyleFeatured, host);
  host->source->setVideoPlayerCellDelegate(host);
  host->cell = std::make_shared<SlideShowVideoPlayerCell>(ui::Rect{0, 0, 100, 100});
  host->cell->setDelegate(host);
  std::weak_ptr<Host> weak = host;
  // Drops the only strong reference the test holds, so the weak pointer expires only if none of
  // the three back references owns the host.
  host.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
