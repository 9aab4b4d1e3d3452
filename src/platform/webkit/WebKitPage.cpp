#include "platform/webkit/WebKitPage.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/GtkDisplay.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace web {

namespace {

// Forwards console lines and uncaught errors of pages to our log, since the engine's own console output is
// not printed.
constexpr const char* kConsoleHandler = "zelvorConsole";
constexpr const char* kConsoleScript = R"JS(
(function() {
  var post = function(kind, args) {
    try {
      var text = Array.prototype.map.call(args, function(a) {
        try { return typeof a === 'string' ? a : JSON.stringify(a); } catch (e) { return String(a); }
      }).join(' ');
      window.webkit.messageHandlers.zelvorConsole.postMessage(kind + ': ' + text);
    } catch (e) {}
  };
  ['log', 'info', 'warn', 'error'].forEach(function(kind) {
    var original = console[kind];
    console[kind] = function() { post(kind, arguments); if (original) original.apply(console, arguments); };
  });
  window.addEventListener('error', function(e) {
    post('error', [e.message + ' (' + e.filename + ':' + e.lineno + ')']);
  });
})();
)JS";

// The engine runs a javascript: link without asking the navigation hook. Taps on such links are stopped here
// and handed to the hook; the web view runs the link's script only when the hook allows it.
constexpr const char* kScriptLinkHandler = "zelvorScriptLink";
constexpr const char* kScriptLinkScript = R"JS(
document.addEventListener('click', function(e) {
  var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
  if (!a || !/^[\s\u0000-\u001f]*javascript:/i.test(a.getAttribute('href') || '')) return;
  e.preventDefault();
  window.webkit.messageHandlers.zelvorScriptLink.postMessage(String(a.href));
}, true);
)JS";

constexpr const char* kNoScrollStyle = "html, body { overflow: hidden !important; }";

#if defined(__SANITIZE_ADDRESS__)
// Sanitised builds only: the engine tears down an idle JavaScript context of this process through our
// instrumented copies of standard-library templates, on its own objects, which carry no type information (it is
// built without RTTI); the undefined-behaviour checker stops the program there. Every context a value came
// from is kept for the program's life instead.
void keepContext(JSCValue* value) {
  static std::set<JSCContext*>* kept = new std::set<JSCContext*>;
  JSCContext* context = value ? jsc_value_get_context(value) : nullptr;
  if (context && kept->insert(context).second) g_object_ref(context);
}
#else
void keepContext(JSCValue*) {}
#endif

std::optional<platform::Value> jsonOf(JSCValue* value) {
  keepContext(value);
  if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return platform::Value();
  char* json = jsc_value_to_json(value, 0);
  if (!json) return platform::Value();
  auto parsed = platform::Value::parse(json, nullptr, false);
  g_free(json);
  if (parsed.is_discarded()) return platform::Value();
  return parsed;
}

platform::Error errorOf(const GError* error) {
  std::string domain = error ? g_quark_to_string(error->domain) : "WebKitErrorDomain";
  long code = error ? error->code : 0;
  std::string message = error && error->message ? error->message : "load failed";
  if (error && error->domain == WEBKIT_POLICY_ERROR) domain = kWebKitErrorDomain;
  if (error && error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
    code = kWebKitErrorFrameLoadInterruptedByPolicyChange;
  return platform::Error::make(domain, code, message);
}

NavigationType typeOf(WebKitNavigationType t) {
  switch (t) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
    default: return NavigationType::Other;
  }
}

bool isFileUrl(const std::string& url) {
  std::string head = url.substr(0, 5);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return head == "file:";
}

NavigationAction actionOf(WebKitNavigationAction* action, bool newWindow) {
  NavigationAction a;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  a.url = uri ? uri : "";
  a.type = typeOf(webkit_navigation_action_get_navigation_type(action));
  a.newWindow = newWindow;
  a.redirect = webkit_navigation_action_is_redirect(action);
  a.userGesture = webkit_navigation_action_is_user_gesture(action);
  return a;
}

// Asynchronous results find their view through this: the view may be gone by the time they arrive.
struct Pending {
  std::weak_ptr<ui::View> view;
  WebView::ScriptResult script;
  std::function<void(std::shared_ptr<platform::Bitmap>)> snapshot;
};

}  // namespace

// The engine's objects of one page, made before a web view may exist to own them.
struct PageParts {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
};

