// The feedback form: the five checks, the ticket that reaches the service with the viewer's words intact,
// the "Feedback Sent" dialog and its timer, the inactive-application hold and a failed send.

#include "settings/FeedbackViewController.h"

#include "config/ServiceCallManager.h"
#include "platform/clients/RMQConfiguration.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "settings/CustomTextField.h"
#include "shell/AppDelegate.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Each placeholder stands between JSON quotes, so a value with a quotation mark in it would end
// its string early unless the form escapes it while filling the template.
constexpr const char* kTemplate = R"({"comment":"%COMMENT%","email":"%EMAIL%","issue":"%ISSUE_ID%"})";

// Every test starts with a form pushed above a plain root controller in a key window. Tests move
// time on with advance and runUntil, so timers and replies come at known points.
class FeedbackViewControllerTest : public BackendTest {
 protected:
  // The base fixture goes first because the served configuration comes from it. The manager has
  // its configuration and the window is key before the form opens, since the tests send tickets
  // and raise the keyboard from that form.
  void SetUp() override {
    BackendTest::SetUp();
    ServiceCallManager::instance()->setConfig(clients::RMQConfiguration::fromDocument(servedConfiguration()));
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    nav = ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    open(kTemplate);
  }
  // A dialog left up by a test is dismissed first and given two seconds to go while its
  // controllers still exist; the form, the stack and the window are released after that, before
  // the base fixture shuts down.
  void TearDown() override {
    if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);
    advance(2);
    form.reset();
    nav.reset();
    window.reset();
    BackendTest::TearDown();
  }
  // Replaces the fixture's form with a new one on top of the stack. Passing nullopt makes a form
  // that can run its checks but has nothing to send. The layout pass at the end gives the views
  // real frames for the tests that compare positions.
  void open(std::optional<std::string> ticketTemplate) {
    form = std::make_shared<FeedbackViewController>();
    form->setHeaderTitle("Send Feedback");
    // Row 0, with its empty id, is the placeholder that counts as no choice; row 1 is the one real
    // choice, which the tests expect back as option 1 and as the issue "playback".
    form->setInquiryOptions(platform::Value::array({{{"id", ""}, {"title", "Issue"}},
                                                    {{"id", "playback"}, {"title", "Video playback"}}}));
    form->setTicketTemplate(std::move(ticketTemplate));
    nav->pushViewControllerAnimated(form, false);
    advance(1);
    window->layoutIfNeeded();
  }
  // The handler is called by hand after the date is set from code, in place of a viewer turning
  // the picker. A negative daysBack moves the birthday forward: (13, -1) gives thirteen years ago
  // tomorrow, so the viewer is still twelve. The day may run past the month's end, which is left
  // to dateFromComponents to carry over.
  void pickBirthday(int yearsBack, int daysBack = 0) {
    auto calendar = platform::Calendar::current();
    auto c = calendar.components(platform::Date::now());
    c.year -= yearsBack;
    c.day -= daysBack;
    form->birthdayPicker()->setDate(*calendar.dateFromComponents(c));
    form->onValueChanged(*form->birthdayPicker());
  }
  void fillValid() {
    form->pickerViewDidSelectRowInComponent(*form->inquiryPicker(), 1, 0);
    pickBirthday(30);
    form->emailTextField()->setText("viewer@home.org");
    form->confirmTextField()->setText("viewer@home.org");
    // The quotation marks test the JSON escaping. The literal %EMAIL% tests the filling order:
    // replacing placeholders one after another, comment first, would put the address into the
    // viewer's own words.
    form->feedbackTextView()->setText("It froze, \"twice\" at 100% %EMAIL%");
  }
  // The messages showing, in check order.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    // The order of this table is the order of the names returned, so tests can compare whole
    // lists. The "send" label comes last because it reports on sending, not on an entry.
    const std::pair<const char*, std::shared_ptr<ui::Label>> labels[] = {
        {"type", form->typeErrorLabel()},       {"birthday", form->birthdayErrorLabel()},
        {"email", form->emailErrorLabel()},     {"confirm", form->confirmErrorLabel()},
        {"message", form->feedbackErrorLabel()}, {"send", form->sendErrorLabel()}};
    for (const auto& [name, label] : labels)
      if (!label->isHidden()) out.push_back(name);
    return out;
  }
  // The fixture keeps its own pointer to the form, so this turns false once the form has left the
  // stack while its state can still be read.
  bool formShown() const { return nav->topViewController() == form; }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<FeedbackViewController> form;
};

using Names = std::vector<std::string>;

