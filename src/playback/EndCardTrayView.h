#pragma once
// The up-next strip under the picture near the end of a video: one black row of end-card tiles whose first
// tile counts down to the next video. The player fills it, drives the countdown and hears the taps.

#include "browse/CustomTrayView.h"
#include "platform/foundation/Value.h"
#include "playback/EndCardDataSource.h"

#include <memory>

class EndCardTrayView : public ui::View {
 public:
  static std::shared_ptr<EndCardTrayView> initWithTrayViewDelegate(std::weak_ptr<CustomTrayViewDelegate> delegate);
  std::string className() const override { return "EndCardTrayView"; }

  const std::shared_ptr<CustomTrayView>& trayView() const { return trayView_; }
  const std::shared_ptr<EndCardDataSource>& endCardDataSource() const { return endCardDataSource_; }

  // Back to the first tile, then the tiles again.
  void reloadTrayView();
  // Tells every visible tile how many seconds are left of how many.
  void updateCountdownCellWithTimeLeftTotalTime(long timeLeft, long totalTime);

  void layoutSubviews() override;

 private:
  std::shared_ptr<CustomTrayView> trayView_;
  std::shared_ptr<EndCardDataSource> endCardDataSource_;
};
