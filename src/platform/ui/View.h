#pragma once
// The base of every on-screen object: a rectangle in its superview, a list of subviews drawn back to front, a
// backing layer for corner radius, border, masks and sublayers, the layout pass (constraints, then
// layoutSubviews), hit testing, gesture recognisers, accessibility and animations.
//
// Geometry: a view is placed by center (in the superview's coordinates), bounds (its own coordinate space:
// bounds.origin is the point of its content shown at its top-left corner, which is how scroll views scroll)
// and transform (applied around the center). frame is derived from the three; setting it moves the center
// and resizes the bounds.
//
// Layout pass (layoutIfNeeded): runs from the topmost ancestor. First updateConstraints on every view that
// needs it (children before parents), then, when any view of the tree holds constraints,
// AutoLayout::solve(top), which sets the frames of the views whose translatesAutoresizingMaskIntoConstraints
// is false with setFrame, then layoutSubviews top-down on every view marked with setNeedsLayout (a change of
// bounds size marks a view too). A few rounds at most, so that a layoutSubviews that changes constraints
// settles in the same pass.
//
// Animations: inside an animation block, setting frame, bounds, center, alpha, transform or background colour
// changes the model value at once (reads return the final value) and records a presentation animation from the
// value on screen to it, timed by the run loop's clock. The renderer draws presentation values; the completion
// runs from a Common-mode timer once the clock passes delay + duration.

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class LayoutConstraint;
class Layer;
class GestureRecognizer;
class GraphicsContext;
class DrawingKey;
class Window;
class ViewController;
class Event;
class Touch;
class ViewAnimationGroup;

using TouchList = std::vector<std::shared_ptr<Touch>>;

enum class LayoutConstraintAxis { Horizontal = 0, Vertical = 1 };

using LayoutPriority = float;
inline constexpr LayoutPriority kLayoutPriorityRequired = 1000;
inline constexpr LayoutPriority kLayoutPriorityDefaultHigh = 750;
inline constexpr LayoutPriority kLayoutPriorityDefaultLow = 250;
inline constexpr LayoutPriority kLayoutPriorityFittingSizeLevel = 50;

// Targets of systemLayoutSizeFittingSize: the smallest and the largest size the constraints allow.
inline const Size kLayoutFittingCompressedSize{0, 0};
inline const Size kLayoutFittingExpandedSize{1e6, 1e6};

enum class ViewContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

enum ViewAutoresizing : unsigned {
  ViewAutoresizingNone = 0,
  ViewAutoresizingFlexibleLeftMargin = 1 << 0,
  ViewAutoresizingFlexibleWidth = 1 << 1,
  ViewAutoresizingFlexibleRightMargin = 1 << 2,
  ViewAutoresizingFlexibleTopMargin = 1 << 3,
  ViewAutoresizingFlexibleHeight = 1 << 4,
  ViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum ViewAnimationOptions : unsigned {
  ViewAnimationOptionNone = 0,
  ViewAnimationOptionAllowUserInteraction = 1 << 1,
  ViewAnimationOptionBeginFromCurrentState = 1 << 2,
  ViewAnimationOptionCurveEaseInOut = 0 << 16,
  ViewAnimationOptionCurveEaseIn = 1 << 16,
  ViewAnimationOptionCurveEaseOut = 2 << 16,
  ViewAnimationOptionCurveLinear = 3 << 16,
};

// Accessibility traits (bit set).
enum AccessibilityTraits : unsigned long {
  AccessibilityTraitNone = 0,
  AccessibilityTraitButton = 1 << 0,
  AccessibilityTraitLink = 1 << 1,
  AccessibilityTraitImage = 1 << 2,
  AccessibilityTraitSelected = 1 << 3,
  AccessibilityTraitStaticText = 1 << 6,
  AccessibilityTraitHeader = 1 << 16,
  AccessibilityTraitNotEnabled = 1 << 8,
  AccessibilityTraitAdjustable = 1 << 12,
};

class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  static std::shared_ptr<View> initWithFrame(const Rect& frame) { return std::make_shared<View>(frame); }

  // The class name shown by the tree dump; subclasses override.
  virtual std::string className() const { return "View"; }

