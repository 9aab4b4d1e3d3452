// The page models against the in-process back end: layouts filtered to the kept module kinds, module
// replies put in place by id, rounds that complete also when modules fail, next pages one at a time,
// and the live schedule asked for from the stored local time.

#include "config/AppSettings.h"
#include "config/EspanolModel.h"
#include "config/MainModel.h"
#include "config/ScheduleUIViewDataModel.h"
#include "config/ServiceCallManager.h"
#include "config/ShowModel.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/TimeZone.h"
#include "testing/BackendFixture.h"
#include "testing/JsonText.h"

namespace {

using platform::Value;

// Marks an id with "*" when the module holds "tilegroup" or "slideshow" content, which a reply
// brings and a bare layout entry lacks. One comparison thus checks both the order and which
// modules were replaced: "featured-new" is still the layout's entry, "featured-shows*" is a reply.
std::vector<std::string> idsOf(const Value& modules) {
  std::vector<std::string> ids;
  for (const auto& m : modules) ids.push_back(platform::stringOr(m, "id") + (m.contains("tilegroup") || m.contains("slideshow") ? "*" : ""));
  return ids;
}

// Serves as delegate for three page models and appends what each callback delivers, so tests can
// check both the values and how often they came. layoutDataReadyWithStyle adds to layouts as well
// as styles, which lets a test wait on layouts whichever of the two callbacks its model uses.
struct PageRecorder : MainModelDelegate, ShowModelDelegate, EspanolModelDelegate {
  void layoutDataReady(const Value& modules) override { layouts.push_back(modules); }
  void layoutDataReadyWithStyle(const Value& modules, const Value& style) override {
    layouts.push_back(modules);
    styles.push_back(style);
  }
  void onAllModuleComponentsReady(const Value& modules) override { rounds.push_back(modules); }
  void onAllModuleComponentReady(const Value& modules) override { rounds.push_back(modules); }
  void setStyle(const Value& background) override { backgrounds.push_back(background); }
  void appendTilesToList(const Value& page) override { pages.push_back(page); }
  void onParsingServiceError() override { ++errors; }
  std::vector<Value> layouts, styles, rounds, backgrounds, pages;
  int errors = 0;
};

// Keeps entries and errors apart, since a schedule reply must end in exactly one of the two
// callbacks.
struct ScheduleRecorder : ScheduleModelDelegate {
  void layoutDataReady(const Value& modules) override { layouts.push_back(modules); }
  void scheduleModuleDataReady(const std::vector<std::shared_ptr<ScheduleTileData>>& e) override { entries.push_back(e); }
  void scheduleModuleError() override { ++errors; }
  std::vector<Value> layouts;
  std::vector<std::vector<std::shared_ptr<ScheduleTileData>>> entries;
  int errors = 0;
};

class PageModelsTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // The module address carries the placeholder %ID%, which the module's id replaces: a request
    // for "featured-new" arrives at /module/featured-new. The layout address has no placeholder,
    // as its page is chosen by the query.
    Value doc = {{"webServices",
                  {{"module", {{"url", baseUrl() + "/module/%ID%"}}}, {"layout", {{"url", baseUrl() + "/layout"}}}}}};
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(doc));
    recorder_ = std::make_shared<PageRecorder>();
  }
  static std::string q(const backend::RequestRecord& r, const std::string& key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? "<none>" : it->second;
  }
  std::shared_ptr<PageRecorder> recorder_;
};

