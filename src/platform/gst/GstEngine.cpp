#include "platform/gst/GstEngine.h"
#include "platform/foundation/ThreadName.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/BufferingMonitor.h"
#include "platform/media/MediaFramework.h"
#include "platform/gst/DecodebinEosGuard.h"
#include "platform/gst/GstAudioSink.h"
#include "platform/gst/GstDecoderChoice.h"
#include "platform/gst/GstErrors.h"
#include "platform/gst/GstPipelineDisposer.h"
#include "platform/gst/GstPipelineWorker.h"
#include "platform/gst/GstPreparedPipeline.h"
#include "platform/gst/GstSourceGuard.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>


namespace media {

namespace {

// Makes each element once, which loads its plugin: loading the plugins is most of the cost of a first play.
void loadElements(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (GstElement* e = gst_element_factory_make(name.c_str(), nullptr)) {
      gst_object_ref_sink(e);
      gst_object_unref(e);
    }
  }
}

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- Recovering ID3 timed metadata from transport streams -------------------------------------------
// The transport-stream demuxer of this GStreamer drops elementary streams of type 0x15 (ID3 metadata)
// without a pad. A probe on its input relabels that entry of the PMT as a private stream registered as
// "KLVA"; the demuxer then gives it a pad whose buffers are whole ID3 tags with timestamps on the same
// timeline as audio and video. Nothing else in the stream changes.

constexpr size_t kTsPacket = 188;
constexpr double kShortReadAheadSeconds = 0.5;

std::uint32_t crc32Mpeg(const std::uint8_t* p, size_t n) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= std::uint32_t(p[i]) << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : (crc << 1);
  }
  return crc;
}

struct Shared;
class GstEngine;

struct Shared {
  std::mutex mutex;
  // Streaming-thread state
  std::vector<std::uint8_t> carry;
  int pmtPid = -1;
  std::atomic<double> lastDataAt{0};  // steady-clock seconds of the last transport-stream data
  // Stream seconds the audio and video read so far reach (the end of the good data).
  std::atomic<double> parsedUpTo{0};
  // Set before the pipeline opens: the HLS demuxer reads only a little ahead of playback.
  std::atomic<bool> shortReadAhead{false};
  GstSample* lastSample = nullptr;
  // Numbers the stored pictures, process-wide: a freed sample's address is soon reused by the next one, so
  // only this number tells a new picture from the one already converted.
  std::uint64_t lastSampleSerial = 0;
  bool firstFrameSeen = false;
  // Main-thread state: cleared when the engine closes, so late posts do nothing.
  GstEngine* engine = nullptr;
  // Main-thread state while the pipeline waits, prerolled, for the player of its asset: the timed metadata
  // read meanwhile is kept for that player.
  bool awaitingPlayer = false;
  std::vector<std::pair<std::vector<std::uint8_t>, double>> heldMetadata;
  ~Shared() {
    if (lastSample) gst_sample_unref(lastSample);
  }
};

using SharedRef = std::shared_ptr<Shared>;

void deleteSharedRef(gpointer p) { delete static_cast<SharedRef*>(p); }
gpointer newSharedRef(const SharedRef& s) { return new SharedRef(s); }

// Rewrites one PAT or PMT packet in place; true when the packet changed.
bool relabelPacket(Shared& s, std::uint8_t* p) {
  if (p[0] != 0x47 || !(p[1] & 0x40)) return false;
  int pid = ((p[1] & 0x1F) << 8) | p[2];
  int afc = (p[3] >> 4) & 3;
  if (afc == 0 || afc == 2) return false;
  size_t off = 4;
  if (afc == 3) off += 1 + size_t(p[4]);
  if (off >= kTsPacket) return false;
  off += 1 + size_t(p[off]);  // pointer field
  if (off + 3 > kTsPacket) return false;
  std::uint8_t* sec = p + off;
  size_t len = ((sec[1] & 0x0F) << 8) | sec[2];
  if (off + 3 + len > kTsPacket || len < 9) return false;  // sections spanning packets are left alone
  if (pid == 0 && sec[0] == 0x00) {
    for (size_t i = 8; i + 4 <= 3 + len - 4; i += 4) {
      int program = (sec[i] << 8) | sec[i + 1];
      if (program != 0) {
        s.pmtPid = ((sec[i + 2] & 0x1F) << 8) | sec[i + 3];
        break;
      }
    }
    return false;
  }
  if (pid != s.pmtPid || sec[0] != 0x02) return false;
  size_t end = 3 + len - 4;  // start of the CRC
  size_t pil = ((sec[10] & 0x0F) << 8) | sec[11];
  size_t i = 12 + pil;
  bool changed = false;
  while (i + 5 <= end) {
    std::uint8_t* es = sec + i;
    size_t eil = ((es[3] & 0x0F) << 8) | es[4];
    if (i + 5 + eil > end) break;
    if (es[0] == 0x15) {
      for (size_t d = 0; d + 2 <= eil;) {
        std::uint8_t* desc = es + 5 + d;
        size_t dl = desc[1];
        if (d + 2 + dl > eil) break;
        if (desc[0] == 0x26 && dl >= 6 && std::memcmp(desc + 4, "ID3 ", 4) == 0) {
          es[0] = 0x06;
          std::uint8_t repl[2 + 255];
          std::memset(repl, 0xFF, sizeof repl);
          repl[0] = 0x05;
          repl[1] = 0x04;
          std::memcpy(repl + 2, "KLVA", 4);
          repl[6] = 0x80;  // stuffing descriptor over the rest
          repl[7] = std::uint8_t(dl - 6);
          std::memcpy(desc, repl, 2 + dl);
          changed = true;
          break;
        }
        d += 2 + dl;
      }
    }
    i += 5 + eil;
  }
  if (changed) {
    std::uint32_t crc = crc32Mpeg(sec, end);
    sec[end] = std::uint8_t(crc >> 24);
    sec[end + 1] = std::uint8_t(crc >> 16);
    sec[end + 2] = std::uint8_t(crc >> 8);
    sec[end + 3] = std::uint8_t(crc);
  }
  return changed;
}