class WebKitPage : public WebView::Impl {
 public:
  WebKitPage(WebView& owner, PageParts parts);
  ~WebKitPage() override;

  void loadUrl(const std::string& url) override {
    if (holdUntilFiltered([this, url] { loadUrl(url); })) return;
    reloadedAfterCrash = false;
    webkit_web_view_load_uri(view, url.c_str());
  }
  void loadHtmlString(const std::string& html, const std::string& baseUrl) override {
    if (holdUntilFiltered([this, html, baseUrl] { loadHtmlString(html, baseUrl); })) return;
    reloadedAfterCrash = false;
    webkit_web_view_load_html(view, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
  }
  void restrictLoadsToHosts(const std::vector<std::string>& hosts) override;
  // While a host rule is being compiled, a load waits for it (true: held).
  bool holdUntilFiltered(std::function<void()> load) {
    if (blockedForGood) return true;
    if (!filtering) return false;
    heldLoads.push_back(std::move(load));
    return true;
  }
  void goBack() override { webkit_web_view_go_back(view); }
  void goForward() override { webkit_web_view_go_forward(view); }
  void reload() override {
    if (holdUntilFiltered([this] { reload(); })) return;
    reloadedAfterCrash = false;
    // After a failed load the engine has nothing of it to reload: ask for the failed address again.
    if (failed && !failedUri.empty()) webkit_web_view_load_uri(view, failedUri.c_str());
    else webkit_web_view_reload(view);
  }
  void stopLoading() override { webkit_web_view_stop_loading(view); }
  bool canGoBack() const override { return webkit_web_view_can_go_back(view); }
  bool canGoForward() const override { return webkit_web_view_can_go_forward(view); }
  bool isLoading() const override { return webkit_web_view_is_loading(view); }
  std::string title() const override {
    const char* t = webkit_web_view_get_title(view);
    return t ? t : "";
  }
  std::string url() const override {
    const char* u = webkit_web_view_get_uri(view);
    return u ? u : "";
  }
  void evaluateJavaScript(const std::string& script, WebView::ScriptResult callback) override;
  void addScriptMessageHandler(const std::string& name) override;
  void setCustomUserAgent(const std::string& userAgent) override {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view), userAgent.empty() ? nullptr : userAgent.c_str());
  }
  std::string userAgent() const override {
    const char* ua = webkit_settings_get_user_agent(webkit_web_view_get_settings(view));
    return ua ? ua : "";
  }
  void setScrollEnabled(bool enabled) override;
  void takeSnapshot(std::function<void(std::shared_ptr<platform::Bitmap>)> done) override;
  void resize(int pixelWidth, int pixelHeight, double zoom) override;
  bool hasLoaded() const override { return loadedOnce; }

  WebView& webView() { return owner; }

  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  GCancellable* cancellable = nullptr;
  WebKitUserStyleSheet* noScroll = nullptr;
  bool failed = false;          // the current load reported a failure
  bool loadingNow = false;      // a load started and has not finished or failed
  bool reloadedAfterCrash = false;  // loaded again on its own since its process ended, not finished since
  std::string failedUri;        // the address it failed on
  std::string preapproved;      // a new-window address the delegate allowed, now loading here
  bool loadedOnce = false;
  bool filtering = false;                        // a host rule is being compiled
  bool blockedForGood = false;                   // the rule could not be made: nothing loads
  std::vector<std::function<void()>> heldLoads;  // loads asked for meanwhile
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  std::shared_ptr<WebView> self() { return std::static_pointer_cast<WebView>(owner.shared_from_this()); }

  // Whether the navigation may go ahead: file: addresses never, a new-window address the delegate allowed a
  // moment ago at once, anything else as the web view decides. The answer may come later (a web view whose
  // owner lives in another process); it is never given once the page is gone.
  void ask(const NavigationAction& action, std::function<void(WebKitPage&, bool)> decided) {
    if (isFileUrl(action.url)) return decided(*this, false);
    if (!action.newWindow && !preapproved.empty() && action.url == preapproved) {
      preapproved.clear();
      return decided(*this, true);
    }
    std::weak_ptr<ui::View> weak = owner.weak_from_this();
    WebKitPage* page = this;
    askToNavigate(action, [weak, page, decided = std::move(decided)](bool allowed) {
      // The page lives as long as its web view.
      if (weak.lock()) decided(*page, allowed);
    });
  }

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* impl = static_cast<WebKitPage*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      // What the engine cannot show would become a download: refused.
      auto* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_mime_type_supported(r)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    auto action = actionOf(webkit_navigation_policy_decision_get_navigation_action(nav), newWindow);
    auto keep = impl->self();
    // The decision waits for the answer; one still open when the page goes is refused.
    auto held = std::shared_ptr<WebKitPolicyDecision>(WEBKIT_POLICY_DECISION(g_object_ref(decision)),
                                                      [](WebKitPolicyDecision* d) {
                                                        if (!g_object_get_data(G_OBJECT(d), "zelvor-decided"))
                                                          webkit_policy_decision_ignore(d);
                                                        g_object_unref(d);
                                                      });
    impl->ask(action, [held, newWindow, url = action.url](WebKitPage& page, bool allowed) {
      g_object_set_data(G_OBJECT(held.get()), "zelvor-decided", GINT_TO_POINTER(1));
      if (newWindow) {
        // No second window: an allowed one opens here.
        webkit_policy_decision_ignore(held.get());
        if (allowed) {
          page.preapproved = url;
          webkit_web_view_load_uri(page.view, url.c_str());
        }
        return;
      }
      if (allowed) webkit_policy_decision_use(held.get());
      else webkit_policy_decision_ignore(held.get());
    });
    return TRUE;
  }

  // window.open does not reach the policy hook; it asks for a new view instead.
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* navigation, gpointer data) {
    auto* impl = static_cast<WebKitPage*>(data);
    auto action = actionOf(navigation, true);
    auto keep = impl->self();
    if (!action.url.empty() && action.url != "about:blank") {
      impl->ask(action, [url = action.url](WebKitPage& page, bool allowed) {
        if (!allowed) return;
        page.preapproved = url;
        webkit_web_view_load_uri(page.view, url.c_str());
      });
    }
    return nullptr;
  }

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<WebKitPage*>(data);
    auto keep = impl->self();
    auto d = impl->owner.delegate();
    if (event == WEBKIT_LOAD_STARTED) {
      impl->failed = false;
      impl->loadingNow = true;
      if (d) d->webViewDidStartLoad(impl->owner);
    } else if (event == WEBKIT_LOAD_FINISHED) {
      impl->loadingNow = false;
      if (impl->failed) return;
      impl->reloadedAfterCrash = false;
      impl->loadedOnce = true;
      impl->refreshSnapshots();
      if (d) d->webViewDidFinishLoad(impl->owner);
    }
  }

  // The page's title names the view for accessibility (and so for scripts that look for it).
  static void onTitleChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* impl = static_cast<WebKitPage*>(data);
    const char* title = webkit_web_view_get_title(view);
    impl->titleChanged(title ? title : "");
  }

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* impl = static_cast<WebKitPage*>(data);
    // A load replaced by a newer one, or stopped on purpose, is no failure.
    if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
    impl->failed = true;
    impl->loadingNow = false;
    impl->failedUri = uri ? uri : "";
    auto keep = impl->self();
    auto e = errorOf(error);
    if (uri) e.userInfo["NSErrorFailingURLStringKey"] = uri;
    impl->reportFailure(e);
    // The engine's own error page is not shown.
    return TRUE;
  }

  // The process that draws the page ended (a fault, or the engine's memory limit). A page it had shown is
  // loaded once more; a page that was loading, or that takes its new process down too before it finished,
  // fails instead: a page (or a redirect) that ends its process on every load would otherwise be loaded
  // again without end.
  static void onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* impl = static_cast<WebKitPage*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto keep = impl->self();
    if (!impl->loadingNow && !impl->reloadedAfterCrash && impl->loadedOnce) {
      platform::Log::linef("web: the page's process ended (%d); loading the page again", int(reason));
      impl->reloadedAfterCrash = true;
      webkit_web_view_reload(view);
      return;
    }
    platform::Log::linef("web: the page's process ended (%d) while it loaded; the load fails", int(reason));
    const char* uri = webkit_web_view_get_uri(view);
    impl->failed = true;
    impl->loadingNow = false;
    impl->failedUri = uri ? uri : "";
    auto e = platform::Error::make(kWebKitErrorDomain, kWebKitErrorPageProcessEnded, "the page's process ended");
    if (uri) e.userInfo["NSErrorFailingURLStringKey"] = uri;
    impl->reportFailure(e);
  }

  static gboolean onPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }

  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
  }
};

