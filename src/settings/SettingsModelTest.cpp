// The settings tab's data: the support document read into help topics, inquiry options and the ticket
// template (a table of documents), and the three requests against the in-process back end.

#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "settings/SettingsModel.h"
#include "testing/BackendFixture.h"

namespace {

using platform::Value;

// Takes the screen's place and keeps replies, request failures and parse errors apart, so a test
// can tell in which of these ways a request ended.
struct Recorder : BaseDataModelDelegate {
  void onDataReadyResponseRequestId(const net::ResponseObject& data, const std::optional<platform::HttpUrlResponse>&,
                                    ServiceRequestId requestId) override {
    // A reply without JSON is recorded as null, so it still counts as a reply.
    replies.emplace_back(requestId, data.json() ? *data.json() : Value());
  }
  void onParsingServiceError() override { ++parseErrors; }
  void onRequestFailedWithRequestId(const platform::Error&, ServiceRequestId requestId) override {
    failures.push_back(requestId);
  }
  std::vector<std::pair<ServiceRequestId, Value>> replies;
  std::vector<ServiceRequestId> failures;
  int parseErrors = 0;
};

// The topics are inserted as given, so an empty string makes an issue that has no topics element
// at all.
std::string issue(const std::string& title, const std::string& topics) {
  return "<issue><title><![CDATA[" + title + "]]></title>" + topics + "</issue>";
}
// In CDATA, markup such as <p> and references such as &#8482; reach the model as written instead
// of being read as XML.
std::string topic(const std::string& title, const std::string& desc) {
  return "<topic><title><![CDATA[" + title + "]]></title><desc><![CDATA[" + desc + "]]></desc></topic>";
}

class SettingsModelTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    fresh();
  }
  // Called again for every document of the table, so the counters start at zero and no ticket or
  // help topic of the previous document is left in the model.
  void fresh() {
    recorder_ = std::make_shared<Recorder>();
    model_ = SettingsModel::init();
    model_->setDelegate(recorder_);
  }
  // Parsing is synchronous: when this returns, the recorder already holds the reply or the parse
  // error, and neither a back end nor waiting is needed.
  void read(const std::string& document) {
    model_->readSupportDocument(net::XmlReader::initWithData(platform::Bytes(document.begin(), document.end())));
  }
  std::shared_ptr<Recorder> recorder_;
  std::shared_ptr<SettingsModel> model_;
};