// Two of the ten kept modules get no usable reply: "featured-new" meets a fault and the profile
// list is refused. The round must still be reported, with eight entries replaced and those two
// left as the layout had them.
TEST_F(PageModelsTest, MainModelRoundCompletesWhenAModuleFails) {
  auto model = MainModel::init();
  model->setMainModelDelegate(recorder_);
  model->getLayoutData("featured");
  ASSERT_TRUE(runUntil([&] { return !recorder_->layouts.empty(); }));
  // The background has already been delivered by the time the layout arrives, so no second wait is
  // needed.
  ASSERT_EQ(recorder_->backgrounds.size(), 1u);
  EXPECT_EQ(recorder_->backgrounds[0], "#1b2a6b");
  const Value kept = recorder_->layouts[0];
  EXPECT_EQ(idsOf(kept), (std::vector<std::string>{"featured-slideshow", "featured-new", "continue-watching",
                                                    "featured-shows", "featured-episodes", "featured-clips",
                                                    "featured-games", "featured-leaving", "featured-collections",
                                                    "featured-extras"}));

  // Set before the loop below sends the module requests, so that the request for this module meets
  // the fault.
  services().setFault("/module/featured-new", {backend::Fault::Status, 500});
  for (const auto& module : kept) {
    std::string id = platform::stringOr(module, "id");
    if (platform::stringOr(module, "type") == "profilelist") {
      // The viewer's own list is asked for at its link; without a token the service refuses it.
      model->getModuleDataForIdStartSizeRequestIdAuthorizationHeaderRequestProfileList(
          id, 0, 20, RequestId::kModule, std::nullopt, platform::stringOr(module, "link"));
    } else {
      model->getModuleDataForId(id);
    }
  }
  ASSERT_TRUE(runUntil([&] { return !recorder_->rounds.empty(); }));
  EXPECT_EQ(idsOf(recorder_->rounds[0]), (std::vector<std::string>{"featured-slideshow*", "featured-new",
                                                                   "continue-watching", "featured-shows*",
                                                                   "featured-episodes*", "featured-clips*",
                                                                   "featured-games*", "featured-leaving*",
                                                                   "featured-collections*", "featured-extras*"}))
      << "replies in layout order, the failed modules' entries left in place";
  // The profile list goes to its own link and not to the module address, and the refusal without a
  // token is not followed by a second attempt.
  EXPECT_EQ(requestsTo("/profile/history").size(), 1u);
  // The layout reply named its type "featured", and each module request repeats it.
  for (const auto& r : requestsTo("/module/")) EXPECT_EQ(q(r, "layouttype"), "featured") << r.path;

  // A reply without an id does not count.
  size_t before = model->componentCount();
  // The reply is handed straight to the model, so its effect can be checked at once without
  // running the event loop. The id is there but empty, which has to be treated like a missing one.
  model->onDataReadyResponseRequestId(net::ResponseObject::json(json(R"({"id":"","type":"tilegroup"})")),
                                      std::nullopt, RequestId::kModule);
  EXPECT_EQ(model->componentCount(), before);
}

