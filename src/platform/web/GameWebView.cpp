/*
 * Turns host events and taps into JavaScript for the page. A host event passes the namespace
 * check, becomes a script and is then evaluated; a refused namespace stops before any script
 * exists. A tap is put together from two touch calls through down_, which the first sets and the
 * second uses up. Both paths ask for new snapshots, since the page may redraw in answer.
 */
#include "platform/web/GameWebView.h"

#include "platform/foundation/Value.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace web {

namespace {

// The cast matters: isalpha is undefined for a negative char, which bytes above 127 can be.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool isIdentifierPart(char c) { return isIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

const char* hookName(GameWebView::HostEvent event) {
  switch (event) {
    case GameWebView::HostEvent::Pause: return "onPause";
    case GameWebView::HostEvent::Resume: return "onResume";
    case GameWebView::HostEvent::Close: return "onClose";
  }
  return "onClose";
}

}  // namespace

bool GameWebView::isPlainIdentifierPath(std::string_view path) {
  if (path.empty() || path.size() > 200) return false;
  // True while the next character must begin a part. It is still true after a final dot, so "a."
  // fails at the end.
  bool start = true;
  for (char c : path) {
    if (c == '.') {
      if (start) return false;  // an empty part
      start = true;
      continue;
    }
    if (start ? !isIdentifierStart(c) : !isIdentifierPart(c)) return false;
    start = false;
  }
  return !start;
}

std::optional<std::string> GameWebView::hostEventScript(std::string_view nameSpace, HostEvent event) {
  if (!isPlainIdentifierPath(nameSpace)) return std::nullopt;
  // The namespace goes in as data (a list of its parts), never as script text of its own.
  platform::Value parts = platform::Value::array();
  size_t from = 0;
  while (true) {
    size_t dot = nameSpace.find('.', from);
    // Without a further dot the length is npos, which takes the rest of the string.
    parts.push_back(std::string(nameSpace.substr(from, dot == std::string_view::npos ? dot : dot - from)));
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  // Checks for null before each step along the path, so a missing object answers false instead of
  // throwing. The hook is called on GameApis, which is therefore its "this".
  return "(function(p, h) { var o = window; for (var i = 0; i < p.length; i++) { if (o == null) return false;"
         " o = o[p[i]]; } o = o && o.GameApis; if (!o || typeof o[h] !== 'function') return false; o[h]();"
         " return true; })(" + parts.dump() + ", \"" + hookName(event) + "\")";
}

bool GameWebView::sendHostEvent(std::string_view nameSpace, HostEvent event, ScriptResult done) {
  auto script = hostEventScript(nameSpace, event);
  if (!script) return false;
  evaluateJavaScript(*script, std::move(done));
  // What the page drew for the event (its pause cover, its goodbye) shows in the next pictures.
  scheduleSnapshots();
  return true;
}

void GameWebView::touchesBeganWithEvent(const ui::TouchList& touches, const ui::Event* event) {
  WebView::touchesBeganWithEvent(touches, event);
  down_ = touches.empty() ? std::nullopt : std::optional<ui::Point>(touches.front()->locationInView(this));
}

void GameWebView::touchesEndedWithEvent(const ui::TouchList& touches, const ui::Event*) {
  if (!down_ || touches.empty()) return;
  ui::Point p = touches.front()->locationInView(this);
  // A finger that ends more than 8 units from where it came down was dragging, and sends the page
  // nothing.
  bool moved = std::hypot(p.x - down_->x, p.y - down_->y) > 8;
  down_.reset();
  if (moved) return;
  char script[640];
  std::snprintf(script, sizeof script,
                "(function(x, y) { var t = document.elementFromPoint(x, y) || document.body; if (!t) return;"
                " var o = {bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: 1,"
                " pointerType: 'touch', isPrimary: true, button: 0};"
                " t.dispatchEvent(new PointerEvent('pointerdown', o)); o.buttons = 0;"
                " t.dispatchEvent(new PointerEvent('pointerup', o)); t.dispatchEvent(new MouseEvent('click', o)); })"
                "(%.1f, %.1f)",
                p.x, p.y);
  evaluateJavaScript(script, nullptr);
  scheduleSnapshots();
}

}  // namespace web
