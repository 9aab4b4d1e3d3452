#include "ZelvorSourceDir.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadName.h"
#include "backend/Services.h"

#include "backend/GrowingTaskQueue.h"
#include "backend/ServicesImpl.h"
#include "platform/security/Digest.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <sstream>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace backend {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
               hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct Endpoint {
  std::string addr;
  int port = -1;
};

std::optional<Endpoint> endpointOf(int fd, bool peer) {
  sockaddr_storage ss{};
  socklen_t len = sizeof(ss);
  int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len)
                : getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
  if (rc != 0) return std::nullopt;
  char host[INET6_ADDRSTRLEN] = {0};
  Endpoint e;
  if (ss.ss_family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&ss);
    inet_ntop(AF_INET, &in->sin_addr, host, sizeof(host));
    e.port = ntohs(in->sin_port);
  } else if (ss.ss_family == AF_INET6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&ss);
    inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof(host));
    e.port = ntohs(in6->sin6_port);
  } else {
    return std::nullopt;
  }
  e.addr = host;
  return e;
}

// httplib hands handlers no socket, yet a dropped connection and a prompt stop need one. The server side
// of a connection is the one socket of this process whose local port is ours and that has a peer.
template <typename Fn>
void forEachServerConnection(int port, Fn fn) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  std::vector<int> fds;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end && *end == '\0' && fd >= 0 && fd != dirfd(dir)) fds.push_back(static_cast<int>(fd));
  }
  closedir(dir);
  for (int fd : fds) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    auto local = endpointOf(fd, false);
    if (!local || local->port != port) continue;
    auto peer = endpointOf(fd, true);
    if (!peer) continue;  // the listening socket
    fn(fd, *peer);
  }
}

// Names of the values that never go into the log file in the clear: passwords, tokens, signatures and
// session credentials, as form fields, URL parameters, JSON members or headers.
bool isSecretName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const exact[] = {"password", "passwd", "token", "jwt", "signed_requestor_id", "secret", "assertion",
                                      "authorization", "proxy-authorization", "cookie", "set-cookie"};
  for (const char* e : exact)
    if (name == e) return true;
  auto endsWith = [&name](std::string_view tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith("token") || endsWith("password") || endsWith("secret");
}

constexpr const char* kRedacted = "<redacted>";

// Names of the values that identify a device, a viewer, a login or a stream session: the log file keeps a
// short hash of them, so that a reader can still follow one through the log without learning it.
bool isIdentifierName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const names[] = {"device_id", "nonce", "pbs", "kvun", "adid"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// "sha256:" and the first 12 hexadecimal digits of the SHA-256 of the text; an empty text stays empty.
std::string hashedIdentifier(const std::string& value) {
  if (value.empty()) return value;
  return "sha256:" + security::Digest::sha256Hex(value).substr(0, 12);
}

// What the log file gets of one value of a field: secrets redacted, identifiers hashed, the rest as sent.
std::optional<std::string> loggedValue(const std::string& name, const std::string& value) {
  if (isSecretName(name)) return std::string(kRedacted);
  if (isIdentifierName(name)) return hashedIdentifier(value);
  // A feedback ticket holds the viewer's e-mail and words: the log says that one came, not what it says.
  if (name == "ticket") return "<ticket of " + std::to_string(value.size()) + " bytes>";
  return std::nullopt;
}

// A path with the identifiers it carries hashed: the session of a session ping, the viewer of a progress
// upload.
std::string loggedPath(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream list(path);
  for (std::string part; std::getline(list, part, '/');) parts.push_back(part);
  auto join = [&parts] {
    std::string out;
    for (size_t i = 1; i < parts.size(); ++i) out += "/" + parts[i];
    return out;
  };
  const std::string json = ".json";
  if (parts.size() == 5 && parts[1] == "uplynk" && parts[2] == "session" && parts[3] == "ping" &&
      parts[4].size() > json.size() && parts[4].compare(parts[4].size() - json.size(), json.size(), json) == 0) {
    parts[4] = hashedIdentifier(parts[4].substr(0, parts[4].size() - json.size())) + json;
    return join();
  }
  if (parts.size() == 5 && parts[1] == "progress") {
    parts[3] = hashedIdentifier(parts[3]);  // the server has decoded the path already
    return join();
  }
  return path;
}

// A form body (or a URL's query) with the values of secret fields redacted and of identifiers hashed; the
// other pairs stay byte for byte.
std::string redactedForm(const std::string& body) {
  std::string out;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t amp = body.find('&', pos);
    if (amp == std::string::npos) amp = body.size();
    std::string pair = body.substr(pos, amp - pos);
    size_t eq = pair.find('=');
    if (eq != std::string::npos) {
      if (auto logged = loggedValue(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1))))
        pair = pair.substr(0, eq + 1) + *logged;
    }
    out += pair;
    if (amp < body.size()) out += '&';
    pos = amp + 1;
  }
  return out;
}

