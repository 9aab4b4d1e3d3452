#pragma once
// A horizontal scrubber: a rounded track drawn by its own layer, a highlight from the left end to the thumb,
// and a thumb picture the viewer drags. It keeps a lower and an upper value; the upper one places the thumb
// and the highlight, the lower one is kept for callers. It reports a value change once, when a drag ends.
// No screen places it yet; it is a control the player screens may use.

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

#include <memory>

class CustomVideoSlider;

// Draws the track. The slider owns it; the back reference is weak, or the pair would keep each other alive.
class CustomSliderTrackLayer : public ui::Layer {
 public:
  std::string className() const override { return "CustomSliderTrackLayer"; }
  std::shared_ptr<CustomVideoSlider> slider() const { return slider_.lock(); }
  void setSlider(std::weak_ptr<CustomVideoSlider> s) { slider_ = std::move(s); }
  void drawContentInRect(ui::GraphicsContext& context, const ui::Rect& rect) override;

 private:
  std::weak_ptr<CustomVideoSlider> slider_;
};

// Carries the thumb's highlighted state; draws nothing.
class CustomSliderTracker : public ui::Layer {
 public:
  std::string className() const override { return "CustomSliderTracker"; }
  bool highlighted() const { return highlighted_; }
  void setHighlighted(bool v) { highlighted_ = v; }
  std::shared_ptr<CustomVideoSlider> slider() const { return slider_.lock(); }
  void setSlider(std::weak_ptr<CustomVideoSlider> s) { slider_ = std::move(s); }

 private:
  bool highlighted_ = false;
  std::weak_ptr<CustomVideoSlider> slider_;
};

class CustomVideoSlider : public ui::Control {
 public:
  static std::shared_ptr<CustomVideoSlider> initWithFrame(const ui::Rect& frame);
  explicit CustomVideoSlider(const ui::Rect& frame) : ui::Control(frame) {}
  std::string className() const override { return "CustomVideoSlider"; }

  const std::shared_ptr<CustomSliderTracker>& tracker() const { return tracker_; }
  const std::shared_ptr<CustomSliderTrackLayer>& trackLayer() const { return trackLayer_; }
  const std::shared_ptr<ui::ImageView>& trackerImage() const { return trackerImage_; }
  float trackerWidth() const { return trackerWidth_; }
  float totalTrackLength() const { return totalTrackLength_; }
  float maximumValue() const { return maximumValue_; }
  void setMaximumValue(float v);
  float minimumValue() const { return minimumValue_; }
  void setMinimumValue(float v);
  float upperValue() const { return upperValue_; }
  void setUpperValue(float v);
  float lowerValue() const { return lowerValue_; }
  void setLowerValue(float v);
  float curvatiousness() const { return curvatiousness_; }
  void setCurvatiousness(float v);
  const ui::Color& trackColour() const { return trackColour_; }
  void setTrackColour(const ui::Color& c);
  const ui::Color& trackHighlightColour() const { return trackHighlightColour_; }
  void setTrackHighlightColour(const ui::Color& c);
  const ui::Color& trackerColour() const { return trackerColour_; }
  void setTrackerColour(const ui::Color& c);
  bool isTracking() const { return isTracking_; }
  // How many times the layers were laid out (a value set to itself does not lay them out).
  int layerFramePasses() const { return layerFramePasses_; }

  float positionForValue(float value) const;
  void updateTrackerPosition(float fraction);
  void redrawLayers();
  void setLayerFrames();
  void centerTracker();

  void setFrame(const ui::Rect& frame) override;
  bool beginTrackingWithTouchWithEvent(const ui::Touch& touch, const ui::Event* event) override;
  bool continueTrackingWithTouchWithEvent(const ui::Touch& touch, const ui::Event* event) override;
  void endTrackingWithTouchWithEvent(const ui::Touch* touch, const ui::Event* event) override;
  // The same steps with a point in the control, for callers without a touch.
  bool beginTrackingAtPoint(ui::Point p);
  void continueTrackingAtPoint(ui::Point p);
  void endTracking();

 private:
  std::shared_ptr<CustomSliderTracker> tracker_;
  std::shared_ptr<CustomSliderTrackLayer> trackLayer_;
  std::shared_ptr<ui::ImageView> trackerImage_;
  float trackerWidth_ = 0, totalTrackLength_ = 0;
  float maximumValue_ = 100, minimumValue_ = 0, upperValue_ = 0, lowerValue_ = 0;
  float curvatiousness_ = 0;
  ui::Color trackColour_ = ui::Color::whiteColor(), trackHighlightColour_ = ui::Color::whiteColor(),
            trackerColour_ = ui::Color::whiteColor();
  bool isTracking_ = false;
  int layerFramePasses_ = 0;
};
