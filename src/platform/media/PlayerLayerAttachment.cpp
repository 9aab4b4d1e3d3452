#include "platform/media/PlayerLayerAttachment.h"

#include "platform/media/Player.h"
#include "platform/ui/Layer.h"

namespace media {

void setPlayerOfLayer(ui::PlayerLayer& layer, std::shared_ptr<Player> player) {
  if (!player) {
    layer.setFrameProvider(nullptr);
    return;
  }
  // While the player's picture goes to a television over the external route, the device's own layer shows
  // none: what lies under a player's clear bars is then its empty layer, never the picture's edge.
  layer.setFrameProvider([player = std::move(player)]() -> std::shared_ptr<const platform::Bitmap> {
    return player->isExternalPlaybackActive() ? nullptr : player->currentVideoFrame();
  });
}

}  // namespace media
