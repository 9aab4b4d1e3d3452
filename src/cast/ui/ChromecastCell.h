#pragma once
// The rows of the cast menu: a receiver (name and model), the idle row shown while connected but not casting,
// and the now-casting row with the media's picture, titles and one play / pause / stop button.

#include "cast/core/ChromecastTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class ChromecastCell;
class ChromecastDevice;
class ChromecastMedia;

class ChromecastCellDelegate {
 public:
  virtual ~ChromecastCellDelegate() = default;
  virtual void chromecastCellDidChangePlayerState(ChromecastCell& cell, ChromecastPlayerState state) = 0;
};

class ChromecastCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
  std::string className() const override { return "ChromecastCell"; }
  // Builds the row's views: called once, right after the row is made (the views need the row's shared owner,
  // which a constructor does not have yet).
  virtual void setupViews() {}
  // Makes a row of the class, set up.
  template <class Cell>
  static std::shared_ptr<Cell> make(ui::TableViewCellStyle style, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<Cell>(style, reuseIdentifier);
    cell->setupViews();
    return cell;
  }
  virtual void updateDevice(const std::shared_ptr<ChromecastDevice>&) {}
  virtual void updateMedia(const std::shared_ptr<ChromecastMedia>&) {}
  virtual void updateState(ChromecastPlayerState) {}
  std::shared_ptr<ChromecastCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChromecastCellDelegate> d) { delegate_ = std::move(d); }

 private:
  std::weak_ptr<ChromecastCellDelegate> delegate_;
};

class ChromecastCastingCell : public ChromecastCell {
 public:
  ChromecastCastingCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  static std::shared_ptr<ChromecastCastingCell> initWithStyleReuseIdentifier(ui::TableViewCellStyle style,
                                                                            const std::string& reuseIdentifier);
  std::string className() const override { return "ChromecastCastingCell"; }

  void prepareForReuse() override;
  void updateMedia(const std::shared_ptr<ChromecastMedia>& media) override;
  void updateState(ChromecastPlayerState state) override;
  void onControlButtonPressed();
  void setImageToImageViewFromURL(const std::shared_ptr<ui::ImageView>& imageView, const std::optional<std::string>& url);
  void layoutSubviews() override;
  void setupViews() override;

  std::shared_ptr<ui::ImageView> castImageView() const { return castImageView_; }
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ui::Label> subTitleLabel() const { return subTitleLabel_; }
  std::shared_ptr<ui::Button> playButton() const { return playButton_; }
  ChromecastPlayerState currentState() const { return currentState_; }
  std::shared_ptr<ChromecastMedia> currentMedia() const { return currentMedia_; }

 private:
  std::shared_ptr<ui::ImageView> castImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subTitleLabel_;
  std::shared_ptr<ui::View> labelContainerView_;
  std::shared_ptr<ui::Button> playButton_;
  ChromecastPlayerState currentState_ = ChromecastPlayerStateIdle;
  std::shared_ptr<ChromecastMedia> currentMedia_;
};

class ChromecastIdleCell : public ChromecastCell {
 public:
  // Always the default style, whatever is asked for.
  ChromecastIdleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  std::string className() const override { return "ChromecastIdleCell"; }
  void setupViews() override;
};

class ChromecastDeviceCell : public ChromecastCell {
 public:
  // Always the subtitle style, whatever is asked for.
  ChromecastDeviceCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  std::string className() const override { return "ChromecastDeviceCell"; }
  void setupViews() override;
  void updateDevice(const std::shared_ptr<ChromecastDevice>& device) override;
};