namespace {

struct MessageHandler {
  WebKitPage* impl;
  std::string name;
};

void onNamedScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* handler = static_cast<MessageHandler*>(data);
  auto* impl = handler->impl;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  keepContext(value);
  if (handler->name == kConsoleHandler) {
    char* text = value ? jsc_value_to_string(value) : nullptr;
    platform::Log::linef("web console: %s", text ? text : "");
    g_free(text);
    return;
  }
  auto keep = impl->self();
  if (handler->name == kScriptLinkHandler) {
    char* text = value ? jsc_value_to_string(value) : nullptr;
    std::string url = text ? text : "";
    g_free(text);
    NavigationAction action{url, NavigationType::LinkClicked, false, false, true};
    if (url.size() > 11) {
      impl->ask(action, [url](WebKitPage& page, bool allowed) {
        if (!allowed) return;
        std::string code = platform::Value(url.substr(11)).dump();
        page.webView().evaluateJavaScript("(0, eval)(decodeURIComponent(" + code + "))", nullptr);
      });
    }
    return;
  }
  auto body = jsonOf(value).value_or(platform::Value());
  if (auto d = impl->webView().delegate()) d->webViewDidReceiveScriptMessage(impl->webView(), handler->name, body);
}

void freeMessageHandler(gpointer data, GClosure*) { delete static_cast<MessageHandler*>(data); }

