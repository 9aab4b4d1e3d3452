/*
 * Runs HTTP transfers on the main run loop through one curl multi handle. start() turns a task's
 * request into an easy handle and gives curl a first push; after that curl asks for socket watches
 * and a timer through Callbacks, and their events return through onSocketEvent and onTimer. Both
 * end in processCompletions, which passes finished tasks to finish and on to deliver, where the
 * completion block runs. running_ owns a task while curl holds raw pointers into it, so leaving
 * the map and detach go together. The task's state_ keeps a completion from being told twice.
 */
#include "platform/net/HttpEngine.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/CurlGlobal.h"
#include "platform/net/RequestLimits.h"
#include "platform/net/SessionDataTask.h"
#include "platform/net/UrlErrors.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace net {

namespace {

// Seconds on a steady clock, so a change of the wall clock neither triggers nor delays an idle
// time-out. Only differences between two readings mean anything.
double monotonicNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Line ends are cut only at the back, where curl leaves them on a header line: " text/html\r\n"
// becomes "text/html".
std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

}  // namespace

// Static trampolines for curl's C callbacks.
struct HttpEngine::Callbacks {
  // curl calls this when its interest in a socket changes. watches_ holds at most one run-loop
  // watch per socket: the first request creates it, later ones change its events, and
  // CURL_POLL_REMOVE ends it. The watch must go then, since the system may give the same number to
  // another socket.
  static int socket(CURL*, curl_socket_t s, int what, void* userp, void*) {
    auto* engine = static_cast<HttpEngine*>(userp);
    auto& loop = platform::RunLoop::main();
    auto it = engine->watches_.find(int(s));
    if (what == CURL_POLL_REMOVE) {
      if (it != engine->watches_.end()) {
        loop.unwatchFd(it->second);
        engine->watches_.erase(it);
      }
      return 0;
    }
    unsigned events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= platform::RunLoop::kRead;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= platform::RunLoop::kWrite;
    if (it != engine->watches_.end()) {
      loop.updateFdWatch(it->second, events);
    } else {
      // The watch holds a bare engine pointer, which is why the destructor unwatches whatever is
      // left.
      engine->watches_[int(s)] =
          loop.watchFd(int(s), events, [engine](int fd, unsigned ev) { engine->onSocketEvent(fd, ev); });
    }
    return 0;
  }

  // curl keeps a single timer, and each call replaces the one before. A negative time-out only
  // removes it; 1500 becomes 1.5 seconds. Zero still goes through the loop, because curl must not
  // be re-entered from its own callback.
  static int timer(CURLM*, long timeoutMs, void* userp) {
    auto* engine = static_cast<HttpEngine*>(userp);
    auto& loop = platform::RunLoop::main();
    if (engine->timer_) loop.cancelRealTimeout(engine->timer_);
    engine->timer_ = 0;
    if (timeoutMs >= 0 && !engine->closing_)
      engine->timer_ = loop.addRealTimeout(double(timeoutMs) / 1000.0, [engine] {
        // Cleared before curl runs: onTimer may lead curl to set a new timer, and timer() would
        // otherwise cancel an id that has already fired.
        engine->timer_ = 0;
        engine->onTimer();
      });
    return 0;
  }

  // Compares the chunk with the room left instead of adding sizes, and the min keeps the
  // subtraction from wrapping. With a limit of 10 and 8 bytes held, 2 more are accepted and 3 are
  // refused whole. bodyTooLarge_ lets processCompletions tell this refusal from other write
  // errors.
  static size_t write(char* data, size_t size, size_t n, void* userp) {
    auto* task = static_cast<SessionDataTask*>(userp);
    // Counted after decompression: a small compressed reply cannot unpack past the limit either.
    if (size * n > task->maximumBody_ - std::min(task->maximumBody_, task->body_.size())) {
      task->bodyTooLarge_ = true;
      return 0;  // curl stops the transfer (CURLE_WRITE_ERROR)
    }
    task->body_.insert(task->body_.end(), reinterpret_cast<std::uint8_t*>(data),
                       reinterpret_cast<std::uint8_t*>(data) + size * n);
    task->lastActivity_ = monotonicNow();
    return size * n;
  }