// Compares the whole object handed to the delegate, so an extra key, a lost entry or a changed
// order fails as well as a wrong text.
TEST_F(SettingsModelTest, SupportDocumentsAreReadIntoTheThreeStructures) {
  // The model puts this entry before the document's own options, so it leads every expected option
  // list.
  const Value issueOnly = {{"id", ""}, {"title", "Issue"}};
  struct Case {
    const char* name;
    std::string document;
    Value expected;  // the structures handed to the screen; null: a parse error and no structures
  } cases[] = {
      {"a whole document, in document order",
       "<support><help>" +
           issue("Watching&#8482; on TV", "<topics>" + topic("Why a lock?", "<p>Sign in.</p>") +
                                              topic("Trademark&#8482; here", "stays&#8482;") + "</topics>") +
           issue("Live", "<topics>" + topic("Which channel?", "Yours.") + "</topics>") +
           "</help><options><option value=\"a\">First</option><option value=\"\">Second &amp; last</option></options>"
           "<ticket>{\"comment\":\"%COMMENT%\",\n \"brand\":\"Tom &amp; Co\"}</ticket></support>",
       {{"TicketTemplate", "{\"comment\":\"%COMMENT%\",\n \"brand\":\"Tom & Co\"}"},
        {"HelpTopics",
         {{{"title", "Watching\u2122 on TV"},
           {"topics",
            {{{"title", "Why a lock?"}, {"description", "<p>Sign in.</p>"}},
             {{"title", "Trademark&#8482; here"}, {"description", "stays&#8482;"}}}}},
          {{"title", "Live"}, {"topics", {{{"title", "Which channel?"}, {"description", "Yours."}}}}}}},
        {"SupportOptions", {issueOnly, {{"id", "a"}, {"title", "First"}}, {{"id", ""}, {"title", "Second & last"}}}}}},
      {"help without issues, no options",
       "<s><help></help><ticket>T</ticket></s>",
       {{"TicketTemplate", "T"}, {"HelpTopics", Value::array()}, {"SupportOptions", {issueOnly}}}},
      {"namespaced elements are read by their local names; CDATA trimmed at both ends only",
       "<x:s xmlns:x=\"urn:s\"><x:help><x:issue><x:title><![CDATA[\n  Two  words \n]]></x:title></x:issue></x:help>"
       "<x:ticket>T</x:ticket></x:s>",
       {{"TicketTemplate", "T"}, {"HelpTopics", {{{"title", "Two  words"}}}}, {"SupportOptions", {issueOnly}}}},
      {"a title or answer without CDATA is its own text, never an earlier section's; an issue without topics "
       "has none",
       "<s><help>" + issue("Only", "") +
           "<issue><title><![CDATA[Q]]></title><topics><topic><title> plain &amp; simple </title>"
           "<desc/></topic><topic><title/><desc><![CDATA[A]]></desc></topic></topics></issue>"
           "</help><ticket>T</ticket></s>",
       {{"TicketTemplate", "T"},
        {"HelpTopics",
         {{{"title", "Only"}},
          {{"title", "Q"},
           {"topics", {{{"title", "plain & simple"}, {"description", ""}}, {{"title", ""}, {"description", "A"}}}}}}},
        {"SupportOptions", {issueOnly}}}},
      {"two tickets: the last wins", "<s><help/><ticket>one</ticket><ticket>two</ticket></s>",
       {{"TicketTemplate", "two"}, {"HelpTopics", Value::array()}, {"SupportOptions", {issueOnly}}}},
      {"no ticket", "<s><help>" + issue("A", "") + "</help></s>", Value()},
      {"no help", "<s><ticket>T</ticket></s>", Value()},
      {"an option without a value", "<s><help/><option>Any</option><ticket>T</ticket></s>", Value()},
      {"a title before any CDATA section", "<s><help><issue><title>plain</title></issue></help><ticket>T</ticket></s>",
       {{"TicketTemplate", "T"}, {"HelpTopics", {{{"title", "plain"}}}}, {"SupportOptions", {issueOnly}}}},
      {"not well formed", "<s><help><issue></help><ticket>T</ticket></s>", Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    read(c.document);
    if (c.expected.is_null()) {
      // Exactly one error is expected. A stopped parse is reported by readSupportDocument() and an
      // incomplete document by the end callback, and the two must not both speak for one document.
      EXPECT_EQ(recorder_->parseErrors, 1);
      EXPECT_TRUE(recorder_->replies.empty());
      continue;
    }
    EXPECT_EQ(recorder_->parseErrors, 0);
    ASSERT_EQ(recorder_->replies.size(), 1u);
    EXPECT_EQ(recorder_->replies[0].first, RequestId::kUtilsSupport);
    EXPECT_EQ(recorder_->replies[0].second, c.expected);
    // The model keeps the same structures it handed on, for screens that are opened after the
    // reply.
    EXPECT_EQ(model_->parsedData(), c.expected);
  }
}

// The document has a help topic and an option but no ticket, so its end is an error while the
// getters still return what was gathered on the way.
TEST_F(SettingsModelTest, WhatWasReadStaysWhenTheDocumentEndFails) {
  read("<s><help>" + issue("Kept", "") + "</help><option value=\"o\">Opt</option></s>");
  EXPECT_EQ(recorder_->parseErrors, 1);
  EXPECT_EQ(model_->helpTopics(), (Value{{{"title", "Kept"}}}));
  // The fixed "Issue" entry and the document's one option make two.
  EXPECT_EQ(model_->supportOptions().size(), 2u);
  EXPECT_FALSE(model_->ticketTemplate().has_value());
}

TEST_F(SettingsModelTest, LayoutMenuModuleAndSupportDocumentFromTheService) {
  // The configuration comes first, because the model takes the addresses of its requests from
  // ServiceCallManager.
  ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
  // Both requests are started before either is waited for, as the screen does at start-up. This
  // also checks that the XML session and the JSON session leave each other's replies alone.
  model_->requestUtilsSupport();
  model_->getLayoutData();
  ASSERT_TRUE(runUntil([&] { return recorder_->replies.size() == 2; }));

  Value support, layout;
  // The two replies may arrive in either order, so they are told apart by request id and not by
  // position.
  for (const auto& [id, reply] : recorder_->replies) (id == RequestId::kUtilsSupport ? support : layout) = reply;
  ASSERT_TRUE(support.is_object()) << "the support document arrived and was read";
  EXPECT_FALSE(support["HelpTopics"].empty());
  EXPECT_EQ(support["SupportOptions"][0], (Value{{"id", ""}, {"title", "Issue"}}));
  EXPECT_NE(support["TicketTemplate"].get<std::string>().find("%COMMENT%"), std::string::npos);
  EXPECT_EQ(support["HelpTopics"][0]["title"], "Watching on Zelvor\u2122") << "the brand's title, the mark made a sign";

  // The menu's module id is taken from the layout reply, the same path the settings screen
  // follows.
  auto submenu = model_->filteredModulesFromPresentationForType(layout, "submenu");
  ASSERT_EQ(submenu.size(), 1u);
  model_->getModuleDataForId(platform::stringOr(submenu[0], "id"));
  ASSERT_TRUE(runUntil([&] { return recorder_->replies.size() == 3; }));
  // Two replies were in before the module was requested, so the menu is the third, at index 2.
  const Value& menu = recorder_->replies[2].second;
  EXPECT_EQ(recorder_->replies[2].first, RequestId::kModule);
  ASSERT_TRUE(menu["menu"]["item"].is_array());
  std::vector<std::string> types;
  for (const auto& item : menu["menu"]["item"]) types.push_back(item["link"]["type"].get<std::string>());
  // The order is that of the rows on the screen, and these are the six types its row selection
  // handles.
  EXPECT_EQ(types, (std::vector<std::string>{"profile", "help", "feedback", "quality", "terms", "privacy"}));

  // Looks at the request as the back end received it: the layout type in the query and the Accept
  // header, both added by getModuleDataForId().
  auto modules = requestsTo("/module/");
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].query.find("layouttype")->second, "settings");
  EXPECT_EQ(modules[0].headers.find("Accept")->second, "application/json");
}

// An HTTP error has to come through onRequestFailedWithRequestId() with the support request's id,
// since the screen uses that id to choose between the help's error and the menu's.
TEST_F(SettingsModelTest, AFailedSupportRequestReachesTheDelegateAsAFailure) {
  ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
  // The fault is set before the request is made, so the first answer already carries status 500.
  services().setFault("/support", {backend::Fault::Status, 500});
  model_->requestUtilsSupport();
  ASSERT_TRUE(runUntil([&] { return !recorder_->failures.empty(); }));
  EXPECT_EQ(recorder_->failures, (std::vector<ServiceRequestId>{RequestId::kUtilsSupport}));
  // A failed request must not also deliver structures.
  EXPECT_TRUE(recorder_->replies.empty());
}

}  // namespace
