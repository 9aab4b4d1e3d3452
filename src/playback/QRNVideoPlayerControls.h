#pragma once
// The base of every control layer drawn over a video: a fading controls container with a top and a bottom
// bar, a dimming overlay, the caption, close, external-display and cast buttons, the three-dot loading
// indicator, the tap gestures with auto-hide, and a small kit that places bar items from their widths and
// margins. Subclasses decide which items go where.
//
// Making one: QRNVideoPlayerControls::create<T>() constructs the view and runs setupView() once (each
// subclass's setupView calls the base first).
//
// The auto-hide and loading-dots timers belong to each controls view: showing, hiding or preventing the
// hide of one view never touches another view's timers.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/View.h"
#include "playback/ControlsItem.h"

#include <memory>
#include <vector>

class ChromecastMenuDataSource;
class QRNVideoPlayerControls;

// Every operation is optional; the default body is what "not implemented" means.
class QRNVideoPlayerControlsDelegate {
 public:
  virtual ~QRNVideoPlayerControlsDelegate() = default;
  virtual void playerControlsDidTapCCButton(QRNVideoPlayerControls&, const std::shared_ptr<ui::Button>&) {}
  virtual void playerControlsDidTapCloseButton(QRNVideoPlayerControls&) {}
  virtual void playerControlsDidTapChromecastButton(QRNVideoPlayerControls&, const std::shared_ptr<ui::Button>&) {}
  virtual void playerControlsDidChangeChromecastMenuVisibility(QRNVideoPlayerControls&, bool) {}
  virtual void playerControlsDidPause(QRNVideoPlayerControls&) {}
  virtual void playerControlsDidDoubleTap(QRNVideoPlayerControls&) {}
};

// Declares nothing; the base the controls' data sources extend.
class QRNVideoPlayerControlsDataSource {
 public:
  virtual ~QRNVideoPlayerControlsDataSource() = default;
};

enum class ControlsItemAlignment : long { Left = 0, Fill = 1, Right = 2 };

class QRNVideoPlayerControls : public ui::View {
 public:
  using Items = std::vector<std::shared_ptr<ControlsItem>>;

  static constexpr double kFadeDuration = 0.5;
  static constexpr double kAutoHideDelay = 5;
  static constexpr double kLoadingDotsInterval = 0.8;

  template <typename T = QRNVideoPlayerControls, typename... Args>
  static std::shared_ptr<T> create(Args&&... args) {
    auto controls = std::make_shared<T>(std::forward<Args>(args)...);
    controls->setupView();
    return controls;
  }

  QRNVideoPlayerControls();
  ~QRNVideoPlayerControls() override;
  std::string className() const override { return "QRNVideoPlayerControls"; }