GstPadProbeReturn tsProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
  Shared& s = **static_cast<SharedRef*>(data);
  if (info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
    GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info);
    if (ev && GST_EVENT_TYPE(ev) == GST_EVENT_FLUSH_STOP) {
      std::lock_guard lock(s.mutex);
      s.carry.clear();
    }
    return GST_PAD_PROBE_OK;
  }
  if (!(info->type & GST_PAD_PROBE_TYPE_BUFFER)) return GST_PAD_PROBE_OK;
  s.lastDataAt = steadySeconds();
  GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
  GstMapInfo map;
  if (!gst_buffer_map(buf, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
  std::lock_guard lock(s.mutex);
  if (GST_BUFFER_FLAG_IS_SET(buf, GST_BUFFER_FLAG_DISCONT)) s.carry.clear();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(s.carry.size() + map.size);
  bytes.insert(bytes.end(), s.carry.begin(), s.carry.end());
  bytes.insert(bytes.end(), map.data, map.data + map.size);
  bool hadCarry = !s.carry.empty();
  gst_buffer_unmap(buf, &map);
  // Find the packet grid (the demuxer resynchronises the same way).
  size_t start = 0;
  while (start < bytes.size() && bytes[start] != 0x47) ++start;
  size_t whole = (bytes.size() - start) / kTsPacket;
  bool changed = false;
  for (size_t k = 0; k < whole; ++k) changed |= relabelPacket(s, bytes.data() + start + k * kTsPacket);
  size_t used = start + whole * kTsPacket;
  s.carry.assign(bytes.begin() + long(used), bytes.end());
  if (!changed && !hadCarry && s.carry.empty()) return GST_PAD_PROBE_OK;  // unchanged and aligned
  if (used == 0) return GST_PAD_PROBE_DROP;                               // all of it waits for more
  GstBuffer* out = gst_buffer_new_allocate(nullptr, used, nullptr);
  gst_buffer_fill(out, 0, bytes.data(), used);
  gst_buffer_copy_into(out, buf, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS | GST_BUFFER_COPY_META), 0, size_t(-1));
  gst_buffer_unref(buf);
  GST_PAD_PROBE_INFO_DATA(info) = out;
  return GST_PAD_PROBE_OK;
}

void postMetadata(const SharedRef& shared, std::vector<std::uint8_t> tag, double streamSeconds);

GstPadProbeReturn id3Probe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  if (!(info->type & GST_PAD_PROBE_TYPE_BUFFER)) return GST_PAD_PROBE_OK;
  const SharedRef& shared = *static_cast<SharedRef*>(data);
  GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
  if (!GST_BUFFER_PTS_IS_VALID(buf)) return GST_PAD_PROBE_OK;
  GstEvent* segEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
  if (!segEvent) return GST_PAD_PROBE_OK;
  const GstSegment* segment = nullptr;
  gst_event_parse_segment(segEvent, &segment);
  guint64 st = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buf));
  gst_event_unref(segEvent);
  if (st == GST_CLOCK_TIME_NONE) return GST_PAD_PROBE_OK;
  GstMapInfo map;
  if (!gst_buffer_map(buf, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
  std::vector<std::uint8_t> tag(map.data, map.data + map.size);
  gst_buffer_unmap(buf, &map);
  postMetadata(shared, std::move(tag), double(st) / GST_SECOND);
  return GST_PAD_PROBE_OK;
}

// Records how far (in stream time) the audio and video leaving the transport-stream demuxer reach.
GstPadProbeReturn mediaProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  if (!(info->type & GST_PAD_PROBE_TYPE_BUFFER)) return GST_PAD_PROBE_OK;
  Shared& s = **static_cast<SharedRef*>(data);
  GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
  if (!GST_BUFFER_PTS_IS_VALID(buf)) return GST_PAD_PROBE_OK;
  GstEvent* segEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
  if (!segEvent) return GST_PAD_PROBE_OK;
  const GstSegment* segment = nullptr;
  gst_event_parse_segment(segEvent, &segment);
  GstClockTime end = GST_BUFFER_PTS(buf) + (GST_BUFFER_DURATION_IS_VALID(buf) ? GST_BUFFER_DURATION(buf) : 0);
  guint64 st = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, end);
  gst_event_unref(segEvent);
  if (st == GST_CLOCK_TIME_NONE) return GST_PAD_PROBE_OK;
  double seconds = double(st) / GST_SECOND;
  double seen = s.parsedUpTo.load();
  while (seconds > seen && !s.parsedUpTo.compare_exchange_weak(seen, seconds)) {
  }
  return GST_PAD_PROBE_OK;
}

void onDemuxPadAdded(GstElement*, GstPad* pad, gpointer data) {
  gchar* name = gst_pad_get_name(pad);
  bool priv = name && g_str_has_prefix(name, "private_");
  bool media = name && (g_str_has_prefix(name, "video_") || g_str_has_prefix(name, "audio_"));
  g_free(name);
  if (media)
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER), mediaProbe,
                      newSharedRef(*static_cast<SharedRef*>(data)), deleteSharedRef);
  if (!priv) return;
  gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER), id3Probe,
                    newSharedRef(*static_cast<SharedRef*>(data)), deleteSharedRef);
}

std::atomic<std::uint64_t> decodedAudioBuffers{0};

// Counts what an audio decoder puts out.
void countDecodedAudio(GstElement* element, GstElementFactory* f) {
  const gchar* klass = f ? gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_KLASS) : nullptr;
  if (!klass || !std::strstr(klass, "Decoder") || !std::strstr(klass, "Audio")) return;
  GstPad* src = gst_element_get_static_pad(element, "src");
  if (!src) return;
  gst_pad_add_probe(
      src, GST_PAD_PROBE_TYPE_BUFFER,
      [](GstPad*, GstPadProbeInfo*, gpointer) {
        decodedAudioBuffers.fetch_add(1, std::memory_order_relaxed);
        return GST_PAD_PROBE_OK;
      },
      nullptr, nullptr);
  gst_object_unref(src);
}

void onDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
  GstElementFactory* f = gst_element_get_factory(element);
  countDecodedAudio(element, f);
  const SharedRef& shared = *static_cast<SharedRef*>(data);
  if (f && shared->shortReadAhead && g_str_has_prefix(GST_OBJECT_NAME(f), "hlsdemux") &&
      g_object_class_find_property(G_OBJECT_GET_CLASS(element), "high-watermark-time")) {
    // Reads a segment only when playback nears it, so that a bad one cannot stop the good ones before it
    // from playing (the demuxer drops everything it holds when a segment fails).
    g_object_set(element, "high-watermark-time", guint64(kShortReadAheadSeconds * GST_SECOND), "max-buffering-time",
                 guint64(kShortReadAheadSeconds * GST_SECOND), nullptr);
  }
  DecodebinEosGuard::attach(element);  // a decodebin3 made later (playbin3 makes its own at once)
  if (!f || std::strcmp(GST_OBJECT_NAME(f), "tsdemux") != 0) return;
  GstPad* sink = gst_element_get_static_pad(element, "sink");
  if (sink) {
    gst_pad_add_probe(sink,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                      GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      tsProbe, newSharedRef(shared), deleteSharedRef);
    gst_object_unref(sink);
  }
  g_signal_connect_data(element, "pad-added", G_CALLBACK(onDemuxPadAdded), newSharedRef(shared),
                        GClosureNotify(+[](gpointer p, GClosure*) { deleteSharedRef(p); }), GConnectFlags(0));
}

// ---- Video frames -------------------------------------------------------------------------------------

void storeSample(Shared& s, GstSample* sample) {
  static std::atomic<std::uint64_t> serials{0};
  std::uint64_t serial = ++serials;
  std::lock_guard lock(s.mutex);
  if (s.lastSample) gst_sample_unref(s.lastSample);
  s.lastSample = sample;
  s.lastSampleSerial = serial;
  // A new picture changes the screen without a task on the main loop: the desktop window hears of it.
  platform::RunLoop::main().noteActivity();
}

GstFlowReturn onPreroll(GstAppSink* sink, gpointer data) {
  Shared& s = **static_cast<SharedRef*>(data);
  if (GstSample* sample = gst_app_sink_pull_preroll(sink)) storeSample(s, sample);
  return GST_FLOW_OK;
}

void postFirstFrame(const SharedRef& shared);

GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
  const SharedRef& shared = *static_cast<SharedRef*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  storeSample(*shared, sample);
  bool first;
  {
    std::lock_guard lock(shared->mutex);
    first = !shared->firstFrameSeen;
    shared->firstFrameSeen = true;
  }
  if (first) postFirstFrame(shared);
  return GST_FLOW_OK;
}

std::shared_ptr<const platform::Bitmap> bitmapOf(GstSample* sample) {
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstVideoInfo vinfo;
  if (!caps || !buffer || !gst_video_info_from_caps(&vinfo, caps)) return nullptr;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &vinfo, buffer, GST_MAP_READ)) return nullptr;
  auto bmp = std::make_shared<platform::Bitmap>();
  bmp->width = GST_VIDEO_FRAME_WIDTH(&frame);
  bmp->height = GST_VIDEO_FRAME_HEIGHT(&frame);
  bmp->stride = bmp->width * 4;
  bmp->pixels.resize(size_t(bmp->stride) * size_t(bmp->height));
  const auto* src = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  int srcStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
  for (int y = 0; y < bmp->height; ++y) {
    const std::uint8_t* row = src + size_t(y) * size_t(srcStride);
    std::uint8_t* dst = bmp->pixels.data() + size_t(y) * size_t(bmp->stride);
    std::memcpy(dst, row, size_t(bmp->stride));
    for (int x = 0; x < bmp->width; ++x) dst[x * 4 + 3] = 0xFF;  // BGRx: opaque
  }
  gst_video_frame_unmap(&frame);
  return bmp;
}

// ---- Making a pipeline (on the worker) -----------------------------------------------------------------

// playbin3 with our sinks, probes and guards, not yet started; null when playbin3 is missing.
GstElement* buildPipeline(const SharedRef& shared, const std::string& url) {
  GstElement* pipeline = gst_element_factory_make("playbin3", nullptr);
  if (!pipeline) return nullptr;
  gst_object_ref_sink(pipeline);
  GstElement* vsink = gst_element_factory_make("appsink", nullptr);
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
  g_object_set(vsink, "caps", caps, "sync", TRUE, "max-buffers", 1, "drop", TRUE, "enable-last-sample", FALSE,
               nullptr);
  gst_caps_unref(caps);
  GstAppSinkCallbacks cbs{};
  cbs.new_preroll = onPreroll;
  cbs.new_sample = onSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(vsink), &cbs, newSharedRef(shared), deleteSharedRef);
  // The program says where sound goes; a desktop sink that cannot open gives way to a fakesink, so the item
  // plays without sound rather than failing.
  GstElement* asink = makeAudioSink(MediaEngine::audioOutput());
  g_object_set(pipeline, "uri", url.c_str(), "video-sink", vsink, "audio-sink", asink, nullptr);
  g_signal_connect_data(pipeline, "deep-element-added", G_CALLBACK(onDeepElementAdded), newSharedRef(shared),
                        GClosureNotify(+[](gpointer p, GClosure*) { deleteSharedRef(p); }), GConnectFlags(0));
  // Media from the web never reaches a local file, whatever its playlists name.
  GstSourceGuard::attach(pipeline, url);
  // playbin3 makes its decoding bin when it is made, before anyone can hear of it.
  GstIterator* children = gst_bin_iterate_recurse(GST_BIN(pipeline));
  gst_iterator_foreach(
      children, [](const GValue* v, gpointer) { DecodebinEosGuard::attach(GST_ELEMENT(g_value_get_object(v))); },
      nullptr);
  gst_iterator_free(children);
  return pipeline;
}

// ---- The engine ---------------------------------------------------------------------------------------

class GstEngine : public MediaEngine {
 public:
  GstEngine() : shared_(std::make_shared<Shared>()) {}
  ~GstEngine() override {
    // A listener that released the player from inside one of its calls ends the engine under that call.
    *alive_ = false;
    close();
  }

  void open(const std::string& url, double startSeconds, std::weak_ptr<MediaEngineListener> listener) override {
    listener_ = std::move(listener);
    url_ = url;
    startSeconds_ = startSeconds;
    shared_->engine = this;
    auto shared = shared_;
    whenFrameworkReady([shared] {
      if (GstEngine* e = shared->engine) e->openPipeline();
    });
  }

