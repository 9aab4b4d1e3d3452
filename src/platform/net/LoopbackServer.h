#pragma once
// A small HTTP server on 127.0.0.1 for the tests of the network layer: echo, statuses, odd replies
// (empty, malformed, stalled, cut short), cookies, images and XML. It runs on its own thread and records
// every request. Header-only, for tests.

#include "platform/foundation/Value.h"
#include "platform/net/TestImages.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net::testing {

struct RecordedRequest {
  std::string method, path, body;
  std::multimap<std::string, std::string> params;
  std::multimap<std::string, std::string, httplib::detail::ci> headers;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "<none>" : it->second;
  }
};

class LoopbackServer {
 public:
  explicit LoopbackServer(httplib::Server* server = nullptr) : owned_(server ? nullptr : new httplib::Server),
                                                             server_(server ? server : owned_.get()) {
    auto& s = *server_;
    // One request per connection: stop() never waits for an idle keep-alive connection.
    s.set_keep_alive_max_count(1);
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      if (req.has_param("delay")) wait(std::stod(req.get_param_value("delay")));
      platform::Value out = platform::Value::object();
      out["method"] = req.method;
      out["path"] = req.path;
      platform::Value query = platform::Value::object(), headers = platform::Value::object();
      for (auto& [k, v] : req.params) add(query, k, v);
      for (auto& [k, v] : req.headers) headers[k] = v;
      out["query"] = query;
      out["headers"] = headers;
      out["body"] = req.body;
      auto type = req.get_header_value("Content-Type");
      if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        platform::Value f = platform::Value::object();
        for (auto& [k, v] : form) add(f, k, v);
        out["form"] = f;
      } else if (type.rfind("application/json", 0) == 0) {
        if (auto j = platform::parseJson(req.body)) out["json"] = *j;
      }
      res.set_content(out.dump(), "application/json");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1].str());
      if (res.status != 204) res.set_content(R"({"status":)" + req.matches[1].str() + "}", "application/json");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "application/json"); });
    s.Get("/null", [](const httplib::Request&, httplib::Response& res) { res.set_content("null", "application/json"); });
    s.Get("/malformed", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"a\": [1, 2", "application/json");
    });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      ++stalled;
      wait(30);
      res.set_content("{}", "application/json");
    });
    // Promises 1000 bytes, sends 10 and closes the connection.
    s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write("{\"partial\"", 10);
        return false;
      });
    });
    // /big?bytes=N[&chunked=1]: a JSON reply of N bytes, with its length declared unless chunked.
    s.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t n = std::stoul(req.get_param_value("bytes"));
      auto body = std::make_shared<std::string>("{\"pad\":\"" + std::string(n > 10 ? n - 10 : 0, 'x') + "\"}");
      if (req.get_param_value("chunked") != "1") {
        res.set_content(*body, "application/json");
        return;
      }
      res.set_chunked_content_provider("application/json", [body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
          sink.done();
          return true;
        }
        const size_t piece = std::min<size_t>(65536, body->size() - offset);
        return sink.write(body->data() + offset, piece);
      });
    });
    // /drip?every=S: a JSON reply sent one byte every S seconds, so the connection is never idle for long.
    s.Get("/drip", [this](const httplib::Request& req, httplib::Response& res) {
      const double every = std::stod(req.get_param_value("every"));
      auto body = std::make_shared<std::string>("{\"pad\":\"" + std::string(1000, 'x') + "\"}");
      res.set_chunked_content_provider("application/json", [this, body, every](size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size() || waitStopped(every)) {
          sink.done();
          return true;
        }
        return sink.write(body->data() + offset, 1);
      });
    });
    // /nested?depth=N: {"modules": [[[...]]]}, arrays N deep inside an object.
    s.Get("/nested", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t n = std::stoul(req.get_param_value("depth"));
      res.set_content("{\"modules\":" + std::string(n, '[') + std::string(n, ']') + "}", "application/json");
    });
    s.Get("/cookie", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Set-Cookie", req.get_param_value("name") + "=" + req.get_param_value("value") +
                                       "; Path=/" + (req.has_param("expires") ? "; Max-Age=3600" : ""));
      res.set_content("{}", "application/json");
    });
    // /image.png?r=&g=&b=&w=&h=&delay= (and .jpg): a one-colour image.
    auto image = [this](bool png) {
      return [this, png](const httplib::Request& req, httplib::Response& res) {
        auto num = [&](const char* k, int d) { return req.has_param(k) ? std::stoi(req.get_param_value(k)) : d; };
        if (req.has_param("delay")) wait(std::stod(req.get_param_value("delay")));
        int w = num("w", 4), h = num("h", 4);
        auto r = std::uint8_t(num("r", 0)), g = std::uint8_t(num("g", 0)), b = std::uint8_t(num("b", 0));
        auto bytes = png ? testimages::png(w, h, r, g, b) : testimages::jpeg(w, h, r, g, b);
        res.set_content(std::string(bytes.begin(), bytes.end()), png ? "image/png" : "image/jpeg");
      };
    };
    s.Get("/image.png", image(true));
    s.Get("/image.jpg", image(false));
    s.Get("/garbage.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("not an image", "image/png");
    });
    s.Get("/doc.xml", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<?xml version=\"1.0\"?><help><item>Tom &amp; Jerry</item></help>", "application/xml");
    });
    // The logger runs after the reply was written, so a client's next request on another connection can be
    // logged before it: number requests as they arrive and keep the log in that order.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex_);
      arrival_[&req] = nextArrival_++;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_logger([this](const httplib::Request& req, const httplib::Response&) {
      RecordedRequest r{req.method, req.path, req.body, {}, {}};
      for (auto& [k, v] : req.params) r.params.emplace(k, v);
      for (auto& [k, v] : req.headers) r.headers.emplace(k, v);
      std::lock_guard lock(mutex_);
      auto it = arrival_.find(&req);
      std::uint64_t order = it == arrival_.end() ? nextArrival_++ : it->second;
      if (it != arrival_.end()) arrival_.erase(it);
      auto at = std::upper_bound(log_.begin(), log_.end(), order,
                                 [](std::uint64_t o, const auto& entry) { return o < entry.first; });
      log_.insert(at, {order, std::move(r)});
    });
  }

  ~LoopbackServer() { stop(); }

  // Binds an ephemeral port and serves on a thread; returns the port.
  int start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server that is already running: wait for it (a thread start, not a delay).
    while (!server_->is_running()) std::this_thread::yield();
    return port_;
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  std::string url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }

  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& entry : log_) out.push_back(entry.second);
    return out;
  }

 // Requests that reached /stall so far (the log only gets a request once it was answered).
  std::atomic<int> stalled{0};

 private:
  static void add(platform::Value& obj, const std::string& k, const std::string& v) {
    if (!obj.contains(k)) obj[k] = v;
    else {
      if (!obj[k].is_array()) obj[k] = platform::Value::array({obj[k]});
      obj[k].push_back(v);
    }
  }
  void wait(double seconds) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
  }
  // True when the server is stopping.
  bool waitStopped(double seconds) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
  }

  std::unique_ptr<httplib::Server> owned_;
  httplib::Server* server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::vector<std::pair<std::uint64_t, RecordedRequest>> log_;  // in order of arrival
  std::map<const httplib::Request*, std::uint64_t> arrival_;
  std::uint64_t nextArrival_ = 0;
};

}  // namespace net::testing
