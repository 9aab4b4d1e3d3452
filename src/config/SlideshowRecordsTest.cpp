// Slideshows and slides: parse, positions, delays, the slide as a tile, weakly held listeners and the
// sponsor-logo request as the back end receives it.

#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "config/SlideShowDataModel.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpResponseSerializer.h"
#include "testing/BackendFixture.h"
#include "testing/JsonText.h"

#include <stdexcept>

namespace {

using platform::Value;

// Records each sponsor notification in two parallel vectors, so entry i of both belongs to the
// same call. A null sponsor would be recorded too, which is why a test that reads the sponsor's
// fields may check the pointer first.
struct Listener : SlideDataModelDelegate {
  void slideDataModelLoadedSlideSponsorDataModel(const std::shared_ptr<SlideDataModel>& slide,
                                                 const std::shared_ptr<SlideSponsorDataModel>& sponsor) override {
    calls.push_back(sponsor);
    slides.push_back(slide);
  }
  std::vector<std::shared_ptr<SlideSponsorDataModel>> calls;
  // Held weakly so that the recorder does not prolong a slide's life; tests lock the entry to
  // compare it with the slide.
  std::vector<std::weak_ptr<SlideDataModel>> slides;
};

class SlideshowRecordsTest : public BackendTest {
 protected:
  // Installs a configuration holding nothing but the ads address in the shared ServiceCallManager.
  // It has to run before makeAdRequest, and a later call puts a new address in place, as the test
  // for refused requests does.
  void useAdsUrl(const std::string& url) {
    Value doc = {{"webServices", {{"ads", {{"url", url}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
  }
  // Feeds a reply straight into the slide's response handler, without a network round trip. The
  // default id 8 is the one these tests expect the slide to act on; another id, such as 2, must be
  // ignored.
  void deliver(const std::shared_ptr<SlideDataModel>& slide, const std::string& reply, ServiceRequestId id = 8) {
    slide->parseDataResponseRequestId(net::ResponseObject::json(json(reply)), std::nullopt, id);
  }
};

// Covers the conversion of delays to whole seconds, including text numbers, unknown or missing
// units, negative values and values beyond 32 bits, and then a complete module with three slides.
TEST_F(SlideshowRecordsTest, DelaysPositionsAndSwitches) {
  struct Case {
    const char* delay;
    unsigned long seconds;
  } cases[] = {
      {R"({"unit":"millisecond","value":5000})", 5}, {R"({"unit":"millisecond","value":2500})", 2},
      {R"({"unit":"millisecond","value":999})", 0},  {R"({"unit":"second","value":"7"})", 7},
      {R"({"unit":"minute","value":7})", 0},         {R"({"value":7})", 0},
      {R"({"unit":"second","value":-3})", 0},        {R"({"unit":"second","value":99999999999})", 2147483647},
  };
  for (const auto& c : cases) {
    // Each delay is spliced into an otherwise empty slideshow, so only the delay can influence the
    // result.
    auto show = SlideShowDataModel::initWithDictionary(
        json(std::string(R"({"slideshow":{"delay":)") + c.delay + "}}"));
    EXPECT_EQ(show->delayValue(), c.seconds) << c.delay;
  }
  // The brand has to stay text, since reading it as a number would lose the zeros of "004". The
  // slide ids are deliberately mixed, one as text and two as numbers.
  auto show = SlideShowDataModel::initWithDictionary(json(R"({"type":"slideshow","title":"Top",
      "slideshow":{"brand":"004","autoplay":"true","delay":{"unit":"second","value":3},
      "slides":{"slide":[{"id":"1"},{"id":2,"slideVideoRepeatCount":-1},{"id":3,"slideVideoRepeatCount":""}]}}})"));
  EXPECT_EQ(show->brand(), "004");
  EXPECT_TRUE(show->autoPlay());
  EXPECT_EQ(show->type(), "slideshow");
  EXPECT_EQ(show->title(), "Top");
  ASSERT_EQ(show->slides().size(), 3u);
  for (unsigned long i = 0; i < 3; ++i) EXPECT_EQ(show->slides()[i]->slidePosition(), i + 1);
  // A repeat count of -1 means an endless loop, while an empty text reads as 0 and must not be
  // taken for one.
  EXPECT_TRUE(show->slides()[1]->isInfiniteLoopVideo());
  EXPECT_FALSE(show->slides()[2]->isInfiniteLoopVideo());
  EXPECT_EQ(show->slides()[2]->slideVideoRepeatCount(), 0);
  // A slide parsed outside a slideshow was never numbered, so it keeps 0, a value no slide in a
  // list gets.
  EXPECT_EQ(SlideDataModel::initWithDictionary(json("{}"))->slidePosition(), 0u);
  EXPECT_TRUE(SlideShowDataModel::initWithDictionary(json("{}"))->slides().empty());

  // A single slide dictionary is not accepted in place of a list, unlike a single ad in a sponsor
  // reply. The next check puts a text where a slide dictionary belongs.
  EXPECT_THROW(SlideShowDataModel::initWithDictionary(json(R"({"slideshow":{"slides":{"slide":{"id":1}}}})")),
               std::invalid_argument);
  EXPECT_THROW(SlideShowDataModel::initWithDictionary(json(R"({"slideshow":{"slides":{"slide":["x"]}}})")),
               std::invalid_argument);
}

// Parses one slide with nearly every field filled in, then varies the external flag and the access
// level on small replies.
TEST_F(SlideshowRecordsTest, SlideFields) {
  auto slide = SlideDataModel::initWithDictionary(json(R"({"id":"12","alttext":"alt","text":"t1","text2":"t2",
      "title":"T","type":"promo","playlist":"pl","link":{"target":"_app","type":"url","value":"https://x","external":true},
      "accesslevel":"1","logo":{"value":"https://logo"},"images":{"image":[{"value":"i1"},{"value":"i2"}]},
      "admarker":{"id":"m1","params":["a=1&b=2"]},"show":{"id":"s"},"video":{"id":"v","type":"sf"},
      "game":{"id":"g"},"overlayEnabled":1,"displayShowLogo":"no","slidevideo":"https://v.m3u8"})"));
  EXPECT_EQ(slide->slideId(), 12u);
  EXPECT_EQ(slide->altText(), "alt");
  EXPECT_EQ(slide->text2(), "t2");
  EXPECT_EQ(slide->slidetype(), "promo");
  EXPECT_EQ(slide->playlistID(), "pl");
  EXPECT_EQ(slide->linkTarget(), "_app");
  // The flag is kept as text, so a JSON true arrives as "1".
  EXPECT_EQ(slide->linkExternal(), "1");
  EXPECT_EQ(slide->accesslevel(), 1u);
  EXPECT_EQ(slide->logoValue(), "https://logo");
  EXPECT_EQ(slide->images()->size(), 2u);
  EXPECT_EQ(slide->admarkerId(), "m1");
  // The reply holds the parameters as a list with one entry; the slide exposes that entry as plain
  // text.
  EXPECT_EQ(slide->admarkerParams(), "a=1&b=2");
  EXPECT_EQ(slide->showDataModel()->showId(), "s");
  EXPECT_EQ(slide->videoData()->videoType(), 1);
  EXPECT_EQ(slide->gameDataModel()->gameId(), "g");
  EXPECT_TRUE(slide->overlayEnabled());
  // The text "no" has to read as false, so a test for mere presence or non-empty text would not
  // do.
  EXPECT_FALSE(slide->displayShowLogo());
  EXPECT_EQ(slide->slideVideoURL(), "https://v.m3u8");

  // The external flag has three outcomes: "1", "0", and an empty text when the link does not carry
  // it. Both false and 0 give "0", and the text "true" gives "1". An empty or absent access level
  // reads as 0.
  struct Case {
    const char* reply;
    std::string external;
    unsigned long access;
  } cases[] = {{R"({"link":{"external":false},"accesslevel":""})", "0", 0},
               {R"({"link":{"external":0},"accesslevel":1})", "0", 1},
               {R"({"link":{"external":"true"}})", "1", 0},
               {R"({"link":{}})", "", 0}};
  for (const auto& c : cases) {
    auto s = SlideDataModel::initWithDictionary(json(c.reply));
    EXPECT_EQ(s->linkExternal(), c.external) << c.reply;
    EXPECT_EQ(s->accesslevel(), c.access) << c.reply;
  }
}

// Checks the mapping from link type to tile kind, then the conversion of a whole slide.
TEST_F(SlideshowRecordsTest, SlideBecomesATileByItsLinkType) {
  struct Case {
    const char* linkType;
    long type;
  } cases[] = {{"", 8},       {"collection", 7}, {"video", 0}, {"show", 4}, {"game", 1},
               {"clip", 3},   {"link", 6},       {"games", 2}, {"shows", 5}, {"url", 10}};
  // An empty link type gives 8 and one without a tile kind of its own, here "url", gives 10.
  // Parsing a tile's own type text never yields these two numbers.
  for (const auto& c : cases) EXPECT_EQ(SlideDataModel::tileTypeForLinkType(c.linkType), c.type) << c.linkType;

  auto slide = SlideDataModel::initWithDictionary(json(R"({"title":"not carried","playlist":"pl","accesslevel":1,
      "link":{"type":"collection","value":"c1","external":1,"target":"_self"},"images":{"image":[{"value":"i"}]},
      "show":{"id":"s"}})"));
  auto tile = slide->convertToTileDataModel();
  EXPECT_EQ(tile->type(), 7);
  EXPECT_EQ(tile->linkValue(), "c1");
  EXPECT_EQ(tile->linkExternal(), "1");
  EXPECT_EQ(tile->accessLevel(), 1u);
  EXPECT_EQ(tile->playListId(), "pl");
  EXPECT_EQ(tile->showDataModel(), slide->showDataModel());
  // The link travels only as the tile's value and external texts; no link record is made for it.
  EXPECT_FALSE(tile->linkDataModel());
  // The tile holds the same list object, so an image added to the slide after the conversion
  // raises the tile's count from 1 to 2.
  slide->images()->push_back(std::make_shared<ImageDataModel>());
  EXPECT_EQ(tile->images()->size(), 2u) << "the tile shares the slide's image list";
}

// Follows a listener through double registration, expiry, a series of replies and removal. The
// expected number of calls grows only where a reply must be announced.
TEST_F(SlideshowRecordsTest, ListenersAreHeldWeaklyAndOnce) {
  auto slide = SlideDataModel::initWithDictionary(json("{}"));
  auto listener = std::make_shared<Listener>();
  auto gone = std::make_shared<Listener>();
  slide->addDelegate(listener);
  // Registering the same listener again must not lead to two notifications per reply.
  slide->addDelegate(listener);
  slide->addDelegate(gone);
  std::weak_ptr<Listener> weakGone = gone;
  gone.reset();
  EXPECT_TRUE(weakGone.expired()) << "the slide must not keep its listener alive";
  // Three registrations leave one entry: the repeated one is not counted and the expired listener
  // is gone from the result.
  EXPECT_EQ(slide->slideDataModelDelegates().size(), 1u);

  // The start beacons of both trackers are joined in reply order. "completes" holds a text instead
  // of a list, so it contributes no beacon.
  deliver(slide, R"({"ads":{"ad":[{"asset":"https://logo.png","id":"a1","renditionId":"r","type":"image",
      "analytics":{"tracker":[{"starts":["https://b/1"]},{"starts":["https://b/2"],"completes":"single"}]}}]}})");
  ASSERT_EQ(listener->calls.size(), 1u);
  EXPECT_EQ(listener->slides[0].lock(), slide);
  auto sponsor = slide->slideAdsDataModel();
  EXPECT_EQ(listener->calls[0], sponsor);
  EXPECT_EQ(sponsor->sponsorLogoURL(), "https://logo.png");
  EXPECT_EQ(sponsor->slideSponsorId(), "a1");
  ASSERT_TRUE(sponsor->analytics());
  EXPECT_EQ(sponsor->analytics()->startBeacons(), (std::vector<std::string>{"https://b/1", "https://b/2"}));
  EXPECT_TRUE(sponsor->analytics()->completeBeacons().empty());

  // An empty ad list is still a valid answer: the listener is called with a sponsor that has no
  // logo address and no analytics.
  deliver(slide, R"({"ads":{"ad":[]}})");
  ASSERT_EQ(listener->calls.size(), 2u);
  EXPECT_EQ(listener->calls[1]->sponsorLogoURL(), "");
  EXPECT_FALSE(listener->calls[1]->analytics());
  // Neither of these two replies may notify: the first has a text where an ad belongs, the second
  // arrives under a different request id. The count therefore stays at 2.
  deliver(slide, R"({"ads":{"ad":"text"}})");
  deliver(slide, R"({"ads":{"ad":{"asset":"x"}}})", 2);
  EXPECT_EQ(listener->calls.size(), 2u);
  // A single ad dictionary is accepted as well as a list of ads.
  deliver(slide, R"({"ads":{"ad":{"asset":"single"}}})");
  ASSERT_EQ(listener->calls.size(), 3u);
  EXPECT_EQ(listener->calls[2]->sponsorLogoURL(), "single");

  slide->removeDelegate(listener);
  deliver(slide, R"({"ads":{"ad":{"asset":"after"}}})");
  EXPECT_EQ(listener->calls.size(), 3u);
}

// The table fixes how parameter text is split. Question marks are dropped wherever they stand, a
// repeated name keeps its last value, and a piece without "=" is skipped, whereas "b=" is kept
// with an empty value. For "x?y=1=2" the name becomes "xy" and the value is just "1", the part up
// to the second "=".
TEST_F(SlideshowRecordsTest, AdParameterText) {
  struct Case {
    const char* text;
    Value fields;
  } cases[] = {
      {"?a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=1&a=2", {{"a", "2"}}},
      {"a=1&junk&b=", {{"a", "1"}, {"b", ""}}},
      {"x?y=1=2", {{"xy", "1"}}},
      {"", Value::object()},
  };
  for (const auto& c : cases) EXPECT_EQ(SlideDataModel::adParametersFromText(c.text), c.fields) << c.text;
}

// Sends a real request to the test back end and inspects what arrived there.
TEST_F(SlideshowRecordsTest, SponsorRequestFormAndHeaders) {
  useAdsUrl(baseUrl() + "/debug/echo");
  // The second caid sits behind a stray question mark. Once that mark is dropped both pieces have
  // the same name, so 43 must replace 42 in the body.
  auto slide = SlideDataModel::initWithDictionary(
      json(R"({"admarker":{"id":"m","params":["?csid=home_slide&caid=42&?caid=43"]}})"));
  auto listener = std::make_shared<Listener>();
  slide->addDelegate(listener);
  slide->makeAdRequest();
  // The request is sent asynchronously, so the loop has to run until the back end has recorded it.
  ASSERT_TRUE(runUntil([&] { return !services().requests().empty(); }));
  auto request = services().requests().back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/debug/echo");
  EXPECT_EQ(request.body.find("csid=home_slide") != std::string::npos, true) << request.body;
  EXPECT_NE(request.body.find("caid=43"), std::string::npos) << request.body;
  EXPECT_EQ(request.body.find("caid=42"), std::string::npos) << request.body;
  EXPECT_EQ(request.body.find('?'), std::string::npos) << request.body;
  // HTTP header names are case-insensitive, hence strcasecmp. A missing header gives an empty
  // text, which makes the comparison below fail with a readable message.
  auto header = [&](const std::string& name) {
    for (const auto& [k, v] : request.headers)
      if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return std::string();
  };
  EXPECT_EQ(header("Accept"), "application/json");
  EXPECT_EQ(header("User-agent"), "freewheel");
  // rfind with start 0 matches only at the beginning, so a charset after the media type does not
  // break the check.
  EXPECT_EQ(header("Content-Type").rfind("application/x-www-form-urlencoded", 0), 0u);
  // The echo reply holds no ads: nobody is told.
  runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(listener->calls.empty());
}

// Runs the whole path: configured address, request, served reply, parsing and notification. Here
// the parameters are a plain text rather than a list.
TEST_F(SlideshowRecordsTest, SlideOfTheServedSlideshowLoadsItsSponsorLogo) {
  // The ads address as the configuration names it (brand and device are filled in from the template).
  useAdsUrl(baseUrl() + "/ads?brand=004&device=003_1");
  auto module = json(R"({"admarker":{"id":"am-900","params":"?slot=spotlight&slide=900"}})");
  auto slide = SlideDataModel::initWithDictionary(module);
  auto listener = std::make_shared<Listener>();
  slide->addDelegate(listener);
  slide->makeAdRequest();
  // Waits for the notification rather than for the request, because the sponsor exists only after
  // the reply has been parsed.
  ASSERT_TRUE(runUntil([&] { return !listener->calls.empty(); }));
  ASSERT_TRUE(listener->calls.front());
  EXPECT_EQ(listener->calls.front()->slideSponsorId(), "7001");
  EXPECT_EQ(listener->calls.front()->sponsorLogoURL(), baseUrl() + "/media/images/logo.png");
}

// Tries the two refusals separately: first a valid address with a slide that has no parameters,
// then parameters with an empty address.
TEST_F(SlideshowRecordsTest, NoRequestWithoutAddressOrParameters) {
  std::vector<std::string> lines;
  platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
  useAdsUrl(baseUrl() + "/debug/echo");
  SlideDataModel::initWithDictionary(json("{}"))->makeAdRequest();
  useAdsUrl("");
  SlideDataModel::initWithDictionary(json(R"({"admarker":{"params":["a=1"]}})"))->makeAdRequest();
  // The sink refers to the local vector, so it has to be removed before the test returns;
  // otherwise a later log line would write to a destroyed object.
  platform::Log::setSink({});
  // Both are refused before anything is sent.
  EXPECT_TRUE(services().requests().empty());
  // One line per refused slide shows that both calls reached the check, which the empty request
  // list alone would not prove.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "skipping request, no logo"), 2);
}

}  // namespace
