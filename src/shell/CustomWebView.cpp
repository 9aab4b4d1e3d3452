/*
 * Checks the page history before passing a move to the base.
 */
#include "shell/CustomWebView.h"

void CustomWebView::goBack() {
  if (canGoBack()) web::WebView::goBack();
}

void CustomWebView::goForward() {
  if (canGoForward()) web::WebView::goForward();
}