  // curl hands over one header line per call, the status line and the closing blank line included;
  // the blank one has no colon and is skipped. Only the last response's fields are left at the
  // end.
  static size_t header(char* data, size_t size, size_t n, void* userp) {
    auto* task = static_cast<SessionDataTask*>(userp);
    std::string line(data, size * n);
    task->lastActivity_ = monotonicNow();
    if (line.rfind("HTTP/", 0) == 0) {
      task->receivedHeaders_.clear();  // a new response: after a redirect or an interim 1xx
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      std::string name = trim(line.substr(0, colon));
      std::string value = trim(line.substr(colon + 1));
      auto [it, inserted] = task->receivedHeaders_.emplace(name, value);
      if (!inserted) it->second += ", " + value;  // repeated fields fold into one, as HTTP allows
    }
    return size * n;
  }

  // curl also calls this while nothing moves, so only a changed byte count is taken as activity.
  // It is what keeps a long upload alive, since sent bytes reach neither write() nor header().
  // Returning non-zero would abort the transfer.
  static int progress(void* userp, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* task = static_cast<SessionDataTask*>(userp);
    if (dlnow != task->lastDown_ || ulnow != task->lastUp_) {
      task->lastDown_ = dlnow;
      task->lastUp_ = ulnow;
      task->lastActivity_ = monotonicNow();
    }
    return 0;
  }
};

std::shared_ptr<HttpEngine> HttpEngine::shared() { return platform::Singletons::get<HttpEngine>(); }

HttpEngine::HttpEngine() : cookies_(CookieStorage::sharedStorage()) {
  // Has to come before curl_multi_init, as the header of ensureCurlGlobalInit asks.
  ensureCurlGlobalInit();
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Callbacks::socket);
  curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Callbacks::timer);
  curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
  multi_ = multi;
}