  // --- Geometry ---
  Rect frame() const;
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& t);
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }
  ViewContentMode contentMode() const { return contentMode_; }
  void setContentMode(ViewContentMode m);

  // Values on screen now: the model value, or the in-flight animation's value at the run loop's time.
  Rect presentationFrame() const;
  Rect presentationBounds() const;
  Point presentationCenter() const;
  double presentationAlpha() const;
  AffineTransform presentationTransform() const;
  std::optional<Color> presentationBackgroundColor() const;

  // --- Hierarchy ---
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // The window at the top of the superview chain, or null.
  std::shared_ptr<Window> window() const;
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubviewAtIndex(const std::shared_ptr<View>& view, long index);
  void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  void exchangeSubviewAtIndexWithSubviewAtIndex(long a, long b);
  void removeFromSuperview();
  bool isDescendantOfView(const View* view) const;
  // This view or the first descendant (depth first, in subview order) with the tag.
  std::shared_ptr<View> viewWithTag(long tag);

  // Hooks around hierarchy changes (subclasses call the base).
  virtual void didAddSubview(View& subview) {}
  virtual void willRemoveSubview(View& subview) {}
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) {}
  virtual void didMoveToWindow() {}

  // --- Appearance ---
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool v) { opaque_ = v; }
  // nullopt: no fill (the default).
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(const std::optional<Color>& color);
  std::optional<Color> tintColor() const;  // inherited from the superview chain when unset
  void setTintColor(const std::optional<Color>& color) { tintColor_ = color; }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool v) { userInteractionEnabled_ = v; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool v) { exclusiveTouch_ = v; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool v) { multipleTouchEnabled_ = v; }
  // Clipping lives on the layer (masksToBounds); these read and write it.
  bool clipsToBounds() const;
  void setClipsToBounds(bool v);

  // The backing layer: corner radius, border, mask, sublayers (gradients, shapes, video).
  const std::shared_ptr<Layer>& layer() const { return layer_; }

  // --- Drawing ---
  // Custom drawing in the view's own coordinates, after the background and before the subviews. The base draws
  // nothing (and tells the renderer so); an override need not call it.
  virtual void drawRect(const Rect& rect, GraphicsContext& context);
  void setNeedsDisplay() { needsDisplay_ = true; }
  bool needsDisplay() const { return needsDisplay_; }
  // Everything drawRect draws from, for the renderer: while the key stays equal it puts the drawing it kept on
  // screen again instead of drawing anew. False (the default): drawRect runs every time the view is drawn.
  // A class that overrides drawRect, or anything drawRect reads, must not rely on its base's key.
  virtual bool drawingKey(DrawingKey& key) const { return false; }
  // The renderer's kept drawing of this view; nothing else uses it.
  std::shared_ptr<void>& rendererCache() const { return rendererCache_; }

  // --- Layout ---
  virtual Size sizeThatFits(Size size) const { return bounds_.size; }
  void sizeToFit();
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Runs the layout pass of the whole tree this view belongs to, when anything in it is pending.
  void layoutIfNeeded();
  // Lays out the subviews; the base applies nothing (constraints are solved before it runs).
  virtual void layoutSubviews() {}

  // --- Constraints (the solver lives in AutoLayout) ---
  void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
  void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool v);
  // {-1, -1} (kViewNoIntrinsicMetric per axis) when the view has no natural size.
  virtual Size intrinsicContentSize() const { return {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric}; }
  void invalidateIntrinsicContentSize();
  LayoutPriority contentHuggingPriorityForAxis(LayoutConstraintAxis axis) const;
  void setContentHuggingPriorityForAxis(LayoutPriority priority, LayoutConstraintAxis axis);
  LayoutPriority contentCompressionResistancePriorityForAxis(LayoutConstraintAxis axis) const;
  void setContentCompressionResistancePriorityForAxis(LayoutPriority priority, LayoutConstraintAxis axis);
  void setNeedsUpdateConstraints();
  bool needsUpdateConstraints() const { return needsUpdateConstraints_; }
  // Installs or updates this view's constraints; overrides call the base last. For a controller's root view
  // the layout pass calls the controller's updateViewConstraints instead, whose base calls this.
  virtual void updateConstraints();
  // Runs updateConstraints on every view of this subtree that needs it, children first.
  void updateConstraintsIfNeeded();
  // The size the constraints give this view nearest to target (kLayoutFittingCompressedSize for the
  // smallest); the view's intrinsic size when no constraint touches it.
  Size systemLayoutSizeFittingSize(Size target);
  // True when this view or a descendant holds constraints.
  bool subtreeHasConstraints() const;

  // --- Hit testing and events ---
  // Point in this view's coordinates. The deepest visible, interactive descendant under the point (front-most
  // first), this view, or null. Hidden, alpha below 0.01 and interaction-disabled views are skipped.
  virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
  virtual bool pointInside(Point point, const Event* event) const;
  virtual void touchesBeganWithEvent(const TouchList& touches, const Event* event);
  virtual void touchesMovedWithEvent(const TouchList& touches, const Event* event);
  virtual void touchesEndedWithEvent(const TouchList& touches, const Event* event);
  virtual void touchesCancelledWithEvent(const TouchList& touches, const Event* event);

  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

  // --- First responder ---
  // One view per window receives typed text: the window's first responder. Making a view first responder
  // makes the previous one resign first; a view that leaves its window resigns.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // False when the view cannot become first responder, is not in a window or the current one refuses to go.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Makes the first responder resign when it is this view or one of its descendants; force ignores its
  // refusal. True when no first responder is left in the subtree.
  bool endEditing(bool force);
  // True while becomeFirstResponder makes the previous first responder resign: the keyboard stays up for the
  // view that takes over.
  static bool isHandingOverFirstResponder();

  // --- Coordinate conversion (a null view means the window's coordinates) ---
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;
  // Maps this view's coordinates to its superview's (model values).
  AffineTransform transformToSuperview() const;

  // --- Accessibility ---
  bool isAccessibilityElement() const { return accessibilityElement_; }
  void setIsAccessibilityElement(bool v) { accessibilityElement_ = v; }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(const std::string& v) { accessibilityLabel_ = v; }
  const std::string& accessibilityHint() const { return accessibilityHint_; }
  void setAccessibilityHint(const std::string& v) { accessibilityHint_ = v; }
  const std::string& accessibilityValue() const { return accessibilityValue_; }
  void setAccessibilityValue(const std::string& v) { accessibilityValue_ = v; }
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(const std::string& v) { accessibilityIdentifier_ = v; }
  unsigned long accessibilityTraits() const { return accessibilityTraits_; }
  void setAccessibilityTraits(unsigned long v) { accessibilityTraits_ = v; }
  bool accessibilityElementsHidden() const { return accessibilityElementsHidden_; }
  void setAccessibilityElementsHidden(bool v) { accessibilityElementsHidden_ = v; }

  // --- Animations ---
  static void animateWithDurationAnimations(double duration, const std::function<void()>& animations);
  static void animateWithDurationAnimationsCompletion(double duration, const std::function<void()>& animations,
                                                      std::function<void(bool finished)> completion);
  static void animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, unsigned options,
                                                                  const std::function<void()>& animations,
                                                                  std::function<void(bool finished)> completion);
  // Runs the block with animations off, even inside an animation block.
  static void performWithoutAnimation(const std::function<void()>& actions);
  static bool areAnimationsEnabled();
  // Drops this view's in-flight animations (their completions report finished = false).
  void removeAllAnimations();
  bool hasAnimations() const;

  // --- Debugging ---
  // One line per view, indented by depth: class, frame and the key properties.
  std::string recursiveDescription() const;
  // "ClassName frame=(x y; w h) ..." for this view alone.
  std::string description() const;

  // The controller whose root view this is, if any (set by ViewController).
  std::shared_ptr<ViewController> owningViewController() const { return owningController_.lock(); }

 protected:
  // For views backed by a special layer class (gradient, video).
  View(const Rect& frame, std::shared_ptr<Layer> layer);
  // Subclasses add their key properties to description() (" text=\"...\"").
  virtual void describeProperties(std::string& out) const {}
  // Frame changes of the subviews when this view's bounds size changed (autoresizing masks).
  void resizeSubviewsWithOldSize(Size oldSize);

 private:
  friend class ViewController;
  friend class ViewAnimationGroup;
  struct PropertyAnimation;
  enum class AnimatedProperty { Bounds, Center, Alpha, Transform, BackgroundColor };

  void insertSubviewAt(const std::shared_ptr<View>& view, size_t index);
  void detachFromSuperview(bool notifySuperview);
  void notifyWindowChange(Window* newWindow, bool did);
  void recordAnimation(AnimatedProperty property);
  const PropertyAnimation* activeAnimation(AnimatedProperty property) const;
  void pruneFinishedAnimations() const;
  void runLayoutPass();
  void layoutSubtreeIfNeeded(int depth);
  bool subtreeNeedsLayout() const;
  void appendDescription(std::string& out, int depth) const;
  void scheduleLayoutPass();

  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::shared_ptr<Layer> layer_;
  std::weak_ptr<ViewController> owningController_;

  Point center_;
  Rect bounds_;
  AffineTransform transform_;
  unsigned autoresizingMask_ = ViewAutoresizingNone;
  bool autoresizesSubviews_ = true;
  ViewContentMode contentMode_ = ViewContentMode::ScaleToFill;

  bool hidden_ = false;
  double alpha_ = 1;
  bool opaque_ = true;
  std::optional<Color> backgroundColor_;
  std::optional<Color> tintColor_;
  long tag_ = 0;
  bool userInteractionEnabled_ = true;
  bool exclusiveTouch_ = false;
  bool multipleTouchEnabled_ = false;
  bool needsDisplay_ = true;

  bool needsLayout_ = true;
  bool needsUpdateConstraints_ = true;
  bool inLayoutPass_ = false;
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  bool translatesAutoresizingMask_ = true;
  LayoutPriority hugging_[2] = {kLayoutPriorityDefaultLow, kLayoutPriorityDefaultLow};
  LayoutPriority compression_[2] = {kLayoutPriorityDefaultHigh, kLayoutPriorityDefaultHigh};

  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;

  bool accessibilityElement_ = false;
  std::string accessibilityLabel_;
  std::string accessibilityHint_;
  std::string accessibilityValue_;
  std::string accessibilityIdentifier_;
  unsigned long accessibilityTraits_ = AccessibilityTraitNone;
  bool accessibilityElementsHidden_ = false;

  mutable std::vector<std::shared_ptr<PropertyAnimation>> animations_;
  mutable std::shared_ptr<void> rendererCache_;
};

}  // namespace ui
