#include "platform/media/PlayerLayerAttachment.h"

#include "platform/media/Player.h"
#include "platform/media/VirtualMedia.h"
#include "platform/ui/Layer.h"
#include "testing/ZelvorTest.h"

using namespace media;

class PlayerLayerAttachmentTest : public ZelvorTest {};

TEST_F(PlayerLayerAttachmentTest, LayerShowsThePlayersCurrentFrameUntilDetached) {
  auto url = VirtualMedia::shared()->registerMedia("clip", {.duration = 5});
  auto player = Player::playerWithURL(url);
  std::weak_ptr<Player> weak = player;
  ui::PlayerLayer layer;
  layer.setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
  setPlayerOfLayer(layer, player);
  EXPECT_TRUE(layer.hasFrameProvider());
  EXPECT_EQ(layer.currentFrame(), nullptr);  // nothing decoded yet
  advance(0.1);
  auto frame = layer.currentFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->empty());
  // The layer keeps its player, as long as it is attached.
  player.reset();
  EXPECT_FALSE(weak.expired());
  setPlayerOfLayer(layer, nullptr);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(layer.currentFrame(), nullptr);
}
