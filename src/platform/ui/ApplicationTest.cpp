/*
 * Exercises the application object through a recording delegate and a controller that logs its
 * transitions, then checks image lookup by name and frame animation in an image view. The fixture
 * installs a fresh delegate for each test on the shared application. Both the delegate and the
 * controller have a mask that tests change between calls, which lets them close either gate of
 * allowedOrientations separately. The lifecycle test compares whole call sequences, so order
 * matters there as much as content.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/net/TestImages.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "testing/ZelvorTest.h"

#include <filesystem>
#include <fstream>

using namespace ui;

namespace {

class Delegate : public ApplicationDelegate {
 public:
  std::vector<std::string> log;
  // While empty, the application falls back to its default orientations.
  std::optional<unsigned long> mask;
  bool applicationDidFinishLaunchingWithOptions(Application&, const platform::Value& o) override {
    log.push_back("launch:" + o.value(kApplicationLaunchOptionsURLKey, std::string()));
    return true;
  }
  void applicationWillResignActive(Application&) override { log.push_back("resign"); }
  void applicationDidEnterBackground(Application&) override { log.push_back("background"); }
  void applicationWillEnterForeground(Application&) override { log.push_back("foreground"); }
  void applicationDidBecomeActive(Application&) override { log.push_back("active"); }
  void applicationWillTerminate(Application&) override { log.push_back("terminate"); }
  bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string& url, const std::string& source,
                                                     const platform::Value&) override {
    log.push_back("open:" + url + " from " + source);
    return true;
  }
  std::optional<unsigned long> applicationSupportedInterfaceOrientationsForWindow(Application&, Window*) override {
    return mask;
  }
};

class Sizes : public ViewController {
 public:
  std::vector<Size> sizes;
  // The controller's share of the allowed orientations; it can only narrow what the delegate or
  // the default permits.
  unsigned long mask = InterfaceOrientationMaskAll;
  void viewWillTransitionToSizeWithTransitionCoordinator(Size s, ViewControllerTransitionCoordinator& c) override {
    sizes.push_back(s);
    ViewController::viewWillTransitionToSizeWithTransitionCoordinator(s, c);
  }
  unsigned long supportedInterfaceOrientations() const override { return mask; }
};

class ApplicationTest : public ZelvorTest {
 protected:
  std::shared_ptr<Application> app = Application::sharedApplication();
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  void SetUp() override {
    ZelvorTest::SetUp();
    // The member's initialiser ran before ZelvorTest::SetUp, so the shared object is fetched again
    // to use the one in place after it.
    app = Application::sharedApplication();
    app->setDelegate(delegate);
  }
};

TEST_F(ApplicationTest, LifecycleCallsTheDelegateAndPostsNotificationsInOrder) {
  std::vector<std::string> posted;
  auto center = platform::NotificationCenter::defaultCenter();
  // The name is captured by value, since the loop variable is gone by the time a notification
  // arrives.
  for (const char* n : {kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
                        kApplicationWillEnterForegroundNotification, kApplicationDidBecomeActiveNotification})
    center->addObserverForName(n, nullptr, [&posted, n](const platform::Notification&) { posted.push_back(n); });
  platform::Value options = {{kApplicationLaunchOptionsURLKey, "zelvor://show/1"}};
  EXPECT_TRUE(app->launchWithOptions(options));
  EXPECT_EQ(app->applicationState(), ApplicationState::Active);
  app->enterBackground();
  app->becomeActive();  // from the background: through the foreground first
  app->terminate();
  // The launch gives the first two entries. Entering the background from Active adds "resign"
  // before "background", and becoming active again adds "foreground" before "active".
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"launch:zelvor://show/1", "active", "resign", "background",
                                                     "foreground", "active", "terminate"}));
  // Five: active at launch, resign, background, foreground and active again. The terminate
  // notification has no observer here, so it is not counted.
  EXPECT_EQ(posted.size(), 5u);
  EXPECT_EQ(posted.front(), kApplicationDidBecomeActiveNotification);
  EXPECT_TRUE(app->openURLFromSourceApplication("zelvor://x", "com.other"));
  EXPECT_EQ(delegate->log.back(), "open:zelvor://x from com.other");
}

TEST_F(ApplicationTest, OutsideURLsGoToTheOpenerOrAreOnlyRecordedSayingSoOnce) {
  std::vector<std::string> lines;
  platform::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
  app->setInstalledURLSchemes({"zelvorgames"});
  // The scheme matches in any letter case because canOpenURL lower-cases it before looking it up.
  EXPECT_TRUE(app->canOpenURL("ZelvorGames://test"));
  EXPECT_FALSE(app->canOpenURL("othergame://test"));

  // No opener (tests, scripts, headless runs): recorded, and one console line for the whole run.
  EXPECT_TRUE(app->openURL("https://example.org/store"));
  EXPECT_TRUE(app->openURL("https://example.org/help?id=7"));
  // Neither this text nor the next has a colon, so no scheme is found and nothing is recorded.
  EXPECT_FALSE(app->openURL("not a url"));
  EXPECT_FALSE(app->openURL("file-less"));
  EXPECT_EQ(app->openedURLs(),
            (std::vector<std::string>{"https://example.org/store", "https://example.org/help?id=7"}));
  // Two URLs were accepted, yet only the first wrote a line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("example.org"), std::string::npos) << "the address stays out of the log";

  // A desktop session's opener takes every URL the application agrees to open, and only those.
  std::vector<std::string> handed;
  app->setURLOpener([&handed](const std::string& url) { handed.push_back(url); });
  EXPECT_TRUE(app->openURL("https://example.org/page"));
  EXPECT_TRUE(app->openURL("zelvorgames://play"));
  EXPECT_FALSE(app->openURL("othergame://test"));
  EXPECT_EQ(handed, (std::vector<std::string>{"https://example.org/page", "zelvorgames://play"}));
  // Two recorded without an opener and two with one; the refused "othergame" URL adds nothing.
  EXPECT_EQ(app->openedURLs().size(), 4u);
  EXPECT_EQ(lines.size(), 1u);
  // The opener and the sink refer to vectors local to this test, while the application and the log
  // can outlive it, so both are detached before the vectors go.
  app->setURLOpener(nullptr);
  platform::Log::setSink(nullptr);
}

TEST_F(ApplicationTest, RotationFollowsTheAllowedOrientations) {
  Device::useProfile(DeviceProfile::tablet(), InterfaceOrientation::Portrait);
  EXPECT_EQ(Screen::mainScreen()->bounds(), Rect(0, 0, 768, 1024));
  EXPECT_EQ(Device::currentDevice()->model(), "iPad");
  auto window = std::make_shared<Window>();
  auto root = std::make_shared<Sizes>();
  window->setRootViewController(root);
  // Needed for the controller's mask to count: allowedOrientations asks the visible controller of
  // the key window only.
  window->makeKeyAndVisible();

  // With no delegate mask yet, the controller alone refuses the turn.
  root->mask = InterfaceOrientationMaskPortrait;
  EXPECT_FALSE(app->rotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
  root->mask = InterfaceOrientationMaskAll;
  // Now the controller allows everything and the delegate is the one that refuses landscape left.
  delegate->mask = InterfaceOrientationMaskPortrait | InterfaceOrientationMaskLandscapeRight;
  EXPECT_FALSE(app->rotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
  // Turning the device one way turns the interface the opposite way, so landscape left asks for
  // landscape right, which the delegate's mask contains.
  Device::currentDevice()->setOrientation(DeviceOrientation::LandscapeLeft);  // the interface turns right
  EXPECT_EQ(app->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
  // A single entry shows that the two refused turns never reached the controller: the mask is
  // checked before controllers are told.
  EXPECT_EQ(root->sizes, (std::vector<Size>{{1024, 768}}));
  EXPECT_EQ(window->bounds(), Rect(0, 0, 1024, 768));
  EXPECT_EQ(root->view()->frame(), Rect(0, 0, 1024, 768));
  // The fixed bounds stay in portrait after the turn, and rotateToInterfaceOrientation relies on
  // that to work out its target size.
  EXPECT_EQ(Screen::mainScreen()->fixedCoordinateSpaceBounds(), Rect(0, 0, 768, 1024));
}

TEST_F(ApplicationTest, TurningToASupportedOrientationPrefersTheDeviceThenTheCurrentOne) {
  constexpr unsigned long kLandscape = InterfaceOrientationMaskLandscape, kPortrait = InterfaceOrientationMaskPortrait,
                          kAllButUpsideDown = InterfaceOrientationMaskAllButUpsideDown;
  using IO = InterfaceOrientation;
  using DO = DeviceOrientation;
  // One row gives the allowed mask, the orientation shown at the start, how the device is held and
  // whether to follow it, then the orientation expected afterwards. In the second row the device
  // is held landscape right, which asks for landscape left; that is allowed, so it wins over
  // landscape right, the first landscape in the fallback order.
  struct Case {
    unsigned long allowed;
    IO current;
    DO held;
    bool followDevice;
    IO expected;
  } cases[] = {
      {kLandscape, IO::Portrait, DO::Portrait, false, IO::LandscapeRight},  // the first landscape
      {kLandscape, IO::Portrait, DO::LandscapeRight, false, IO::LandscapeLeft},  // the one the device is held in
      {kAllButUpsideDown, IO::LandscapeRight, DO::Portrait, false, IO::LandscapeRight},  // allowed: stays
      {kAllButUpsideDown, IO::LandscapeRight, DO::Portrait, true, IO::Portrait},  // back to the device
      {kPortrait, IO::LandscapeLeft, DO::FaceUp, true, IO::Portrait},
      {kLandscape, IO::LandscapeLeft, DO::Portrait, true, IO::LandscapeLeft},  // the device's is not allowed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.allowed) + " from " + std::to_string(long(c.current)));
    // Allowing only the starting orientation lets the device be turned below without the interface
    // following. The row's own mask is set once that starting point has been confirmed.
    delegate->mask = maskForOrientation(c.current);
    Device::useProfile(DeviceProfile::phone(), c.current);
    Device::currentDevice()->setOrientation(c.held);  // refused: the interface stays
    ASSERT_EQ(app->statusBarOrientation(), c.current);
    delegate->mask = c.allowed;
    // The answer must be true exactly when the orientation changes; rows that stay put expect
    // false.
    EXPECT_EQ(app->rotateToSupportedOrientation(c.followDevice), c.expected != c.current);
    EXPECT_EQ(app->statusBarOrientation(), c.expected);
    // The screen must have turned along with the reported orientation: only a landscape phone is
    // expected to be wider than 375.
    EXPECT_EQ(Screen::mainScreen()->bounds().size.width > 375, isLandscape(c.expected));
  }
}

TEST_F(ApplicationTest, NamedImagesPreferTheScreensScaleThenFallBackToJpeg) {
  namespace fs = std::filesystem;
  std::string dir = dataDir() + "/bundle";
  fs::create_directories(dir);
  auto write = [&](const std::string& file, const platform::Bytes& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and complete before an image is looked up.
    std::ofstream(dir + "/" + file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  };
  // The three logos measure 10, 20 and 30 pixels for scales 1, 2 and 3, so each comes to 10
  // points. The size alone could not tell which file was chosen; the scale can.
  write("logo.png", net::testimages::png(10, 10, 255, 0, 0));
  write("logo@2x.png", net::testimages::png(20, 20, 0, 255, 0));
  write("logo@3x.png", net::testimages::png(30, 30, 0, 0, 255));
  write("splash.jpg", net::testimages::jpeg(16, 8, 10, 20, 30));
  // Makes the temporary directory the main bundle for the lookups below.
  platform::Singletons::set<platform::Bundle>(std::make_shared<platform::Bundle>(dir));

  auto logo = Image::imageNamed("logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->scale(), 2);
  EXPECT_EQ(logo->size(), (Size{10, 10}));
  // A name with its extension picks that very file, so the scale is 1 although a double-size
  // version exists.
  auto plain = Image::imageNamed("logo.png");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->scale(), 1);
  auto three = Image::imageNamed("logo@3x");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->size(), (Size{10, 10}));
  // There is no splash.png, so the lookup goes on to the JPEG; at scale 1 its 16 by 8 pixels are
  // also its size in points.
  auto splash = Image::imageNamed("splash");
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->size(), (Size{16, 8}));
  EXPECT_EQ(Image::imageNamed("missing"), nullptr);
  // This path leads back to the existing logo in the same directory, so a null result means the
  // name itself was refused, not that the file was missing.
  EXPECT_EQ(Image::imageNamed("../bundle/logo"), nullptr);
  EXPECT_EQ(Image::imageWithDataScale(platform::Bytes{1, 2, 3}), nullptr);
}

TEST_F(ApplicationTest, ImageViewFrameAnimationRepeatsThenStops) {
  std::vector<std::shared_ptr<Image>> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(Image::imageWithDataScale(net::testimages::png(2, 2, uint8_t(i * 60), 0, 0)));
  auto view = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
  view->setAnimationImages(frames);
  // Four frames over two seconds show each for half a second.
  view->setAnimationDuration(2);
  view->setAnimationRepeatCount(1);
  view->startAnimating();
  EXPECT_TRUE(view->isAnimating());
  EXPECT_EQ(view->displayedImage(), frames[0]);
  advance(0.5);
  EXPECT_EQ(view->displayedImage(), frames[1]);
  // At 1.5 seconds three frames have had their turn, so the fourth is showing.
  advance(1.0);
  EXPECT_EQ(view->displayedImage(), frames[3]);
  advance(0.5);
  EXPECT_FALSE(view->isAnimating());  // one cycle, then back to the still image
  // No still image was ever set on this view, so going back to it gives null.
  EXPECT_EQ(view->displayedImage(), nullptr);

  view->setAnimationRepeatCount(0);  // for ever
  view->startAnimating();
  // 10.25 seconds is five full cycles of two seconds and 0.25 more, which falls inside the first
  // frame's half second.
  advance(10.25);
  EXPECT_TRUE(view->isAnimating());
  EXPECT_EQ(view->displayedImage(), frames[0]);
  // An endless animation does not finish by itself, so the test ends it.
  view->stopAnimating();
}

}  // namespace
