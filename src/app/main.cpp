// zelvor: the application. Parses the command line, picks the device profile and runs the main loop.

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Options {
  std::string device = "phone";
  std::string orientation = "portrait";
  double runFor = -1;  // seconds; negative runs until interrupted
  std::string screenshot;  // PNG written once the first screen is laid out; the program then exits
};

// A placeholder first screen until the shell brings the real one: a gradient header, a title and a card.
class DemoViewController : public ui::ViewController {
 public:
  void viewDidLoad() override {
    auto v = view();
    v->setBackgroundColor(ui::Color::whiteColor());
    header_ = std::make_shared<ui::View>();
    auto gradient = std::make_shared<ui::GradientLayer>();
    gradient->setColors({ui::Color::fromRgb(0x2a7de1), ui::Color::fromRgb(0x7b3fe4)});
    header_->layer()->addSublayer(gradient);
    gradient_ = gradient;
    v->addSubview(header_);
    title_ = std::make_shared<ui::Label>();
    title_->setText("Zelvor");
    title_->setFont(ui::Font::fontWithNameSize("AvenirNext-DemiBold", 34));
    title_->setTextColor(ui::Color::whiteColor());
    title_->setTextAlignment(ui::TextAlignment::Center);
    v->addSubview(title_);
    card_ = std::make_shared<ui::View>();
    card_->setBackgroundColor(ui::Color::fromRgb(0xf2f2f7));
    card_->layer()->setCornerRadius(12);
    card_->layer()->setBorderWidth(1);
    card_->layer()->setBorderColor(ui::Color::fromRgb(0xd0d0d8));
    v->addSubview(card_);
    body_ = std::make_shared<ui::Label>();
    body_->setText("Cartoons, games and radio for children, on phones and tablets.");
    body_->setFont(ui::Font::fontWithNameSize("HelveticaNeue", 18));
    body_->setNumberOfLines(0);
    card_->addSubview(body_);
  }
  void viewDidLayoutSubviews() override {
    ui::Rect b = view()->bounds();
    header_->setFrame(ui::Rect(0, 0, b.width(), 200));
    gradient_->setFrame(header_->bounds());
    title_->setFrame(ui::Rect(0, 80, b.width(), 60));
    card_->setFrame(ui::Rect(20, 230, b.width() - 40, 140));
    body_->setFrame(card_->bounds().insetBy(16, 16));
  }

 private:
  std::shared_ptr<ui::View> header_, card_;
  std::shared_ptr<ui::GradientLayer> gradient_;
  std::shared_ptr<ui::Label> title_, body_;
};

void usage() {
  std::fprintf(stderr,
               "usage: zelvor [--device phone|tablet] [--orientation portrait|landscape] [--run-for SECONDS]\n"
               "              [--screenshot FILE.png]\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--device") {
      const char* v = value();
      if (!v || (std::string(v) != "phone" && std::string(v) != "tablet")) return false;
      o.device = v;
    } else if (a == "--orientation") {
      const char* v = value();
      if (!v || (std::string(v) != "portrait" && std::string(v) != "landscape")) return false;
      o.orientation = v;
    } else if (a == "--run-for") {
      const char* v = value();
      if (!v) return false;
      char* end = nullptr;
      o.runFor = std::strtod(v, &end);
      if (*end) return false;
    } else if (a == "--screenshot") {
      const char* v = value();
      if (!v || !*v) return false;
      o.screenshot = v;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    usage();
    return 2;
  }
  bool tablet = o.device == "tablet";
  bool landscape = o.orientation == "landscape";
  double w = tablet ? 768 : 375, h = tablet ? 1024 : 667;
  if (landscape) std::swap(w, h);
  std::printf("zelvor %s\n", ZELVOR_VERSION);
  std::printf("device: %s, %s, %.0fx%.0f points at scale 2\n", tablet ? "tablet" : "phone", o.orientation.c_str(),
              w, h);
  std::fflush(stdout);

  ui::Device::useProfile(ui::DeviceProfile::named(o.device),
                         landscape ? ui::InterfaceOrientation::LandscapeRight : ui::InterfaceOrientation::Portrait);
  auto app = ui::Application::sharedApplication();
  auto window = std::make_shared<ui::Window>();
  window->setRootViewController(std::make_shared<DemoViewController>());
  window->makeKeyAndVisible();
  app->launchWithOptions();

  auto& loop = platform::RunLoop::main();
  if (!o.screenshot.empty()) {
    loop.runOnce(0);
    auto bitmap = ui::Renderer::snapshotWindow(*window);
    if (!ui::Renderer::writePng(*bitmap, o.screenshot)) {
      std::fprintf(stderr, "zelvor: cannot write %s\n", o.screenshot.c_str());
      return 1;
    }
    std::printf("screenshot: %s (%dx%d pixels)\n", o.screenshot.c_str(), bitmap->width, bitmap->height);
    std::fflush(stdout);
    return 0;
  }
  if (o.runFor >= 0) loop.postDelayed(o.runFor, [&loop] { loop.stop(); });
  loop.run();
  platform::Log::line("zelvor: run loop stopped");
  return 0;
}
