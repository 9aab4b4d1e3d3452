/*
 * Passes one screen's events to an implementer of all three callbacks; VODViewController holds it
 * only by weak pointer, so something else must own it.
 */
#pragma once
// What the on-demand screen tells the tile-tap dispatcher that opened it.

#include "config/TileDataModel.h"
#include "platform/ui/ViewController.h"

#include <memory>

class VODViewControllerDelegate {
 public:
  virtual ~VODViewControllerDelegate() = default;
  // The controller arrives as its base type, so a receiver that needs its player or tile must
  // downcast.
  virtual void vodViewControllerWillAppear(const std::shared_ptr<ui::ViewController>& controller) = 0;
  virtual void vodViewControllerDismissed(const std::shared_ptr<ui::ViewController>& controller) = 0;
  virtual void vodViewControllerShouldOpenNextVideoWithTile(const std::shared_ptr<ui::ViewController>& controller,
                                                            const std::shared_ptr<TileDataModel>& tile) = 0;
};
