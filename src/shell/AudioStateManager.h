#pragma once
// The one place that sets the audio session's category for what is on screen: exclusive playback for
// video, live, game ads and the radio; playback mixed with (or ducking) other programs' sound on the
// browsing and sign-in screens; the ambient category while a game runs. Around every switch to a mixed
// state the radio is paused and resumed, so that it survives the category change.
//
// States: 0 exclusive, 1 concurrent with audio, 2 concurrent without audio, 3 initial (nothing set yet).
// Session errors are ignored: the state records the request as if it had succeeded.

#include <memory>
#include <string>

class AudioStateManager {
 public:
  enum AudioState : long { Exclusive = 0, ConcurrentWithAudio = 1, ConcurrentWithoutAudio = 2, Initial = 3 };

  static std::shared_ptr<AudioStateManager> sharedManager();
  AudioStateManager() = default;

  void activateExclusiveContent();
  void activateConcurrentContentWithAudio(bool withAudio);
  void activateGameConcurrentContentWithAudio(bool withAudio);
  void activateConcurrentContentWithAudioAudioCategory(bool withAudio, const std::string& category);
  // Deactivates the session for true, activates it for false; the state stays as it was.
  void muteAudio(bool mute);

  long currentAudioState() const { return currentAudioState_; }
  void setCurrentAudioState(long state) { currentAudioState_ = state; }

 private:
  long currentAudioState_ = Initial;
};