TEST_F(FeedbackViewControllerTest, EachCheckFailsAloneAndShowsItsMessage) {
  form->onSendPressed();
  // Straight after opening: no choice, today's birthday, and empty e-mail and message (two empty texts match).
  EXPECT_EQ(errors(), (Names{"type", "birthday", "email", "message"}));

  // Each case spoils a form that was valid until then, so the expected list shows that one failing
  // entry does not set off the messages of the others.
  struct Case {
    const char* name;
    std::function<void(FeedbackViewController&)> spoil;
    Names expected;
  } cases[] = {
      {"the placeholder row", [](auto& f) { f.pickerViewDidSelectRowInComponent(*f.inquiryPicker(), 0, 0); },
       {"type"}},
      {"one day short of 13", [this](auto&) { pickBirthday(13, -1); }, {"birthday"}},
      {"a blank after the e-mail", [](auto& f) {
         // Both fields get the same trailing blank; otherwise the confirmation would fail as well
         // and hide which check caught it.
         f.emailTextField()->setText("viewer@home.org ");
         f.confirmTextField()->setText("viewer@home.org ");
       }, {"email"}},
      {"confirmation in other case", [](auto& f) { f.confirmTextField()->setText("VIEWER@home.org"); },
       {"confirm"}},
      {"no message", [](auto& f) { f.feedbackTextView()->setText(""); }, {"message"}},
      {"exactly 13 years and a message of spaces", [this](auto& f) {
         // These are the limits on the passing side: thirteen years to the day is old enough, and
         // three spaces count as a message.
         pickBirthday(13);
         f.feedbackTextView()->setText("   ");
       }, {"send"}},  // all pass; the form without a template says it cannot send
  };
  // The form opened by SetUp has a template, so it is taken off the stack before the loop pushes
  // its own forms without one.
  form.reset();
  nav->popViewControllerAnimated(false);
  advance(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(std::nullopt);
    fillValid();
    c.spoil(*form);
    form->onSendPressed();
    EXPECT_EQ(errors(), c.expected);
    nav->popViewControllerAnimated(false);
    advance(1);
  }
  // Nothing went out without a template.
  advance(1);
  EXPECT_TRUE(requestsTo("/support/ticket").empty());
}

// Follows one ticket from the button to the stored request, then lets the dialog run out untouched
// to see both it and the form go.
TEST_F(FeedbackViewControllerTest, TicketReachesTheServiceThenTheDialogClosesItselfAndTheFormLeaves) {
  fillValid();
  const std::string comment = form->feedbackTextView()->text();
  form->onSendPressed();
  EXPECT_EQ(errors(), Names{});
  // The button stays off while the ticket is under way, so a second press cannot send the same
  // message twice.
  EXPECT_FALSE(form->sendButton()->isUserInteractionEnabled());
  ASSERT_TRUE(runUntil([&] { return form->alert() != nullptr; }, 20));
  advance(1);
  auto tickets = services().tickets();
  ASSERT_EQ(tickets.size(), 1u);
  // The whole ticket is compared, so extra or missing keys fail too. The issue is the option's id,
  // not the title the viewer saw.
  EXPECT_EQ(tickets[0]["ticket"], (platform::Value{{"comment", comment}, {"email", "viewer@home.org"},
                                                   {"issue", "playback"}}));
  auto alert = UniversalAlert::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Feedback Sent");
  // The form stays beneath its dialog until the dialog closes; the wait below covers the full time
  // without a tap.
  EXPECT_TRUE(formShown());
  advance(FeedbackViewController::kDialogSeconds);
  EXPECT_FALSE(UniversalAlert::visibleAlert());
  EXPECT_FALSE(formShown());
}