  // Takes over the pipeline the asset's key probe prerolled (GstPreparedPipeline.h) when it was made for this
  // address and the sound output in force; else opens the source anew. The start position is reached as a
  // new pipeline reaches it, with a seek once prerolled.
  void openPrepared(const std::string& url, double startSeconds, std::weak_ptr<MediaEngineListener> listener,
                    std::shared_ptr<PreparedSource> prepared) override {
    auto* given = dynamic_cast<GstPreparedPipeline*>(prepared.get());
    if (!given || !given->usableFor(url)) {
      prepared.reset();
      open(url, startSeconds, std::move(listener));
      return;
    }
    listener_ = std::move(listener);
    url_ = url;
    startSeconds_ = startSeconds;
    shared_ = std::static_pointer_cast<Shared>(given->state());
    streamBitrates_ = given->bitrates();
    unansweredSources_ = given->unanswered();
    pipeline_ = given->takePipeline();
    adopted_ = true;
    prepared.reset();
    shared_->engine = this;
    // As a new pipeline's readiness does, it comes on a later turn of the main loop, never inside open().
    auto shared = shared_;
    platform::RunLoop::main().post([shared] {
      if (GstEngine* e = shared->engine) e->pipelineAdopted();
    });
  }

  void pipelineAdopted() {
    if (!pipeline_) return;
    auto alive = alive_;
    applyVolume();
    GstBus* bus = gst_element_get_bus(pipeline_);
    // What the pipeline said since its preroll waits on the bus, in order.
    watchId_ = gst_bus_add_watch_full(bus, G_PRIORITY_DEFAULT, &GstEngine::onBusMessage, newSharedRef(shared_),
                                      deleteSharedRef);
    gst_object_unref(bus);
    // The markers the demuxer read ahead while the pipeline waited, then those still to come.
    auto held = std::move(shared_->heldMetadata);
    shared_->heldMetadata.clear();
    shared_->awaitingPlayer = false;
    for (auto& [tag, seconds] : held) {
      metadataArrived(std::move(tag), seconds);
      if (!*alive || !shared_->engine) return;
    }
    asyncDone();  // its preroll, which the probe heard
  }

  // Makes the pipeline on the worker; it comes back to pipelineBuilt() on the main thread, where it is
  // watched and then started (on the worker again).
  void openPipeline() {
    unansweredSources_.clear();
    auto shared = shared_;
    auto strand = strand_;
    std::string url = url_;
    GstPipelineWorker::shared().run(strand_, [shared, strand, url] {
      GstElement* pipeline = buildPipeline(shared, url);
      platform::RunLoop::main().postFromAnyThread([shared, strand, pipeline] {
        if (GstEngine* e = shared->engine) {
          e->pipelineBuilt(pipeline);
        } else if (pipeline) {
          // Closed meanwhile: never started, nothing to stop.
          GstPipelineWorker::shared().run(strand, [pipeline] { gst_object_unref(pipeline); });
        }
      });
    });
  }

  void pipelineBuilt(GstElement* pipeline) {
    if (!pipeline) {
      fail(platform::Error::make("AVFoundationErrorDomain", -11800, "No media pipeline available"));
      return;
    }
    pipeline_ = pipeline;
    applyVolume();
    auto shared = shared_;
    onWorker([pipeline, shared] {
      bool failed = gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE;
      platform::RunLoop::main().postFromAnyThread([shared, failed] {
        if (GstEngine* e = shared->engine) e->pipelineStarted(failed);
      });
    });
  }

  void pipelineStarted(bool failed) {
    if (!pipeline_) return;
    // The bus is watched on GLib's default context, which the main run loop pumps on every turn: messages
    // arrive on the main thread, in order, without a timer of ours (the manual clock of tests cannot hold
    // them back). Watched once the start has returned: what the pipeline said meanwhile waits on the bus,
    // and a failed start's reason is taken from there first.
    GstBus* bus = gst_element_get_bus(pipeline_);
    std::optional<platform::Error> failure;
    if (failed && !errorSeen_) {
      // The reason waits on the bus (a missing file, say); take it from there so the item hears it.
      GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
      failure = platform::Error::make("AVFoundationErrorDomain", -11800, "The media could not be opened");
      if (m) {
        GError* err = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(m, &err, &debug);
        failure = mapGstError(err, debug ? debug : "");
        if (err) g_error_free(err);
        g_free(debug);
        gst_message_unref(m);
      }
    }
    watchId_ = gst_bus_add_watch_full(bus, G_PRIORITY_DEFAULT, &GstEngine::onBusMessage, newSharedRef(shared_),
                                      deleteSharedRef);
    gst_object_unref(bus);
    if (failure) fail(*failure);  // last: the item may release the player
  }

  // Calls that may wait on the pipeline run on the worker, in the order given (GstPipelineWorker.h).
  void onWorker(std::function<void()> task) { GstPipelineWorker::shared().run(strand_, std::move(task)); }

  // Seeks on the worker; a seek the pipeline refuses comes back to `refused` on the main thread, unless
  // another seek was asked for meanwhile or the engine closed.
  void seekOnWorker(double seconds, GstSeekFlags flags, std::function<void()> refused) {
    GstElement* pipeline = pipeline_;
    auto shared = shared_;
    std::uint64_t serial = ++seekSerial_;
    seekRefused_ = std::move(refused);
    onWorker([pipeline, shared, serial, seconds, flags] {
      if (gst_element_seek_simple(pipeline, GST_FORMAT_TIME, flags, gint64(seconds * GST_SECOND))) return;
      platform::RunLoop::main().postFromAnyThread([shared, serial] {
        GstEngine* e = shared->engine;
        if (!e || e->seekSerial_ != serial || !e->seekRefused_) return;
        auto refused = std::move(e->seekRefused_);
        e->seekRefused_ = nullptr;
        refused();
      });
    });
  }

  void setRate(double rate) override {
    rate_ = rate;
    applyState();
  }