std::shared_ptr<platform::Bitmap> bitmapOf(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  int w = 0, h = 0;
  if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    w = cairo_image_surface_get_width(surface);
    h = cairo_image_surface_get_height(surface);
  } else {
    double x1, y1, x2, y2;
    cairo_t* probe = cairo_create(surface);
    cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
    cairo_destroy(probe);
    w = int(x2 - x1);
    h = int(y2 - y1);
  }
  if (w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  auto bitmap = std::make_shared<platform::Bitmap>();
  bitmap->width = w;
  bitmap->height = h;
  bitmap->stride = w * 4;
  bitmap->pixels.resize(size_t(bitmap->stride) * size_t(h));
  const unsigned char* src = cairo_image_surface_get_data(image);
  int srcStride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < h; ++y)
    std::memcpy(bitmap->pixels.data() + size_t(y) * size_t(bitmap->stride), src + size_t(y) * size_t(srcStride),
                size_t(bitmap->stride));
  cairo_surface_destroy(image);
  return bitmap;
}

}  // namespace

namespace {

PageParts makeParts() {
  // Software compositing is enough for our pages and costs a third of the CPU under a virtual display.
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);

  // Each web view has its own in-memory store: cookies, cache and storage are neither shared nor written.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  WebKitSettings* settings = WEBKIT_SETTINGS(g_object_new(
      WEBKIT_TYPE_SETTINGS, "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
      "allow-universal-access-from-file-urls", FALSE, "allow-top-navigation-to-data-urls", FALSE,
      "javascript-can-open-windows-automatically", FALSE, "javascript-can-access-clipboard", FALSE,
      "enable-media-stream", FALSE, "enable-javascript", TRUE, "enable-webgl", TRUE, "enable-webaudio", TRUE,
      "media-playback-requires-user-gesture", FALSE, nullptr));

  PageParts parts;
  parts.content = webkit_user_content_manager_new();
  parts.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", parts.content, nullptr));
  g_object_unref(settings);
  g_object_unref(context);

  // A real window (the engine does not load media in offscreen ones), out of sight in case the display is a
  // real one: a popup, so that no window manager takes it and places it on the screen over the application.
  parts.window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_decorated(GTK_WINDOW(parts.window), FALSE);
  gtk_window_set_accept_focus(GTK_WINDOW(parts.window), FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(parts.window), TRUE);
  gtk_container_add(GTK_CONTAINER(parts.window), GTK_WIDGET(parts.view));
  gtk_window_set_default_size(GTK_WINDOW(parts.window), kInitialPixelWidth, kInitialPixelHeight);
  gtk_window_move(GTK_WINDOW(parts.window), -20000, -20000);
  gtk_widget_show_all(parts.window);
  return parts;
}

// The page made ahead of the first web view (makeSparePage), until a web view takes it.
struct Spare {
  std::optional<PageParts> parts;
  std::function<void(bool)> ready;  // until its web process answers
};

Spare& spare() {
  static Spare s;
  return s;
}

}  // namespace

