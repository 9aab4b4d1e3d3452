#pragma once
// The player base's video surface: a view backed by a player layer (the same view as the loading
// animation's surface, under its own name).

#include "playback/VideoPlayerView.h"

class QRNVideoPlayerView : public VideoPlayerView {
 public:
  std::string className() const override { return "QRNVideoPlayerView"; }
};
