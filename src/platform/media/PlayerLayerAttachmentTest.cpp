/*
 * Checks which picture a layer hands out while a player is attached, detached or sent to an
 * external route. Virtual media supplies the frames, and advance moves the clock so that the first
 * one gets decoded.
 */
#include "platform/media/PlayerLayerAttachment.h"

#include "platform/media/AudioSession.h"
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
  // The frame provider's captured pointer is now the only owner left, so the player lives on
  // through the layer alone.
  EXPECT_FALSE(weak.expired());
  setPlayerOfLayer(layer, nullptr);
  // Detaching replaces the provider, which releases that last owner at once.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(layer.currentFrame(), nullptr);
}

TEST_F(PlayerLayerAttachmentTest, LayerShowsNoPictureWhileItGoesToATelevision) {
  auto player = Player::playerWithURL(VirtualMedia::shared()->registerMedia("route-clip", {.duration = 5}));
  ui::PlayerLayer layer;
  setPlayerOfLayer(layer, player);
  advance(0.1);
  ASSERT_NE(layer.currentFrame(), nullptr);
  AudioSession::sharedInstance()->setCurrentRoute({{{AVAudioSessionPortAirPlay, "TV"}}}, 1);
  // No clock step is needed after a route change, because the provider asks the player anew at
  // each call.
  EXPECT_EQ(layer.currentFrame(), nullptr);
  // A player kept off the route (a loading clip) still shows its picture on the device.
  player->setAllowsExternalPlayback(false);
  // The route is still the television here; withdrawing the allowance is enough to bring the
  // picture back.
  EXPECT_NE(layer.currentFrame(), nullptr);
  player->setAllowsExternalPlayback(true);
  AudioSession::sharedInstance()->setCurrentRoute({{{AVAudioSessionPortBuiltInSpeaker, "Speaker"}}}, 1);
  EXPECT_NE(layer.currentFrame(), nullptr);
}
