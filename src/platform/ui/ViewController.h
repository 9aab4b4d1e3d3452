#pragma once
// View controllers: lazy view loading, appearance callbacks, child containment and modal presentation.
//
// Appearance order (every transition): the controller leaving gets viewWillDisappear, the one arriving
// viewWillAppear; after the transition (at once when not animated, after kTransitionDuration on the run loop's
// clock when animated) the leaving one gets viewDidDisappear and the arriving one viewDidAppear, then the
// completion runs. Children whose views are inside their parent's view get their parent's callbacks.
// presentedViewController and presentingViewController are set when present is called, so a controller being
// presented is already the visible one; isBeingPresented / isBeingDismissed hold between the will and the did.

#include "platform/ui/Geometry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen, Popover };
enum class StatusBarStyle : long { Default = 0, LightContent = 1 };

// Where a popover points: on a tablet a controller presented in the popover style with a source view stands
// under (arrow up) the source rectangle's bottom centre, kept inside the window, with a small arrow up to it;
// a tap outside it dismisses it, animated. Without a source view, or on a phone, it is presented as a sheet.
struct PopoverPresentationController {
  static constexpr double kArrowHeight = 10;
  static constexpr double kMargin = 8;
  std::weak_ptr<View> sourceView;
  Rect sourceRect;
};

// Handed to size transitions: runs animations alongside the rotation and a completion after it.
class ViewControllerTransitionCoordinator {
 public:
  using Block = std::function<void()>;
  void animateAlongsideTransitionCompletion(Block animation, Block completion);
  double transitionDuration() const { return duration_; }

 private:
  friend class ViewController;
  friend class Application;
  double duration_ = 0;
  std::vector<Block> animations_;
  std::vector<Block> completions_;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  static constexpr double kTransitionDuration = 0.3;

  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;
  virtual std::string className() const { return "ViewController"; }

  // --- View ---
  // Loads the view on first use (loadView, then viewDidLoad).
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return bool(view_); }
  void setView(std::shared_ptr<View> view);
  void loadViewIfNeeded() { view(); }
  // Makes the view; the base makes a plain view of the screen's size.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  // Called in the layout pass when the view needs its constraints updated; overrides call the base last
  // (it runs the view's updateConstraints).
  virtual void updateViewConstraints();
  // Called before the window's size changes (rotation); the base passes it on to the children.
  virtual void viewWillTransitionToSizeWithTransitionCoordinator(Size size,
                                                                 ViewControllerTransitionCoordinator& coordinator);
  virtual void didReceiveMemoryWarning() {}

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; }

  // True between viewWillAppear and viewWillDisappear (the view is on screen or arriving).
  bool isVisible() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }

  // --- Containment ---
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  // Adds the child and calls its willMoveToParentViewController(this); the caller adds the child's view and
  // calls didMoveToParentViewController(this).
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  // Removes from the parent and calls didMoveToParentViewController(nullptr); the caller calls
  // willMoveToParentViewController(nullptr) first and removes the view.
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) {}
  virtual void didMoveToParentViewController(ViewController* parent) {}
  // The nearest navigation controller among the ancestors.
  std::shared_ptr<NavigationController> navigationController() const;

  // --- Presentation ---
  void presentViewControllerAnimatedCompletion(const std::shared_ptr<ViewController>& controller, bool animated,
                                               std::function<void()> completion);
  // Dismisses what this controller presents, or this controller when it is presented.
  void dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion);
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const;
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle s) { modalPresentationStyle_ = s; }
  PopoverPresentationController& popoverPresentationController() { return popover_; }
  Size preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(Size s) { preferredContentSize_ = s; }

  // --- Orientation and status bar ---
  // All orientations on a tablet, all but upside down on a phone.
  virtual unsigned long supportedInterfaceOrientations() const;
  virtual bool shouldAutorotate() const { return true; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual bool prefersStatusBarHidden() const { return false; }
  void setNeedsStatusBarAppearanceUpdate() {}

  // Appearance transitions, for containers that manage their children's appearance by hand.
  void beginAppearanceTransition(bool isAppearing, bool animated);
  void endAppearanceTransition();
  // Whether the children get this controller's appearance callbacks; containers that time them answer false.
  virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

  // The top of the parent chain (the controller that presents or is the window's root).
  std::shared_ptr<ViewController> rootAncestor();

 protected:
  // Where the presented controller's view goes on screen.
  Rect frameForPresentedController(const ViewController& presented, const Rect& container) const;

 private:
  friend class View;
  friend class Window;
  friend class Application;
  friend class NavigationController;
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  void finishPresentation(const std::shared_ptr<ViewController>& presented, bool coversPresenter, bool animated,
                          std::function<void()> completion);
  void finishDismissal(const std::shared_ptr<ViewController>& presented, bool coversPresenter, bool animated,
                       std::function<void()> completion);
  void forwardAppearance(bool isAppearing, bool animated, bool begin);
  bool presentationCoversPresenter(const ViewController& presented) const;
  // The anchor of a popover in the window (bottom centre of its source rectangle), when it is shown as one.
  std::optional<Point> popoverAnchor(const ViewController& presented, const Window& window) const;
  static void rotateKeyWindowIfNeeded(Window& window, bool followDevice);
  void viewWindowChange(bool entering, bool did);

  std::shared_ptr<View> view_;
  std::string title_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::weak_ptr<ViewController> parent_;
  std::shared_ptr<ViewController> presented_;      // owned: the presenter keeps what it shows
  std::weak_ptr<ViewController> presenting_;      // weak: breaks the presenter <-> presented cycle
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  bool transitioning_ = false;
  ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
  Size preferredContentSize_;
  PopoverPresentationController popover_;
  std::shared_ptr<View> popoverBackdrop_;  // the tap-outside catcher and arrow while shown as a popover
  Appearance appearance_ = Appearance::Disappeared;
  bool appearanceAnimated_ = false;
  bool windowMoveTransition_ = false;
};

}  // namespace ui
