#include "platform/media/PlayerLayerAttachment.h"

#include "platform/media/Player.h"
#include "platform/ui/Layer.h"

namespace media {

void setPlayerOfLayer(ui::PlayerLayer& layer, std::shared_ptr<Player> player) {
  if (!player) {
    layer.setFrameProvider(nullptr);
    return;
  }
  layer.setFrameProvider([player = std::move(player)] { return player->currentVideoFrame(); });
}

}  // namespace media
