// The live tab's root: a signed-out viewer gets the live provider picker, made once with the tab as its
// delegate, and the end of the congratulations clip switches the tab to the live screen.

#include "live/LiveContainerViewController.h"
#include "platform/clients/AuthClient.h"
#include "platform/ui/Window.h"
#include "playback/PlaybackTest.h"
#include "playback/VideoManager.h"
#include "signin/AdobePassController.h"
#include "signin/LiveMVPDPickerViewController.h"

namespace {

class LiveContainerViewControllerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    VideoManager::instance()->setAdobePassController(AdobePassController::init(client));
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    container.reset();
    window.reset();
    advance(0.5);
    PlaybackTest::TearDown();
  }
  std::shared_ptr<clients::LocalAuthClient> client = std::make_shared<clients::LocalAuthClient>();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<LiveContainerViewController> container = std::make_shared<LiveContainerViewController>();
};

TEST_F(LiveContainerViewControllerTest, SignedOutShowsTheLivePickerAndTheClipsEndShowsTheLiveScreen) {
  window->setRootViewController(container);
  advance(0.1);
  auto picker = std::dynamic_pointer_cast<LiveMVPDPickerViewController>(container->selectedViewController());
  ASSERT_TRUE(picker) << "a signed-out viewer sees the live provider picker";
  EXPECT_EQ(picker, container->liveMVPDPickerViewController()) << "the picker is made once";
  EXPECT_EQ(picker->view()->superview(), container->view());

  container->didFinishPlayingCongratsVideo();
  EXPECT_EQ(container->selectedViewController(), container->liveViewController());
  EXPECT_EQ(picker->view()->superview(), nullptr);
}

}  // namespace