HttpEngine::~HttpEngine() {
  // Set first, because removing handles below can make curl call timer(), which must not arm a new
  // time-out on an engine that is going away.
  closing_ = true;
  auto& loop = platform::RunLoop::main();
  // The tasks move to a local map, so running_ is already empty while blocks are dropped and
  // whatever they captured is destroyed.
  auto running = std::move(running_);
  running_.clear();
  for (auto& [easy, task] : running) {
    detach(*task);
    // Marked before the block is dropped: a cancel() or start() reached from a captured object's
    // destructor then returns at once.
    task->state_ = SessionDataTask::State::Completed;
    task->completion_ = nullptr;  // nobody is left to hear of it; drop what the block holds
  }
  running.clear();
  // These watches and the time-outs below capture the engine's bare pointer, so none may outlive
  // it.
  for (auto& [fd, id] : watches_) loop.unwatchFd(id);
  watches_.clear();
  if (timer_) loop.cancelRealTimeout(timer_);
  timer_ = 0;
  if (completionCheck_) loop.cancelRealTimeout(completionCheck_);
  completionCheck_ = 0;
  // Closing kept connections in curl_multi_cleanup could otherwise call back into the engine after
  // its watches are gone. The easy handles were removed above, as curl requires before the
  // cleanup.
  curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_SOCKETFUNCTION, nullptr);
  curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_TIMERFUNCTION, nullptr);
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpEngine::start(const std::shared_ptr<SessionDataTask>& task) {
  // A task starts at most once; a second start(), or one after cancel(), does nothing.
  if (task->state_ != SessionDataTask::State::Suspended) return;
  task->state_ = SessionDataTask::State::Running;
  const UrlRequest& r = task->request_;
  CURL* easy = curl_easy_init();
  task->easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_PRIVATE, task.get());
  curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
  // Both the first address and every redirect target are limited to these schemes, so a reply
  // cannot lead the transfer to a file or another protocol.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  // A seventeenth redirect ends the transfer with CURLE_TOO_MANY_REDIRECTS, which errorForTransfer
  // maps to its own code.
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
  // Keeps curl from using signals for its time-outs, which would act on the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // Peers are always verified: the certificate chain against the system's authorities and the host name.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // The share object must outlive the easy handles that use it; cookies_ holds the storage, and
  // members are destroyed only after the destructor has cleaned the handles up.
  curl_easy_setopt(easy, CURLOPT_SHARE, cookies_->curlShare());
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  // curl keeps this pointer and writes into the task, so the buffer must live until the handle is
  // cleaned up.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, task->errorBuffer_);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Callbacks::write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, task.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Callbacks::header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, task.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Callbacks::progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, task.get());
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  // Every request ends: its body is bounded (a declared length past the bound fails before the body is
  // read) and so is its whole duration, besides the idle limit below.
  const auto fallback = RequestLimits::forKind(ReplyKind::Data);
  task->maximumBody_ = r.maximumResponseLength > 0 ? r.maximumResponseLength : fallback.maximumBodyBytes;
  task->bodyTooLarge_ = false;
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(task->maximumBody_));
  const double deadline = r.timeoutIntervalForResource > 0 ? r.timeoutIntervalForResource : fallback.deadlineSeconds;
  // The cap turns even an infinite interval into a finite number before the cast to long: at most
  // 1e9 seconds, or 1e12 milliseconds.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::min(deadline, 1e9) * 1000));

  const std::string& method = r.httpMethod;
  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    // For a method such as PUT, curl's POST mode carries the body and the custom request only
    // changes the word on the request line.
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.httpBody.size()));
    // curl does not copy the body; it reads from the task's request, which running_ keeps alive.
    // An empty vector's data() may be null, and null would make curl ask a read callback for the
    // body.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.httpBody.empty() ? "" : reinterpret_cast<const char*>(r.httpBody.data()));
  }

  curl_slist* headers = nullptr;
  bool hasContentType = false;
  for (auto& [name, value] : r.allHTTPHeaderFields) {
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
      continue;  // a line break would let a value forge further headers
    if (strcasecmp(name.c_str(), "Content-Type") == 0) hasContentType = true;
    // curl's notation: "Name;" sends a field with an empty value, while "Name:" with nothing after
    // it would remove the field.
    headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
  }
  if (!hasContentType && method != "GET" && method != "HEAD")
    headers = curl_slist_append(headers, "Content-Type:");  // curl would otherwise claim a form
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip before a body
  // curl does not copy the list either. The task keeps it so that detach can free it once the
  // handle is gone.
  task->headerList_ = headers;
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  // Entered before curl sees the handle: from here the map keeps the task alive for curl's raw
  // pointers, and processCompletions ignores handles it cannot find here.
  running_[easy] = task;
  task->lastActivity_ = monotonicNow();
  armIdleTimeout(task, r.timeoutInterval > 0 ? r.timeoutInterval : 60);
  curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  // Left to curl's timer, the request would leave only on the loop's next turn, after whatever the turn
  // still has to do (a screen that starts its requests as it appears lays itself out and draws first).
  int still = 0;
  curl_multi_socket_action(static_cast<CURLM*>(multi_), CURL_SOCKET_TIMEOUT, 0, &still);
  // A transfer that ended in there (a refused connection, an address curl cannot read) is told on a later
  // turn, never inside start(), and through a real-time time-out as curl's own timer would have told it.
  if (completionCheck_ || closing_) return;
  // One pending check serves several starts, since processCompletions drains every message curl
  // has. The destructor cancels it, so the captured engine is still there when it runs.
  completionCheck_ = platform::RunLoop::main().addRealTimeout(0, [this] {
    completionCheck_ = 0;
    processCompletions();
  });
}

// Activity only stamps lastActivity_ and does not touch the timer. When the timer fires, it either
// ends the task or sleeps for what is left: with a limit of 60 s and the last byte 15 s ago, it is
// armed again for 45 s. The weak pointer keeps the timer from holding the task.
void HttpEngine::armIdleTimeout(const std::shared_ptr<SessionDataTask>& task, double after) {
  std::weak_ptr<SessionDataTask> weak = task;
  task->idleTimeout_ = platform::RunLoop::main().addRealTimeout(after, [this, weak] {
    auto t = weak.lock();
    if (!t || t->state_ != SessionDataTask::State::Running) return;
    t->idleTimeout_ = 0;
    double limit = t->request_.timeoutInterval > 0 ? t->request_.timeoutInterval : 60;
    double idle = monotonicNow() - t->lastActivity_;
    if (idle < limit) {
      armIdleTimeout(t, limit - idle);
      return;
    }
    auto e = platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorTimedOut,
                                   "The request timed out.");
    e.userInfo[kErrorFailingUrlStringKey] = t->request_.url;
    // finish removes the handle, so curl itself has nothing more to report for this transfer.
    finish(t, e);
  });
}

