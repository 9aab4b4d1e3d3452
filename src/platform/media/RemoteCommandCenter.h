#pragma once
// Lock-screen and headset commands (play, pause, toggle, stop, skips). Targets are registered per command
// and answer with a status. Nothing outside the program sends commands yet: a desktop bridge or a test
// calls RemoteCommand::dispatch(), which runs the targets like the system would.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

enum class RemoteCommandHandlerStatus : long {
  Success = 0,
  NoSuchContent = 100,
  NoActionableNowPlayingItem = 110,
  CommandFailed = 200,
};

class RemoteCommand;

struct RemoteCommandEvent {
  RemoteCommand* command = nullptr;
};

class RemoteCommand {
 public:
  using Handler = std::function<RemoteCommandHandlerStatus(const RemoteCommandEvent&)>;
  explicit RemoteCommand(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // target: an identity for removeTarget(target); the handler must not keep the target alive.
  void addTargetWithHandler(const void* target, Handler handler);
  void removeTarget(const void* target);
  size_t targetCount() const { return targets_.size(); }

  // Runs every target's handler in order; the status of the last one (NoSuchContent when there is none,
  // CommandFailed when the command is disabled).
  RemoteCommandHandlerStatus dispatch();

 private:
  struct Target {
    const void* target;
    std::shared_ptr<Handler> handler;
  };
  std::string name_;
  bool enabled_ = true;
  std::vector<Target> targets_;
};

class RemoteCommandCenter {
 public:
  static std::shared_ptr<RemoteCommandCenter> sharedCommandCenter();

  RemoteCommand& playCommand() { return play_; }
  RemoteCommand& pauseCommand() { return pause_; }
  RemoteCommand& stopCommand() { return stop_; }
  RemoteCommand& togglePlayPauseCommand() { return toggle_; }
  RemoteCommand& skipForwardCommand() { return skipForward_; }
  RemoteCommand& skipBackwardCommand() { return skipBackward_; }

 private:
  RemoteCommand play_{"play"}, pause_{"pause"}, stop_{"stop"}, toggle_{"togglePlayPause"},
      skipForward_{"skipForward"}, skipBackward_{"skipBackward"};
};

}  // namespace media