  std::shared_ptr<QRNVideoPlayerControlsDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QRNVideoPlayerControlsDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<QRNVideoPlayerControlsDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<QRNVideoPlayerControlsDataSource> d) { dataSource_ = std::move(d); }

  // Parts, made on first use.
  std::shared_ptr<ui::View> controlsContainerView();
  std::shared_ptr<ui::View> topBar();
  std::shared_ptr<ui::View> bottomBar();
  std::shared_ptr<ui::View> overlayView();
  std::shared_ptr<ui::Button> ccButton();
  std::shared_ptr<ControlsItem> ccButtonControlsItem();
  std::shared_ptr<ui::Button> closeButton();
  std::shared_ptr<ui::View> chromecastView();
  std::shared_ptr<ControlsItem> chromecastButtonControlsItem();
  std::shared_ptr<ui::View> airPlayView();
  std::shared_ptr<ui::PageControl> loadingIndicator();
  Items& controlsItemsTopRight();

  bool isPresentingControls() const { return presentingControls_; }
  bool airplayMode() const { return airplayMode_; }
  virtual void setAirplayMode(bool v) { airplayMode_ = v; }
  virtual bool shouldSetupChromecastButton() const { return shouldSetupChromecastButton_; }
  // How many times the cast button was installed (once per controls view at most).
  int chromecastButtonInstallCount() const { return chromecastInstalls_; }

  // --- construction ---
  virtual void setupView();
  virtual Items createControlsItemsTopRight() { return {}; }
  virtual long getChromecastButtonIndex() const { return 0; }

  // --- layout kit ---
  void placeItemOnTopOfViewWithHeight(const std::shared_ptr<ui::View>& item, const std::shared_ptr<ui::View>& view,
                                      double height);
  void remakeItemOnTopOfViewWithHeight(const std::shared_ptr<ui::View>& item, const std::shared_ptr<ui::View>& view,
                                       double height);
  void placeItemOnBottomOfViewWithHeight(const std::shared_ptr<ui::View>& item, const std::shared_ptr<ui::View>& view,
                                         double height);
  void placeItemOnCenterOfViewWithHeightRatio(const std::shared_ptr<ui::View>& item,
                                              const std::shared_ptr<ui::View>& view, double ratio);
  void placeOverlayViewOverView(const std::shared_ptr<ui::View>& overlay, const std::shared_ptr<ui::View>& view);
  void placeOverlayViewWithBarInsetsOverView(const std::shared_ptr<ui::View>& overlay,
                                             const std::shared_ptr<ui::View>& view);
  void placeLoadingIndicatorOnView(const std::shared_ptr<ui::View>& indicator, const std::shared_ptr<ui::View>& view);
  void placeItemsOnBarAligned(const Items& items, const std::shared_ptr<ui::View>& bar, ControlsItemAlignment alignment);
  static double getOffsetForItemsAtIndex(const Items& items, size_t index);
  void addItemToControlsItemArrayAtIndex(const std::shared_ptr<ControlsItem>& item, Items& items, size_t index);
  void removeItemFromControlsItemArray(const std::shared_ptr<ControlsItem>& item, Items& items);

  // --- showing and hiding ---
  void showControlsWithAutoHide(bool autoHide);
  virtual void hideControls();
  void hideControlsAfterDelay(double seconds);
  void preventControlsFromHiding();
  // Whether an auto-hide is pending.
  bool isAutoHidePending() const { return autoHideTimer_ && autoHideTimer_->isValid(); }
  void singleTapGestureRecognized();
  virtual void doubleTapGestureRecognized();

  // --- loading indicator ---
  virtual void showLoadingIndicator();
  void animateLoadingIndicator();
  virtual void hideLoadingIndicator();

  // --- buttons ---
  void ccButtonTapped(const std::shared_ptr<ui::Button>& button);
  void close();
  void chromecastButtonTapped(const std::shared_ptr<ui::Button>& button);
  void airplayButtonTapped();
  void showRoutePicker();
  void setClosedCaptionEnabled(bool enabled);

  // --- cast button ---
  void updateChromecastButton() { setupChromecastButton(); }
  void setupChromecastButton();
  ui::Rect chromecastButtonPosition();

 protected:
  std::weak_ptr<QRNVideoPlayerControls> weakSelf() {
    return std::static_pointer_cast<QRNVideoPlayerControls>(shared_from_this());
  }

 private:
  std::weak_ptr<QRNVideoPlayerControlsDelegate> delegate_;
  std::weak_ptr<QRNVideoPlayerControlsDataSource> dataSource_;
  std::shared_ptr<ui::View> controlsContainerView_, topBar_, bottomBar_, overlayView_, chromecastView_, airPlayView_;
  std::shared_ptr<ui::Button> ccButton_, closeButton_, airPlayButton_;
  std::shared_ptr<ControlsItem> ccButtonControlsItem_, chromecastButtonControlsItem_;
  std::shared_ptr<ui::PageControl> loadingIndicator_;
  std::optional<Items> controlsItemsTopRight_;
  std::shared_ptr<platform::Timer> autoHideTimer_;
  std::shared_ptr<platform::Timer> loadingDotsTimer_;
  bool presentingControls_ = false;
  bool airplayMode_ = false;
  bool shouldSetupChromecastButton_ = false;
  int chromecastInstalls_ = 0;
  // The cast menu's content for this bar's button, which holds it weakly.
  std::shared_ptr<ChromecastMenuDataSource> chromecastMenuDataSource_;
};
