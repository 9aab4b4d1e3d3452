#pragma once
// The radio's row of the more list: a more-list row whose title gives way, while the radio plays, to the
// radio's panel (loading, the song, or the unavailability text), with a stop icon in place of the radio's.
// The row plays when its title is hidden.

#include "radio/RadioView.h"
#include "shell/TabBarMoreCell.h"

class RadioViewCell : public TabBarMoreCell, public RadioPlayerDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "RadioOverlayCellIdentifier";

  RadioViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  static std::shared_ptr<RadioViewCell> initWithStyleReuseIdentifier(ui::TableViewCellStyle style,
                                                                     const std::string& reuseIdentifier) {
    return std::make_shared<RadioViewCell>(style, reuseIdentifier);
  }
  std::string className() const override { return "RadioViewCell"; }

  std::shared_ptr<RadioView> radioView();
  // Called by the more list on a tap, before it toggles the radio.
  void togglePlay();
  bool isRadioPlaying();
  void setImageBasedOnRadioState();
  void setDefaultScreen();
  void updateConstraints() override;
  void layoutSubviews() override;

  // RadioPlayerDelegate
  void radioPlayerOffline(RadioPlayer& player) override;
  void radioPlayerError(RadioPlayer& player) override;
  void radioPlayerDidStop(RadioPlayer& player) override;
  void radioPlayerDidStartPlayingMusic(RadioPlayer& player, const std::shared_ptr<RadioMusic>& music) override;

 private:
  void layoutView();
  std::shared_ptr<RadioView> radioView_;
};
