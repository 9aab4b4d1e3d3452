#include "shell/AudioStateManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/media/AudioSession.h"

#include <atomic>

namespace {

// The radio player comes with the radio screens, which are not built yet: until then there is no radio
// to pause or resume, and the policy says so once instead of pretending.
void radioNotAvailable() {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) platform::Log::line("AudioStateManager: radio player not available yet; nothing to pause or resume");
}

void pauseRadioIfNeeded() { radioNotAvailable(); }
void playRadioIfNeeded() { radioNotAvailable(); }

}  // namespace

std::shared_ptr<AudioStateManager> AudioStateManager::sharedManager() {
  return platform::Singletons::get<AudioStateManager>();
}

void AudioStateManager::activateExclusiveContent() {
  if (currentAudioState_ == Exclusive) return;
  auto session = media::AudioSession::sharedInstance();
  session->setCategoryWithOptionsError(media::AVAudioSessionCategoryPlayback, media::AVAudioSessionCategoryOptionNone);
  session->setActiveError(true);
  currentAudioState_ = Exclusive;
}

void AudioStateManager::activateConcurrentContentWithAudio(bool withAudio) {
  activateConcurrentContentWithAudioAudioCategory(withAudio, media::AVAudioSessionCategoryPlayback);
}

void AudioStateManager::activateGameConcurrentContentWithAudio(bool withAudio) {
  activateConcurrentContentWithAudioAudioCategory(withAudio, media::AVAudioSessionCategoryAmbient);
}

void AudioStateManager::activateConcurrentContentWithAudioAudioCategory(bool withAudio, const std::string& category) {
  pauseRadioIfNeeded();
  auto session = media::AudioSession::sharedInstance();
  session->setCategoryWithOptionsError(category, withAudio ? media::AVAudioSessionCategoryOptionDuckOthers
                                                           : media::AVAudioSessionCategoryOptionMixWithOthers);
  currentAudioState_ = withAudio ? ConcurrentWithAudio : ConcurrentWithoutAudio;
  session->setActiveError(true);
  playRadioIfNeeded();
}

void AudioStateManager::muteAudio(bool mute) { media::AudioSession::sharedInstance()->setActiveError(!mute); }
