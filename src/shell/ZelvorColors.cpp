#include "shell/ZelvorColors.h"

#include "config/ServiceCallDM.h"
#include "platform/ui/Screen.h"

namespace {
std::optional<ui::Color> hex(std::uint32_t rgb, double alpha = 1) { return ui::Color::fromRgb(rgb, alpha); }
std::optional<ui::Color> grey(double white, double alpha) { return ui::Color::colorWithWhiteAlpha(white, alpha); }
std::optional<ui::Color> white() { return ui::Color::whiteColor(); }
std::optional<ui::Color> black() { return ui::Color::blackColor(); }
std::optional<ui::Color> clear() { return ui::Color::clearColor(); }
}  // namespace

long ZelvorColors::brand() { return ServiceCallDM::getBrand(); }

bool ZelvorColors::tablet() {
  return ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

std::optional<ui::Color> ZelvorColors::defaultBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0xF2F2F2);
    case 2:
      return hex(0xF2F2F2);
    default:
      return hex(0xF2F2F2);
  }
}

std::optional<ui::Color> ZelvorColors::hyperLinkColor() {
  switch (brand()) {
    case 1:
      return hex(0x0051AE);
    case 2:
      return hex(0x0051AE);
    default:
      return hex(0xE9D867);
  }
}

std::optional<ui::Color> ZelvorColors::defaultOverlayColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C, 0.1);
    case 2:
      return hex(0x000000, 0.2);
    default:
      return hex(0x000000, 0.2);
  }
}

std::optional<ui::Color> ZelvorColors::defaultBrandColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::adDisclosureFontColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return hex(0x666666);
    default:
      return hex(0x2C8AD3);
  }
}

std::optional<ui::Color> ZelvorColors::moreMenuSeparatorColor() {
  switch (brand()) {
    case 1:
      return hex(0xDCDCE3);
    case 2:
      return hex(0x9DE0FF);
    default:
      return hex(0xE5F1FD);
  }
}

std::optional<ui::Color> ZelvorColors::gridViewHeaderFontColor() {
  switch (brand()) {
    case 1:
      return black();
    case 2:
      return hex(0xE83234);
    default:
      return black();
  }
}

std::optional<ui::Color> ZelvorColors::moreMenuItemTextColor() {
  switch (brand()) {
    case 1:
      return std::nullopt;
    case 2:
      return hex(0x63C0EC);
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::moreMenuBackgroundColor() {
  switch (brand()) {
    case 1:
      return grey(1, 0.97);
    case 2:
      return grey(1, 0.9);
    default:
      return grey(1, 0.97);
  }
}

std::optional<ui::Color> ZelvorColors::tileBorderColor() {
  switch (brand()) {
    case 1:
      return hex(0x08EE59);
    case 2:
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<ui::Color> ZelvorColors::tileBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return hex(0x63C0EC);
    default:
      return hex(0x1C5197);
  }
}

std::optional<ui::Color> ZelvorColors::noContentLabelColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x4A90E2);
  }
}

std::optional<ui::Color> ZelvorColors::videoProgressIndicatorColor() {
  switch (brand()) {
    case 1:
      return hex(0xEE6DA4);
    case 2:
      return hex(0xE82A29);
    default:
      return hex(0xFACD21);
  }
}

std::optional<ui::Color> ZelvorColors::trayRowTitleDefaultBackgroundColor() {
  switch (brand()) {
    case 1:
      return tileBorderColor();
    case 2:
      return hex(0xE83234);
    default:
      return hex(0x2473CC);
  }
}

std::optional<ui::Color> ZelvorColors::trayRowTitleDefaultColor() {
  switch (brand()) {
    case 1:
      return tileBackgroundColor();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::tileSecondaryLabelColor() {
  switch (brand()) {
    case 1:
      return tileBorderColor();
    case 2:
      return white();
    default:
      return hex(0xFACD21);
  }
}

std::optional<ui::Color> ZelvorColors::tileFlagLabelColor() {
  switch (brand()) {
    case 1:
      return tileBackgroundColor();
    case 2:
      return hex(0xE82A29);
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::tileFlagBackgroundColor() {
  switch (brand()) {
    case 1:
      return clear();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::liveScreenShowInfoColor() {
  switch (brand()) {
    case 1:
      return tablet() ? white() : defaultBrandColor();
    case 2:
      return tablet() ? white() : defaultBrandColor();
    default:
      return tablet() ? white() : defaultBrandColor();
  }
}

std::optional<ui::Color> ZelvorColors::liveScreenShowName() {
  switch (brand()) {
    case 1:
      return tablet() ? hex(0x29EC61) : defaultBrandColor();
    case 2:
      return tablet() ? white() : defaultBrandColor();
    default:
      return tablet() ? white() : defaultBrandColor();
  }
}

std::optional<ui::Color> ZelvorColors::liveScreenAltBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x1C5197);
  }
}

std::optional<ui::Color> ZelvorColors::liveScreenBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0x37F17B);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x1C5197);
  }
}