  void seek(double seconds, bool accurate, std::function<void(bool)> done) override {
    if (errorSeen_ || !shared_->engine) {
      if (done) platform::RunLoop::main().post([done] { done(false); });
      return;
    }
    // The player drops the markers it holds on a seek: the ones after the target are wanted again.
    metadataUpTo_ = metadataSkipUpTo_ = -1;
    if (!ready_) {
      startSeconds_ = seconds;
      if (pendingSeekDone_) pendingSeekDone_(false);
      pendingSeekDone_ = std::move(done);
      return;
    }
    if (seekDone_) {
      auto previous = std::move(seekDone_);
      seekDone_ = nullptr;
      previous(false);
    }
    seekDone_ = std::move(done);
    if (resumeAt_) {
      // A reopened pipeline still prerolling: it goes to the new target instead.
      resumeAt_ = seconds;
      seekTarget_ = seconds;
      lastPosition_ = seconds;
      return;
    }
    seeking_ = true;
    buffering_.seekStarted();
    seekTarget_ = seconds;
    lastPosition_ = seconds;
    eos_ = false;
    auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | (accurate ? GST_SEEK_FLAG_ACCURATE : GST_SEEK_FLAG_KEY_UNIT));
    seekOnWorker(seconds, flags, [this] {
      seeking_ = false;
      auto d = std::move(seekDone_);
      seekDone_ = nullptr;
      if (d) d(false);
    });
  }

  double position() const override {
    if (seeking_ || !pipeline_ || !ready_) return lastPosition_;
    gint64 pos = 0;
    if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &pos) && pos >= 0) lastPosition_ = double(pos) / GST_SECOND;
    return lastPosition_;
  }

  void setVolume(double volume, bool muted) override {
    volume_ = volume;
    muted_ = muted;
    applyVolume();
  }

  std::shared_ptr<const platform::Bitmap> currentFrame() const override {
    GstSample* sample = nullptr;
    std::uint64_t serial = 0;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->lastSample) sample = gst_sample_ref(shared_->lastSample);
      serial = shared_->lastSampleSerial;
    }
    if (!sample) return nullptr;
    if (serial != frameSerial_) {
      frame_ = bitmapOf(sample);
      frameSerial_ = serial;
    }
    gst_sample_unref(sample);
    return frame_;
  }

  void scheduleTick(double sourceSeconds) override {
    cancelTick();
    if (!ready_ || rate_ <= 0 || eos_ || errorSeen_) return;
    // The pipeline's clock is real time; the wait is re-checked at least every quarter second.
    double wait = std::clamp((sourceSeconds - position()) / rate_, 0.005, 0.25);
    tickId_ = platform::RunLoop::main().addRealTimeout(wait, [this] {
      tickId_ = 0;
      if (auto l = listener_.lock()) l->engineTick();
    });
  }

  void close() override {
    cancelTick();
    if (drainCheckId_) platform::RunLoop::main().cancelRealTimeout(drainCheckId_);
    drainCheckId_ = 0;
    if (watchId_) g_source_remove(watchId_);
    watchId_ = 0;
    shared_->engine = nullptr;
    listener_.reset();
    seekDone_ = nullptr;
    pendingSeekDone_ = nullptr;
    seekRefused_ = nullptr;
    // A pipeline still being made is dropped when it comes back (openPipeline).
    disposePipeline(ready_ || errorSeen_ || eos_ || adopted_);
  }

  // Stopping a pipeline joins its threads and can block, for good in some states (a demuxer that has just
  // started, a source still being typed): never on the main thread. Handed over on the worker, after the
  // calls given before (a start, a state change) are done.
  void disposePipeline(bool settled) {
    GstElement* p = pipeline_;
    pipeline_ = nullptr;
    if (!p) return;
    auto shared = shared_;
    bool playing = playingSet_;
    onWorker([p, settled, playing, shared] {
      GstPipelineDisposer::shared().dispose(p, settled, playing, [shared] { return shared->lastDataAt.load(); });
    });
  }

  // Main thread (posted from streaming threads)
  void metadataArrived(std::vector<std::uint8_t> tag, double seconds) {
    if (seconds <= metadataSkipUpTo_ + 1e-6) return;
    metadataUpTo_ = std::max(metadataUpTo_, seconds);
    auto items = parseId3Tag(tag.data(), tag.size(), MediaTime::makeWithSeconds(seconds, 1000000000));
    if (auto l = listener_.lock()) l->engineDidReadMetadata(std::move(items), seconds);
  }
  void firstFrameRendered() {
    if (auto l = listener_.lock()) l->engineDidRenderFirstFrame();
  }

 private:
  static gboolean onBusMessage(GstBus*, GstMessage* msg, gpointer data) {
    SharedRef shared = *static_cast<SharedRef*>(data);
    if (GstEngine* e = shared->engine) e->handleMessage(msg);
    return G_SOURCE_CONTINUE;
  }

  void handleMessage(GstMessage* msg) {
    auto alive = alive_;
    switch (GST_MESSAGE_TYPE(msg)) {
      case GST_MESSAGE_ERROR: {
        GError* err = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(msg, &err, &debug);
        GstErrorContext context;
        context.segment = enclosingHlsDemuxer(GST_MESSAGE_SRC(msg)) != nullptr;
        context.unanswered = unansweredSources_.count(GST_MESSAGE_SRC(msg)) > 0;
        platform::Error e = mapGstError(err, debug ? debug : "", context);
        std::string what = err && err->message ? err->message : "error";
        if (err) g_error_free(err);
        g_free(debug);
        if (errorSeen_ || pendingFailure_) break;
        // Stream addresses may carry session keys in their query: log the path only.
        platform::Log::line("media: " + what + " (" + url_.substr(0, url_.find('?')) + ")");
        if (!ready_ && !reopenedAfterEarlyEnd_ && isDemuxerEarlyEnd(msg)) {
          // Likely the demuxer's own early end (GstErrors.h): once more, with what the first one read
          // neither held back as a bad segment's nor kept.
          reopenedAfterEarlyEnd_ = true;
          reopen(startSeconds_, shared_->shortReadAhead);
          break;
        }
        if (context.segment && segmentFailed(e)) break;
        fail(e);
        break;
      }
      case GST_MESSAGE_EOS:
        if (!pipeline_ || errorSeen_) break;
        if (pendingFailure_ && !failedSegmentPlayed(position())) {
          // The good segments have played; the bad one ends the item.
          fail(*pendingFailure_);
          break;
        }
        eos_ = true;
        cancelTick();
        if (auto l = listener_.lock()) l->engineDidReachEnd();
        break;
      case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(msg) == GST_OBJECT(pipeline_)) asyncDone();
        break;
      case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(msg, &percent);
        if (!ready_) break;
        auto u = buffering_.bufferingChanged(percent, position(), rate_ > 0 && !eos_);
        if (!u.changed) break;
        auto l = listener_.lock();
        if (!l) break;
        l->engineBufferingChanged(u.likelyToKeepUp, u.bufferEmpty);
        // The buffer ran dry while playing: playback stalls until data comes.
        if (u.stalled && *alive) l->engineDidStall();
        break;
      }
      case GST_MESSAGE_TAG:
        noteAnnouncedBitrate(msg, streamBitrates_);
        break;
      case GST_MESSAGE_STREAM_COLLECTION: {
        // The last one before preroll is decodebin3's: every stream it will decode.
        GstStreamCollection* collection = nullptr;
        gst_message_parse_stream_collection(msg, &collection);
        if (!collection) break;
        playableStreams_ = 0;
        for (guint i = 0, n = gst_stream_collection_get_size(collection); i < n; ++i)
          if (gst_stream_get_stream_type(gst_stream_collection_get_stream(collection, i)) &
              (GST_STREAM_TYPE_AUDIO | GST_STREAM_TYPE_VIDEO))
            ++playableStreams_;
        gst_object_unref(collection);
        break;
      }
      case GST_MESSAGE_ELEMENT: {
        if (isUnansweredRequest(msg)) unansweredSources_.insert(GST_MESSAGE_SRC(msg));
        const GstStructure* s = gst_message_get_structure(msg);
        if (s && gst_structure_has_name(s, "adaptive-streaming-statistics")) fragmentStatistics(s);
        break;
      }
      default:
        break;
    }
    (void)alive;
  }

  void asyncDone() {
    if (errorSeen_) return;
    if (resumeAt_) {
      // A pipeline reopened while playing has prerolled at the start: on to where playback stood.
      double at = *resumeAt_;
      resumeAt_.reset();
      if (at > 0.01) {
        // seeking_ stays set: the seek's own ASYNC_DONE ends it, or its refusal
        seekOnWorker(at, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), [this] { seekFinished(); });
        return;
      }
    }
    if (seeking_) {
      seekFinished();
      return;
    }
    if (ready_) return;
    if (startSeconds_ > 0 && !initialSeekDone_) {
      initialSeekDone_ = true;
      seeking_ = true;
      lastPosition_ = startSeconds_;
      seekDone_ = [this](bool) { becomeReady(); };
      seekOnWorker(startSeconds_, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), [this] { seekFinished(); });
      return;
    }
    becomeReady();
  }

  void seekFinished() {
    if (seeking_) {
      seeking_ = false;
      gint64 pos = 0;
      if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &pos) && pos >= 0) lastPosition_ = double(pos) / GST_SECOND;
      buffering_.playbackStarted(lastPosition_);
      auto done = std::move(seekDone_);
      seekDone_ = nullptr;
      applyState();
      if (done) done(true);
    }
  }

  void becomeReady() {
    if (ready_) return;
    if (!adopted_ && playableStreams_ == 0) {
      // Prerolled with nothing to play: a web page or a text where a stream should be (playbin3 prerolls a
      // large enough HTML page with no audio or video stream). Ready, it would "play" silence for good; as
      // the asset's keys say, it is not playable.
      platform::Log::line("media: no audio or video in the source (" + url_.substr(0, url_.find('?')) + ")");
      fail(platform::Error::make("AVFoundationErrorDomain", -11828, "Cannot Open"));
      return;
    }
    ready_ = true;
    auto alive = alive_;
    gint64 dur = -1;
    double duration = std::numeric_limits<double>::infinity();
    if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &dur) && dur > 0) duration = double(dur) / GST_SECOND;
    durationSeconds_ = duration;
    gint64 pos = 0;
    if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &pos) && pos >= 0) lastPosition_ = double(pos) / GST_SECOND;
    buffering_.playbackStarted(lastPosition_);
    auto l = listener_.lock();
    if (!l) return;
    l->engineDidBecomeReady(duration);
    if (!*alive) return;
    {
      // One entry per source: the URI played and the bitrate its streams announce (their tags), or
      // for adaptive streams without such tags the rate the demuxer measured.
      AccessLogEvent e;
      e.URI = url_;
      double total = 0;
      for (const auto& [name, b] : streamBitrates_) total += b;
      guint measured = 0;
      if (GstElement* demux = adaptiveDemuxer()) {
        g_object_get(demux, "current-bandwidth", &measured, nullptr);
        gst_object_unref(demux);
      }
      e.indicatedBitrate = total > 0 ? total : measured;
      e.observedBitrate = measured > 0 ? measured : total;
      l->engineDidLogAccess(e);
      if (!*alive) return;
    }
    if (pendingSeekDone_) {
      auto d = std::move(pendingSeekDone_);
      pendingSeekDone_ = nullptr;
      d(true);
      if (!*alive) return;
    }
    applyState();
  }

  // The HLS demuxer inside the pipeline, if any (a new reference).
  GstElement* adaptiveDemuxer() const {
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline_));
    GstElement* found = nullptr;
    GValue v = G_VALUE_INIT;
    while (!found && gst_iterator_next(it, &v) == GST_ITERATOR_OK) {
      auto* el = GST_ELEMENT(g_value_get_object(&v));
      GstElementFactory* f = gst_element_get_factory(el);
      if (f && g_str_has_prefix(GST_OBJECT_NAME(f), "hlsdemux") &&
          g_object_class_find_property(G_OBJECT_GET_CLASS(el), "current-bandwidth"))
        found = GST_ELEMENT(gst_object_ref(el));
      g_value_reset(&v);
    }
    g_value_unset(&v);
    gst_iterator_free(it);
    return found;
  }

  void fragmentStatistics(const GstStructure* s) {
    // Newer demuxers report every fragment; this one reports the playlist only.
    if (!gst_structure_has_field(s, "fragment-size")) return;
    AccessLogEvent e;
    if (const gchar* uri = gst_structure_get_string(s, "uri")) e.URI = uri;
    guint64 size = 0;
    GstClockTime start = 0, stop = 0, download = 0;
    gst_structure_get_uint64(s, "fragment-size", &size);
    gst_structure_get_clock_time(s, "fragment-start-time", &start);
    gst_structure_get_clock_time(s, "fragment-stop-time", &stop);
    gst_structure_get_clock_time(s, "fragment-download-time", &download);
    e.numberOfBytesTransferred = static_cast<long long>(size);
    // The media rate of the fragment stands for the rate the stream announces.
    if (stop > start && GST_CLOCK_TIME_IS_VALID(stop) && GST_CLOCK_TIME_IS_VALID(start))
      e.indicatedBitrate = double(size) * 8.0 * GST_SECOND / double(stop - start);
    if (download > 0 && GST_CLOCK_TIME_IS_VALID(download)) e.observedBitrate = double(size) * 8.0 * GST_SECOND / double(download);
    if (auto l = listener_.lock()) l->engineDidLogAccess(e);
  }

  void applyState() {
    if (!pipeline_ || !ready_ || errorSeen_ || seeking_) return;
    playingSet_ = rate_ > 0 && !eos_;
    GstElement* p = pipeline_;
    GstState state = playingSet_ ? GST_STATE_PLAYING : GST_STATE_PAUSED;
    onWorker([p, state] { gst_element_set_state(p, state); });
  }

  void applyVolume() {
    if (!pipeline_) return;
    GstElement* p = pipeline_;
    double volume = volume_;
    gboolean muted = muted_ ? TRUE : FALSE;
    onWorker([p, volume, muted] { g_object_set(p, "volume", volume, "mute", muted, nullptr); });
  }

  void cancelTick() {
    if (tickId_) platform::RunLoop::main().cancelRealTimeout(tickId_);
    tickId_ = 0;
  }

  static constexpr double kDrainedSeconds = 1.0;     // playback asked to move has not moved for this long
  static constexpr double kNeverReadySeconds = 10.0;  // a pipeline has been prerolling or seeking this long
  static constexpr double kPastFailureSeconds = 0.5;  // played beyond what a failed segment's pipeline had read

  // An HLS segment failed to download or to parse. The demuxer then drops whatever it read ahead, so
  // playback would stop at once although the segments before the bad one are good. When good media
  // remains past the playback position, the failure waits until it has played (the end of the stream,
  // or playback unable to move on), and the first time the pipeline is reopened where playback stands
  // with a demuxer that reads only a little ahead: it plays the good segments out before it reaches
  // the bad one. False when nothing good is left: fail now.
  bool segmentFailed(const platform::Error& e) {
    double from = seeking_ ? seekTarget_ : (ready_ ? position() : startSeconds_);
    if (shared_->parsedUpTo.load() <= from + 0.1) return false;
    pendingFailure_ = e;
    failedPast_ = shared_->parsedUpTo.load();
    waitingSince_ = 0;
    drainPosition_ = from;
    drainMovedAt_ = steadySeconds();
    if (!shared_->shortReadAhead) reopen(from, true);
    watchDrain();
    return true;
  }

  // A new pipeline in place of the current one, from `from`; `shortReadAhead`: its HLS demuxer reads only a
  // little ahead of playback.
  void reopen(double from, bool shortReadAhead) {
    cancelTick();
    if (watchId_) g_source_remove(watchId_);
    watchId_ = 0;
    auto old = shared_;
    old->engine = nullptr;  // late messages and posts of the old pipeline do nothing
    seekRefused_ = nullptr;
    disposePipeline(true);
    shared_ = std::make_shared<Shared>();
    shared_->shortReadAhead = shortReadAhead;
    {
      // The picture shown stays until the new pipeline has one.
      std::scoped_lock lock(old->mutex, shared_->mutex);
      if (old->lastSample) shared_->lastSample = gst_sample_ref(old->lastSample);
      shared_->lastSampleSerial = old->lastSampleSerial;
      shared_->firstFrameSeen = old->firstFrameSeen;
    }
    shared_->engine = this;
    adopted_ = false;
    playableStreams_ = -1;  // the new pipeline tells its own streams
    // The markers read so far were handed over already; the new pipeline reads them again.
    metadataSkipUpTo_ = metadataUpTo_;
    playingSet_ = false;
    eos_ = false;
    if (ready_) {
      seeking_ = true;
      lastPosition_ = from;
      resumeAt_ = from;
    } else {
      startSeconds_ = from;
      initialSeekDone_ = false;
      seeking_ = false;
    }
    openPipeline();
  }

  // While a segment failure waits: fails once playback cannot move on (or never became ready).
  void watchDrain() {
    drainCheckId_ = platform::RunLoop::main().addRealTimeout(0.1, [this] {
      drainCheckId_ = 0;
      if (!pendingFailure_ || errorSeen_) return;
      double now = steadySeconds();
      bool stuck = false;
      bool waiting = !ready_ || seeking_ || resumeAt_;
      if (!waiting) waitingSince_ = 0;
      if (waiting) {
        if (waitingSince_ == 0) waitingSince_ = now;
        stuck = now - waitingSince_ > kNeverReadySeconds;
        drainMovedAt_ = now;
      } else if (rate_ > 0) {
        double pos = position();
        if (failedSegmentPlayed(pos)) return;
        if (pos > drainPosition_ + 0.01) {
          drainPosition_ = pos;
          drainMovedAt_ = now;
        }
        stuck = now - drainMovedAt_ > kDrainedSeconds;
      } else {
        drainMovedAt_ = now;  // paused: the rest plays once playback resumes
      }
      if (stuck) {
        fail(*pendingFailure_);
        return;
      }
      watchDrain();
    });
  }

  // A failure that does not last (a segment cut short once) is read right by the reopened pipeline: playback
  // then goes on past what the failed one had read, and the failure is forgotten instead of ending an item
  // that played whole.
  bool failedSegmentPlayed(double position) {
    if (!pendingFailure_ || position <= failedPast_ + kPastFailureSeconds) return false;
    platform::Log::line("media: playback went on past the failed segment; the failure is forgotten");
    pendingFailure_.reset();
    return true;
  }

  void fail(const platform::Error& e) {
    errorSeen_ = true;
    cancelTick();
    if (auto l = listener_.lock()) l->engineDidFail(e);
  }

  SharedRef shared_;
  std::shared_ptr<GstPipelineWorker::Strand> strand_ = GstPipelineWorker::shared().makeStrand();
  std::uint64_t seekSerial_ = 0;
  std::function<void()> seekRefused_;  // of the latest seek given to the worker
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::weak_ptr<MediaEngineListener> listener_;
  std::string url_;
  GstElement* pipeline_ = nullptr;
  guint watchId_ = 0;
  std::uint64_t tickId_ = 0;
  std::uint64_t drainCheckId_ = 0;
  std::optional<platform::Error> pendingFailure_;  // a segment failed; reported once the good ones played
  double waitingSince_ = 0;  // while a failure waits: since when the pipeline has been prerolling or seeking
  double drainPosition_ = 0;
  double failedPast_ = 0;  // what had been read when a segment failed
  double drainMovedAt_ = 0;
  std::optional<double> resumeAt_;  // a reopened pipeline seeks here once prerolled
  double metadataUpTo_ = -1;        // latest marker time handed over
  double metadataSkipUpTo_ = -1;    // markers up to here came from an earlier pipeline
  double startSeconds_ = 0;
  bool initialSeekDone_ = false;
  bool reopenedAfterEarlyEnd_ = false;
  bool adopted_ = false;  // the pipeline is the one the asset's key probe prerolled
  // Audio and video streams of the pipeline's latest stream collection; -1 before one came. An adopted
  // pipeline has some: the probe hands over only a pipeline with a track.
  int playableStreams_ = -1;
  bool ready_ = false;
  bool errorSeen_ = false;
  bool eos_ = false;
  bool seeking_ = false;
  bool playingSet_ = false;  // the pipeline was last set to PLAYING
  BufferingMonitor buffering_;
  double seekTarget_ = 0;
  double durationSeconds_ = 0;
  mutable double lastPosition_ = 0;
  double rate_ = 0;
  double volume_ = 1;
  bool muted_ = false;
  std::map<std::string, unsigned> streamBitrates_;
  std::set<const GstObject*> unansweredSources_;  // of the current pipeline; compared by identity only
  std::function<void(bool)> seekDone_;
  std::function<void(bool)> pendingSeekDone_;
  mutable std::shared_ptr<const platform::Bitmap> frame_;
  mutable std::uint64_t frameSerial_ = 0;  // of the picture in frame_; 0: none yet
};

