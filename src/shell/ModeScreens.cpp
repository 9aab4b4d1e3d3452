/*
 * Builds two full-screen message screens from the same pieces. A static factory stores the message
 * in the controller; when the view loads, the controller has its LaunchMessageViews put in the
 * background first and then the logo and the label over it. Brand decides the kind of background,
 * while tablet or phone decides the sizes and distances. The views stay in the struct's fields,
 * where the controllers' accessors find them.
 */
#include "shell/ModeScreens.h"

#include "config/ServiceCallDM.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

void LaunchMessageViews::createBackground(const std::shared_ptr<ui::View>& root) {
  if (ServiceCallDM::getBrand() == 2) {
    backgroundGradientView = GradientView::initWithFrame(root->bounds());
    std::vector<ui::Color> colors;
    // Either colour may be absent for the brand and device; it is left out instead of being
    // dereferenced empty.
    for (auto c : {ZelvorColors::launchErrorGradientFirstColor(), ZelvorColors::launchErrorGradientSecondColor()})
      if (c) colors.push_back(*c);
    backgroundGradientView->setColors(std::move(colors));
    // The shared field lets the placing code below serve both kinds of background. For other
    // brands backgroundGradientView stays null.
    backgroundView = backgroundGradientView;
    // The tablet's lower colour is translucent; the screen is presented over the splash, which would show
    // through it. It fades to white instead.
    root->setBackgroundColor(ui::Color::whiteColor());
  } else {
    auto image = std::make_shared<ui::ImageView>(ui::Image::imageNamed("LaunchErrorImage"));
    // The picture is drawn for a tall screen; filling keeps its proportions on every screen shape.
    image->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    // Aspect fill scales the picture beyond the view on one axis; clipping cuts off that overhang.
    image->setClipsToBounds(true);
    backgroundView = image;
  }
  // Otherwise constraints derived from the view's frame would compete with the four edge
  // constraints below.
  backgroundView->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Index 0 keeps the background lowest even if the root view already has subviews.
  root->insertSubviewAtIndex(backgroundView, 0);
  using A = ui::LayoutAnchor;
  ui::LayoutConstraint::activateConstraints({A::top(backgroundView).constraintEqualToAnchor(A::top(root)),
            A::bottom(backgroundView).constraintEqualToAnchor(A::bottom(root)),
            A::leading(backgroundView).constraintEqualToAnchor(A::leading(root)),
            A::trailing(backgroundView).constraintEqualToAnchor(A::trailing(root))});
}

// Everything hangs from the top edge: on a phone the logo spans 162 to 162 + 171 = 333, and the
// label starts at 333 + 26 = 359.
void LaunchMessageViews::layout(const std::shared_ptr<ui::View>& root, const std::string& message) {
  bool pad = DeviceUtility::isTablet();
  double side = pad ? 240 : 171;
  logoImageView = std::make_shared<ui::ImageView>(ui::Image::imageNamed("BrandLogo"));
  logoImageView->setFrame(ui::Rect(0, 0, side, side));
  logoImageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
  logoImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(logoImageView);

  messageLabel = std::make_shared<ui::Label>();
  messageLabel->setText(message);
  messageLabel->setFont(ZelvorFonts::launchErrorMessageFont());
  if (auto color = ZelvorColors::launchErrorMessageFontColor()) messageLabel->setTextColor(*color);
  messageLabel->setTextAlignment(ui::TextAlignment::Center);
  // The label has no height constraint, so it grows with its text up to three lines, and the rest
  // is cut with an ellipsis.
  messageLabel->setNumberOfLines(3);
  messageLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  messageLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(messageLabel);

  using A = ui::LayoutAnchor;
  // The trailing constant is negated because it moves the edge to the right: in a width of 375 the
  // label runs from 24 to 351.
  double margin = pad ? 170 : 24;
  ui::LayoutConstraint::activateConstraints({A::centerX(logoImageView).constraintEqualToAnchor(A::centerX(root)),
            A::top(logoImageView).constraintEqualToAnchor(A::top(root), pad ? 208 : 162),
            A::width(logoImageView).constraintEqualToConstant(side),
            A::height(logoImageView).constraintEqualToConstant(side),
            A::top(messageLabel).constraintEqualToAnchor(A::bottom(logoImageView), pad ? 35 : 26),
            A::leading(messageLabel).constraintEqualToAnchor(A::leading(root), margin),
            A::trailing(messageLabel).constraintEqualToAnchor(A::trailing(root), -margin)});
}

// The message has to be set before the view is first loaded, since viewDidLoad copies it into the
// label just once.
std::shared_ptr<MaintenanceViewController> MaintenanceViewController::initWithErrorMessage(std::string message) {
  auto vc = std::make_shared<MaintenanceViewController>();
  vc->message_ = std::move(message);
  return vc;
}

void MaintenanceViewController::viewDidLoad() {
  views_.createBackground(view());
  views_.layout(view(), message_);
}

std::shared_ptr<LoadingErrorViewController> LoadingErrorViewController::initWithErrorMessage(std::string message) {
  auto vc = std::make_shared<LoadingErrorViewController>();
  vc->message_ = std::move(message);
  return vc;
}

// Makes the same two calls as the maintenance screen, so equal messages give equal pictures; a
// change to the shared struct alters both.
void LoadingErrorViewController::viewDidLoad() {
  views_.createBackground(view());
  views_.layout(view(), message_);
}