WebKitPage::WebKitPage(WebView& owner, PageParts parts)
    : WebView::Impl(owner), window(parts.window), view(parts.view), content(parts.content) {
  cancellable = g_cancellable_new();
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view, "notify::title", G_CALLBACK(onTitleChanged), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermission), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), this);

  addScriptMessageHandler(kConsoleHandler);
  addScriptMessageHandler(kScriptLinkHandler);
  for (const char* source : {kConsoleScript, kScriptLinkScript}) {
    WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
}

WebKitPage::~WebKitPage() {
  *alive = false;
  g_cancellable_cancel(cancellable);
  g_signal_handlers_disconnect_by_data(view, this);
  // Message handlers carry their own data; disconnect them all from the content manager.
  g_signal_handlers_disconnect_matched(content, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                       reinterpret_cast<gpointer>(onNamedScriptMessage), nullptr);
  webkit_web_view_stop_loading(view);
  gtk_widget_destroy(window);
  if (noScroll) webkit_user_style_sheet_unref(noScroll);
  g_object_unref(content);
  g_object_unref(cancellable);
}

void WebKitPage::evaluateJavaScript(const std::string& script, WebView::ScriptResult callback) {
  auto* pending = new Pending{owner.weak_from_this(), std::move(callback), nullptr};
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), gssize(script.size()), nullptr, nullptr, cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> p(static_cast<Pending*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        auto view = p->view.lock();
        if (view && p->script) {
          if (value) p->script(jsonOf(value), std::nullopt);
          else p->script(std::nullopt, errorOf(error));
        }
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
      },
      pending);
}

void WebKitPage::addScriptMessageHandler(const std::string& name) {
  std::string signal = "script-message-received::" + name;
  g_signal_connect_data(content, signal.c_str(), G_CALLBACK(onNamedScriptMessage), new MessageHandler{this, name},
                        freeMessageHandler, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(content, name.c_str());
}

namespace {

// A host name or address as the rule can hold it: letters, digits, dots and hyphens (an IPv6 address in its
// brackets); anything else is left out rather than put into a pattern.
std::optional<std::string> hostPattern(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (host.empty() || host.size() > 253) return std::nullopt;
  bool bracketed = host.front() == '[' && host.back() == ']' && host.size() > 2;
  std::string pattern;
  for (size_t i = 0; i < host.size(); ++i) {
    char c = host[i];
    bool edge = bracketed && (i == 0 || i + 1 == host.size());
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') pattern += c;
    else if (c == '.') pattern += "\\\\.";  // the pattern sits in JSON text: its backslash is escaped
    else if (edge) pattern += std::string("\\\\") + c;
    else if (bracketed && c == ':') pattern += c;
    else return std::nullopt;
  }
  return pattern;
}

// The engine's content rules: block every load, then let through those of the hosts (with any port) and the
// addresses that reach no host. The engine's patterns know no alternatives, so each is a rule of its own.
std::string hostRules(const std::vector<std::string>& hosts) {
  std::string rules = R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}})";
  auto open = [&rules](const std::string& filter) {
    rules += R"(,{"trigger":{"url-filter":")" + filter + R"("},"action":{"type":"ignore-previous-rules"}})";
  };
  for (const char* scheme : {"data", "blob", "about"}) open(std::string("^") + scheme + ":");
  std::set<std::string> seen;
  for (const auto& host : hosts) {
    auto pattern = hostPattern(host);
    if (!pattern || !seen.insert(*pattern).second) continue;
    // The host itself or a name under it, never one that merely starts with it or follows a user name.
    open("^[a-z]+://([^/@]*\\\\.)?" + *pattern + "(:[0-9]+)?/");
  }
  return rules + "]";
}

WebKitUserContentFilterStore* filterStore() {
  // Compiled rules are kept by name (their text's hash) in the user's cache, so each is compiled once.
  static WebKitUserContentFilterStore* store = [] {
    std::string folder = std::string(g_get_user_cache_dir()) + "/zelvor/web-content-rules";
    g_mkdir_with_parents(folder.c_str(), 0700);
    return webkit_user_content_filter_store_new(folder.c_str());
  }();
  return store;
}

}  // namespace