// Follows one show page through layout, module replies, a further tile page and a second round on
// the same model. Later steps rely on the two modules kept from the first layout and on the single
// round and background recorded by then.
TEST_F(PageModelsTest, ShowModelLayoutPagesAndUnknownModules) {
  auto model = ShowModel::initWithShow("show-7");
  model->setTileType(4);
  model->setShowModelDelegate(std::static_pointer_cast<ShowModelDelegate>(recorder_));
  // The page's layout names two modules the back end serves (the data has no page for this id).
  backend::Fault page{backend::Fault::Body};
  page.body = R"({"type":"show","show":{"tracktitle":"Show Page"},"style":{"background":"#222244"},)"
              R"("modules":[{"type":"slideshow","id":"featured-slideshow"},{"type":"tilegroup","id":"featured-new"}]})";
  services().setFault("/layout", page);
  model->getLayoutData();
  ASSERT_TRUE(runUntil([&] { return !recorder_->layouts.empty(); }));
  auto layoutRequest = requestsTo("/layout").back();
  EXPECT_EQ(q(layoutRequest, "type"), "show");
  EXPECT_EQ(q(layoutRequest, "show"), "show-7");
  EXPECT_EQ(recorder_->styles[0].value("background", ""), "#222244");
  EXPECT_EQ(idsOf(recorder_->layouts[0]), (std::vector<std::string>{"featured-slideshow", "featured-new"}));

  // The whole layout entry is passed, not only its id, because the request also sends the module's
  // type. The size 4 gives start=0 and size=4 for the first page.
  for (const auto& module : recorder_->layouts[0]) model->getModuleDataForIdSize(module, 4);
  ASSERT_TRUE(runUntil([&] { return !recorder_->rounds.empty(); }));
  auto tilegroup = requestsTo("/module/featured-new").back();
  EXPECT_EQ(q(tilegroup, "start"), "0");
  EXPECT_EQ(q(tilegroup, "size"), "4");
  EXPECT_EQ(q(tilegroup, "type"), "tilegroup");
  EXPECT_EQ(q(tilegroup, "show"), "show-7");
  EXPECT_EQ(q(tilegroup, "layouttype"), "show");
  EXPECT_EQ(q(requestsTo("/module/featured-slideshow").back(), "type"), "slideshow");
  EXPECT_EQ(model->componentCount(), 0u) << "a completed round starts over";

  // One next-page request at a time.
  model->getNextTileGroupPageForModuleIdStartSize("featured-new", 4, 4);
  // This call comes while the first page request is still under way, so it is dropped and not
  // queued. Only two requests to this module are seen in the end: the one for the module and one
  // for the page.
  model->getNextTileGroupPageForModuleIdStartSize("featured-new", 4, 4);
  EXPECT_TRUE(model->isMakingRequest());
  ASSERT_TRUE(runUntil([&] { return !recorder_->pages.empty(); }));
  auto pages = requestsTo("/module/featured-new");
  ASSERT_EQ(pages.size(), 2u) << "the module request and one page request";
  EXPECT_EQ(q(pages.back(), "start"), "4");
  // Page requests leave out the layout type that the module requests above carry.
  EXPECT_EQ(q(pages.back(), "layouttype"), "<none>");
  // The flag is cleared once the page has arrived, which lets the next page be asked for.
  EXPECT_FALSE(model->isMakingRequest());

  // A module reply naming no kept module still answers its request, so the round completes.
  model->onDataReadyResponseRequestId(net::ResponseObject::json(json(R"({"id":"stranger"})")), std::nullopt,
                                      RequestId::kModule);
  // The count restarted at 0 after the first round. The unknown module makes it 1 and this reply
  // makes it 2, which equals the two kept modules, so a second round is reported.
  model->onDataReadyResponseRequestId(net::ResponseObject::json(json(R"({"id":"featured-new","type":"tilegroup"})")),
                                      std::nullopt, RequestId::kModule);
  EXPECT_EQ(recorder_->rounds.size(), 2u);

  // An empty background sets no style, and the layout still follows.
  model->onDataReadyResponseRequestId(
      net::ResponseObject::json(json(R"({"style":{"background":""},"modules":[],"show":{"tracktitle":"TT"}})")),
      std::nullopt, RequestId::kLayout);
  // Still only the background of the first layout, while the layouts go from one to two even
  // though the new one has no modules.
  EXPECT_EQ(recorder_->backgrounds.size(), 1u);
  EXPECT_EQ(recorder_->layouts.size(), 2u);
  EXPECT_EQ(model->trackTitle(), "TT");
}

// A failed layout request reaches the screen in two ways: as an error and as an empty module list,
// so that the page shows no modules.
TEST_F(PageModelsTest, ShowModelFailureEmptiesThePage) {
  auto model = ShowModel::initWithShow("c-1");
  model->setShowModelDelegate(std::static_pointer_cast<ShowModelDelegate>(recorder_));
  services().setFault("/layout", {backend::Fault::Status, 500});
  model->getLayoutData();
  ASSERT_TRUE(runUntil([&] { return recorder_->errors > 0; }));
  // The id "c-1" is sent as "collection", whereas "show-7" in the test before goes out as "show".
  EXPECT_EQ(q(requestsTo("/layout").back(), "collection"), "c-1");
  // An ASSERT, because reading layouts[0] below needs an element; the test stops here if none
  // came.
  ASSERT_EQ(recorder_->layouts.size(), 1u);
  EXPECT_TRUE(recorder_->layouts[0].empty());
}

