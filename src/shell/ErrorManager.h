#pragma once
// Error events with the monitoring service, and alerts of the error table.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

class ErrorManager {
 public:
  using ButtonAction = std::function<void(long buttonIndex)>;

  static std::string errorMessageWithFailureReasonAdditionalContextInfo(const std::string& reason,
                                                                        const std::optional<std::string>& context);
  static void sendErrorWithCodeEventNameAdditionalContextInfo(long code, const std::string& eventName,
                                                              const std::optional<std::string>& context);
  static void sendErrorWithCodeAdditionalContextInfo(long code, const std::optional<std::string>& context);
  // A failing request's address as an error event may carry it: without its query and fragment, which hold
  // what the viewer asked for and who they are.
  static std::string addressForEvent(const std::optional<std::string>& url);
  // Records the event, then shows the alert unless another alert is up. Returns whether it was shown, so
  // that a caller waiting for the alert's button knows that none will come.
  static bool showErrorWithCodeEventNameAdditionalContextInfoInViewControllerButtonAction(
      long code, const std::string& eventName, const std::optional<std::string>& context,
      const std::shared_ptr<ui::ViewController>& viewController, ButtonAction action);
  static bool showErrorWithCodeEventNameAdditionalContextInfoButtonAction(long code, const std::string& eventName,
                                                                          const std::optional<std::string>& context,
                                                                          ButtonAction action);
};