TEST_F(FeedbackViewControllerTest, DialogCases) {
  // The reply handler is called directly with an empty response, so a case decides the exact
  // moment the answer arrives and no request is involved.
  auto reply = [this] { form->onDataReadyResponseRequestId(net::ResponseObject{}, std::nullopt, 14); };
  struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"Continue before the timer", [&] {
         reply();
         advance(1);
         auto alert = UniversalAlert::visibleAlert();
         ASSERT_TRUE(alert);
         alert->tapAction(alert->actions().front());
         advance(1);
         EXPECT_FALSE(formShown());
         // The timer must be gone after the tap, or it could fire later for a form that has
         // already left.
         EXPECT_FALSE(form->dismissTimer());
       }},
      {"another alert already up", [&] {
         UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
             std::string("Other"), std::string("up first"), std::string("OK"), std::nullopt, {}, nullptr);
         advance(1);
         reply();
         // With another alert up the form shows none of its own and must leave that one alone, but
         // the timer still has to take the form away.
         EXPECT_FALSE(form->alert());
         advance(FeedbackViewController::kDialogSeconds);
         EXPECT_FALSE(formShown()) << "the form leaves after the timer even without its dialog";
         EXPECT_EQ(UniversalAlert::visibleAlert()->title(), "Other");
       }},
      {"reply while inactive", [&] {
         auto center = platform::NotificationCenter::defaultCenter();
         center->post(kAppWillResignActive);
         reply();
         // The reply is remembered in this flag instead of being shown, and the return to the
         // active state below brings the dialog up.
         EXPECT_TRUE(form->shouldHandleDialog());
         EXPECT_FALSE(form->alert());
         // Time passing while inactive does not take the form away; it leaves within
         // kDialogSeconds of the return.
         advance(10);
         EXPECT_TRUE(formShown());
         center->post(kAppDidBecomeActive);
         EXPECT_TRUE(form->alert());
         EXPECT_FALSE(form->isAppInactive());
         advance(FeedbackViewController::kDialogSeconds);
         EXPECT_FALSE(formShown());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    // An alert left over from one case, such as "Other", would keep the next form from showing its
    // own dialog, so it is cleared before a fresh form opens.
    if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);
    advance(2);
    nav->popToRootViewControllerAnimated(false);
    open(kTemplate);
  }
}

// After a refused ticket the viewer must be able to press again without typing anything twice, so
// the test checks the entries one by one and then sends them unchanged.
TEST_F(FeedbackViewControllerTest, FailedSendGivesTheButtonBackAndKeepsTheEntries) {
  services().setFault("/support/ticket", {backend::Fault::Status, 500});
  fillValid();
  const std::string comment = form->feedbackTextView()->text();
  form->onSendPressed();
  ASSERT_TRUE(runUntil([&] { return !form->sendErrorLabel()->isHidden(); }, 20));
  EXPECT_EQ(errors(), Names{"send"});
  EXPECT_TRUE(form->sendButton()->isUserInteractionEnabled());
  EXPECT_EQ(form->feedbackTextView()->text(), comment);
  EXPECT_EQ(form->emailTextField()->text(), "viewer@home.org");
  EXPECT_EQ(form->confirmTextField()->text(), "viewer@home.org");
  EXPECT_EQ(form->selectedOption(), 1);
  EXPECT_TRUE(formShown());
  // Any dialog raised by the failure is cleared, so that it cannot stand in the way of the one
  // awaited after the second press.
  if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);
  advance(2);

  // The same form sends once the service answers again.
  services().setFault("/support/ticket", {});
  form->onSendPressed();
  ASSERT_TRUE(runUntil([&] { return form->alert() != nullptr; }, 20));
  // One ticket after two presses: the refused attempt left nothing stored.
  EXPECT_EQ(services().tickets().size(), 1u);
}

TEST_F(FeedbackViewControllerTest, EditedEntryMovesAboveTheKeyboardAndATapBesideItPutsTheKeyboardAway) {
  ui::EventInjector input;
  // Taken before the keyboard appears, as the resting place the form must return to exactly. A
  // smaller y means the form has moved up.
  const double origin = form->view()->frame().y();
  // A low entry lifts the form; one near the top moves it less; never lower than where it stood.
  input.tapView(form->confirmTextField());
  ASSERT_TRUE(form->confirmTextField()->isFirstResponder());
  advance(1);
  const double liftedLow = form->view()->frame().y();
  EXPECT_LT(liftedLow, origin);
  form->tapResponse();  // a tap beside the entries
  advance(1);
  EXPECT_FALSE(form->confirmTextField()->isFirstResponder());
  EXPECT_EQ(form->view()->frame().y(), origin);
  input.tapView(form->typeInquiryTextField());
  ASSERT_TRUE(form->typeInquiryTextField()->isFirstResponder());
  // This entry is filled from the picker, which takes the place of the keys, so the form has to
  // make room for it as well.
  EXPECT_EQ(ui::Keyboard::keyboardViewInWindow(*window)->inputView(), form->inquiryPicker());
  advance(1);
  EXPECT_LE(form->view()->frame().y(), origin);
  // With an origin of 0 and a low lift of -120, for example, the high entry must leave the form
  // above -120 and at most at 0.
  EXPECT_GT(form->view()->frame().y(), liftedLow);

  form->tapResponse();
  advance(1);
  EXPECT_FALSE(form->typeInquiryTextField()->isFirstResponder());
  EXPECT_EQ(form->view()->frame().y(), origin);
}

