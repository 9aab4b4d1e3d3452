// zelvor-web-host: the web engine's process of the program (platform/web/RemoteWebEngine.h). The program starts
// it with one end of a stream socket as descriptor 3 (`--link 3`) and drives its pages over it (WebLink.h): each
// page here is a web view of the engine linked into this program, whose delegate tells the program what the
// page reports. The host ends when the program's end of the link closes.
//
// The display comes first: its server (an Xvfb, when there is no DISPLAY) starts as soon as the host runs, and
// the program's first message asks for it.

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadName.h"
#include "platform/web/WebDisplay.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebLink.h"
#include "platform/webkit/DisplayServer.h"
#include "platform/webkit/WebKitEngine.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

web::LinkWriter writer;

class HostedWebView;
std::map<long, std::shared_ptr<HostedWebView>> pages;

// What the program shows at once of a page: sent before each event, so that the program's delegate sees the
// state the event left.
platform::Value stateOf(const web::WebView& view, bool loaded) {
  return platform::Value{{"title", view.title()},          {"url", view.url()},
                         {"back", view.canGoBack()},       {"forward", view.canGoForward()},
                         {"loading", view.isLoading()},    {"loaded", loaded},
                         {"agent", view.userAgent()}};
}

class HostedWebView : public web::WebView {
 public:
  explicit HostedWebView(long id) : id_(id) {}

  void tell(platform::Value message, const std::uint8_t* bytes = nullptr, size_t size = 0) {
    message["page"] = id_;
    message["seen"] = seen_;
    message["state"] = stateOf(*this, page() && page()->hasLoaded());
    writer.send(message, bytes, size);
  }

  void run(const web::LinkMessage& message);

 protected:
  // The program's web view takes its own pictures when told.
  void scheduleSnapshots() override { tell({{"op", "refresh"}}); }
  void decideNavigation(const web::NavigationAction& action, std::function<void(bool)> decided) override {
    long request = ++nextDecision_;
    decisions_[request] = std::move(decided);
    tell({{"op", "decide"}, {"id", request}, {"action", web::linkValueOf(action)}});
  }
  void pageTitleChanged(const std::string& title) override {
    WebView::pageTitleChanged(title);
    tell({{"op", "state"}});
  }

 private:
  long id_;
  long seen_ = 0;  // the program's last message for this page that ran here
  long nextDecision_ = 0;
  std::map<long, std::function<void(bool)>> decisions_;
};

struct Forwarder : web::WebViewDelegate {
  static HostedWebView& hosted(web::WebView& v) { return static_cast<HostedWebView&>(v); }
  void webViewDidStartLoad(web::WebView& v) override { hosted(v).tell({{"op", "started"}}); }
  void webViewDidFinishLoad(web::WebView& v) override { hosted(v).tell({{"op", "finished"}}); }
  void webViewDidFailLoadWithError(web::WebView& v, const platform::Error& e) override {
    hosted(v).tell({{"op", "failed"}, {"error", web::linkValueOf(e)}});
  }
  void webViewDidReceiveScriptMessage(web::WebView& v, const std::string& name, const platform::Value& body) override {
    hosted(v).tell({{"op", "message"}, {"name", name}, {"body", body}});
  }
};

std::shared_ptr<Forwarder> forwarder = std::make_shared<Forwarder>();

