// Slideshow analytics: the link name of a slide, the slide's values in the context data, the autoplay
// events, and the sponsor event that carries only the sponsor.

#include "analytics/TrackingManager.h"
#include "browse/SlideShowTracker.h"
#include "platform/foundation/NotificationCenter.h"
#include "testing/ZelvorTest.h"

using platform::Value;

namespace {

// Builds a slide with only the parts a case needs: an empty trackTitle leaves it without a show
// and an empty imageUrl without an image, which is how the fallbacks of the link name are reached.
std::shared_ptr<SlideDataModel> slide(unsigned long position, const std::string& trackTitle, const std::string& text,
                                      const std::string& imageUrl) {
  auto s = std::make_shared<SlideDataModel>();
  s->setSlidePosition(position);
  s->setText(text);
  if (!trackTitle.empty()) {
    auto show = std::make_shared<ShowDataModel>();
    show->setTrackTitle(trackTitle);
    // Fixed for every slide with a show, so a slide given a track title also brings a tmsID into
    // the context data.
    show->setTmsid("SH0001");
    s->setShowDataModel(show);
  }
  if (!imageUrl.empty()) {
    auto image = std::make_shared<ImageDataModel>();
    image->setImageURL(imageUrl);
    s->images()->push_back(image);
  }
  return s;
}

// Listens to the notifications that tracking posts and keeps their payloads in order of arrival,
// links and ads apart, so the tests check what is sent rather than the tracker's inner calls.
class SlideShowTrackerTest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    auto center = platform::NotificationCenter::defaultCenter();
    // The handlers capture the bare fixture pointer, so each token is kept and its observer
    // removed in TearDown, before the fixture is destroyed.
    tokens_.push_back(center->addObserverForName(kLinkTrackerEvents, nullptr, [this](const platform::Notification& n) {
      links_.push_back(n.userInfo);
    }));
    tokens_.push_back(center->addObserverForName(kAdTrackerEvents, nullptr, [this](const platform::Notification& n) {
      ads_.push_back(n.userInfo);
    }));
  }
  void TearDown() override {
    for (auto t : tokens_) platform::NotificationCenter::defaultCenter()->removeObserver(t);
    ZelvorTest::TearDown();
  }
  std::vector<platform::ObserverToken> tokens_;
  std::vector<Value> links_, ads_;
};

// The first case has both a title and a text and shows the title winning; the second falls back to
// the text, "Moon Base" becoming "moon-base". The last two show each missing part replaced by
// "none" on its own, and position 0 written out.
TEST_F(SlideShowTrackerTest, LinkNamesOfSlides) {
  struct Case {
    std::shared_ptr<SlideDataModel> slide;
    const char* name;
  };
  for (const auto& c : std::vector<Case>{
           {slide(3, "Pip And Friends", "ignored", "http://h/a.png"), "slideshow:3:pip-and-friends:http://h/a.png"},
           {slide(2, "", "Moon Base", ""), "slideshow:2:moon-base:none"},
           {slide(1, "", "", ""), "slideshow:1:none:none"},
           {slide(0, "", "", "http://h/b.png"), "slideshow:0:none:http://h/b.png"},
       }) {
    EXPECT_EQ(SlideShowTracker::linkNameForSlideDataModel(c.slide), c.name);
  }
}

TEST_F(SlideShowTrackerTest, EventsCarryThePageTypeAndTheSlidesValues) {
  auto tracker = SlideShowTracker::initWithAppPageType("featured");
  auto s = slide(3, "Pip", "", "http://h/a.png");
  auto video = std::make_shared<VideoDataModel>();
  video->setVideoId("v1");
  video->setEpisodeNumber("7");
  // A type outside 0 and 1, chosen so that the full comparison below proves that no clipCategory
  // is added.
  video->setVideoType(2);
  s->setVideoData(video);
  s->setSlideVideoURL("http://h/clip.mp4");
  tracker->trackSlideFocusedWithSlideDataModel(s);
  tracker->trackSlideSelectedWithURL(s, "http://h/a.png");
  tracker->trackVideoSlideAutoPlayStarted(s);
  tracker->trackVideoSlideAutoPlayFinished(s);
  // A bare slide, unlike the four calls before it: its event shows what is left when the slide has
  // nothing to report.
  tracker->trackVideoSlideAutoPlayInterrupted(slide(0, "", "", ""));
  // Stops the test here on a wrong count, because the checks below index links_ directly.
  ASSERT_EQ(links_.size(), 5u);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& l : links_) got.emplace_back(l["linkName"].get<std::string>(), l["trackable"]["events"][0].get<std::string>());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"slideshow:3:pip:http://h/a.png", "event41"},
                                                                    {"slideshow:3:pip:http://h/a.png", "event60"},
                                                                    {"slideshow:autoplay start", "event48"},
                                                                    {"slideshow:autoplay end", "event49"},
                                                                    {"slideshow:autoplay close", "event47"}}));
  const Value& context = links_[0]["trackable"]["contextData"];
  // Compares the whole object, so an unexpected key fails as surely as a missing one. The video's
  // unset title, length and other texts must therefore be absent, not empty.
  EXPECT_EQ(context, (Value{{"pagetype", "featured"}, {"positionNumber", "3"}, {"imageUrl", "http://h/a.png"},
                            {"videoId", "v1"}, {"episodeNumber", "7"}, {"videoContentType", "video"},
                            {"tmsID", "SH0001"}}))
      << "no clip category for a video of type 2, no empty values";
  EXPECT_EQ(links_[4]["trackable"]["contextData"], (Value{{"pagetype", "featured"}})) << "position 0 is not reported";

  auto sponsor = SlideSponsorDataModel::initWithDictionary({{"id", "7001"}, {"asset", "http://h/logo.png"}});
  tracker->trackSlideSponsorLogoLoadedWithDataModel(sponsor);
  // The five link events sent earlier must not show up among the ads, so exactly one is expected.
  ASSERT_EQ(ads_.size(), 1u);
  const Value& ad = ads_[0]["trackable"]["contextData"];
  ASSERT_EQ(ad.size(), 1u) << "only the sponsor, no page type";
  EXPECT_EQ(ad["ad"]["asset"], "http://h/logo.png");
  // The event name is looked up as a key of the payload, beside "trackable", not as a value inside
  // it.
  EXPECT_TRUE(ads_[0].contains(TrackingManager::adEventName(AdTrackerEventType::ADLOADED)));
}

}  // namespace
