#pragma once
// A web view for an HTML5 game page: the page's own view (and so its own in-memory storage), taps that reach
// the page as pointer events at the tapped point (games read where a finger landed, not which element it hit),
// and one small bridge by which the host tells the page to pause, resume or close: a call of
// <namespace>.GameApis.onPause(), onResume() or onClose() when the page defines it. Nothing else of the host
// is open to the page.

#include "platform/web/WebView.h"

#include <optional>
#include <string>
#include <string_view>

namespace web {

class GameWebView : public WebView {
 public:
  enum class HostEvent { Pause, Resume, Close };

  std::string className() const override { return "GameWebView"; }

  // A dotted path of plain identifiers ("Games", "studio.games_2"): each part starts with a letter, "_" or
  // "$" and holds only those and digits. Anything else never reaches a script.
  static bool isPlainIdentifierPath(std::string_view path);
  // The bridge's script for an event, or nullopt for a namespace that is not a plain identifier path. The
  // script answers true when the page had the hook and it ran.
  static std::optional<std::string> hostEventScript(std::string_view nameSpace, HostEvent event);
  // Runs the bridge's script; false (and nothing run) for a refused namespace.
  bool sendHostEvent(std::string_view nameSpace, HostEvent event, ScriptResult done = nullptr);

  // A tap is a pointer down and up (and a click) at the point, on whatever lies there.
  void touchesEndedWithEvent(const ui::TouchList& touches, const ui::Event* event) override;
  void touchesBeganWithEvent(const ui::TouchList& touches, const ui::Event* event) override;

 private:
  std::optional<ui::Point> down_;
};

}  // namespace web
