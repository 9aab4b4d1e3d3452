// The error table, error events, the one-alert rule, and the date and text utilities.
#include "config/AppSettings.h"
#include "config/Notifications.h"
#include "config/ServiceCallManager.h"
#include "platform/clients/Monitoring.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/EventInjector.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "playback/VideoManager.h"
#include "shell/DateFormatterUtility.h"
#include "shell/ErrorManager.h"
#include "shell/ErrorViewModel.h"
#include "shell/StringUtility.h"
#include "shell/UniversalAlert.h"
#include "testing/ZelvorTest.h"

#include <thread>

namespace {

using platform::Value;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ErrorsAndUtilitiesTest : public ZelvorTest {};

// Covers three kinds of lookup: a positive code, a negative one, and one without an entry.
TEST_F(ErrorsAndUtilitiesTest, ErrorTableEntriesAndDefaults) {
  auto known = ErrorViewModel::initWithCode(404);
  EXPECT_EQ(known.type, 404);
  EXPECT_EQ(known.code, "ERR-404");
  EXPECT_EQ(known.title, "Error Retrieving Data");
  EXPECT_EQ(known.cancelButtonTitle, "OK");
  // The key looked up is "-4031". The hyphen in "ERR-4031" is part of the code's text, just as in
  // "ERR-404", and is no minus sign.
  auto negative = ErrorViewModel::initWithCode(-4031);
  EXPECT_EQ(negative.code, "ERR-4031") << "negative codes are looked up with their sign";
  auto missing = ErrorViewModel::initWithCode(123);
  EXPECT_EQ(missing.code, "MissedCode:123");
  EXPECT_EQ(missing.title, std::nullopt);
  EXPECT_EQ(missing.message, "Something went wrong. Please try again later.");
  // Both fall back to the same generic text, so the event for an unknown code carries the sentence
  // the user would read.
  EXPECT_EQ(missing.failureReason, missing.message);
  EXPECT_EQ(missing.otherButtonTitle, std::nullopt);
}

TEST_F(ErrorsAndUtilitiesTest, EventsCarryTheCodeAndTheComposedMessage) {
  EXPECT_EQ(ErrorManager::errorMessageWithFailureReasonAdditionalContextInfo("r", std::nullopt), "failureReason=\"r\"");
  // The distributor stays set for the rest of the test, which is why the recorded event further
  // down names the provider too.
  VideoManager::instance()->setCurrentDistributor(Value{{"name", "North Cable"}});
  EXPECT_EQ(ErrorManager::errorMessageWithFailureReasonAdditionalContextInfo("r", "url=x|HTTPStatusCode=500"),
            "failureReason=\"r\"|provider=North Cable|url=x|HTTPStatusCode=500");
  ErrorManager::sendErrorWithCodeAdditionalContextInfo(123, std::nullopt);
  auto events = clients::Monitoring::shared()->recordedEvents();
  // One event in all: composing the two messages above recorded nothing, only the send did.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "errorEvent");
  // Code 123 has no entry, so the generic text is the failure reason. No context was given, so the
  // message ends with the provider and has no trailing "|".
  EXPECT_EQ(events[0].attributes,
            (Value{{"errorCode", "MissedCode:123"},
                   {"errorMessage", "failureReason=\"Something went wrong. Please try again later.\"|provider=North Cable"}}));
  advance(1);  // the "DistributorSet" post
}

// Lists the buttons as title and style pairs in the alert's own order, so that one comparison
// checks the order along with the contents.
std::vector<std::pair<std::string, ui::AlertActionStyle>> actionsOf(const ui::AlertController& alert) {
  std::vector<std::pair<std::string, ui::AlertActionStyle>> out;
  for (const auto& a : alert.actions()) out.emplace_back(a->title(), a->style());
  return out;
}

// First two alerts are asked for directly, then two through ErrorManager, to show that both routes
// obey the same rule.
TEST_F(ErrorsAndUtilitiesTest, OneAlertAtATimeAndButtonIndices) {
  long tapped = -1;
  auto first = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "T", "M", "Cancel", std::nullopt, {"A", "B"}, [&](long i) { tapped = i; });
  ASSERT_NE(first, nullptr);
  bool secondRan = false;
  auto second = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "T2", std::nullopt, "OK", std::nullopt, {}, [&](long) { secondRan = true; });
  EXPECT_EQ(second, nullptr);
  auto alert = first->alert();
  ASSERT_EQ(UniversalAlert::visibleAlert(), alert);
  using enum ui::AlertActionStyle;
  EXPECT_EQ(actionsOf(*alert), (std::vector<std::pair<std::string, ui::AlertActionStyle>>{
                                   {"Cancel", Cancel}, {"A", Default}, {"B", Default}}));
  // Position in the list and reported index differ here. Cancel, A and B sit at 0, 1 and 2 but
  // report 0, 2 and 3, because index 1 stays reserved for the absent destructive button. Tapping
  // position 2, which is B, therefore gives 3.
  alert->tapAction(alert->actions()[2]);
  EXPECT_EQ(tapped, 3) << "the other buttons count from 2 even without a destructive button";
  EXPECT_FALSE(UniversalAlert::isAlertVisible());
  EXPECT_FALSE(secondRan);

  // An entry without a title: the message becomes the title. The event is recorded even when refused.
  ASSERT_TRUE(ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(1057, "GenericEvent",
                                                                                        std::nullopt, nullptr));
  EXPECT_EQ(UniversalAlert::visibleAlert()->alertTitle(), "Your profile could not be created.");
  EXPECT_EQ(UniversalAlert::visibleAlert()->message(), std::nullopt);
  EXPECT_FALSE(ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(404, "ServiceResponse",
                                                                                         std::nullopt, nullptr));
  // Code 1057 was shown and 404 refused, and each left an event. The alerts asked for directly at
  // the start left none.
  EXPECT_EQ(clients::Monitoring::shared()->recordedEvents().size(), 2u);
}

