#pragma once
// The one footer a provider picker shows below its tiles: a "Have Questions? Check out the FAQ for answers"
// button and the restrictions note. The three kinds differ only in text colour and bottom padding.
//
// Made with create<T>() (the kinds answer their colour and padding through virtual operations).

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

class MVPDPickerCollectionViewFooter : public ui::View {
 public:
  static constexpr const char* kFAQTitle = "Have Questions? Check out the FAQ for answers";
  static constexpr const char* kNote = "*Certain restrictions apply. Episode availability subject to change.";
  // Only the word "FAQ" of the title is underlined.
  static constexpr size_t kUnderlineLocation = 30, kUnderlineLength = 3;
  // The least room the button leaves on each side of the footer.
  static constexpr double kSideMargin = 13;

  template <class T>
  static std::shared_ptr<T> create() {
    auto footer = std::make_shared<T>();
    footer->layoutView();
    return footer;
  }
  std::string className() const override { return "MVPDPickerCollectionViewFooter"; }

  std::shared_ptr<ui::Button> faqButton();
  std::shared_ptr<ui::Label> footerLabel();
  // The underline under "FAQ", laid just below the letters' baseline as the title label draws them.
  std::shared_ptr<ui::View> faqUnderline();
  void addFAQButtonTargetAction(const void* target, ui::Control::Action action);
  ui::AttributedString faqButtonAttributedTitle();

  virtual std::optional<ui::Color> footerLabelTextColor();
  virtual double footerLabelPaddingBottom();
  void layoutView();
  void layoutFAQButton();
  void layoutFooterLabel();
  void updateConstraints() override;
  // Lays the underline under "FAQ" as the title is drawn now (the button does after each of its layouts).
  void placeFAQUnderline();

 protected:
  static bool isTablet();

 private:
  std::shared_ptr<ui::Button> faqButton_;
  std::shared_ptr<ui::Label> footerLabel_;
  std::shared_ptr<ui::View> faqUnderline_;
};

class SettingsMVPDPickerCollectionViewFooter : public MVPDPickerCollectionViewFooter {
 public:
  std::string className() const override { return "SettingsMVPDPickerCollectionViewFooter"; }
  std::optional<ui::Color> footerLabelTextColor() override;
  double footerLabelPaddingBottom() override { return -20; }
};

class ContextMVPDPickerCollectionViewFooter : public MVPDPickerCollectionViewFooter {
 public:
  std::string className() const override { return "ContextMVPDPickerCollectionViewFooter"; }
  std::optional<ui::Color> footerLabelTextColor() override;
  double footerLabelPaddingBottom() override { return -20; }
};

class LiveMVPDPickerCollectionViewFooter : public MVPDPickerCollectionViewFooter {
 public:
  std::string className() const override { return "LiveMVPDPickerCollectionViewFooter"; }
  std::optional<ui::Color> footerLabelTextColor() override;
  double footerLabelPaddingBottom() override { return isTablet() ? -20 : -80; }
};