void HostedWebView::run(const web::LinkMessage& message) {
  const auto& h = message.header;
  seen_ = h.value("seq", seen_);
  std::string op = h.value("op", "");
  if (op == "load") loadUrl(h.value("url", ""));
  else if (op == "html") loadHtmlString(h.value("html", ""), h.value("base", ""));
  else if (op == "back") goBack();
  else if (op == "forward") goForward();
  else if (op == "reload") reload();
  else if (op == "stop") stopLoading();
  else if (op == "handler") addScriptMessageHandler(h.value("name", ""));
  else if (op == "agent") setCustomUserAgent(h.value("agent", ""));
  else if (op == "scroll") setScrollEnabled(h.value("enabled", true));
  else if (op == "hosts") {
    std::vector<std::string> hosts;
    if (auto list = h.find("hosts"); list != h.end() && list->is_array())
      for (const auto& host : *list)
        if (host.is_string()) hosts.push_back(host.get<std::string>());
    restrictLoadsToHosts(std::move(hosts));
  }
  else if (op == "resize") {
    int w = h.value("width", 0), hgt = h.value("height", 0);
    double zoom = h.value("zoom", 1.0);
    if (page() && w > 0 && hgt > 0 && w <= 16384 && hgt <= 16384 && zoom > 0) page()->resize(w, hgt, zoom);
  } else if (op == "script") {
    long request = h.value("id", 0L);
    std::weak_ptr<ui::View> weak = weak_from_this();
    evaluateJavaScript(h.value("script", ""), [weak, request](std::optional<platform::Value> result,
                                                              std::optional<platform::Error> error) {
      auto self = std::static_pointer_cast<HostedWebView>(weak.lock());
      if (!self) return;
      platform::Value reply{{"op", "script"}, {"id", request}};
      if (error) reply["error"] = web::linkValueOf(*error);
      else reply["result"] = result.value_or(platform::Value());
      self->tell(std::move(reply));
    });
  } else if (op == "snapshot") {
    long request = h.value("id", 0L);
    if (!page()) {
      tell({{"op", "snapshot"}, {"id", request}});
      return;
    }
    std::weak_ptr<ui::View> weak = weak_from_this();
    page()->takeSnapshot([weak, request](std::shared_ptr<platform::Bitmap> bitmap) {
      auto self = std::static_pointer_cast<HostedWebView>(weak.lock());
      if (!self) return;
      platform::Value reply{{"op", "snapshot"}, {"id", request}};
      if (!bitmap || bitmap->empty()) return self->tell(std::move(reply));
      reply["width"] = bitmap->width;
      reply["height"] = bitmap->height;
      reply["stride"] = bitmap->stride;
      self->tell(std::move(reply), bitmap->pixels.data(), bitmap->pixels.size());
    });
  } else if (op == "decided") {
    auto it = decisions_.find(h.value("id", 0L));
    if (it == decisions_.end()) return;
    auto decided = std::move(it->second);
    decisions_.erase(it);
    decided(h.value("allow", false));
  }
}

void run(const web::LinkMessage& message) {
  const auto& h = message.header;
  std::string op = h.value("op", "");
  if (op == "display") {
    bool ok = web::Display::ensure();
    writer.send({{"op", "display"},
                 {"ok", ok},
                 {"reason", ok ? "" : web::Display::reason()},
                 {"name", web::Display::name()},
                 {"ownServer", web::Display::startedOwnServer()}});
    return;
  }
  if (op == "spare") {
    auto* engine = web::WebEngine::shared();
    if (!engine) return (void)writer.send({{"op", "spare"}, {"ok", false}});
    engine->makeSparePage([](bool ok) { writer.send({{"op", "spare"}, {"ok", ok}}); });
    return;
  }
  long id = h.value("page", 0L);
  if (op == "create") {
    auto view = std::make_shared<HostedWebView>(id);
    view->setDelegate(forwarder);
    pages[id] = view;
    return;
  }
  auto it = pages.find(id);
  if (it == pages.end()) return;
  if (op == "close") {
    pages.erase(it);
    return;
  }
  auto keep = it->second;
  keep->run(message);
}

}  // namespace

int main(int argc, char** argv) {
  int fd = -1;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--link") == 0) fd = std::atoi(argv[i + 1]);
  if (fd < 0) {
    std::fprintf(stderr, "usage: %s --link FD (started by the program, not by hand)\n", argv[0]);
    return 2;
  }
  // Should the program die without closing the link (it always closes with the program), the host goes too.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 0;
  signal(SIGPIPE, SIG_IGN);
  writer.setFd(fd);
  web::registerWebKitEngine();
  auto& loop = platform::RunLoop::main();
  web::DisplayServer::prepare([] {});
  std::thread([fd, &loop] {
    platform::nameThisThread("web-host-link");
    while (auto message = web::readLinkMessage(fd)) {
      auto shared = std::make_shared<web::LinkMessage>(std::move(*message));
      loop.postFromAnyThread([shared] { run(*shared); });
    }
    loop.postFromAnyThread([&loop] { loop.stop(); });
  }).detach();
  loop.run();
  pages.clear();
  // Leaves without running the engine's exit handlers while its threads still run; the display server that
  // DisplayServer started is ended by its own watch on this process.
  std::fflush(stderr);
  _exit(0);
}