void redactJson(platform::Value& v) {
  if (v.is_object()) {
    for (auto& [key, item] : v.items()) {
      if (isSecretName(key)) item = kRedacted;
      else if (isIdentifierName(key)) item = hashedIdentifier(item.is_string() ? item.get<std::string>() : item.dump());
      else redactJson(item);
    }
  } else if (v.is_array()) {
    for (auto& item : v) redactJson(item);
  }
}

// A URL with the values of its query redacted or hashed by name (a page's address in a Referer header).
std::string redactedUrl(const std::string& url) {
  size_t q = url.find('?');
  if (q == std::string::npos) return url;
  size_t hash = url.find('#', q);
  std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
  return url.substr(0, q + 1) + redactedForm(url.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1)) +
         fragment;
}

// What the log file gets of a request: secrets by name replaced with "<redacted>", identifiers by name (and
// in the paths that carry one) hashed, everything else as sent.
RequestRecord redactedForLog(RequestRecord r) {
  r.path = loggedPath(r.path);
  for (auto& [k, v] : r.query)
    if (auto logged = loggedValue(k, v)) v = *logged;
  for (auto& [k, v] : r.headers) {
    if (isSecretName(k)) v = kRedacted;
    else if (strcasecmp(k.c_str(), "Referer") == 0) v = redactedUrl(v);
  }
  auto type = r.headers.find("Content-Type");
  std::string contentType = type == r.headers.end() ? "" : type->second;
  if (contentType.find("json") != std::string::npos) {
    if (auto json = platform::parseJson(r.body)) {
      redactJson(*json);
      r.body = json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  } else if (contentType.find("x-www-form-urlencoded") != std::string::npos) {
    r.body = redactedForm(r.body);
  }
  return r;
}

std::string toJsonLine(const RequestRecord& r) {
  platform::Value line = platform::Value::object();
  line["method"] = r.method;
  line["path"] = r.path;
  platform::Value query = platform::Value::array();
  for (const auto& [k, v] : r.query) query.push_back(platform::Value::array({k, v}));
  line["query"] = std::move(query);
  platform::Value headers = platform::Value::object();
  for (const auto& [k, v] : r.headers) headers[k] = v;
  line["headers"] = std::move(headers);
  line["body"] = r.body;
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// ---- helpers shared by the route files ----

std::multimap<std::string, std::string> parseQueryText(const std::string& text) {
  std::multimap<std::string, std::string> out;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string::npos) amp = text.size();
    std::string pair = text.substr(pos, amp - pos);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      if (eq == std::string::npos) {
        out.emplace(percentDecode(pair), "");
      } else {
        out.emplace(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
      }
    }
    pos = amp + 1;
  }
  return out;
}

std::multimap<std::string, std::string> queryOf(const httplib::Request& req) {
  size_t q = req.target.find('?');
  if (q == std::string::npos) return {};
  return parseQueryText(req.target.substr(q + 1));
}

std::string queryValue(const std::multimap<std::string, std::string>& q, const std::string& key) {
  auto it = q.find(key);
  return it == q.end() ? std::string() : it->second;
}