void postMetadata(const SharedRef& shared, std::vector<std::uint8_t> tag, double streamSeconds) {
  platform::RunLoop::main().postFromAnyThread([shared, tag = std::move(tag), streamSeconds]() mutable {
    if (shared->awaitingPlayer)
      shared->heldMetadata.emplace_back(std::move(tag), streamSeconds);
    else if (GstEngine* e = shared->engine)
      e->metadataArrived(std::move(tag), streamSeconds);
  });
}

void postFirstFrame(const SharedRef& shared) {
  platform::RunLoop::main().postFromAnyThread([shared] {
    if (GstEngine* e = shared->engine) e->firstFrameRendered();
  });
}

}  // namespace

std::unique_ptr<MediaEngine> makeGstEngine() { return std::make_unique<GstEngine>(); }

// ---- Pipelines made for the asset's key probe ---------------------------------------------------------

std::shared_ptr<GstPreparedPipeline> GstPreparedPipeline::make(const std::string& url) {
  auto shared = std::make_shared<Shared>();
  shared->awaitingPlayer = true;  // before any streaming thread runs
  AudioOutput output = MediaEngine::audioOutput();
  GstElement* pipeline = buildPipeline(shared, url);
  if (!pipeline) return nullptr;
  return std::make_shared<GstPreparedPipeline>(pipeline, shared, url, output);
}

