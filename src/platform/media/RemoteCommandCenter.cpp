/*
 * Keeps a list of handlers for each command and runs them in the order they were added, so the
 * handler added last decides the status that dispatch reports.
 */
#include "platform/media/RemoteCommandCenter.h"

#include "platform/foundation/Singletons.h"

#include <algorithm>

namespace media {

void RemoteCommand::addTargetWithHandler(const void* target, Handler handler) {
  // One target may be added twice; both entries run, and one removeTarget call takes out both.
  targets_.push_back({target, std::make_shared<Handler>(std::move(handler))});
}

void RemoteCommand::removeTarget(const void* target) {
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.target == target; }),
                 targets_.end());
}

RemoteCommandHandlerStatus RemoteCommand::dispatch() {
  if (!enabled_) return RemoteCommandHandlerStatus::CommandFailed;
  auto status = RemoteCommandHandlerStatus::NoSuchContent;
  // The copy shares the handler objects, so a handler removed during this pass still runs in it.
  auto targets = targets_;  // handlers may remove targets while they run
  RemoteCommandEvent event{this};
  for (const auto& t : targets) status = (*t.handler)(event);
  return status;
}

std::shared_ptr<RemoteCommandCenter> RemoteCommandCenter::sharedCommandCenter() {
  return platform::Singletons::get<RemoteCommandCenter>();
}

}  // namespace media