// The Spanish page works with the same kind of rounds, but its calls take no size, so the sizes
// checked here come from the model itself.
TEST_F(PageModelsTest, EspanolPagesAndFailures) {
  auto model = EspanolModel::init();
  model->setEspanolModelDelegate(std::static_pointer_cast<EspanolModelDelegate>(recorder_));
  model->getLayoutData("en_espanol");
  ASSERT_TRUE(runUntil([&] { return !recorder_->layouts.empty(); }));
  services().setFault("/module/featured-slideshow", {backend::Fault::Status, 503});
  for (const auto& module : recorder_->layouts[0]) model->getModuleDataForId(module);
  ASSERT_TRUE(runUntil([&] { return !recorder_->rounds.empty(); })) << "a failed module must not stall the round";
  EXPECT_EQ(idsOf(recorder_->rounds[0]),
            (std::vector<std::string>{"featured-slideshow", "espanol-episodios*", "espanol-series*", "espanol-cortos*"}));
  // The first page starts at 0 and has 5 tiles; the next-page request further down starts at 5 and
  // asks for 6.
  auto first = requestsTo("/module/espanol-episodios").back();
  EXPECT_EQ(q(first, "start"), "0");
  EXPECT_EQ(q(first, "size"), "5");
  EXPECT_EQ(q(first, "layouttype"), "en_espanol");

  model->getNextTileGroupPageForModuleIdWithStart("espanol-episodios", 5);
  // Dropped like the repeated call on the show page, which is why two requests in total are
  // expected for this module.
  model->getNextTileGroupPageForModuleIdWithStart("espanol-episodios", 5);
  ASSERT_TRUE(runUntil([&] { return !recorder_->pages.empty(); }));
  auto pages = requestsTo("/module/espanol-episodios");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(q(pages.back(), "start"), "5");
  EXPECT_EQ(q(pages.back(), "size"), "6");

  services().setFault("/layout", {backend::Fault::Status, 500});
  model->getLayoutData("en_espanol");
  ASSERT_TRUE(runUntil([&] { return recorder_->errors > 0; })) << "a failed layout is reported";
}

