/*
 * Runs web views in a separate host process and stands in for them here. The engine starts the
 * host over a socket pair, asks for its display and sends JSON messages; a reader thread passes
 * the replies to the main loop, which hands each to its page by id. Pages answer queries from the
 * last state reported. Each host process has a generation number, by which messages to or from an
 * earlier process are dropped. When the link ends, every page fails its pending callbacks, and the
 * next need for a display starts a new host.
 */
#include "platform/web/RemoteWebEngine.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadName.h"
#include "platform/web/WebLink.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace web {

namespace {

// How long a web view made before the warm-up was over waits for the host's display.
constexpr auto kDisplayWait = std::chrono::seconds(30);

class RemoteWebEngine;

// The local side of one page in the host. Its getters return cached fields, so they never wait for
// the other process.
class RemotePage : public WebView::Impl {
 public:
  RemotePage(WebView& owner, RemoteWebEngine& engine, long id, long generation);
  ~RemotePage() override;

  void loadUrl(const std::string& url) override { askToLoad({{"op", "load"}, {"url", url}}); }
  void loadHtmlString(const std::string& html, const std::string& baseUrl) override {
    askToLoad({{"op", "html"}, {"html", html}, {"base", baseUrl}});
  }
  void goBack() override { send({{"op", "back"}}); }
  void goForward() override { send({{"op", "forward"}}); }
  void reload() override { askToLoad({{"op", "reload"}}); }
  void stopLoading() override { send({{"op", "stop"}}); }
  bool canGoBack() const override { return canGoBack_; }
  bool canGoForward() const override { return canGoForward_; }
  bool isLoading() const override { return loading_; }
  std::string title() const override { return title_; }
  std::string url() const override { return url_; }
  void evaluateJavaScript(const std::string& script, WebView::ScriptResult callback) override;
  void addScriptMessageHandler(const std::string& name) override { send({{"op", "handler"}, {"name", name}}); }
  void setCustomUserAgent(const std::string& userAgent) override {
    // An empty agent is sent on but not kept here: userAgent() goes on returning the old one until
    // a report made after this message brings the page's own.
    if (!userAgent.empty()) userAgent_ = userAgent;
    agentAsked_ = send({{"op", "agent"}, {"agent", userAgent}});
  }
  std::string userAgent() const override { return userAgent_; }
  void setScrollEnabled(bool enabled) override { send({{"op", "scroll"}, {"enabled", enabled}}); }
  void restrictLoadsToHosts(const std::vector<std::string>& hosts) override {
    send({{"op", "hosts"}, {"hosts", hosts}});
  }
  void takeSnapshot(std::function<void(std::shared_ptr<platform::Bitmap>)> done) override;
  void resize(int pixelWidth, int pixelHeight, double zoom) override {
    send({{"op", "resize"}, {"width", pixelWidth}, {"height", pixelHeight}, {"zoom", zoom}});
  }
  bool hasLoaded() const override { return loaded_; }
  bool hasEnded() const override { return ended_; }

  // Main thread.
  void receive(LinkMessage& message);
  void engineEnded();

 private:
  // Sends a message for this page; its number, which the host's reports name once it has run it.
  long send(platform::Value message);
  void askToLoad(platform::Value message) {
    // Set before the host has answered, so isLoading() is true as soon as the call returns.
    loading_ = true;
    loadAsked_ = send(std::move(message));
  }
  void readState(const platform::Value& state, long seen);

  RemoteWebEngine& engine_;
  long id_;
  long generation_;  // the host process the page lives in
  bool ended_ = false;
  long nextRequest_ = 0;
  // Messages sent; the last load and user agent asked for. A report the host made before it ran them does not
  // undo what they changed at once.
  long sent_ = 0, loadAsked_ = 0, agentAsked_ = 0;
  // Callbacks waiting for a reply, by request number. Scripts and snapshots draw on the same
  // counter.
  std::map<long, WebView::ScriptResult> scripts_;
  std::map<long, std::function<void(std::shared_ptr<platform::Bitmap>)>> snapshots_;
  std::string title_, url_, userAgent_;
  bool canGoBack_ = false, canGoForward_ = false, loading_ = false, loaded_ = false;
};

class RemoteWebEngine : public WebEngine {
 public:
  explicit RemoteWebEngine(std::string hostPath) : hostPath_(std::move(hostPath)) {}