std::optional<ui::Color> ZelvorColors::liveShowDescriptionLabelColor() {
  switch (brand()) {
    case 1:
      return tablet() ? white() : black();
    case 2:
      return hex(0x666666);
    default:
      return tablet() ? white() : black();
  }
}

std::optional<ui::Color> ZelvorColors::settingsCellBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0xFFFFFF);
    case 2:
      return hex(0xFFFFFF);
    default:
      return hex(0xFFFFFF);
  }
}

std::optional<ui::Color> ZelvorColors::settingsSeparatorColor() {
  switch (brand()) {
    case 1:
      return hex(0x40F568);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0xDCEDFE);
  }
}

std::optional<ui::Color> ZelvorColors::settingsNavBarBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::settingsFooterColor() {
  switch (brand()) {
    case 1:
      return settingsDefaultFontColor();
    case 2:
      return white();
    default:
      return settingsDefaultFontColor();
  }
}

std::optional<ui::Color> ZelvorColors::settingsDefaultFontColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::settingsAnswerCellFontColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x4A90E2);
  }
}

std::optional<ui::Color> ZelvorColors::settingsFeedbackTextFieldBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0xEDE7F4);
    case 2:
      return hex(0xE0EEF9);
    default:
      return hex(0x2C87D5, 0.15);
  }
}

std::optional<ui::Color> ZelvorColors::settingsFeedbackErrorLabelColors() {
  switch (brand()) {
    case 1:
      return hex(0xFF4F98);
    case 2:
      return hex(0xE82A29);
    default:
      return hex(0xD10016);
  }
}

std::optional<ui::Color> ZelvorColors::settingsVideoImageQualityDisabledColor() {
  switch (brand()) {
    case 1:
      return grey(0.561, 1);
    case 2:
      return grey(0.561, 1);
    default:
      return grey(0.561, 1);
  }
}

std::optional<ui::Color> ZelvorColors::settingsVideoImageQualityTitleFontColor() {
  switch (brand()) {
    case 1:
      return tablet() ? defaultBrandColor() : white();
    case 2:
      return tablet() ? defaultBrandColor() : white();
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::parentGateCalendarPickerBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0x29EC61);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::parentGateCalendarPickerFontColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::parentGateTextFontColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::contextMVPDLabelFontColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::liveMVPDHeaderLabelFontColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return white();
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::liveMVPDFooterLabelFontColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return white();
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::settingsMVPDLabelFontColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::forwardBackCloseButtonsColor() {
  switch (brand()) {
    case 1:
      return hex(0xFFFFFF);
    case 2:
      return defaultBrandColor();
    default:
      return hex(0x4A90E2);
  }
}

std::optional<ui::Color> ZelvorColors::slideshowBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x1C5197);
  }
}

std::optional<ui::Color> ZelvorColors::slideshowGradientFirstColor() {
  switch (brand()) {
    case 1:
      return hex(0x1D1D1D, 0.8);
    case 2:
      return hex(0x1D1D1D, 0.8);
    default:
      return hex(0x1D1D1D, 0.8);
  }
}

std::optional<ui::Color> ZelvorColors::slideshowGradientSecondColor() {
  switch (brand()) {
    case 1:
      return hex(0x1D1D1D, 0);
    case 2:
      return hex(0x1D1D1D, 0);
    default:
      return hex(0x1D1D1D, 0);
  }
}