// Releases what a transfer holds in curl and the loop. The order matters: a handle leaves the
// multi before it is cleaned up, and the header list is freed after the handle that points to it.
// Each field is reset, so a second call does nothing. Callers erase the task from running_ first,
// because easy_ is the key and is null afterwards.
void HttpEngine::detach(SessionDataTask& task) {
  if (task.idleTimeout_) platform::RunLoop::main().cancelRealTimeout(task.idleTimeout_);
  task.idleTimeout_ = 0;
  if (task.easy_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(task.easy_));
    curl_easy_cleanup(static_cast<CURL*>(task.easy_));
    task.easy_ = nullptr;
  }
  if (task.headerList_) curl_slist_free_all(static_cast<curl_slist*>(task.headerList_));
  task.headerList_ = nullptr;
}

void HttpEngine::cancel(const std::shared_ptr<SessionDataTask>& task) {
  // A finished task, or one already being cancelled, stays as it is. A task that was never started
  // has no handle to detach but is still told of its cancellation.
  if (task->state_ == SessionDataTask::State::Completed || task->state_ == SessionDataTask::State::Canceling) return;
  bool wasRunning = task->state_ == SessionDataTask::State::Running;
  task->state_ = SessionDataTask::State::Canceling;
  if (wasRunning) {
    running_.erase(task->easy_);
    detach(*task);
  }
  auto e = platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorCancelled, "cancelled");
  e.userInfo[kErrorFailingUrlStringKey] = task->request_.url;
  // Like every completion, the cancellation is told later, never inside cancel(). The engine itself is not
  // needed any more, so the posted step holds only the task.
  platform::RunLoop::main().post([task, e] { deliver(task, e); });
}

// Ends a task with or without an error. What curl knows of the response is read before detach
// frees the handle. A transfer that fails midway keeps its status and headers, so a completion can
// find both a response and an error.
void HttpEngine::finish(const std::shared_ptr<SessionDataTask>& task, std::optional<platform::Error> error) {
  if (task->state_ == SessionDataTask::State::Completed) return;
  if (task->easy_) {
    CURL* easy = static_cast<CURL*>(task->easy_);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Zero means no status line ever arrived, as after a failed connection; response_ is then left
    // alone.
    if (status > 0) {
      platform::HttpUrlResponse response;
      response.statusCode = status;
      char* url = nullptr;
      curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
      // After redirects this is the last address, not the requested one. The text belongs to the
      // easy handle and is copied here before detach.
      response.url = url ? url : task->request_.url;
      response.headers = task->receivedHeaders_;
      task->response_ = std::move(response);
    }
    running_.erase(task->easy_);
    detach(*task);
  }
  deliver(task, std::move(error));
}

// The one place where completions run. The state changes first, so a cancel() from inside the
// block returns at once and a second deliver for the same task finds nothing to do. Block and body
// are moved out beforehand, so the task no longer holds them even if the caller keeps it.
void HttpEngine::deliver(const std::shared_ptr<SessionDataTask>& task, std::optional<platform::Error> error) {
  if (task->state_ == SessionDataTask::State::Completed) return;
  task->state_ = SessionDataTask::State::Completed;
  task->error_ = error;
  auto completion = std::move(task->completion_);
  task->completion_ = nullptr;
  platform::Bytes body = std::move(task->body_);
  task->body_.clear();
  if (completion) completion(task, body, error);
  // `completion` goes out of scope here: whatever it captured is released now.
}