// The query is worked out from the time text alone, so these cases need no request. Text that
// cannot be read as a time gives an empty query, which adds nothing to the request.
TEST_F(PageModelsTest, ScheduleQueryFromLocalTime) {
  // New York is at -0400 in June, yet the cases expect -0500 and +0100. This shows that the offset
  // comes from the text and not from the device's zone.
  platform::TimeZone::setDefaultZone(*platform::TimeZone::withName("America/New_York"));
  // The start falls back to a half-hour mark: minute 30 still counts to the first half, so 10:30
  // gives 1000, while 10:31 gives 1030 and 23:59 gives 2330. The end is the same clock time one
  // day later. The plus sign is written as %2b because a bare "+" in a query can be read as a
  // space.
  struct Case {
    const char* time;
    const char* query;
  } cases[] = {
      {"Mon, 01 Jun 2026 10:30:00 -0500", "&starttime=20260601-1000&endtime=20260602-1000&offset=-0500"},
      {"Mon, 01 Jun 2026 10:31:00 -0500", "&starttime=20260601-1030&endtime=20260602-1030&offset=-0500"},
      {"Mon, 01 Jun 2026 23:59:59+0100", "&starttime=20260601-2330&endtime=20260602-2330&offset=%2b0100"},
      {"garbage", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ScheduleUIViewDataModel::scheduleQueryForTime(c.time), c.query) << c.time;
  // The default zone is shared by the whole process, so it must be put back for later tests. The
  // checks above are EXPECTs, which do not leave the test early, so this line is reached even when
  // one of them fails.
  platform::TimeZone::resetDefaultZone();
}

TEST_F(PageModelsTest, LiveScheduleRound) {
  // Stored before the schedule is asked for, since the request takes its time window from this
  // value: 08:45 falls back to 08:30, and the window ends at 08:30 the next day.
  AppSettings::setGeoLocationData(json(R"({"user":{"time":"Mon, 01 Jun 2026 08:45:00 -0400"}})"));
  auto model = ScheduleUIViewDataModel::init();
  auto screen = std::make_shared<ScheduleRecorder>();
  model->setScheduleViewDelegate(screen);
  model->getLayoutData();
  ASSERT_TRUE(runUntil([&] { return !screen->layouts.empty(); }));
  ASSERT_EQ(screen->layouts[0].size(), 1u);
  model->getModuleDataForIdWithType("live-schedule", "schedule");
  // The wait also ends on an error, so a failure shows up at the next check and does not use up
  // the whole waiting time.
  ASSERT_TRUE(runUntil([&] { return !screen->entries.empty() || screen->errors; }));
  ASSERT_EQ(screen->entries.size(), 1u);
  EXPECT_FALSE(screen->entries[0].empty());
  auto request = requestsTo("/module/live-schedule").back();
  EXPECT_EQ(q(request, "starttime"), "20260601-0830");
  EXPECT_EQ(q(request, "endtime"), "20260602-0830");
  EXPECT_EQ(q(request, "offset"), "-0400");
  EXPECT_EQ(q(request, "layouttype"), "live");

  // An empty schedule and a module of another kind are errors for the screen; so is a failed request.
  auto deliver = [&](const char* reply) {
    // Replies are given to the model directly, as module replies, so both error cases are decided
    // before the count is checked.
    model->onDataReadyResponseRequestId(net::ResponseObject::json(json(reply)), std::nullopt, RequestId::kModule);
  };
  deliver(R"({"type":"schedule","tilegroup":{"tiles":{"tile":[]}}})");
  deliver(R"({"type":"tilegroup"})");
  EXPECT_EQ(screen->errors, 2);
  services().setFault("/module/live-schedule", {backend::Fault::Status, 500});
  model->getModuleDataForIdWithType("live-schedule", "schedule");
  // The two delivered replies have made the count 2, so exactly one more error must come from the
  // failed request.
  ASSERT_TRUE(runUntil([&] { return screen->errors == 3; }));

  // The model does not keep its screen alive.
  std::weak_ptr<ScheduleRecorder> weakScreen = screen;
  // Drops the test's own reference. If the model held the screen strongly, the weak pointer would
  // not expire.
  screen.reset();
  EXPECT_TRUE(weakScreen.expired());
}

// Show and Spanish models must both forget the answers of an earlier layout. Both report to the
// same recorder, so the single check at the end covers them together.
TEST_F(PageModelsTest, ANewLayoutStartsANewRound) {
  auto show = ShowModel::initWithShow("s");
  show->setShowModelDelegate(std::static_pointer_cast<ShowModelDelegate>(recorder_));
  auto espanol = EspanolModel::init();
  espanol->setEspanolModelDelegate(std::static_pointer_cast<EspanolModelDelegate>(recorder_));
  // Two modules are kept, and only "a" ever answers, so neither round can rightly complete.
  const Value layout = json(R"({"type":"x","modules":[{"type":"tilegroup","id":"a"},{"type":"slideshow","id":"b"}]})");
  const Value reply = json(R"({"id":"a","type":"tilegroup"})");
  // The models are driven through their common base, and the virtual reply handler picks each
  // model's own behaviour.
  for (const std::shared_ptr<PageLayoutModel>& model : {std::shared_ptr<PageLayoutModel>(show),
                                                        std::shared_ptr<PageLayoutModel>(espanol)}) {
    model->onDataReadyResponseRequestId(net::ResponseObject::json(layout), std::nullopt, RequestId::kLayout);
    model->onDataReadyResponseRequestId(net::ResponseObject::json(reply), std::nullopt, RequestId::kModule);
    // The screen reloads before module "b" answers.
    model->onDataReadyResponseRequestId(net::ResponseObject::json(layout), std::nullopt, RequestId::kLayout);
    model->onDataReadyResponseRequestId(net::ResponseObject::json(reply), std::nullopt, RequestId::kModule);
    // The count runs 1 after the first reply, 0 after the new layout and 1 again now. Without the
    // restart it would be 2, equal to the two kept modules, and the round would be reported
    // although "b" is missing.
    EXPECT_EQ(model->componentCount(), 1u);
  }
  EXPECT_TRUE(recorder_->rounds.empty());
}

}  // namespace