void replyJson(httplib::Response& res, const platform::Value& v, int status) {
  res.status = status;
  res.set_content(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void replyError(httplib::Response& res, int status, const std::string& message) {
  replyJson(res, platform::Value{{"error", message}, {"status", status}}, status);
}

// ---- Impl ----

std::string Services::Impl::baseUrl() const {
  return port > 0 ? "http://127.0.0.1:" + std::to_string(port) : std::string();
}

double Services::Impl::now() const {
  std::lock_guard<std::mutex> lock(mutex);
  if (fixedTime) return *fixedTime;
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

RequestRecord Services::Impl::record(const httplib::Request& req) {
  RequestRecord r;
  r.time = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  r.method = req.method;
  r.path = req.path;
  r.query = queryOf(req);
  for (const auto& [k, v] : req.headers) {
    // httplib adds these itself; they are not what the client sent.
    if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
    auto it = r.headers.find(k);
    if (it == r.headers.end()) {
      r.headers.emplace(k, v);
    } else {
      it->second += ", " + v;
    }
  }
  r.body = req.body;
  return r;
}

namespace {
bool pathMatches(const std::string& route, const std::string& path) {
  return path == route || route == "/" ||
         (path.size() > route.size() && path.compare(0, route.size(), route) == 0 &&
          (route.back() == '/' || path[route.size()] == '/'));
}

// A route is a path prefix, optionally followed by "?NAME=VALUE&...": then it covers only the requests whose
// URL query holds each of those parameters with that value ("/layout?type=12" is the home layout alone).
struct Route {
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
};

Route splitRoute(const std::string& route) {
  Route r;
  size_t q = route.find('?');
  r.path = route.substr(0, q);
  if (q == std::string::npos) return r;
  std::stringstream conditions(route.substr(q + 1));
  for (std::string item; std::getline(conditions, item, '&');) {
    size_t eq = item.find('=');
    r.query.emplace_back(item.substr(0, eq), eq == std::string::npos ? std::string() : item.substr(eq + 1));
  }
  return r;
}

bool routeMatches(const Route& route, const std::string& path, const std::multimap<std::string, std::string>& query) {
  if (!pathMatches(route.path, path)) return false;
  for (const auto& wanted : route.query) {
    auto [from, to] = query.equal_range(wanted.first);
    if (std::none_of(from, to, [&](const auto& p) { return p.second == wanted.second; })) return false;
  }
  return true;
}
}  // namespace

std::optional<Fault> Services::Impl::faultFor(const std::string& path,
                                              const std::multimap<std::string, std::string>& query) const {
  std::lock_guard<std::mutex> lock(mutex);
  const Fault* best = nullptr;
  std::optional<Route> bestRoute;
  for (const auto& [text, fault] : faults) {
    Route route = splitRoute(text);
    if (!routeMatches(route, path, query)) continue;
    // The longest path wins; on the same path, the route with more conditions.
    if (!best || route.path.size() > bestRoute->path.size() ||
        (route.path.size() == bestRoute->path.size() && route.query.size() > bestRoute->query.size())) {
      best = &fault;
      bestRoute = std::move(route);
    }
  }
  if (!best || best->kind == Fault::None) return std::nullopt;
  if (best->after > 0) {
    // The request being answered is already in the log.
    auto seen = std::count_if(log.begin(), log.end(),
                              [&](const RequestRecord& r) { return routeMatches(*bestRoute, r.path, r.query); });
    if (seen <= best->after) return std::nullopt;
  }
  return *best;
}

bool Services::Impl::waitInterruptibly(double seconds) {
  std::unique_lock<std::mutex> lock(mutex);
  auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(seconds));
  return !wake.wait_until(lock, until, [this] { return stopping; });
}

void Services::Impl::dropConnection(const httplib::Request& req) {
  forEachServerConnection(port, [&](int fd, const auto& peer) {
    if (peer.port == req.remote_port && peer.addr == req.remote_addr) {
      // Lingering off: the client sees the connection reset with nothing of a reply.
      linger l{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
      shutdown(fd, SHUT_RDWR);
    }
  });
}

void Services::Impl::closeClientConnections() {
  forEachServerConnection(port, [](int fd, const auto&) { shutdown(fd, SHUT_RDWR); });
}

bool Services::Impl::recordAndApplyFault(const httplib::Request& req, httplib::Response& res) {
  RequestRecord r = record(req);
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (logFile.is_open()) {
      logFile << toJsonLine(redactedForLog(r)) << '\n';
      logFile.flush();
    }
    log.push_back(std::move(r));
  }
  auto fault = faultFor(req.path, queryOf(req));
  if (!fault) return false;
  switch (fault->kind) {
    case Fault::Delay:
      if (!waitInterruptibly(fault->delay)) {
        replyError(res, 503, "stopping");
        return true;
      }
      return false;
    case Fault::Status:
      replyError(res, fault->status, "injected fault");
      return true;
    case Fault::Empty:
      res.status = 200;
      res.set_content("", "application/json");
      return true;
    case Fault::Malformed:
      res.status = 200;
      res.set_content("{\"malformed\": [1, 2", "application/json");
      return true;
    case Fault::Drop:
      dropConnection(req);
      res.status = 500;
      return true;
    case Fault::Body:
      res.status = 200;
      res.set_content(fault->body, "application/json");
      return true;
    case Fault::Large: {
      const std::size_t pad = fault->bytes > 10 ? fault->bytes - 10 : 0;
      res.status = 200;
      res.set_content("{\"pad\":\"" + std::string(pad, 'x') + "\"}", "application/json");
      return true;
    }
    case Fault::Drip:  // the normal reply, sent slowly (Router::wrap)
    case Fault::Cut:   // the normal reply, cut short (Router::wrap)
    case Fault::None:
      break;
  }
  return false;
}

namespace {
void withoutBrotli(httplib::Request& req) {
  auto range = req.headers.equal_range("Accept-Encoding");
  for (auto it = range.first; it != range.second; ++it) {
    std::string kept;
    std::stringstream list(it->second);
    for (std::string item; std::getline(list, item, ',');) {
      size_t from = item.find_first_not_of(' ');
      if (from == std::string::npos || item.compare(from, 2, "br") == 0) continue;
      kept += (kept.empty() ? "" : ", ") + item.substr(from);
    }
    it->second = kept;
  }
}
}  // namespace

httplib::Server::Handler Router::wrap(httplib::Server::Handler h) {
  return [&impl = impl, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
    if (!impl.recordAndApplyFault(req, res)) {
      h(req, res);
      auto fault = impl.faultFor(req.path, queryOf(req));
      if (fault && fault->kind == Fault::Drip) {
        // One byte at a time: the connection is never idle for long, yet the reply takes for ever.
        auto body = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        const double every = fault->delay;
        const std::string type = res.get_header_value("Content-Type");
        res.set_chunked_content_provider(type.empty() ? "application/json" : type,
                                         [&impl, body, every](size_t offset, httplib::DataSink& sink) {
                                           if (offset >= body->size() || !impl.waitInterruptibly(every)) {
                                             sink.done();
                                             return true;
                                           }
                                           return sink.write(body->data() + offset, 1);
                                         });
      } else if (fault && fault->kind == Fault::Cut && fault->bytes < res.body.size()) {
        // The whole length is announced, then the connection closes part way: a transfer cut short.
        auto body = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        const std::size_t keep = fault->bytes;
        const std::string type = res.get_header_value("Content-Type");
        res.set_content_provider(body->size(), type.empty() ? "application/octet-stream" : type,
                                 [body, keep](size_t offset, size_t length, httplib::DataSink& sink) {
                                   if (offset >= keep) return false;  // false closes the connection
                                   return sink.write(body->data() + offset, std::min(length, keep - offset));
                                 });
      }
    }
    // httplib compresses with brotli at its highest quality whenever the client accepts it, which costs
    // milliseconds on every reply: offer it the other encodings only. The request is recorded as sent.
    withoutBrotli(const_cast<httplib::Request&>(req));
  };
}

void Router::Get(const std::string& p, httplib::Server::Handler h) { server.Get(p, wrap(std::move(h))); }
void Router::Post(const std::string& p, httplib::Server::Handler h) { server.Post(p, wrap(std::move(h))); }
void Router::Put(const std::string& p, httplib::Server::Handler h) { server.Put(p, wrap(std::move(h))); }
void Router::Delete(const std::string& p, httplib::Server::Handler h) { server.Delete(p, wrap(std::move(h))); }
void Router::Patch(const std::string& p, httplib::Server::Handler h) { server.Patch(p, wrap(std::move(h))); }
void Router::Options(const std::string& p, httplib::Server::Handler h) { server.Options(p, wrap(std::move(h))); }

// ---- Services ----

Services::Services(std::string dataDir) : impl_(std::make_unique<Impl>()) {
  impl_->dataDir = std::move(dataDir);
#ifdef ZELVOR_ARTWORK_DIR
  // The tile artwork the build draws (tools/brand-images.cpp --artwork), served under /media/artwork/.
  impl_->mediaDirs.push_back(ZELVOR_ARTWORK_DIR);
#endif
  if (const char* tickets = std::getenv("ZELVOR_BACKEND_TICKETS"); tickets && *tickets) impl_->ticketDir = tickets;
}

Services::~Services() { stop(); }

std::string Services::defaultDataDir() {
  if (const char* env = std::getenv("ZELVOR_BACKEND_DATA"); env && *env) return env;
#ifdef ZELVOR_SOURCE_DIR
  return std::string(ZELVOR_SOURCE_DIR) + "/backend/data";
#else
  return "backend/data";
#endif
}

int Services::start(int port) {
  if (impl_->server) return impl_->port;
  auto server = std::make_unique<httplib::Server>();
  // A reply goes out as a header write and a body write: without this, the body waits for the client's
  // delayed acknowledgement of the headers (about 40 ms a reply on loopback).
  server->set_tcp_nodelay(true);
  // Every kept-alive connection holds a worker until it closes: a page that asks for its modules and
  // their pictures at once opens more than the default eight, and the rest would wait for an idle
  // connection's time-out. Workers are made as connections come and end when idle.
  server->new_task_queue = [] { return new GrowingTaskQueue(64); };
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = false;
  }
  Impl* impl = impl_.get();
  server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "internal error";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    replyError(res, 500, what);
  });
  Router router{*server, *impl};
  registerLiveRoutes(router);  // first: its paths lie under the generic module and media routes
  registerRadioRoutes(router);  // likewise
  impl->registerServiceRoutes(router);
  registerAdsRoutes(router);
  registerPlaybackRoutes(router);
  registerSlideRoutes(router);
  registerSignInRoutes(router);
  registerSingleSignOnRoutes(router);
  registerPickerRoutes(router);
  registerAnalyticsRoutes(router);
  registerSupportRoutes(router);
  impl->registerDebugRoutes(router);
  registerWebRoutes(router);
  // Last: every other request is recorded (and faulted) too, then answered 404.
  auto notFound = [](const httplib::Request&, httplib::Response& res) { replyError(res, 404, "no such service"); };
  router.Get(".*", notFound);
  router.Post(".*", notFound);
  router.Put(".*", notFound);
  router.Delete(".*", notFound);
  router.Patch(".*", notFound);
  router.Options(".*", notFound);
  int bound = -1;
  if (port == 0) {
    bound = server->bind_to_any_port("127.0.0.1");
  } else if (server->bind_to_port("127.0.0.1", port)) {
    bound = port;
  }
  if (bound <= 0) return -1;
  impl_->port = bound;
  impl_->server = std::move(server);
  httplib::Server* s = impl_->server.get();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  impl_->thread = std::thread([s, finished] {
    platform::nameThisThread("services-listen");
    s->listen_after_bind();
    *finished = true;
  });
  // httplib's stop() does nothing until the accept loop runs: a stop right after start would then leave
  // the loop blocked in accept() for good. Connections queue on the bound socket meanwhile, so this wait
  // only orders start before stop.
  while (!s->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return bound;
}