// Translates the loop's event bits into curl's. Events on one socket can finish a transfer, so
// curl's messages are read right after.
void HttpEngine::onSocketEvent(int fd, unsigned events) {
  int flags = 0;
  if (events & platform::RunLoop::kRead) flags |= CURL_CSELECT_IN;
  if (events & platform::RunLoop::kWrite) flags |= CURL_CSELECT_OUT;
  if (events & platform::RunLoop::kError) flags |= CURL_CSELECT_ERR;
  int still = 0;
  curl_multi_socket_action(static_cast<CURLM*>(multi_), curl_socket_t(fd), flags, &still);
  processCompletions();
}

void HttpEngine::onTimer() {
  int still = 0;
  curl_multi_socket_action(static_cast<CURLM*>(multi_), CURL_SOCKET_TIMEOUT, 0, &still);
  processCompletions();
}

void HttpEngine::processCompletions() {
  // Each entry holds a shared pointer, so a task survives until its turn even when finish removes
  // it from running_.
  std::vector<std::pair<std::shared_ptr<SessionDataTask>, std::optional<platform::Error>>> done;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = running_.find(msg->easy_handle);
    if (it == running_.end()) continue;
    auto task = it->second;
    std::optional<platform::Error> error;
    if (msg->data.result != CURLE_OK) {
      long osErrno = 0;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_OS_ERRNO, &osErrno);
      // Read now, while the handle and its message are valid; finish frees the handle later.
      error = errorForTransfer(int(msg->data.result), osErrno, task->request_.url, task->errorBuffer_);
      // The limit shows in two ways: FILESIZE_EXCEEDED is curl's own check of the length, and a
      // write error with the flag set is the refusal in Callbacks::write. A write error without
      // the flag keeps its mapped code.
      if (msg->data.result == CURLE_FILESIZE_EXCEEDED || (msg->data.result == CURLE_WRITE_ERROR && task->bodyTooLarge_)) {
        error->code = kUrlErrorDataLengthExceedsMaximum;
        error->userInfo["NSLocalizedDescription"] = "The reply is larger than this request accepts.";
      }
    }
    done.emplace_back(task, error);
  }
  // Completions run after curl's bookkeeping: a completion may start or cancel other transfers.
  for (auto& [task, error] : done) finish(task, error);
}

// Maps curl's codes to the platform's; codes without a case stay kUrlErrorUnknown. The errno
// matters only for failed connections: ENETUNREACH or ENETDOWN reads as being offline, while
// ECONNREFUSED blames the host.
platform::Error HttpEngine::errorForTransfer(int curlCode, long osErrno, const std::string& url,
                                             const std::string& detail) {
  long code = kUrlErrorUnknown;
  switch (CURLcode(curlCode)) {
    case CURLE_OPERATION_TIMEDOUT: code = platform::kUrlErrorTimedOut; break;
    case CURLE_COULDNT_CONNECT:
      code = (osErrno == ENETUNREACH || osErrno == ENETDOWN) ? platform::kUrlErrorNotConnectedToInternet
                                                              : platform::kUrlErrorCannotConnectToHost;
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: code = kUrlErrorCannotFindHost; break;
    case CURLE_URL_MALFORMAT: code = platform::kUrlErrorBadUrl; break;
    case CURLE_UNSUPPORTED_PROTOCOL: code = kUrlErrorUnsupportedUrl; break;
    case CURLE_TOO_MANY_REDIRECTS: code = kUrlErrorHttpTooManyRedirects; break;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: code = kUrlErrorNetworkConnectionLost; break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: code = kUrlErrorCannotParseResponse; break;
    case CURLE_PEER_FAILED_VERIFICATION: code = kUrlErrorServerCertificateUntrusted; break;
    case CURLE_SSL_CERTPROBLEM: code = kUrlErrorClientCertificateRejected; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: code = platform::kUrlErrorSecureConnectionFailed; break;
    case CURLE_ABORTED_BY_CALLBACK: code = platform::kUrlErrorCancelled; break;
    default: break;
  }
  // The error buffer's text is more specific; curl's general text for the code stands in when the
  // buffer was left empty.
  std::string text = detail.empty() ? curl_easy_strerror(CURLcode(curlCode)) : detail;
  auto e = platform::Error::make(platform::kUrlErrorDomain, code, text);
  e.userInfo[kErrorFailingUrlStringKey] = url;
  return e;
}

}  // namespace net
