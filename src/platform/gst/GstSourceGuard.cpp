#include "platform/gst/GstSourceGuard.h"

#include "platform/media/MediaAddressPolicy.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace media {

namespace {

// A playlist on its way into an HLS demuxer.
struct PlaylistRead {
  explicit PlaylistRead(std::string o) : origin(std::move(o)) {}
  const std::string origin;
  std::mutex mutex;
  std::string text;
  bool unreadable = false;  // a buffer could not be read: the playlist cannot be vouched for
};

void refuse(GstElement* element, const std::string& address) {
  std::string scheme = MediaAddressPolicy::schemeOf(address);
  // The address itself stays out of the message: logs keep messages, and addresses may carry keys.
  gst_element_message_full(element, GST_MESSAGE_ERROR, GstSourceGuard::errorDomain(), 1,
                           g_strdup("The media names an address it may not open."),
                           g_strdup_printf("refused a %s address below a remote playlist",
                                           scheme.empty() ? "malformed" : scheme.c_str()),
                           __FILE__, GST_FUNCTION, __LINE__);
}

void append(PlaylistRead& read, GstBuffer* buffer) {
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    read.unreadable = true;
    return;
  }
  read.text.append(reinterpret_cast<const char*>(map.data), map.size);
  gst_buffer_unmap(buffer, &map);
}

// The demuxer fetches the playlists a master playlist names by itself, past every probe, and then stops a
// stream quietly at a segment it cannot fetch (a local file it would not open): the item stayed ready and
// still, or failed only when its start timed out. So they are read here first, all at once, on this
// streaming thread while the master playlist's end waits: the first address one of them may not lead to.
// A playlist that cannot be read is left to the demuxer, which fails the item as for any missing playlist.
constexpr size_t kMostPlaylistsRead = 16;
constexpr size_t kMostPlaylistBytes = 4 << 20;
constexpr long kPlaylistReadSeconds = 10;

struct ChildRead {
  std::string url, text;
  bool tooLong = false;
  GstPad* pad = nullptr;  // the demuxer's sink pad: a pipeline being stopped flushes it, and the reads stop
};

size_t keepBody(char* data, size_t size, size_t count, void* user) {
  auto& read = *static_cast<ChildRead*>(user);
  size_t n = size * count;
  if (read.text.size() + n > kMostPlaylistBytes) {
    read.tooLong = true;
    return 0;
  }
  read.text.append(data, n);
  return n;
}

int stopWhenFlushing(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return GST_PAD_IS_FLUSHING(static_cast<ChildRead*>(user)->pad) ? 1 : 0;
}

std::optional<std::string> forbiddenAddressBelowMaster(GstPad* pad, const std::string& origin, const std::string& text) {
  std::vector<std::unique_ptr<ChildRead>> reads;
  for (const auto& named : MediaAddressPolicy::playlistsInMasterPlaylist(text)) {
    if (reads.size() == kMostPlaylistsRead) break;
    gchar* joined = gst_uri_join_strings(origin.c_str(), named.c_str());
    if (!joined) continue;
    std::string url = joined;
    g_free(joined);
    if (!MediaAddressPolicy::isRemote(url)) continue;  // refused with the master playlist already
    auto read = std::make_unique<ChildRead>();
    read->url = std::move(url);
    read->pad = pad;
    reads.push_back(std::move(read));
  }
  if (reads.empty()) return std::nullopt;
  CURLM* multi = curl_multi_init();
  if (!multi) return std::nullopt;
  std::vector<CURL*> easies;
  for (auto& read : reads) {
    CURL* easy = curl_easy_init();
    if (!easy) continue;
    curl_easy_setopt(easy, CURLOPT_URL, read->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kPlaylistReadSeconds);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, read.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, stopWhenFlushing);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, read.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, read.get());
    curl_multi_add_handle(multi, easy);
    easies.push_back(easy);
  }
  std::optional<std::string> bad;
  int running = 1;
  while (running > 0 && !bad && !GST_PAD_IS_FLUSHING(pad)) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE || msg->data.result != CURLE_OK) continue;
      ChildRead* read = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&read));
      if (read && !read->tooLong) bad = MediaAddressPolicy::forbiddenAddressInPlaylist(read->url, read->text);
      if (bad) break;
    }
    if (running > 0 && !bad) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  for (CURL* easy : easies) {
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
  }
  curl_multi_cleanup(multi);
  return bad;
}