TEST_F(FeedbackViewControllerTest, AMessageIsKeptToWhatTheTicketServiceTakesAndAlwaysSendsAsJson) {
  const size_t limit = FeedbackViewController::kMaxMessageCharacters;
  // Ordinary writing: words, spaces, punctuation and a line break now and then.
  auto words = [](size_t n) {
    std::string out;
    const std::string sentence = "The episode froze twice, then played on. Thanks!\n";
    while (out.size() < n) out += sentence;
    // The sentence is plain ASCII, so cutting at n bytes also gives exactly n characters and never
    // splits one.
    return out.substr(0, n);
  };
  struct Case {
    const char* name;
    // The middle case pastes a lone byte that is not valid UTF-8. It comes back as the three-byte
    // replacement character but counts as one, so "caf", the mark and " ok" make 7 characters and
    // limit - 7 remain.
    std::string pasted, sent, left;
  } cases[] = {
      {"a huge paste is cut to the limit", words(100000), words(limit), "0 characters left"},
      {"stray bytes are mended", "caf\xe9 ok", "caf\xef\xbf\xbd ok", std::to_string(limit - 7) + " characters left"},
      {"one character short of the limit", std::string(limit - 1, 'a'), std::string(limit - 1, 'a'),
       "1 character left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Tickets add up over the cases, so each case compares with the count it started from.
    const size_t sentBefore = services().tickets().size();
    fillValid();
    form->feedbackTextView()->setText("");
    EXPECT_EQ(form->messageCountLabel()->text(), std::to_string(limit) + " characters left");
    form->feedbackTextView()->insertText(c.pasted);
    EXPECT_EQ(form->feedbackTextView()->text(), c.sent);
    EXPECT_EQ(form->messageCountLabel()->text(), c.left);
    form->onSendPressed();
    // Waiting for either outcome lets a refusal fail on the next line with the form's own message
    // instead of running out the time.
    ASSERT_TRUE(runUntil([&] { return form->alert() != nullptr || !form->sendErrorLabel()->isHidden(); }, 20));
    EXPECT_EQ(errors(), Names{}) << form->sendErrorLabel()->text();
    auto tickets = services().tickets();
    ASSERT_EQ(tickets.size(), sentBefore + 1);
    EXPECT_EQ(tickets.back()["ticket"]["comment"], c.sent);
    if (auto alert = UniversalAlert::visibleAlert()) alert->dismissViewControllerAnimatedCompletion(false, nullptr);
    advance(2);
    nav->popToRootViewControllerAnimated(false);
    open(kTemplate);
  }

  // A message the service would refuse (here of characters that encode wide) is not posted: the form says why.
  fillValid();
  std::string wide;
  // Each of these takes four bytes but counts as one character, so the text fills the limit
  // exactly and is kept whole while holding four times as many bytes.
  for (size_t i = 0; i < limit; ++i) wide += "\xf0\x9f\x98\x80";
  form->feedbackTextView()->setText("");
  form->feedbackTextView()->insertText(wide);
  ASSERT_EQ(form->feedbackTextView()->text(), wide);
  // The posts of the cases above are forgotten, so an empty list proves that this message never
  // left the form.
  services().clearRequests();
  form->onSendPressed();
  advance(1);
  EXPECT_EQ(errors(), Names{"send"});
  // Nothing was tried over the network, so the message must not blame the connection.
  EXPECT_EQ(form->sendErrorLabel()->text().find("connection"), std::string::npos);
  EXPECT_TRUE(services().requests().empty());
  EXPECT_TRUE(form->sendButton()->isUserInteractionEnabled());
}

TEST_F(FeedbackViewControllerTest, WithTheKeyboardUpTheFormStillScrollsToItsFirstEntryAndToSend) {
  ui::EventInjector input;
  input.tapView(form->feedbackTextView());
  ASSERT_TRUE(form->feedbackTextView()->isFirstResponder());
  advance(1);
  auto keyboard = ui::Keyboard::keyboardViewInWindow(*window);
  ASSERT_TRUE(keyboard);
  // Converting to a null view gives window coordinates, the common ground for comparing the
  // keyboard with entries inside the scrolling list.
  const double keyboardTop = keyboard->convertRectToView(keyboard->bounds(), nullptr).y();
  auto list = form->scrollView();
  auto inWindow = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };

  // Both ends of the scroll range are tried: the first entry must not stay above the window, nor
  // the button beneath the keyboard. The half point below allows for rounding.
  list->setContentOffset(list->minimumContentOffset());
  EXPECT_GE(inWindow(form->typeInquiryTextField()).y(), 0);
  list->setContentOffset(list->maximumContentOffset());
  EXPECT_LE(inWindow(form->sendButton()).maxY(), keyboardTop + 0.5);

  // With the keyboard gone the list has no insets left.
  form->tapResponse();
  advance(1);
  EXPECT_EQ(list->contentInset().top, 0);
  EXPECT_EQ(list->contentInset().bottom, 0);
}

}  // namespace