  // Blocks the main thread until the display is known. The reply cannot come through dispatch
  // meanwhile, since the main loop stands still, so the reader thread leaves it in answered_.
  bool ensureDisplay() override {
    if (display_ == Display::Known) return displayOk_;
    if (!ask()) return false;
    std::unique_lock lock(mutex_);
    bool answered = changed_.wait_for(lock, kDisplayWait, [&] { return answered_.has_value(); });
    if (!answered) {
      // Released first because settleDisplay runs the waiters, which may call into the engine
      // again.
      lock.unlock();
      settleDisplay(false, "the web engine's process did not answer in time", "", false);
      return false;
    }
    auto reply = *answered_;
    lock.unlock();
    settleDisplay(reply.value("ok", false), reply.value("reason", ""), reply.value("name", ""),
                  reply.value("ownServer", false));
    return displayOk_;
  }
  const std::string& displayReason() const override { return reason_; }
  const std::string& displayName() const override { return name_; }
  bool startedOwnDisplay() const override { return ownServer_; }

  std::unique_ptr<WebView::Impl> makePage(WebView& owner) override {
    if (!ensureDisplay()) return nullptr;
    ++pagesMade_;
    spare_ = false;  // the host's spare page, if any, is this page's
    long id = ++nextPage_;
    // Sent before the page object exists, so the host sees "create" ahead of any other message for
    // this id.
    writer_.send({{"op", "create"}, {"page", id}});
    return std::make_unique<RemotePage>(owner, *this, id, generation_);
  }
  long pagesMade() const override { return pagesMade_; }

  void prepareDisplay(std::function<void()> done) override {
    if (display_ == Display::Known || !ask()) {
      // Posted, not called, so done never runs inside this call even when the answer is already
      // there.
      platform::RunLoop::main().post(std::move(done));
      return;
    }
    displayWaiters_.push_back(std::move(done));
  }
  void makeSparePage(std::function<void(bool)> ready) override {
    if (spare_ || !ensureDisplay()) {
      ready(spare_);
      return;
    }
    spareReady_ = std::move(ready);
    // Lets the reply tell whether the spare is still unused. If this is 2 and a page is made
    // before the reply comes, pagesMade_ is 3 and the spare counts as taken.
    pagesAtSpare_ = pagesMade_;
    writer_.send({{"op", "spare"}});
  }
  bool hasSparePage() const override { return spare_; }

  void attach(long id, RemotePage* page) { pages_[id] = page; }
  void detach(long id) { pages_.erase(id); }
  bool send(long generation, platform::Value message) {
    // A page of an earlier host gets false here; the present process knows nothing of its id.
    return generation == generation_ && running_ && writer_.send(message);
  }

 private:
  enum class Display { NotAsked, Asked, Known };

  // Starts the host when it is not running and asks it for its display; false when it cannot start.
  bool ask() {
    if (display_ != Display::NotAsked) return true;
    if (!start()) {
      // A failed start counts as a known answer, so later calls return false at once instead of
      // trying to spawn the host again.
      display_ = Display::Known;
      displayOk_ = false;
      return false;
    }
    display_ = Display::Asked;
    writer_.send({{"op", "display"}});
    return true;
  }

