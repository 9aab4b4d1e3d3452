#pragma once
// A web view's page in WebKitGTK: a GTK window of its own on the display (GtkDisplay), hardened as WebView.h
// says.

#include "platform/web/WebEngine.h"

#include <memory>

namespace web {

// Null when there is no display.
std::unique_ptr<WebView::Impl> makeWebKitPage(WebView& owner);

}  // namespace web
