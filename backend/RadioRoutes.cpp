// The radio: its playlist, an endless audio stream and the now-playing document of the song on air.
//
// The stream is a 180 s loop of three one-minute tunes (scripts/media/make-radio-media), played for ever and
// paced to the back end's clock: a listener who connects at time t hears the loop from t modulo its length,
// after a short burst that fills the player's buffer; the now-playing document names the song of the same
// clock, with the time it began and its length. /debug/radio stalls the stream (connections stay open and
// send nothing) or kills it (connections close; new ones get 404). Formats: docs/service-formats.md.

#include "backend/ServicesImpl.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>

namespace backend {

namespace {

constexpr double kBurstSeconds = 2.0;      // sent at once on connecting
constexpr double kChunkSeconds = 0.25;     // then a chunk of this much sound at a time

struct RadioState {
  std::atomic<bool> stalled{false};
  std::atomic<bool> dead{false};
};

struct RadioLoop {
  std::string bytes;
  double bytesPerSecond = 0;
};

std::optional<RadioLoop> loadLoop(const std::string& file, double bitsPerSecond) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  RadioLoop loop;
  loop.bytes = ss.str();
  if (loop.bytes.empty()) return std::nullopt;
  loop.bytesPerSecond = bitsPerSecond / 8;
  return loop;
}

struct Song {
  std::string title, artist;
  double seconds;
};

std::vector<Song> songsOf(const std::optional<platform::Value>& data) {
  std::vector<Song> songs;
  if (!data || !data->contains("songs") || !(*data)["songs"].is_array()) return songs;
  for (const auto& s : (*data)["songs"])
    if (s.is_object() && s.value("seconds", 0.0) > 0)
      songs.push_back({s.value("title", ""), s.value("artist", ""), s.value("seconds", 0.0)});
  return songs;
}

std::string cdata(const std::string& text) {
  // "]]>" cannot stand inside a CDATA section: it is split over two.
  std::string out = "<![CDATA[";
  size_t from = 0, at;
  while ((at = text.find("]]>", from)) != std::string::npos) {
    out += text.substr(from, at - from) + "]]]]><![CDATA[>";
    from = at + 3;
  }
  return out + text.substr(from) + "]]>";
}

}  // namespace

void registerRadioRoutes(Router& s) {
  auto& impl = s.impl;
  auto state = std::make_shared<RadioState>();

  s.Get("/radio/playlist", [&impl](const httplib::Request&, httplib::Response& res) {
    res.set_content("[playlist]\r\nFile1=" + impl.baseUrl() +
                        "/media/radio/stream.mp3\r\nTitle1=Radio Zelvor\r\nLength1=-1\r\nNumberOfEntries=1\r\nVersion=2\r\n",
                    "audio/x-scpls");
  });

  s.Get("/radio/metadata", [&impl](const httplib::Request&, httplib::Response& res) {
    auto songs = songsOf(impl.readJson("radio/songs.json"));
    if (songs.empty()) return replyError(res, 503, "no radio songs");
    double loopSeconds = 0;
    for (const auto& song : songs) loopSeconds += song.seconds;
    double now = std::floor(impl.liveNow());
    double into = std::fmod(now, loopSeconds);
    double began = now - into;
    const Song* onAir = &songs.back();
    for (const auto& song : songs) {
      if (into < song.seconds) {
        onAir = &song;
        break;
      }
      into -= song.seconds;
      began += song.seconds;
    }
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<nowplaying-info-list><nowplaying-info mountName=\"ZELVOR\" timestamp=\"" << static_cast<long long>(began)
        << "\" type=\"track\">"
        << "<property name=\"cue_time_duration\">" << cdata(std::to_string(static_cast<long long>(onAir->seconds * 1000)))
        << "</property><property name=\"cue_title\">" << cdata(onAir->title)
        << "</property><property name=\"track_artist_name\">" << cdata(onAir->artist)
        << "</property></nowplaying-info></nowplaying-info-list>\n";
    res.set_content(xml.str(), "application/xml");
  });

#ifdef ZELVOR_RADIO_MEDIA_DIR
  struct Form {
    const char* path;
    const char* file;
    const char* type;
    double bits;
  };
  for (const Form& form : {Form{"/media/radio/stream.mp3", "loop.mp3", "audio/mpeg", 128000},
                           Form{"/media/radio/stream.aac", "loop.aac", "audio/aac", 96000}}) {
    // Read when first asked for, on the server's thread: the loops are megabytes that a run which never
    // plays the radio (and the embedded back end's start) should not pay for.
    struct Lazy {
      std::once_flag once;
      std::optional<RadioLoop> loop;
    };
    auto lazy = std::make_shared<Lazy>();
    auto loop = std::shared_ptr<std::optional<RadioLoop>>(lazy, &lazy->loop);
    std::string file = std::string(ZELVOR_RADIO_MEDIA_DIR) + "/" + form.file;
    double bits = form.bits;
    std::string type = form.type;
    s.Get(form.path, [&impl, state, lazy, loop, type, file, bits](const httplib::Request&, httplib::Response& res) {
      std::call_once(lazy->once, [&] { lazy->loop = loadLoop(file, bits); });
      if (!*loop) return replyError(res, 503, "the radio stream is not available");
      if (state->dead) return replyError(res, 404, "the radio stream is off the air");
      const RadioLoop& sound = **loop;
      const double loopSeconds = static_cast<double>(sound.bytes.size()) / sound.bytesPerSecond;
      // Where the loop stands by the clock; a constant bit rate puts that many seconds at a byte offset (the
      // decoder finds the next frame from there).
      auto start = static_cast<size_t>(std::fmod(impl.liveNow(), loopSeconds) * sound.bytesPerSecond);
      auto connected = std::chrono::steady_clock::now();
      res.set_header("Cache-Control", "no-cache");
      res.set_chunked_content_provider(
          type, [&impl, state, loop, start, connected](size_t offset, httplib::DataSink& sink) {
            const RadioLoop& sound = **loop;
            if (state->dead) return false;  // the connection closes
            double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - connected).count();
            double ahead = static_cast<double>(offset) / sound.bytesPerSecond - elapsed - kBurstSeconds;
            if (ahead > 0 || state->stalled) {
              if (!impl.waitInterruptibly(state->stalled ? kChunkSeconds : std::min(ahead, kChunkSeconds))) {
                sink.done();
                return true;
              }
              if (state->stalled) return true;  // nothing this turn; asked again
            }
            size_t chunk = static_cast<size_t>(sound.bytesPerSecond * (offset == 0 ? kBurstSeconds : kChunkSeconds));
            size_t at = (start + offset) % sound.bytes.size();
            size_t n = std::min(chunk, sound.bytes.size() - at);
            return sink.write(sound.bytes.data() + at, n);
          });
    });
  }
#endif

  s.Get("/debug/radio", [state](const httplib::Request& req, httplib::Response& res) {
    auto q = queryOf(req);
    std::string stall = queryValue(q, "stall"), dead = queryValue(q, "dead");
    if (stall == "1") state->stalled = true;
    if (stall == "0") state->stalled = false;
    if (dead == "1") state->dead = true;
    if (dead == "0") state->dead = false;
    res.set_content(platform::toJsonString(platform::Value{{"stalled", state->stalled.load()}, {"dead", state->dead.load()}}),
                    "application/json");
  });
}

}  // namespace backend