  bool start() {
    if (running_) return true;
    int fds[2];
    // Close-on-exec keeps both ends out of other programs started from here. A stray copy of the
    // host's end would keep the link open after the host had gone.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
      reason_ = std::string("cannot make the web engine's link: ") + std::strerror(errno);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The link is the host's descriptor 3 (dup2 clears close-on-exec there); its output is not the program's:
    // whoever reads the program's output to its end must not wait for the host. Its log lines go where ours do.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{hostPath_, "--link", "3"};
    // The pointers lead into the strings of args, so args must stay alive and unchanged until the
    // spawn is done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, hostPath_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The host has its own copy by now. If this one stayed open, the reader would never see the
    // end of the link.
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      // posix_spawn returns its error code, so the text comes from that value and not from errno.
      reason_ = "cannot start the web engine's process " + hostPath_ + ": " + std::strerror(spawned);
      platform::Log::linef("web: %s", reason_.c_str());
      return false;
    }
    pid_ = pid;
    fd_ = fds[0];
    writer_.setFd(fd_);
    running_ = true;
    ++generation_;
    {
      std::lock_guard lock(mutex_);
      // Drops what an earlier host left, including its "process ended" entry, which would
      // otherwise pass for the new host's answer.
      answered_.reset();
    }
    // The descriptor and generation are copied because the main thread changes the fields later.
    // The detached thread keeps using the engine, which must therefore outlive it.
    std::thread([this, fd = fd_, generation = generation_] { readLink(fd, generation); }).detach();
    return true;
  }

  // The link's reader thread: every message goes to the main loop in order; the display's answer is also
  // handed over at once, for a main thread that waits for it.
  void readLink(int fd, long generation) {
    platform::nameThisThread("web-link");
    while (auto message = readLinkMessage(fd)) {
      if (message->header.value("op", "") == "display") {
        std::lock_guard lock(mutex_);
        answered_ = message->header;
        changed_.notify_all();
      }
      // Shared, so that copying the posted closure does not copy the bytes of a picture.
      auto shared = std::make_shared<LinkMessage>(std::move(*message));
      platform::RunLoop::main().postFromAnyThread([this, shared, generation] { dispatch(*shared, generation); });
    }
    {
      std::lock_guard lock(mutex_);
      // Wakes a main thread waiting in ensureDisplay at once instead of after the full 30 seconds.
      // An answer that did arrive is left in place.
      if (!answered_) answered_ = platform::Value{{"op", "display"}, {"ok", false},
                                                  {"reason", "the web engine's process ended"}};
      changed_.notify_all();
    }
    platform::RunLoop::main().postFromAnyThread([this, generation] { ended(generation); });
  }

  void dispatch(LinkMessage& message, long generation) {
    if (generation != generation_) return;
    const auto& h = message.header;
    std::string op = h.value("op", "");
    if (op == "display") {
      // ensureDisplay may have settled this already, from the same answer or by running out of
      // time; the first result stands.
      if (display_ != Display::Known)
        settleDisplay(h.value("ok", false), h.value("reason", ""), h.value("name", ""), h.value("ownServer", false));
      return;
    }
    if (op == "spare") {
      // A page made since it was asked for took it in the host.
      spare_ = h.value("ok", false) && pagesMade_ == pagesAtSpare_;
      // Cleared before the call, so ready may ask for another spare. It hears what the host
      // reported even when a page has since taken the spare.
      if (auto ready = std::exchange(spareReady_, nullptr)) ready(h.value("ok", false));
      return;
    }
    // A page can be gone while its message is still queued, and then the message is dropped. Ids
    // start at 1, so the default of 0 matches no page.
    auto it = pages_.find(h.value("page", 0L));
    if (it != pages_.end()) it->second->receive(message);
  }

  void settleDisplay(bool ok, const std::string& reason, const std::string& name, bool ownServer) {
    display_ = Display::Known;
    displayOk_ = ok;
    reason_ = reason;
    name_ = name;
    ownServer_ = ownServer;
    if (!ok) platform::Log::linef("web: no display for web views: %s", reason.c_str());
    // The result is stored before anyone is told, so a waiter can read it. The list is taken out
    // first because a waiter may add to it.
    auto waiters = std::exchange(displayWaiters_, {});
    for (auto& done : waiters) done();
  }

