// Reading an asset's keys ("duration", "tracks", "playable") on GStreamer: the source is opened the way a
// player opens it (playbin3, with the same guards) and prerolled; its stream collection gives the tracks,
// the duration query the duration. Opening it any other way would let the keys say "playable" for media the
// player refuses, and GStreamer's discoverer still uses the older HLS demuxer, which fetches through source
// elements and helpers that open any address a remote playlist names.
//
// An asynchronous load (an asset a player is about to play) prerolls the very pipeline a player makes and
// keeps it for that player (GstPreparedPipeline.h); a synchronous one (compositions, a key read before it
// was loaded) prerolls into fake sinks and lets its pipeline go.
#include "platform/gst/DecodebinEosGuard.h"
#include "platform/gst/GstEngine.h"
#include "platform/gst/GstErrors.h"
#include "platform/gst/GstPipelineDisposer.h"
#include "platform/gst/GstPreparedPipeline.h"
#include "platform/gst/GstSourceGuard.h"
#include "platform/media/MediaFramework.h"

#include <gst/gst.h>

#include <chrono>
#include <limits>
#include <set>

namespace media {

namespace {

// How long the keys may take: a prerolled opening took up to 8.6 s on a loaded machine, and a local clip's
// probe ran out of 10 s beside a full test run on every core; a slow source is not a failed one.
constexpr double kProbeSeconds = 30;

GstElement* fakeSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (sink) g_object_set(sink, "sync", FALSE, nullptr);
  return sink;
}

void countTracks(GstStreamCollection* collection, SourceInfo& info) {
  int id = 1;
  for (GstStreamType type : {GST_STREAM_TYPE_VIDEO, GST_STREAM_TYPE_AUDIO})
    for (guint i = 0, n = gst_stream_collection_get_size(collection); i < n; ++i)
      if (gst_stream_get_stream_type(gst_stream_collection_get_stream(collection, i)) & type)
        info.tracks.push_back({id++, type == GST_STREAM_TYPE_VIDEO ? "vide" : "soun"});
}

// playbin3 into fake sinks, with the guards a player's pipeline has; null when playbin3 is missing.
GstElement* fakeSinkPipeline(const std::string& url) {
  GstElement* pipeline = gst_element_factory_make("playbin3", nullptr);
  if (!pipeline) return nullptr;
  gst_object_ref_sink(pipeline);
  g_object_set(pipeline, "uri", url.c_str(), "video-sink", fakeSink(), "audio-sink", fakeSink(), nullptr);
  GstSourceGuard::attach(pipeline, url);
  // Stopped on the disposal thread like a player's pipeline, so it needs the same mending of decodebin3.
  GstIterator* children = gst_bin_iterate_recurse(GST_BIN(pipeline));
  gst_iterator_foreach(
      children, [](const GValue* v, gpointer) { DecodebinEosGuard::attach(GST_ELEMENT(g_value_get_object(v))); }, nullptr);
  gst_iterator_free(children);
  g_signal_connect(pipeline, "deep-element-added",
                   G_CALLBACK(+[](GstBin*, GstBin*, GstElement* element, gpointer) { DecodebinEosGuard::attach(element); }),
                   nullptr);
  return pipeline;
}

// One opening of the source; `keep`: as a player's pipeline, kept prerolled in the answer for the player;
// `earlyEnd`: it failed as the HLS demuxer fails a playlist it read to its end too soon (GstErrors.h).
SourceInfo inspectOnce(const std::string& url, bool keep, bool& earlyEnd) {
  SourceInfo info;
  std::shared_ptr<GstPreparedPipeline> prepared = keep ? GstPreparedPipeline::make(url) : nullptr;
  GstElement* pipeline = prepared ? prepared->pipeline() : keep ? nullptr : fakeSinkPipeline(url);
  if (!pipeline) {
    info.error = platform::Error::make("AVFoundationErrorDomain", -11800, "No media pipeline available");
    return info;
  }

  GstBus* bus = gst_element_get_bus(pipeline);
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kProbeSeconds));
  GstStreamCollection* collection = nullptr;
  std::set<const GstObject*> unanswered;  // compared by identity only, while the pipeline lives
  bool settled = false;
  while (!settled) {
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
    // Every message is read (a filter would drop the others): a kept pipeline's player needs some of them.
    GstMessage* m = left > 0 ? gst_bus_timed_pop(bus, GstClockTime(left)) : nullptr;
    if (!m) {
      info.error = platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorTimedOut, "The request timed out.");
      break;
    }
    if (prepared) prepared->noteMessage(m);
    switch (GST_MESSAGE_TYPE(m)) {
      case GST_MESSAGE_ELEMENT:
        if (isUnansweredRequest(m)) unanswered.insert(GST_MESSAGE_SRC(m));
        break;
      case GST_MESSAGE_STREAM_COLLECTION:
        // The last one before preroll is decodebin3's: every stream it will decode.
        if (collection) gst_object_unref(collection);
        gst_message_parse_stream_collection(m, &collection);
        break;
      case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(m) != GST_OBJECT(pipeline)) break;
        settled = true;
        info.loaded = true;
        break;
      case GST_MESSAGE_ERROR: {
        GError* err = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(m, &err, &debug);
        GstErrorContext context;
        context.segment = enclosingHlsDemuxer(GST_MESSAGE_SRC(m)) != nullptr;
        context.unanswered = unanswered.count(GST_MESSAGE_SRC(m)) > 0;
        info.error = mapGstError(err, debug ? debug : "", context);
        earlyEnd = isDemuxerEarlyEnd(m);
        if (err) g_error_free(err);
        g_free(debug);
        settled = true;
        break;
      }
      default:
        break;
    }
    gst_message_unref(m);
  }
  if (info.loaded) {
    if (collection) countTracks(collection, info);
    gint64 duration = -1;
    info.duration = gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0
                        ? double(duration) / GST_SECOND
                        : std::numeric_limits<double>::infinity();  // live
    info.playable = !info.tracks.empty();
  }
  if (collection) gst_object_unref(collection);
  gst_object_unref(bus);
  if (prepared) {
    // Kept for the player when there is something to play; else let go as below.
    if (info.playable) {
      prepared->setPrerolled();
      info.prepared = std::move(prepared);
    } else if (settled) {
      prepared->setFailed();
    }
    return info;
  }
  // Stopping joins the pipeline's threads and can hang on this GStreamer right after a start: the
  // disposal thread does it once the pipeline is quiet.
  GstPipelineDisposer::shared().dispose(pipeline, settled, false, {});
  return info;
}

}  // namespace

SourceInfo inspectGstURL(const std::string& url, bool keepPrepared) {
  ensureFrameworkStarted();
  bool earlyEnd = false;
  SourceInfo info = inspectOnce(url, keepPrepared, earlyEnd);
  if (earlyEnd) {
    earlyEnd = false;
    info = inspectOnce(url, keepPrepared, earlyEnd);
  }
  return info;
}

}  // namespace media