GstPreparedPipeline::~GstPreparedPipeline() {
  if (!pipeline_) return;
  auto shared = std::static_pointer_cast<Shared>(state_);
  GstPipelineDisposer::shared().dispose(pipeline_, settled_, false, [shared] { return shared->lastDataAt.load(); });
}

void GstPreparedPipeline::noteMessage(GstMessage* message) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_TAG) noteAnnouncedBitrate(message, bitrates_);
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT && isUnansweredRequest(message))
    unanswered_.insert(GST_MESSAGE_SRC(message));
}

bool GstPreparedPipeline::usableFor(const std::string& url) const {
  // Another sound output than the one its sink was made for would play the item to the wrong place.
  return pipeline_ && prerolled_ && url == url_ && output_ == MediaEngine::audioOutput();
}

GstElement* GstPreparedPipeline::takePipeline() {
  GstElement* p = pipeline_;
  pipeline_ = nullptr;
  return p;
}

void noteAnnouncedBitrate(GstMessage* message, std::map<std::string, unsigned>& bitrates) {
  GstTagList* tags = nullptr;
  gst_message_parse_tag(message, &tags);
  guint bitrate = 0;
  if (gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &bitrate) || gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &bitrate))
    if (bitrate > 0) bitrates[GST_OBJECT_NAME(GST_MESSAGE_SRC(message))] = bitrate;
  gst_tag_list_unref(tags);
}

void startGst() {
  gst_init(nullptr, nullptr);
  preferLeanDecoders();
}

void loadGstPlugins() {
  // A clip from a file (the splash): the demuxer, parsers, decoders and what shows the pictures.
  std::vector<std::string> names{"playbin3", "qtdemux", "h264parse", "aacparse", "videoconvert", "videoscale", "appsink", "fakesink"};
  for (auto& decoder : preferredDecoders()) names.push_back(std::move(decoder));
  loadElements(names);
}

// What a stream adds: the HTTP source (and the TLS stack under it), the HLS demuxer and the transport streams.
void loadGstStreamingPlugins() { loadElements({"souphttpsrc", "hlsdemux2", "tsdemux"}); }

std::uint64_t decodedAudioBufferCount() { return decodedAudioBuffers.load(std::memory_order_relaxed); }

}  // namespace media
