// Stream sessions: the entitlement and play-manifest services open one for the stream they grant, and the
// stream's playlists and segments are served only under it. The session travels in the stream's address
// ("?pbs=<id>", the session key the services hand out, which the application appends to the address), and
// every playlist carries it on into the addresses it lists, so a player that follows them stays inside.

#include "backend/ServicesImpl.h"

#include <random>

namespace backend {

namespace {

constexpr const char* kSessionParameter = "pbs";

std::string randomSessionId() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 32; ++i) out += digits[engine() & 15];
  return out;
}

// A playlist address without a scheme ("low/index.m3u8", "/media/..."): one of this server's, which the
// session goes on with. An absolute address leads elsewhere and never gets it.
bool isOwnAddress(const std::string& uri) { return !uri.empty() && uri.find("://") == std::string::npos; }

std::string withKey(const std::string& uri, const std::string& sessionKey) {
  if (!isOwnAddress(uri)) return uri;
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + sessionKey;
}

}  // namespace

std::string Services::Impl::openStreamSession(const std::string& stream) {
  std::string sid = randomSessionId();
  std::lock_guard<std::mutex> lock(mutex);
  streamSessions[sid] = stream;
  return sid;
}

bool Services::Impl::streamSessionOpen(const std::string& sid) const {
  std::lock_guard<std::mutex> lock(mutex);
  return streamSessions.count(sid) > 0;
}

std::optional<std::string> Services::Impl::streamSessionKey(const httplib::Request& req, const std::string& stream,
                                                            httplib::Response& res) const {
  auto query = queryOf(req);
  std::string sid = queryValue(query, kSessionParameter);
  bool good;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = streamSessions.find(sid);
    good = !sid.empty() && it != streamSessions.end() && it->second == stream;
  }
  if (!good) {
    replyError(res, 403, "no stream session");
    return std::nullopt;
  }
  return std::string(kSessionParameter) + "=" + sid;
}

std::string playlistWithSessionKey(const std::string& playlist, const std::string& sessionKey) {
  std::string out;
  out.reserve(playlist.size() + 64);
  size_t pos = 0;
  while (pos < playlist.size()) {
    size_t end = playlist.find('\n', pos);
    if (end == std::string::npos) end = playlist.size();
    std::string line = playlist.substr(pos, end - pos);
    std::string tail;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      tail = "\r";
    }
    if (!line.empty() && line[0] != '#') {
      line = withKey(line, sessionKey);
    } else if (line.rfind("#EXT", 0) == 0) {
      // Tags that name an address do so in a URI="..." attribute (keys, renditions, maps, I-frame lists).
      const std::string attribute = "URI=\"";
      for (size_t at = line.find(attribute); at != std::string::npos; at = line.find(attribute, at)) {
        size_t start = at + attribute.size();
        size_t close = line.find('"', start);
        if (close == std::string::npos) break;
        std::string uri = withKey(line.substr(start, close - start), sessionKey);
        line.replace(start, close - start, uri);
        at = start + uri.size() + 1;
      }
    }
    out += line + tail;
    if (end < playlist.size()) out += '\n';
    pos = end + 1;
  }
  return out;
}

}  // namespace backend
