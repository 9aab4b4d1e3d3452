#include "platform/gst/GstSourceGuard.h"

#include "platform/media/MediaAddressPolicy.h"

#include <mutex>
#include <optional>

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
  {
    std::lock_guard lock(read.mutex);
    bad = read.unreadable ? std::optional<std::string>("") : MediaAddressPolicy::forbiddenAddressInPlaylist(read.origin, read.text);
    read.text.clear();
  }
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
