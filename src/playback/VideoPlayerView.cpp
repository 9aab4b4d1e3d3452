/*
 * Shows video by giving the base view a player layer as its backing layer. The player and the fill
 * mode are passed on to that layer and also kept here for the getters.
 */
#include "playback/VideoPlayerView.h"

#include "platform/media/PlayerLayerAttachment.h"

VideoPlayerView::VideoPlayerView() : ui::View(ui::Rect(), std::make_shared<ui::PlayerLayer>()) { setOpaque(false); }

std::shared_ptr<ui::PlayerLayer> VideoPlayerView::playerLayer() const {
  // The cast is unchecked and relies on the constructor having given the base a PlayerLayer.
  return std::static_pointer_cast<ui::PlayerLayer>(layer());
}

void VideoPlayerView::setPlayer(std::shared_ptr<media::Player> player) {
  player_ = player;
  media::setPlayerOfLayer(*playerLayer(), std::move(player));
  setNeedsDisplay();
}

void VideoPlayerView::setFillMode(ui::LayerVideoGravity mode) {
  fillMode_ = mode;
  playerLayer()->setVideoGravity(mode);
  setNeedsDisplay();
}