GstPadProbeReturn playlistProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto& read = *static_cast<PlaylistRead*>(data);
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    std::lock_guard lock(read.mutex);
    append(read, GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
  }
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    std::lock_guard lock(read.mutex);
    for (guint i = 0, n = gst_buffer_list_length(list); i < n; ++i) append(read, gst_buffer_list_get(list, i));
    return GST_PAD_PROBE_OK;
  }
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (!event) return GST_PAD_PROBE_OK;
  if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP || GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
    std::lock_guard lock(read.mutex);
    read.text.clear();
    read.unreadable = false;
    return GST_PAD_PROBE_OK;
  }
  if (GST_EVENT_TYPE(event) != GST_EVENT_EOS) return GST_PAD_PROBE_OK;
  // The demuxers read a playlist only once it has ended: check it whole first.
  std::optional<std::string> bad;
  std::string text;
  {
    std::lock_guard lock(read.mutex);
    bad = read.unreadable ? std::optional<std::string>("") : MediaAddressPolicy::forbiddenAddressInPlaylist(read.origin, read.text);
    text.swap(read.text);
  }
  if (!bad) bad = forbiddenAddressBelowMaster(pad, read.origin, text);
  if (!bad) return GST_PAD_PROBE_OK;
  if (GstObject* demuxer = gst_pad_get_parent(pad)) {
    refuse(GST_ELEMENT(demuxer), *bad);
    gst_object_unref(demuxer);
  }
  return GST_PAD_PROBE_DROP;  // the demuxer never acts on it
}

void checkElement(GstElement* element, const std::string& origin) {
  if (GST_IS_URI_HANDLER(element) && gst_uri_handler_get_uri_type(GST_URI_HANDLER(element)) == GST_URI_SRC) {
    gchar* uri = gst_uri_handler_get_uri(GST_URI_HANDLER(element));
    // A source is made from its address, so one without an address yet is refused as well.
    if (!uri || !MediaAddressPolicy::mayOpen(origin, uri)) {
      // Added elements are in NULL until their bin moves them on; a locked one stays there, unopened.
      gst_element_set_locked_state(element, TRUE);
      refuse(element, uri ? uri : "");
    }
    g_free(uri);
  }
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory || !g_str_has_prefix(GST_OBJECT_NAME(factory), "hlsdemux")) return;
  if (GstPad* sink = gst_element_get_static_pad(element, "sink")) {
    gst_pad_add_probe(sink,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                      GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      playlistProbe, new PlaylistRead(origin), [](gpointer p) { delete static_cast<PlaylistRead*>(p); });
    gst_object_unref(sink);
  }
}

void guardDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
  checkElement(element, *static_cast<std::string*>(data));
}

}  // namespace

GQuark GstSourceGuard::errorDomain() { return g_quark_from_static_string("zelvor-media-address-error-quark"); }

void GstSourceGuard::attach(GstElement* pipeline, const std::string& url) {
  if (!MediaAddressPolicy::isRemote(url) || !GST_IS_BIN(pipeline)) return;
  auto* origin = new std::string(url);
  GstIterator* children = gst_bin_iterate_recurse(GST_BIN(pipeline));
  gst_iterator_foreach(
      children, [](const GValue* v, gpointer d) { checkElement(GST_ELEMENT(g_value_get_object(v)), *static_cast<std::string*>(d)); },
      origin);
  gst_iterator_free(children);
  g_signal_connect_data(pipeline, "deep-element-added", G_CALLBACK(guardDeepElementAdded), origin,
                        GClosureNotify(+[](gpointer p, GClosure*) { delete static_cast<std::string*>(p); }),
                        GConnectFlags(0));
}

}  // namespace media