void WebKitPage::restrictLoadsToHosts(const std::vector<std::string>& hosts) {
  std::string rules = hostRules(hosts);
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, rules.c_str(), gssize(rules.size()));
  std::string name = std::string("hosts-") + digest;
  g_free(digest);
  filtering = true;
  GBytes* source = g_bytes_new(rules.data(), rules.size());
  struct Compiling {
    std::shared_ptr<bool> alive;
    WebKitPage* page;
  };
  webkit_user_content_filter_store_save(
      filterStore(), name.c_str(), source, nullptr,
      [](GObject* store, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Compiling> c(static_cast<Compiling*>(data));
        GError* error = nullptr;
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
        if (!*c->alive) {
          if (filter) webkit_user_content_filter_unref(filter);
          if (error) g_error_free(error);
          return;
        }
        WebKitPage* page = c->page;
        auto keep = page->self();
        webkit_user_content_manager_remove_all_filters(page->content);
        if (filter) {
          webkit_user_content_manager_add_filter(page->content, filter);
          webkit_user_content_filter_unref(filter);
        } else {
          // Without the rule nothing may load: a rule that lets nothing through needs no hosts, but it could
          // not be compiled either, so the held loads are dropped and the page is told.
          platform::Log::linef("web: the page's host rule could not be made (%s); the page loads nothing",
                               error ? error->message : "unknown error");
          if (error) g_error_free(error);
          page->filtering = false;
          page->heldLoads.clear();
          page->blockedForGood = true;
          page->reportFailure(platform::Error::make(kWebKitErrorDomain, kWebKitErrorFrameLoadInterruptedByPolicyChange,
                                                    "the page's host rule could not be made"));
          return;
        }
        page->filtering = false;
        auto held = std::exchange(page->heldLoads, {});
        for (auto& load : held) load();
      },
      new Compiling{alive, this});
  g_bytes_unref(source);
}

void WebKitPage::setScrollEnabled(bool enabled) {
  if (!enabled && !noScroll) {
    noScroll = webkit_user_style_sheet_new(kNoScrollStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                           WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, noScroll);
  } else if (enabled && noScroll) {
    webkit_user_content_manager_remove_all_style_sheets(content);
    webkit_user_style_sheet_unref(noScroll);
    noScroll = nullptr;
  }
}

void WebKitPage::takeSnapshot(std::function<void(std::shared_ptr<platform::Bitmap>)> done) {
  // The cancellable ends the request with the page; the callback then sees the view gone.
  auto* pending = new Pending{owner.weak_from_this(), nullptr, std::move(done)};
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> p(static_cast<Pending*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        auto view = p->view.lock();
        std::shared_ptr<platform::Bitmap> bitmap = view && surface ? bitmapOf(surface) : nullptr;
        if (surface) cairo_surface_destroy(surface);
        if (error) g_error_free(error);
        if (view && p->snapshot) p->snapshot(std::move(bitmap));
      },
      pending);
}

void WebKitPage::resize(int pixelWidth, int pixelHeight, double zoom) {
  webkit_web_view_set_zoom_level(view, zoom);
  gtk_window_resize(GTK_WINDOW(window), pixelWidth, pixelHeight);
  gtk_widget_set_size_request(GTK_WIDGET(view), pixelWidth, pixelHeight);
}

std::unique_ptr<WebView::Impl> makeWebKitPage(WebView& owner) {
  if (!GtkDisplay::ensure()) return nullptr;
  auto& s = spare();
  if (s.parts) {
    auto parts = *s.parts;
    s.parts.reset();
    return std::make_unique<WebKitPage>(owner, parts);
  }
  return std::make_unique<WebKitPage>(owner, makeParts());
}

void makeSparePage(std::function<void(bool)> ready) {
  auto& s = spare();
  if (s.parts || !GtkDisplay::ensure()) {
    ready(s.parts.has_value());
    return;
  }
  s.parts = makeParts();
  s.ready = std::move(ready);
  // The web process starts in a turn of its own: making the engine's first view and starting its first
  // process are the two longest steps on the main loop.
  platform::RunLoop::main().post([] {
    auto& sp = spare();
    if (!sp.parts) {
      // A web view took the page first; its loads start the process.
      if (auto done = std::exchange(sp.ready, nullptr)) done(true);
      return;
    }
    // The view starts its web process for its first navigation, or for a script: an empty one starts it now
    // and answers once it runs, without a load (the page keeps no history of it).
    webkit_web_view_evaluate_javascript(
        sp.parts->view, "0", 1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          keepContext(value);
          if (value) g_object_unref(value);
          if (error) g_error_free(error);
          if (auto done = std::exchange(spare().ready, nullptr)) done(true);
        },
        nullptr);
  });
}

bool hasSparePage() { return spare().parts.has_value(); }

}  // namespace web