void Services::stop() {
  if (!impl_->server) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  impl_->server->stop();
  // Idle keep-alive connections would hold the worker threads (and so the join) for seconds.
  impl_->closeClientConnections();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server.reset();
  impl_->port = -1;
}

std::string Services::baseUrl() const { return impl_->baseUrl(); }
int Services::port() const { return impl_->port; }

std::vector<RequestRecord> Services::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->log;
}

void Services::clearRequests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->log.clear();
}

std::vector<platform::Value> Services::collectedEvents(const std::string& collector) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->collected.find(collector);
  return it == impl_->collected.end() ? std::vector<platform::Value>{} : it->second;
}

std::vector<platform::Value> Services::tickets() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->tickets;
}

void Services::setStateFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->stateFile = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  auto doc = platform::parseJson(text.str());
  const platform::Value* tokens = doc && doc->is_object() ? platform::find(*doc, "tokens") : nullptr;
  const platform::Value* watched = doc && doc->is_object() ? platform::find(*doc, "watched") : nullptr;
  if (!tokens || !tokens->is_object() || !watched || !watched->is_object()) {
    platform::Log::line("services: the state file cannot be read; starting without it");
    return;
  }
  for (const auto& [token, entry] : tokens->items()) {
    const platform::Value* who = platform::find(entry, "identity");
    const platform::Value* brand = platform::find(entry, "brand");
    if (!who || !who->is_string() || !brand || !brand->is_string()) continue;
    impl_->issuedTokens[token] = who->get<std::string>();
    impl_->tokenBrands[token] = brand->get<std::string>();
  }
  for (const auto& [identity, list] : watched->items()) {
    if (!list.is_array()) continue;
    auto& videos = impl_->watchedVideos[identity];
    for (const auto& id : list)
      if (id.is_string()) videos.push_back(id.get<std::string>());
  }
}

