#pragma once
// A view whose backing layer shows a player's video. The layer holds the player (as the platform's
// player layer does); nullptr detaches it and the view then shows nothing of its own.

#include "platform/media/Player.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <memory>

class VideoPlayerView : public ui::View {
 public:
  VideoPlayerView();
  std::string className() const override { return "VideoPlayerView"; }

  std::shared_ptr<media::Player> player() const { return player_; }
  void setPlayer(std::shared_ptr<media::Player> player);
  ui::LayerVideoGravity fillMode() const { return fillMode_; }
  void setFillMode(ui::LayerVideoGravity mode);
  std::shared_ptr<ui::PlayerLayer> playerLayer() const;

 private:
  std::shared_ptr<media::Player> player_;
  ui::LayerVideoGravity fillMode_ = ui::LayerVideoGravity::ResizeAspect;
};
