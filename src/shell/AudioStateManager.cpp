/*
 * Turns requests for exclusive or mixed sound into a category, options and activation of the
 * shared audio session, and keeps the last request in one state field. The two concurrent entry
 * points differ only in the category they hand to a common routine.
 */
#include "shell/AudioStateManager.h"

#include "platform/foundation/Singletons.h"
#include "platform/media/AudioSession.h"
#include "radio/RadioPlayer.h"

std::shared_ptr<AudioStateManager> AudioStateManager::sharedManager() {
  return platform::Singletons::get<AudioStateManager>();
}

void AudioStateManager::activateExclusiveContent() {
  // Only the recorded state is looked at. After muteAudio(true) in the exclusive state this call
  // returns here, and it takes muteAudio(false) to activate the session again.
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
  auto radio = RadioPlayer::sharedInstance();
  radio->pauseRadioIfNeeded();
  auto session = media::AudioSession::sharedInstance();
  session->setCategoryWithOptionsError(category, withAudio ? media::AVAudioSessionCategoryOptionDuckOthers
                                                           : media::AVAudioSessionCategoryOptionMixWithOthers);
  // Recorded before the radio resumes, so whatever the resume runs already sees the new state.
  currentAudioState_ = withAudio ? ConcurrentWithAudio : ConcurrentWithoutAudio;
  session->setActiveError(true);
  radio->playRadioIfNeeded();
}

void AudioStateManager::muteAudio(bool mute) { media::AudioSession::sharedInstance()->setActiveError(!mute); }