std::optional<ui::Color> ZelvorColors::slideshowTitleColor() {
  switch (brand()) {
    case 1:
      return hex(0x08EE59);
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::slideshowDescriptionColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::clearButtonBackgroundColor() {
  switch (brand()) {
    case 1:
      return tileBorderColor();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::upNextCircleCenterColor() {
  switch (brand()) {
    case 1:
      return hex(0x8E66B4, 0.45);
    case 2:
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<ui::Color> ZelvorColors::upNextCircleRingStartColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::clearButtonTextColor() {
  switch (brand()) {
    case 1:
      return tileBackgroundColor();
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x2473CC);
  }
}

std::optional<ui::Color> ZelvorColors::upNextCircleRingEndColor() {
  switch (brand()) {
    case 1:
      return hex(0x21F047);
    case 2:
      return hex(0xE82A29);
    default:
      return hex(0x2B87D5);
  }
}

std::optional<ui::Color> ZelvorColors::upNextDurationColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::upNextShowNameColor() {
  switch (brand()) {
    case 1:
      return hex(0x08EE59);
    case 2:
      return hex(0xE82A29);
    default:
      return hex(0xFACD21);
  }
}

std::optional<ui::Color> ZelvorColors::upNextEpisodeNameColor() {
  switch (brand()) {
    case 1:
      return upNextDurationColor();
    case 2:
      return upNextDurationColor();
    default:
      return upNextDurationColor();
  }
}

std::optional<ui::Color> ZelvorColors::upNextEpisodeDescriptionColor() {
  switch (brand()) {
    case 1:
      return upNextDurationColor();
    case 2:
      return upNextDurationColor();
    default:
      return upNextDurationColor();
  }
}

std::optional<ui::Color> ZelvorColors::moreProviderFontColor() {
  switch (brand()) {
    case 1:
      return defaultBrandColor();
    case 2:
      return white();
    default:
      return defaultBrandColor();
  }
}

std::optional<ui::Color> ZelvorColors::launchErrorMessageFontColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::launchErrorGradientFirstColor() {
  switch (brand()) {
    case 1:
      return std::nullopt;
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x2C87D5);
  }
}

std::optional<ui::Color> ZelvorColors::launchErrorGradientSecondColor() {
  switch (brand()) {
    case 1:
      return std::nullopt;
    case 2:
      return tablet() ? hex(0x5EC0EC, 0.7) : hex(0x5EC0EC);
    default:
      return hex(0x2A66D5);
  }
}

std::optional<ui::Color> ZelvorColors::airplayOverlayBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return hex(0x5EC0EC);
    default:
      return hex(0x1C5197);
  }
}

std::optional<ui::Color> ZelvorColors::backgroundEndCard() {
  switch (brand()) {
    case 1:
      return black();
    case 2:
      return black();
    default:
      return black();
  }
}

std::optional<ui::Color> ZelvorColors::radioTitleFontColor() {
  switch (brand()) {
    case 1:
      return std::nullopt;
    case 2:
      return hex(0x666666);
    default:
      return std::nullopt;
  }
}

std::optional<ui::Color> ZelvorColors::radioDescriptionFontColor() {
  switch (brand()) {
    case 1:
      return std::nullopt;
    case 2:
      return hex(0xE82A29);
    default:
      return std::nullopt;
  }
}

std::optional<ui::Color> ZelvorColors::radioErrorFontColor() {
  switch (brand()) {
    case 1:
      return std::nullopt;
    case 2:
      return hex(0xE82A29);
    default:
      return std::nullopt;
  }
}

std::optional<ui::Color> ZelvorColors::castTrackerColor() {
  switch (brand()) {
    case 1:
      return hex(0x44A675);
    case 2:
      return hex(0x5FC0ED);
    default:
      return hex(0xA36BCE);
  }
}

std::optional<ui::Color> ZelvorColors::expandedControlsBackgroundColor() {
  switch (brand()) {
    case 1:
      return hex(0x520D9C);
    case 2:
      return hex(0x5FC0ED);
    default:
      return hex(0x1C5197);
  }
}

std::optional<ui::Color> ZelvorColors::chromecastLiveDetailsColor() {
  switch (brand()) {
    case 1:
      return white();
    case 2:
      return white();
    default:
      return white();
  }
}

std::optional<ui::Color> ZelvorColors::defaultProfileFontColor() {
  switch (brand()) {
    case 1:
      return black();
    case 2:
      return hex(0x666666);
    default:
      return black();
  }
}
