/*
 * Turns a numeric error code into a monitoring event and, for the show variants, an alert as well.
 * Each path looks the code up through ErrorViewModel; the shorter overloads fill in an event name
 * or the visible view controller and pass the rest on. The class keeps no state of its own, but
 * the event text depends on the distributor that VideoManager holds at that moment.
 */
#include "shell/ErrorManager.h"

#include "platform/clients/Monitoring.h"
#include "platform/foundation/Log.h"
#include "playback/VideoManager.h"
#include "shell/ErrorViewModel.h"
#include "shell/UniversalAlert.h"
#include "shell/WindowUtility.h"

std::string ErrorManager::errorMessageWithFailureReasonAdditionalContextInfo(const std::string& reason,
                                                                             const std::optional<std::string>& context) {
  std::string message = "failureReason=\"" + reason + "\"";
  const platform::Value& distributor = VideoManager::instance()->currentDistributor();
  // Without a distributor object, or with a name that is not a string, the provider part is left
  // out altogether.
  if (distributor.is_object()) {
    const platform::Value* name = platform::find(distributor, "name");
    if (name && name->is_string()) message += "|provider=" + name->get<std::string>();
  }
  // The context is appended as it stands, so a caller with several facts joins them with "|"
  // itself, as in "url=x|HTTPStatusCode=500".
  if (context) message += "|" + *context;
  return message;
}

void ErrorManager::sendErrorWithCodeEventNameAdditionalContextInfo(long code, const std::string& eventName,
                                                                   const std::optional<std::string>& context) {
  auto model = ErrorViewModel::initWithCode(code);
  std::string message = errorMessageWithFailureReasonAdditionalContextInfo(model.failureReason, context);
  // The event is named "errorEvent" whatever the caller passes; eventName reaches only the log
  // line below.
  clients::Monitoring::shared()->recordCustomEvent("errorEvent",
                                                   platform::Value{{"errorCode", model.code}, {"errorMessage", message}});
  platform::Log::linef("ErrorManager: %s %s", eventName.c_str(), model.code.c_str());
}

std::string ErrorManager::addressForEvent(const std::optional<std::string>& url) {
  if (!url) return "(null)";
  // With neither character present, find_first_of gives npos and the whole text is kept;
  // "host/a?b#c" becomes "host/a".
  return url->substr(0, url->find_first_of("?#"));
}

void ErrorManager::sendErrorWithCodeAdditionalContextInfo(long code, const std::optional<std::string>& context) {
  sendErrorWithCodeEventNameAdditionalContextInfo(code, "GenericEvent", context);
}

bool ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoInViewControllerButtonAction(
    long code, const std::string& eventName, const std::optional<std::string>& context,
    const std::shared_ptr<ui::ViewController>& viewController, ButtonAction action) {
  auto model = ErrorViewModel::initWithCode(code);
  sendErrorWithCodeEventNameAdditionalContextInfo(code, eventName, context);
  std::string title;
  std::optional<std::string> message;
  // An empty title counts as a missing one. The message then moves up and the alert's message
  // stays unset, so the text is not shown twice.
  if (model.title && !model.title->empty()) {
    title = *model.title;
    message = model.message;
  } else {
    title = model.message;
  }
  // The cancel button reports index 0 to the action and this one reports 2, since index 1 is kept
  // for a destructive button.
  std::vector<std::string> others;
  if (model.otherButtonTitle) others.push_back(*model.otherButtonTitle);
  auto alert = UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
      viewController, title, message, model.cancelButtonTitle, std::nullopt, others, std::move(action));
  return alert != nullptr;
}

bool ErrorManager::showErrorWithCodeEventNameAdditionalContextInfoButtonAction(long code, const std::string& eventName,
                                                                               const std::optional<std::string>& context,
                                                                               ButtonAction action) {
  return showErrorWithCodeEventNameAdditionalContextInfoInViewControllerButtonAction(
      code, eventName, context, WindowUtility::visibleViewController(), std::move(action));
}
