// The tab bar's radio item: a tap starts the radio under a flyout that shows its song, a second tap stops
// it; the bar follows the radio's notices to reset the item and take the flyout away.

#include "radio/RadioFlyoutView.h"
#include "radio/RadioPlayer.h"
#include "shell/CustomTabBar.h"
#include "shell/CustomTabBarItem.h"
#include "shell/TabBarController.h"

namespace {

// Hears the radio for the bar; holds the bar weakly (the radio holds its listeners weakly too).
class TabBarRadioListener : public RadioPlayerDelegate {
 public:
  TabBarRadioListener(std::weak_ptr<TabBarController> bar, std::function<void(TabBarController&, int)> handle)
      : bar_(std::move(bar)), handle_(std::move(handle)) {}
  enum Notice { Pause, Stop, Music };
  void radioPlayerDidPause(RadioPlayer&) override { tell(Pause); }
  void radioPlayerDidStop(RadioPlayer&) override { tell(Stop); }
  void radioPlayerOffline(RadioPlayer&) override { tell(Stop); }
  void radioPlayerError(RadioPlayer&) override { tell(Stop); }
  void radioPlayerDidStartPlayingMusic(RadioPlayer&, const std::shared_ptr<RadioMusic>&) override { tell(Music); }

 private:
  void tell(int notice) {
    if (auto bar = bar_.lock()) handle_(*bar, notice);
  }
  std::weak_ptr<TabBarController> bar_;
  std::function<void(TabBarController&, int)> handle_;
};

}  // namespace

void TabBarController::handleRadioSelectedItem(const std::shared_ptr<CustomTabBarItem>& item) {
  auto radio = RadioPlayer::sharedInstance();
  if (radio->radioState() == RadioStateStopped && !radio->isLoading() && mainView_ &&
      mainView_->isPresentingLiveScreen()) {
    RadioPlayer::showErrorStartRadio();
    return;
  }
  if (!radioFlyout_) {
    radioFlyout_ = RadioFlyoutView::init();
    auto holder = view();
    ui::Point centre{};
    if (item && item->view()) {
      auto v = item->view();
      centre = v->convertPointToView({v->bounds().midX(), v->bounds().midY()}, holder.get());
    }
    radioFlyout_->presentFromPointInView(centre, holder);
    if (!radioListener_) {
      std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(shared_from_this());
      radioListener_ = std::make_shared<TabBarRadioListener>(weak, [](TabBarController& bar, int notice) {
        auto radioItem = [&bar]() -> std::shared_ptr<CustomTabBarItem> {
          auto tabs = bar.tabBar();
          return tabs ? tabs->itemAtIndex(bar.dataSource()->indexOfMenuItemType(MenuItemTypeRadio)) : nullptr;
        };
        if (notice == TabBarRadioListener::Pause) {
          // Off the screen but kept: the next tap on the item tears it down and stops the radio.
          if (bar.radioFlyout_) bar.radioFlyout_->removeFromSuperview();
          if (auto i = radioItem()) i->view()->setUserInteractionEnabled(true);
        } else if (notice == TabBarRadioListener::Stop) {
          bar.stopRadio();
          RadioPlayer::sharedInstance()->removeAllDelegate();
          bar.removeRadioFlyout();
        } else if (auto i = radioItem()) {
          i->view()->setUserInteractionEnabled(true);
        }
      });
    }
    if (item) item->showViewForState(1);
    radio->addDelegate(radioFlyout_->radioView());
    radio->addDelegate(radioListener_);
    if (item && item->view()) item->view()->setUserInteractionEnabled(false);
  } else {
    stopRadio();
    radio->removeAllDelegate();
    removeRadioFlyout();
  }
  radio->toggleRadio();
}

void TabBarController::removeRadioFlyout() {
  if (!radioFlyout_) return;
  radioFlyout_->removeFromSuperview();
  radioFlyout_ = nullptr;
}

void TabBarController::stopRadio() {
  auto bar = tabBar();
  unsigned long index = dataSource()->indexOfMenuItemType(MenuItemTypeRadio);
  auto item = bar ? bar->itemAtIndex(index) : nullptr;
  if (!item) return;
  item->view()->setUserInteractionEnabled(true);
  item->showViewForState(0);
}
