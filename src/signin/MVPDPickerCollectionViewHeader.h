#pragma once
// The one header a provider picker shows above its tiles, and its three kinds: the settings picker's text above
// the intro clip, the in-context picker's artwork (from the picker service) above its text, and the live
// picker's fixed logo above its text. The picker sizes the header by its compressed fitting size, so every
// kind is fully determined by its constraints.
//
// Made with create<T>() (the kinds add their subviews through virtual operations).

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "signin/PickerDataModel.h"

#include <memory>
#include <optional>
#include <string>

class MVPDPickerCollectionViewHeader : public ui::View {
 public:
  template <class T>
  static std::shared_ptr<T> create() {
    auto header = std::make_shared<T>();
    header->addSubviews();
    return header;
  }
  std::string className() const override { return "MVPDPickerCollectionViewHeader"; }

  std::shared_ptr<ui::Label> headerLabel();
  virtual void addSubviews();
  virtual void layoutView();
  virtual void layoutHeaderLabel();
  virtual std::string headerLabelText();
  virtual std::optional<ui::Color> headerLabelTextColor();
  virtual std::shared_ptr<ui::Font> headerLabelFont();
  void updateConstraints() override;

 protected:
  static bool isTablet();
  // The text with a line break in place of the first blank after `after` on a phone.
  static std::string phoneBreak(const std::string& text, const std::string& after);

 private:
  std::shared_ptr<ui::Label> headerLabel_;
};

class SettingsMVPDPickerCollectionViewHeader : public MVPDPickerCollectionViewHeader {
 public:
  std::string className() const override { return "SettingsMVPDPickerCollectionViewHeader"; }
  std::shared_ptr<ui::View> playerContainerView();
  std::shared_ptr<ui::View> playerView() const { return playerView_; }
  void setMVPDPickerCollectionViewHeaderPlayerView(std::shared_ptr<ui::View> view);

  void addSubviews() override;
  void layoutView() override;
  void layoutHeaderLabel() override;
  void layoutPlayerContainerView();
  void layoutMVPDPlayerView();
  std::string headerLabelText() override;
  std::optional<ui::Color> headerLabelTextColor() override;
  std::shared_ptr<ui::Font> headerLabelFont() override;
  // The clip's width: the screen's width less 26 points on a phone; on a tablet the width of the screen as it
  // stands less 220 (in landscape that is its long side; in portrait the clip still fits the screen).
  static double playerWidth();

 private:
  std::shared_ptr<ui::View> playerContainerView_;
  std::shared_ptr<ui::View> playerView_;
};

class ContextMVPDPickerCollectionViewHeader : public MVPDPickerCollectionViewHeader, public PickerDataModelDelegate {
 public:
  static constexpr const char* kEpisodesText = "Grab a grown-up to sign in and get more full episodes. It's easy and free.*";
  std::string className() const override { return "ContextMVPDPickerCollectionViewHeader"; }
  std::shared_ptr<ui::ImageView> headerImageView();

  void addSubviews() override;
  void layoutView() override;
  void layoutHeaderLabel() override;
  void layoutHeaderImageView();
  std::string headerLabelText() override;
  std::optional<ui::Color> headerLabelTextColor() override;
  std::shared_ptr<ui::Font> headerLabelFont() override;

  void setPickerDataModelWithData(const platform::Value& data) override;
  // The square artwork at the quality the connection calls for, else the first picture; nullopt without any.
  static std::optional<std::string> imageURLForPickerDataModel(const PickerDataModel& model);

 private:
  std::shared_ptr<ui::ImageView> headerImageView_;
};

class LiveMVPDPickerCollectionViewHeader : public MVPDPickerCollectionViewHeader {
 public:
  std::string className() const override { return "LiveMVPDPickerCollectionViewHeader"; }
  std::shared_ptr<ui::ImageView> headerImageView();

  void addSubviews() override;
  void layoutView() override;
  void layoutHeaderLabel() override;
  void layoutHeaderImageView();
  std::string headerLabelText() override;
  std::optional<ui::Color> headerLabelTextColor() override;
  std::shared_ptr<ui::Font> headerLabelFont() override;

 private:
  std::shared_ptr<ui::ImageView> headerImageView_;
};
