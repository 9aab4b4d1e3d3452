/*
 * Looks through the current audio route for a television output and remembers the last output it
 * saw. isAirPlayTVOutput refreshes that memory before using it, while isBluetoothOutputType alone
 * answers from the previous look.
 */
#include "playback/AirPlayDetector.h"

#include "platform/foundation/Singletons.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Screen.h"

std::shared_ptr<AirPlayDetector> AirPlayDetector::defaultDetector() {
  return platform::Singletons::get<AirPlayDetector>();
}

bool AirPlayDetector::isAirplayActive() {
  deviceOutputType_.reset();
  airplayDeviceName_.reset();
  for (const auto& output : media::AudioSession::sharedInstance()->currentRoute().outputs) {
    deviceOutputType_ = output.portType;
    airplayDeviceName_ = output.portName;
    // Stopping here keeps the type and name of the matching output; going on would overwrite them
    // with a later one.
    if (output.portType == media::AVAudioSessionPortAirPlay) return true;
  }
  return false;
}

bool AirPlayDetector::isAirPlayTVOutput() {
  if (!isAirplayActive()) return false;
  if (isBluetoothOutputType()) return false;
  return isStreaming();
}

bool AirPlayDetector::isBluetoothOutputType() const {
  // With no output recorded the optional compares unequal, so the answer is false.
  return deviceOutputType_ == std::string(media::AVAudioSessionPortBluetoothA2DP);
}

bool AirPlayDetector::isStreaming() const { return ui::Screen::screenCount() < 2; }