// On screen: the alert is presented over the visible controller, drawn over a dimmed screen, and a tap on a
// rendered button reports that button's index once the alert has gone.
TEST_F(ErrorsAndUtilitiesTest, AlertOnScreenIsTappedThroughItsButtonsOrDismissedWithoutAction) {
  auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  auto root = std::make_shared<ui::ViewController>();
  // A white background gives the brightness check below a known starting value of 255.
  root->view()->setBackgroundColor(ui::Color::whiteColor());
  window->setRootViewController(root);
  window->makeKeyAndVisible();

  std::vector<long> taps;
  auto shown = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Delete?", "It cannot be undone.", "Keep", "Delete", {"Later"}, [&](long i) { taps.push_back(i); });
  ASSERT_NE(shown, nullptr);
  auto alert = shown->alert();
  EXPECT_EQ(alert->presentingViewController(), root);
  EXPECT_EQ(UniversalAlert::visibleAlert(), alert);
  using enum ui::AlertActionStyle;
  EXPECT_EQ(actionsOf(*alert), (std::vector<std::pair<std::string, ui::AlertActionStyle>>{
                                   {"Keep", Cancel}, {"Delete", Destructive}, {"Later", Default}}));
  // Gives the presentation time to end, so that the snapshot shows the alert in its final state.
  advance(1);

  auto bitmap = ui::Renderer::snapshotWindow(*window);
  // Takes a position in points and multiplies it by the screen's scale, because the bitmap is
  // indexed in pixels.
  auto white = [&](double x, double y) {
    double scale = ui::Screen::mainScreen()->scale();
    return bitmap->pixel(int(x * scale), int(y * scale)) & 0xff;  // blue channel of an opaque grey
  };
  ui::Rect bounds = window->bounds();
  // 153 is 0.6 times 255: the white root view has lost 40 percent of its brightness. The point
  // lies near the corner, clear of the alert.
  EXPECT_NEAR(white(4, 4), 153, 3) << "the screen behind the alert is dimmed";
  // The dimmed root view reads about 153, so a value above 240 at this point has to come from the
  // alert's box.
  EXPECT_GT(white(bounds.midX() - 120, bounds.midY()), 240)
      << "the alert's box is drawn over it";

  ui::EventInjector input(window);
  ASSERT_TRUE(input.tapView(alert->buttonForAction(*alert->actions()[1])));
  EXPECT_TRUE(taps.empty()) << "the tap block runs once the alert has gone";
  advance(1);
  // With a destructive button present no index is skipped, so "Delete" at position 1 also reports
  // 1.
  EXPECT_EQ(taps, std::vector<long>{1});
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_FALSE(UniversalAlert::isAlertVisible());

  // Dismissed from code: gone without running the block, and a kept handle takes no more taps.
  shown = UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      "Loading", std::nullopt, "Cancel", std::nullopt, {}, [&](long i) { taps.push_back(i); });
  ASSERT_NE(shown, nullptr);
  advance(1);
  shown->dismiss();
  advance(1);
  EXPECT_FALSE(UniversalAlert::isAlertVisible());
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // Had the block run, a 0 for the cancel button would have joined the 1 left from the first
  // alert.
  shown->alert()->tapAction(shown->alert()->actions()[0]);
  EXPECT_EQ(taps, std::vector<long>{1});
}

