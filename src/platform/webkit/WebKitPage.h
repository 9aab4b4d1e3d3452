#pragma once
// A web view's page in WebKitGTK: a GTK window of its own on the display (GtkDisplay), hardened as WebView.h
// says.

#include "platform/web/WebEngine.h"

#include <functional>
#include <memory>

namespace web {

// Null when there is no display. The spare page, when there is one, is the new web view's.
std::unique_ptr<WebView::Impl> makeWebKitPage(WebView& owner);
// Makes a page ahead of the next web view and starts its web process now, so that the web view's first load
// does not wait for one; ready(true) once that process answers (at once when a spare page exists), false when
// there is no display. Main thread.
void makeSparePage(std::function<void(bool)> ready);
bool hasSparePage();

}  // namespace web
