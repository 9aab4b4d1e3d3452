// Pictures of the help screen and the feedback form for each brand on phone and tablet, drawn with the
// support document the back end serves. Only when $ZELVOR_SHOT_DIR names a folder: they are for looking at,
// and assert nothing about the drawing.

#include "backend/Services.h"
#include "platform/net/XmlReader.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "settings/FeedbackViewController.h"
#include "settings/HelpViewController.h"
#include "settings/SettingsModel.h"
#include "shell/BrandDeviceTest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Keeps the window and the navigation controller as members, so one screen can be photographed in
// several states; show() replaces both for the next screen.
class SettingsScreenShotTest : public BrandDeviceTest {
 protected:
  void shoot(const std::string& name) {
    // Brings pending layout up to date, so the picture shows the state just set.
    window->layoutIfNeeded();
    auto bitmap = ui::Renderer::snapshotWindow(*window);
    // A failing ASSERT leaves only this helper, and the test goes on to the next picture.
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(ui::Renderer::writePng(*bitmap, std::string(dir) + "/" + name + ".png"));
  }
  void show(const std::shared_ptr<ui::ViewController>& screen) {
    window = ui::Window::initWithFrame(ui::Screen::mainScreen()->bounds());
    // An empty root lies underneath, so the screen under test is pushed and has something to go
    // back to.
    nav = ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->pushViewControllerAnimated(screen, false);
    advance(1);
  }
  const char* dir = std::getenv("ZELVOR_SHOT_DIR");
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(SettingsScreenShotTest, HelpAndFeedback) {
  if (!dir) GTEST_SKIP() << "set ZELVOR_SHOT_DIR to draw the pictures";
  std::stringstream text;
  text << std::ifstream(backend::Services::defaultDataDir() + "/common/support.xml").rdbuf();
  const std::string document = text.str();
  const char* networks[] = {"004", "009", "008"};  // brands zev, zqv, zsp
  for (long brand = 0; brand < 3; ++brand) {
    for (bool tablet : {false, true}) {
      use(brand, tablet);
      auto model = SettingsModel::init();
      // The document is read at once, so the getters used below are filled without a delegate or a
      // request.
      model->readSupportDocument(net::XmlReader::initWithData(platform::Bytes(document.begin(), document.end())));
      // Brand 1 on a tablet, for example, gives names that start with "009-tablet-".
      const std::string prefix = std::string(networks[brand]) + (tablet ? "-tablet-" : "-phone-");

      auto help = std::make_shared<HelpViewController>();
      help->setHeaderTitle("Help");
      help->setHelpTopics(model->helpTopics());
      show(help);
      shoot(prefix + "help");
      help->tableViewDidSelectRowAtIndexPath(*help->tableView(), {0, 0});
      advance(1);
      shoot(prefix + "help-first");
      // Counts on the tap above having opened the first issue: with 3 questions shown under row 0,
      // the second issue is at row 1 + 3 = 4.
      help->tableViewDidSelectRowAtIndexPath(*help->tableView(), {0, 1 + long(help->helpTopicsArray()[0].questions.size())});
      advance(1);
      shoot(prefix + "help-second");

      auto form = std::make_shared<FeedbackViewController>();
      form->setHeaderTitle("Send Feedback");
      form->setInquiryOptions(model->supportOptions());
      form->setTicketTemplate(model->ticketTemplate());
      show(form);
      shoot(prefix + "feedback");
      // Sending with just this field filled in by the test brings up the form's error look.
      form->emailTextField()->setText("viewer@home");
      form->onSendPressed();
      advance(1);
      shoot(prefix + "feedback-errors");
      // An empty reply is handed to the form directly, so its sent look needs no back end.
      form->onDataReadyResponseRequestId(net::ResponseObject{}, std::nullopt, 14);
      advance(1);
      shoot(prefix + "feedback-sent");
      // Lets the dialog's time run out before its window is dropped and the next round begins.
      advance(FeedbackViewController::kDialogSeconds);
      window.reset();
      nav.reset();
    }
  }
}

}  // namespace
