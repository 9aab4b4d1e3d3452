#pragma once
// Connects a player to the view toolkit's player layer: the layer shows the player's current video
// frame whenever it is drawn (and so in every screenshot). Like the platform's player layer, the layer
// holds its player; the player knows nothing of the layer, so no cycle forms.

#include <memory>

namespace ui {
class PlayerLayer;
}

namespace media {

class Player;

// nullptr detaches: the layer then draws nothing.
void setPlayerOfLayer(ui::PlayerLayer& layer, std::shared_ptr<Player> player);

}  // namespace media
