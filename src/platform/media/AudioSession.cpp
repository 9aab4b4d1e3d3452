/*
 * Holds the session state and announces its changes. Volume changes go to key-path observers,
 * while route changes and interruptions become notifications. Those two may be reported from any
 * thread: the work is packed into a closure that runs at once on the main thread or is queued to
 * it, and it acts on the shared instance.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyPress.h"

namespace media {

bool AudioSessionRouteDescription::hasOutputOfPortType(const std::string& portType) const {
  for (const auto& o : outputs)
    if (o.portType == portType) return true;
  return false;
}

std::shared_ptr<AudioSession> AudioSession::sharedInstance() { return platform::Singletons::get<AudioSession>(); }

AudioSession::AudioSession() { route_.outputs.push_back({AVAudioSessionPortBuiltInSpeaker, "Speaker"}); }

bool AudioSession::setCategoryError(const std::string& category, platform::Error* error) {
  return setCategoryWithOptionsError(category, 0, error);
}

bool AudioSession::setCategoryWithOptionsError(const std::string& category, unsigned long options,
                                               platform::Error* error) {
  // Validated before any member is written, so a refused category leaves the old category, options
  // and change count in place.
  if (category != AVAudioSessionCategoryPlayback && category != AVAudioSessionCategoryAmbient &&
      category != AVAudioSessionCategorySoloAmbient) {
    if (error) *error = platform::Error::make("NSOSStatusErrorDomain", -50, "Unknown audio session category");
    return false;
  }
  category_ = category;
  options_ = options;
  ++categoryChanges_;
  return true;
}

platform::Value AudioSession::valueForKeyPath(const std::string& keyPath) const {
  if (keyPath == "outputVolume") return outputVolume_;
  return nullptr;
}

void AudioSession::setOutputVolume(float volume) {
  volume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
  // Compared after clamping, so asking for 1.2 at full volume is no change and observers are not
  // called.
  if (volume == outputVolume_) return;
  platform::Value old = outputVolume_;
  // Stored before the announcement, so an observer that reads the volume back gets the new value;
  // the old one was saved above.
  outputVolume_ = volume;
  didChangeValueForKeyPath("outputVolume", old);
}

void AudioSession::connectVolumeKeys() {
  // The handler captures nothing and looks the session up at each press. Only the Down phase
  // counts, so a release does not step again; from 0.5, one press up gives 0.5625.
  ui::Application::sharedApplication()->setDeviceButtonHandler([](const ui::KeyPress& press) {
    if (press.phase != ui::KeyPhase::Down) return;
    auto session = sharedInstance();
    float step = press.code == ui::KeyCode::VolumeUp ? kVolumeStep : press.code == ui::KeyCode::VolumeDown ? -kVolumeStep : 0;
    if (step != 0) session->setOutputVolume(session->outputVolume() + step);
  });
}

bool AudioSession::setActiveError(bool active, platform::Error*) {
  active_ = active;
  return true;
}

namespace {
// Turns a route into plain values for the notification's user info, which therefore keeps its
// content after route_ is replaced.
platform::Value routeValue(const AudioSessionRouteDescription& r) {
  platform::Value outs = platform::Value::array();
  for (const auto& o : r.outputs) outs.push_back({{"portType", o.portType}, {"portName", o.portName}});
  return platform::Value{{"outputs", outs}};
}
}  // namespace

void AudioSession::setCurrentRoute(AudioSessionRouteDescription route, long reason) {
  // Reads the old route inside the closure, so queued reports each see the route the one before
  // them set. The old route must be recorded before the move below overwrites it.
  auto post = [self = sharedInstance(), route = std::move(route), reason]() mutable {
    bool wirelessBefore = self->route_.hasOutputOfPortType(AVAudioSessionPortAirPlay);
    platform::Value info = platform::Value::object();
    info[AVAudioSessionRouteChangeReasonKey] = reason;
    info[AVAudioSessionRouteChangePreviousRouteKey] = routeValue(self->route_);
    self->route_ = std::move(route);
    auto center = platform::NotificationCenter::defaultCenter();
    center->post(AVAudioSessionRouteChangeNotification, self, info);
    if (wirelessBefore != self->route_.hasOutputOfPortType(AVAudioSessionPortAirPlay))
      center->post(MPVolumeViewWirelessRouteActiveDidChangeNotification, nullptr);
  };
  // Reports may come from any thread; observers hear them on the main thread.
  if (platform::RunLoop::main().isMainThread()) post();
  else platform::RunLoop::main().postFromAnyThread(std::move(post));
}

void AudioSession::reportInterruption(long type, long options) {
  auto post = [self = sharedInstance(), type, options] {
    platform::Value info = platform::Value::object();
    info[AVAudioSessionInterruptionTypeKey] = type;
    // The options are attached only to an ending, so observers of a beginning find no such key.
    if (type == AVAudioSessionInterruptionTypeEnded) info[AVAudioSessionInterruptionOptionKey] = options;
    platform::NotificationCenter::defaultCenter()->post(AVAudioSessionInterruptionNotification, self, info);
  };
  if (platform::RunLoop::main().isMainThread()) post();
  else platform::RunLoop::main().postFromAnyThread(post);
}

}  // namespace media