void Services::Impl::saveStateLocked() const {
  if (stateFile.empty()) return;
  platform::Value tokens = platform::Value::object(), watched = platform::Value::object();
  for (const auto& [token, identity] : issuedTokens) {
    auto brand = tokenBrands.find(token);
    tokens[token] = platform::Value{{"identity", identity}, {"brand", brand == tokenBrands.end() ? "" : brand->second}};
  }
  for (const auto& [identity, videos] : watchedVideos) watched[identity] = videos;
  const std::string temporary = stateFile + ".tmp";
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(stateFile).parent_path(), made);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << platform::Value{{"tokens", tokens}, {"watched", watched}}.dump();
    if (!out) {
      platform::Log::line("services: the state file cannot be written");
      return;
    }
  }
  std::error_code ignored;
  // Tokens are the viewers' identities: for this user alone.
  std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               ignored);
  std::filesystem::rename(temporary, stateFile, ignored);
  if (ignored) platform::Log::line("services: the state file cannot be written");
}

void Services::setTicketFolder(const std::string& dir) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->ticketDir = dir;
}

void Services::setLogFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (impl_->logFile.is_open()) impl_->logFile.close();
  if (!path.empty()) impl_->logFile.open(path, std::ios::app);
}

void Services::setFault(const std::string& route, Fault f) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (f.kind == Fault::None) {
    impl_->faults.erase(route);
  } else {
    impl_->faults[route] = f;
  }
}

