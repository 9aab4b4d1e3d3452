/*
 * Declares a controller that sits between a ChromecastMenu and the code that owns the cast
 * session. Values flow in through the setters and on to mainView_, and the viewer's actions flow
 * out through the delegate protocol. Instances should come from the static factory, which sets
 * mainView_ before the setters and lifecycle methods use it. The object must be owned by a
 * shared_ptr, as its callbacks call shared_from_this.
 */
#pragma once
// The receiver menu a cast button opens: on a tablet a popover under the button, on a phone the root of a
// modal navigation controller with a Done button and the state as its title. It follows the cast
// notifications while on screen and reports the viewer's choices to the cast manager.

#include "cast/ui/ChromecastMenu.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

// Receives the viewer's choices synchronously, from inside the menu's own callbacks. An
// implementation may release the controller during a call, since the controller holds itself until
// the call returns.
class ChromecastMenuViewControllerDelegate {
 public:
  virtual ~ChromecastMenuViewControllerDelegate() = default;
  virtual void chromecastMenuViewControllerDidSelectDevice(const std::shared_ptr<ChromecastDevice>& device) = 0;
  virtual void chromecastMenuViewControllerDidTapDisconnect() = 0;
  // Carries the state the viewer asked for, which the controller has not recorded as the current
  // one.
  virtual void chromecastMenuViewControllerUserChangedToPlayerState(ChromecastPlayerState state) = 0;
  // Comes without the media the menu reported, so the receiver has to know what is playing.
  virtual void chromecastMenuViewControllerDidOpenExpandedControls() = 0;
};

class ChromecastMenuViewController : public ui::ViewController, public ChromecastMenuDelegate {
 public:
  static std::shared_ptr<ChromecastMenuViewController> initWithSourceViewDataSourceState(
      std::shared_ptr<ui::View> sourceView, std::weak_ptr<ChromecastMenuDataSource> dataSource,
      ChromecastConnectionState state);
  ~ChromecastMenuViewController() override;
  std::string className() const override { return "ChromecastMenuViewController"; }

  std::shared_ptr<ChromecastMenuViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChromecastMenuViewControllerDelegate> d) { delegate_ = std::move(d); }
  // The block runs on each viewWillDisappear, whatever caused it, and is kept afterwards rather
  // than cleared.
  void setDismissBlock(std::function<void()> block) { dismissBlock_ = std::move(block); }

  ChromecastConnectionState chromecastState() const { return chromecastState_; }
  void setChromecastState(ChromecastConnectionState state);
  void setDeviceList(std::vector<std::shared_ptr<ChromecastDevice>> list);
  void setCurrentDevice(std::shared_ptr<ChromecastDevice> device);
  void setCurrentPlayerState(ChromecastPlayerState state);
  // Stores the media without touching the menu, which gets it at the next viewWillAppear. Use
  // setMetaDataPlayer to update a menu that is already showing.
  void setCurrentMedia(std::shared_ptr<ChromecastMedia> media) { currentMedia_ = std::move(media); }
  void setMetaDataPlayer(std::shared_ptr<ChromecastMedia> media);
  void sendVisibilityChangeNotification(bool visible);
  void closeChromecastMenu();

  std::shared_ptr<ui::View> titleView();
  std::shared_ptr<ui::Image> currentChromecastImage() const;
  std::shared_ptr<ChromecastMenu> mainView() const { return mainView_; }
  std::shared_ptr<ui::View> popoverSourceView() const { return popoverSourceView_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ChromecastMenuDelegate
  void chromecastMenuDidSelectDevice(ChromecastMenu&, const std::shared_ptr<ChromecastDevice>& device) override;
  void chromecastMenuDidDisconnect(ChromecastMenu&) override;
  void chromecastMenuDidChangePlayerState(ChromecastMenu&, ChromecastPlayerState state) override;
  void chromecastMenuDidOpenExpandedControlsToMedia(ChromecastMenu&, const std::shared_ptr<ChromecastMedia>& media) override;

 private:
  void createNavigationBar();
  void updateNavigationTitle();
  void removeObservers();
  void updatePreferredContentSize();

  // A strong reference: the source view lives at least as long as this controller.
  std::shared_ptr<ui::View> popoverSourceView_;
  std::weak_ptr<ChromecastMenuViewControllerDelegate> delegate_;
  // Means no state set yet. It keeps the factory's first setChromecastState from being taken for a
  // repeat.
  ChromecastConnectionState chromecastState_ = -1;
  std::vector<std::shared_ptr<ChromecastDevice>> deviceList_;
  std::shared_ptr<ChromecastDevice> currentDevice_;
  std::shared_ptr<ChromecastMedia> currentMedia_;
  // Because this starts at idle, a first report of idle is treated as a repeat and not sent to the
  // menu.
  ChromecastPlayerState currentPlayerState_ = ChromecastPlayerStateIdle;
  std::function<void()> dismissBlock_;
  std::shared_ptr<ChromecastMenu> mainView_;
  // Locked at each use, with a fallback when it has gone, so the data source may be destroyed
  // before the menu.
  std::weak_ptr<ChromecastMenuDataSource> dataSource_;
  std::shared_ptr<ui::Image> connectedImage_;
  std::shared_ptr<ui::Image> disconnectedImage_;
  // Tokens of the registrations made in viewWillAppear; empty before the first appearance and
  // after removeObservers.
  std::vector<platform::ObserverToken> observers_;
};