// A screen sliding in or out is presented by the controller an alert over it would come from: the alert shows
// once the slide has ended, over the screen that came in or the one uncovered, and holds the one-alert place
// while it waits. An alert that can never show is refused, so that its caller does not wait for its buttons.
TEST_F(ErrorsAndUtilitiesTest, AnAlertAskedForDuringASlideShowsOnceTheSlideHasEnded) {
  auto window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
  auto root = std::make_shared<ui::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  // In the first round the alert is asked for while the screen is still arriving. In the second
  // the screen has arrived and is already on its way out.
  for (bool slidingIn : {true, false}) {
    SCOPED_TRACE(slidingIn ? "sliding in" : "sliding out");
    auto screen = std::make_shared<ui::ViewController>();
    root->presentViewControllerAnimatedCompletion(screen, true, nullptr);
    // The advance completes the arrival, so that the dismissal starts from a settled screen and
    // only the slide out is under way.
    if (!slidingIn) {
      advance(1);
      screen->dismissViewControllerAnimatedCompletion(true, nullptr);
    }
    std::vector<long> taps;
    auto shown = UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
        screen, "Authorization Error", "Not signed in", "OK", std::nullopt, {}, [&](long i) { taps.push_back(i); });
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(UniversalAlert::isAlertVisible());
    // The first alert is not on screen yet, but it already counts as the visible one, so a second
    // request gets null.
    EXPECT_EQ(UniversalAlert::showAlertWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
                  "Other", std::nullopt, "OK", std::nullopt, {}, nullptr),
              nullptr);
    advance(1);
    auto alert = UniversalAlert::visibleAlert();
    ASSERT_EQ(alert, shown->alert());
    // After a slide in, the new screen is there to present the alert. After a slide out that
    // screen is gone, and the alert falls to the root it uncovered, although the request named the
    // screen.
    EXPECT_EQ(alert->presentingViewController(), slidingIn ? screen : root);
    alert->tapAction(alert->actions()[0]);
    advance(1);
    // The vector is created anew in each round, so a single 0 means that this round's cancel
    // button reported exactly once.
    EXPECT_EQ(taps, std::vector<long>{0});
    EXPECT_FALSE(UniversalAlert::isAlertVisible());
    // Only the first round leaves its screen presented. It has to go, without animation, so that
    // root is free to present the next one.
    if (slidingIn) {
      screen->dismissViewControllerAnimatedCompletion(false, nullptr);
    }
  }
  // A screen closed before it had finished sliding in takes its waiting alert with it.
  auto closed = std::make_shared<ui::ViewController>();
  root->presentViewControllerAnimatedCompletion(closed, true, nullptr);
  ASSERT_NE(UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
                closed, "Error", std::nullopt, "OK", std::nullopt, {}, nullptr),
            nullptr);
  // Time has not advanced since the presentation began, so this dismissal arrives in the middle of
  // the slide in.
  closed->dismissViewControllerAnimatedCompletion(true, nullptr);
  advance(1);
  // The alert had been accepted above, so this also checks that the one-alert place is given back
  // when its screen goes.
  EXPECT_FALSE(UniversalAlert::isAlertVisible());
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // A controller that is on no screen: nothing to show the alert over, and no slide to wait for.
  auto offscreen = std::make_shared<ui::ViewController>();
  // The view is loaded on purpose: having a view is not enough, it must also be on a screen for
  // the alert to be accepted.
  offscreen->loadViewIfNeeded();
  EXPECT_EQ(UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
                offscreen, "T", std::nullopt, "OK", std::nullopt, {}, nullptr),
            nullptr);
  EXPECT_FALSE(UniversalAlert::isAlertVisible());
}

TEST_F(ErrorsAndUtilitiesTest, ConnectionLossShowsAnAlertWhoseTapStopsContent) {
  // Makes sure the shared manager exists before the reachability status changes below; the return
  // value is not needed.
  ServiceCallManager::instance();
  int stops = 0, routes = 0;
  auto center = platform::NotificationCenter::defaultCenter();
  auto a = center->addObserverForName(kInitStopContent, nullptr, [&](const platform::Notification&) { ++stops; });
  auto b = center->addObserverForName(kConnectionRouteChanged, nullptr, [&](const platform::Notification&) { ++routes; });
  auto reach = net::Reachability::sharedManager();
  reach->setNetworkReachabilityStatus(net::NetworkReachabilityStatus::NotReachable);
  ASSERT_TRUE(UniversalAlert::isAlertVisible());
  EXPECT_EQ(UniversalAlert::visibleAlert()->alertTitle(), "Connection");
  EXPECT_EQ(UniversalAlert::visibleAlert()->message(),
            "You are not connected to the internet. Please check your connection and try again.");
  auto alert = UniversalAlert::visibleAlert();
  alert->tapAction(alert->actions()[0]);
  // The loss alone shows the alert; the request to stop content is tied to the tap on its button.
  EXPECT_EQ(stops, 1);
  reach->setNetworkReachabilityStatus(net::NetworkReachabilityStatus::ReachableViaWiFi);
  // The counter has run since before the loss, so 1 means that the loss and the return together
  // posted a single route change.
  EXPECT_EQ(routes, 1);
  // The observer blocks hold references to the local counters, so they must be removed before the
  // test returns; a later post would otherwise write to variables that no longer exist.
  center->removeObserver(a);
  center->removeObserver(b);
}