void Services::clearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
}

std::optional<std::pair<std::string, Fault>> Services::parseFault(const std::string& spec) {
  if (spec.empty() || spec[0] != '/') return std::nullopt;
  // "PATH?NAME=VALUE&...": the route covers the requests with those query parameters only. A condition's
  // name and value hold none of "=&@", so the "=" before the fault's kind is the first after the conditions.
  size_t eq = spec.find('=');
  if (size_t q = spec.find('?'); q != std::string::npos && (eq == std::string::npos || q < eq)) {
    size_t at = q + 1;
    for (;;) {
      size_t nameEnd = spec.find_first_of("=&@", at);
      if (nameEnd == std::string::npos || nameEnd == at || spec[nameEnd] != '=') return std::nullopt;
      size_t valueEnd = spec.find_first_of("=&@", nameEnd + 1);
      if (valueEnd == std::string::npos) return std::nullopt;
      if (spec[valueEnd] == '&') {
        at = valueEnd + 1;
        continue;
      }
      eq = spec[valueEnd] == '=' ? valueEnd : spec.find('=', valueEnd);
      break;
    }
  }
  if (eq == std::string::npos || eq == 0) return std::nullopt;
  std::string route = spec.substr(0, eq);
  std::string rest = spec.substr(eq + 1);
  // "ROUTE@N": the route's first N requests are answered normally.
  int after = 0;
  if (size_t at = route.find('@'); at != std::string::npos) {
    std::string count = route.substr(at + 1);
    if (count.empty() || count.size() > 6 || count.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    after = std::stoi(count);
    route.resize(at);
  }
  std::string kind = rest, arg;
  size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    kind = rest.substr(0, colon);
    arg = rest.substr(colon + 1);
  }
  Fault f;
  auto noArg = [&] { return colon == std::string::npos; };
  if (kind == "status") {
    if (arg.empty() || arg.size() > 3 || arg.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    f.kind = Fault::Status;
    f.status = std::stoi(arg);
    if (f.status < 200 || f.status > 599) return std::nullopt;
  } else if (kind == "delay") {
    char* end = nullptr;
    if (arg.empty()) return std::nullopt;
    double d = std::strtod(arg.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(d) || d < 0) return std::nullopt;
    f.kind = Fault::Delay;
    f.delay = d;
  } else if (kind == "drip") {
    char* end = nullptr;
    if (arg.empty()) return std::nullopt;
    double d = std::strtod(arg.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(d) || d < 0) return std::nullopt;
    f.kind = Fault::Drip;
    f.delay = d;
  } else if (kind == "body" && !noArg()) {
    f.kind = Fault::Body;
    f.body = arg;
  } else if (kind == "large") {
    if (arg.empty() || arg.size() > 12 || arg.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    f.kind = Fault::Large;
    f.bytes = std::stoull(arg);
  } else if (kind == "cut") {
    if (arg.empty() || arg.size() > 12 || arg.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    f.kind = Fault::Cut;
    f.bytes = std::stoull(arg);
  } else if (kind == "empty" && noArg()) {
    f.kind = Fault::Empty;
  } else if (kind == "malformed" && noArg()) {
    f.kind = Fault::Malformed;
  } else if (kind == "drop" && noArg()) {
    f.kind = Fault::Drop;
  } else if (kind == "none" && noArg()) {
    f.kind = Fault::None;
  } else {
    return std::nullopt;
  }
  f.after = after;
  return std::make_pair(route, f);
}

bool Services::setFaultsFromEnvironment(std::string& bad) {
  const char* text = std::getenv("ZELVOR_BACKEND_FAULTS");
  if (!text) return true;
  auto parsed = parseFaultList(text, &bad);
  if (!parsed) return false;
  for (auto& [route, fault] : *parsed) setFault(route, fault);
  return true;
}

std::optional<std::vector<std::pair<std::string, Fault>>> Services::parseFaultList(const std::string& faults,
                                                                                   std::string* bad) {
  std::vector<std::pair<std::string, Fault>> parsedFaults;
  std::istringstream words(faults);
  std::string text;
  while (words >> text) {
    auto parsed = parseFault(text);
    if (!parsed) {
      if (bad) *bad = text;
      return std::nullopt;
    }
    parsedFaults.push_back(std::move(*parsed));
  }
  return parsedFaults;
}

void Services::addMediaDirectory(const std::string& dir) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->mediaDirs.push_back(dir);
}

void Services::setFixedTime(std::optional<double> secondsSince1970) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->fixedTime = secondsSince1970;
}

void Services::setLiveClock(std::function<double()> clock) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->liveClock = std::move(clock);
}

double Services::Impl::liveNow() const {
  std::function<double()> clock;
  {
    std::lock_guard<std::mutex> lock(mutex);
    clock = liveClock;
  }
  return clock ? clock() : now();
}

}  // namespace backend