  // The host ended (it crashed, or was ended from outside): its pages fail, the next need starts a new one.
  void ended(long generation) {
    if (generation != generation_ || !running_) return;
    platform::Log::line("web: the web engine's process ended");
    running_ = false;
    // The writer lets go of the descriptor before it is closed, since the system may give the same
    // number to the next file opened.
    writer_.setFd(-1);
    close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
      // The link can end while the process still runs, and waitpid would then hang. The wait also
      // clears away the dead child's entry.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    bool wasKnown = display_ == Display::Known;
    // Waiters still expecting a display are told of the failure. This marks the display as known,
    // so the reset to NotAsked has to come after it.
    if (!wasKnown) settleDisplay(false, "the web engine's process ended", "", false);
    display_ = Display::NotAsked;
    spare_ = false;
    if (auto ready = std::exchange(spareReady_, nullptr)) ready(false);
    // The callbacks may make or destroy pages, so the loop runs over a copy and skips ids that
    // have gone. Ids are not reused, so one still present is the same page.
    auto pages = pages_;
    for (auto& [id, page] : pages)
      if (pages_.count(id)) page->engineEnded();
  }

  std::string hostPath_;
  pid_t pid_ = -1;
  int fd_ = -1;
  bool running_ = false;
  long generation_ = 0;
  LinkWriter writer_;

  // Guards answered_ alone, the one field both threads use; the rest belongs to the main thread.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<platform::Value> answered_;  // the display's answer, as the reader thread saw it

  Display display_ = Display::NotAsked;
  bool displayOk_ = false;
  std::string reason_, name_;
  bool ownServer_ = false;
  std::vector<std::function<void()>> displayWaiters_;

  bool spare_ = false;
  std::function<void(bool)> spareReady_;
  long pagesAtSpare_ = 0;
  std::map<long, RemotePage*> pages_;
  long nextPage_ = 0;
  long pagesMade_ = 0;
};

RemotePage::RemotePage(WebView& owner, RemoteWebEngine& engine, long id, long generation)
    : WebView::Impl(owner), engine_(engine), id_(id), generation_(generation) {
  engine_.attach(id_, this);
}

RemotePage::~RemotePage() {
  engine_.detach(id_);
  send({{"op", "close"}});
}

long RemotePage::send(platform::Value message) {
  // Nothing is sent or counted once the host has gone; the caller gets the last number used.
  if (ended_) return sent_;
  message["page"] = id_;
  message["seq"] = ++sent_;
  engine_.send(generation_, std::move(message));
  return sent_;
}

void RemotePage::evaluateJavaScript(const std::string& script, WebView::ScriptResult callback) {
  long id = ++nextRequest_;
  // There is no host left to reply, so the callback gets its error now instead of waiting for
  // ever.
  if (ended_) {
    if (callback)
      callback(std::nullopt, platform::Error::make(kWebKitErrorDomain, kWebKitErrorEngineEnded,
                                                   "the web engine's process ended"));
    return;
  }
  // Stored before the message leaves. Without a callback nothing is stored, and receive ignores
  // the reply.
  if (callback) scripts_[id] = std::move(callback);
  send({{"op", "script"}, {"id", id}, {"script", script}});
}

void RemotePage::takeSnapshot(std::function<void(std::shared_ptr<platform::Bitmap>)> done) {
  if (ended_) {
    done(nullptr);
    return;
  }
  long id = ++nextRequest_;
  snapshots_[id] = std::move(done);
  send({{"op", "snapshot"}, {"id", id}});
}

void RemotePage::readState(const platform::Value& state, long seen) {
  if (!state.is_object()) return;
  std::string title = state.value("title", "");
  bool titleChanged = title != title_;
  title_ = std::move(title);
  url_ = state.value("url", "");
  canGoBack_ = state.value("back", false);
  canGoForward_ = state.value("forward", false);
  // If the load was message 5, a report with seen = 4 was made before the host ran it, so the page
  // still counts as loading; from 5 on the report decides.
  loading_ = state.value("loading", false) || seen < loadAsked_;
  loaded_ = state.value("loaded", false);
  if (seen >= agentAsked_) userAgent_ = state.value("agent", userAgent_);
  // Told last, so whoever listens finds the other fields already up to date.
  if (titleChanged) this->titleChanged(title_);
}