TEST_F(ErrorsAndUtilitiesTest, DateUtilities) {
  // Part minutes are dropped, and the result never falls below one minute: 150000 ms is 2.5
  // minutes and gives "2 min", while 59999 and even -5 give "1 min". From 3600000 ms on hours are
  // split off, and zero minutes are still written out. 7260000 ms is 121 minutes, hence "2 hr 1
  // min".
  struct Case {
    double ms;
    const char* text;
  } cases[] = {{59999, "1 min"},        {60000, "1 min"},          {150000, "2 min"},  {3599999, "59 min"},
               {3600000, "1 hr 0 min"}, {5400000, "1 hr 30 min"}, {7260000, "2 hr 1 min"}, {-5, "1 min"}};
  for (const auto& c : cases) EXPECT_EQ(DateFormatterUtility::formatTimeInterval(c.ms), c.text) << c.ms;
  platform::Date now = platform::Date::now();
  // 47 hours are about 1.96 days and count as 1, since a part of a day is not rounded up.
  EXPECT_EQ(DateFormatterUtility::daysSinceDate(now.addingSeconds(-47 * 3600)), 1);
  // A date in the future gives a negative count.
  EXPECT_EQ(DateFormatterUtility::daysSinceDate(now.addingSeconds(2 * 86400)), -2);
  // An exact 30 needs a clock that stands still between now() above and this call; any time
  // passing would give slightly less.
  EXPECT_DOUBLE_EQ(DateFormatterUtility::remainingSecondsToDate(now.addingSeconds(30)), 30);
  auto& a = DateFormatterUtility::dateFormatRFC3339();
  auto& b = DateFormatterUtility::dateFormatYMD();
  // Both accessors hand out one object on a given thread, and its pattern holds the date without a
  // time, under the RFC 3339 name as well.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.dateFormat(), "yyyy-MM-dd");
  const platform::DateFormatter* other = nullptr;
  // Joining first makes sure that the pointer has been written. The formatter may have ended with
  // its thread, so the address is compared and never followed.
  std::thread([&] { other = &DateFormatterUtility::dateFormatYMD(); }).join();
  EXPECT_NE(other, &a) << "one formatter per thread";
  // The offset has to be applied: 08:00 at -0400 is 12:00 UTC, the moment that kStartDate must
  // equal.
  auto em = DateFormatterUtility::dateFromEMString("Mon, 01 Jun 2026 08:00:00 -0400");
  ASSERT_TRUE(em.has_value());
  EXPECT_DOUBLE_EQ(*em, kStartDate);
}

TEST_F(ErrorsAndUtilitiesTest, StringUtilities) {
  // Letters become lower case, spaces become hyphens, and the apostrophe and exclamation mark
  // disappear without leaving a hyphen.
  EXPECT_EQ(StringUtility::URLifyString("Sam's Big Day!"), "sams-big-day");
  EXPECT_EQ(StringUtility::URLifyString("A_B-C"), "a_b-c");
  // A tab is dropped and not turned into a hyphen as a space is, and an accented letter is kept in
  // lower case.
  EXPECT_EQ(StringUtility::URLifyString("Ábc\tDef"), "ábcdef");
  EXPECT_EQ(StringUtility::URLifyString(""), "");
  EXPECT_EQ(StringUtility::getDurationStringForTimeUnitValue("min", 1), "1 min");
  EXPECT_EQ(StringUtility::getDurationStringForTimeUnitValue("min", 5), "5 mins");
  // Zero takes the unit without an "s", unlike 5.
  EXPECT_EQ(StringUtility::getDurationStringForTimeUnitValue("sec", 0), "0 sec");
  EXPECT_TRUE(StringUtility::isStringNumeric("0042"));
  // An empty string passes because it holds no character that is not a digit; a caller that needs
  // a number has to check for emptiness itself.
  EXPECT_TRUE(StringUtility::isStringNumeric(""));
  EXPECT_FALSE(StringUtility::isStringNumeric("-1"));
  EXPECT_FALSE(StringUtility::isStringNumeric("4.2"));
  for (const char* bad : {"", "   ", "null", "(null)"}) EXPECT_FALSE(StringUtility::isValidJWTToken(bad)) << bad;
  // The placeholder words are matched with their spaces, so a leading space makes this a different
  // text from "null".
  EXPECT_TRUE(StringUtility::isValidJWTToken(" null"));
}

}  // namespace