void RemotePage::receive(LinkMessage& message) {
  // A delegate may let go of the web view while it is told something.
  auto keep = owner.shared_from_this();
  const auto& h = message.header;
  std::string op = h.value("op", "");
  // Read before the event is passed on, so a delegate that asks for the title or address gets the
  // values that belong to it.
  if (auto state = h.find("state"); state != h.end()) readState(*state, h.value("seen", 0L));
  auto delegate = owner.delegate();
  if (op == "started") {
    if (delegate) delegate->webViewDidStartLoad(owner);
  } else if (op == "finished") {
    if (delegate) delegate->webViewDidFinishLoad(owner);
  } else if (op == "failed") {
    reportFailure(errorOf(h.value("error", platform::Value::object())));
  } else if (op == "refresh") {
    refreshSnapshots();
  } else if (op == "message") {
    if (delegate) delegate->webViewDidReceiveScriptMessage(owner, h.value("name", ""), h.value("body", platform::Value()));
  } else if (op == "script") {
    auto it = scripts_.find(h.value("id", 0L));
    if (it == scripts_.end()) return;
    auto callback = std::move(it->second);
    // Removed before the call, because the callback may ask for another script and so change the
    // map.
    scripts_.erase(it);
    if (auto error = h.find("error"); error != h.end()) callback(std::nullopt, errorOf(*error));
    else callback(h.value("result", platform::Value()), std::nullopt);
  } else if (op == "snapshot") {
    auto it = snapshots_.find(h.value("id", 0L));
    if (it == snapshots_.end()) return;
    auto done = std::move(it->second);
    snapshots_.erase(it);
    int w = h.value("width", 0), hgt = h.value("height", 0), stride = h.value("stride", 0);
    // Rows hold at least 4 bytes a pixel and the data must fill them exactly: 100 by 50 with a
    // stride of 400 needs 20000 bytes. Anything else counts as no picture.
    if (w <= 0 || hgt <= 0 || stride < w * 4 || message.bytes.size() != size_t(stride) * size_t(hgt)) {
      done(nullptr);
      return;
    }
    auto bitmap = std::make_shared<platform::Bitmap>();
    bitmap->width = w;
    bitmap->height = hgt;
    bitmap->stride = stride;
    bitmap->pixels = std::move(message.bytes);
    done(std::move(bitmap));
  } else if (op == "decide") {
    long request = h.value("id", 0L);
    std::weak_ptr<ui::View> weak = owner.weak_from_this();
    askToNavigate(navigationActionOf(h.value("action", platform::Value::object())), [this, weak, request](bool allowed) {
      // The decision may come long after the question. The page is touched only if its view is
      // still alive.
      if (weak.lock()) send({{"op", "decided"}, {"id", request}, {"allow", allowed}});
    });
  }
}

void RemotePage::engineEnded() {
  if (ended_) return;
  auto keep = owner.shared_from_this();
  // Set before any callback runs, so a script or snapshot asked for from within one fails at once
  // and does not join the lists being emptied.
  ended_ = true;
  // A page that was loading, or shows what it loaded, is gone: its owner hears so and can offer to try again
  // (the next load goes to a new process).
  bool wasInUse = loading_ || loaded_;
  loading_ = false;
  auto error = platform::Error::make(kWebKitErrorDomain, kWebKitErrorEngineEnded, "the web engine's process ended");
  auto scripts = std::exchange(scripts_, {});
  for (auto& [id, callback] : scripts) callback(std::nullopt, error);
  auto snapshots = std::exchange(snapshots_, {});
  for (auto& [id, done] : snapshots) done(nullptr);
  // Comes after the pending callbacks. A page that never loaded anything has nothing to lose and
  // reports no failure.
  if (wasInUse) reportFailure(error);
}

std::string remoteHostPath;

WebEngine* remoteFactory() {
  // Made on the first call and kept for the rest of the run, so a path set after that has no
  // effect.
  static WebEngine* engine = makeRemoteWebEngine(remoteHostPath);
  return engine;
}

}  // namespace

WebEngine* makeRemoteWebEngine(const std::string& hostPath) { return new RemoteWebEngine(hostPath); }

void useRemoteWebEngine(const std::string& hostPath) {
  // The path must be in place before the factory can be called. No process starts here; that waits
  // until a display is first asked for.
  remoteHostPath = hostPath;
  WebEngine::setLinkedIn(remoteFactory);
}

}  // namespace web
