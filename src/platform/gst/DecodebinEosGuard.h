#pragma once
// Keeps GStreamer 1.22's decodebin3 from crashing on its own stop. Part of the GStreamer backend; the
// application never includes it.
//
// decodebin3 keeps one record per input stream. When one input has passed its first buffer (or a gap),
// it drops the record of every input of the same collection that has already ended; an input fed
// without a parser (an identity element, as for the already-parsed streams of the HLS demuxer or an
// ADTS stream) keeps its element, and the stop that follows looks the record up and uses it unchecked:
// a crash on the thread that stops the pipeline. It happens whenever one input ends before another one
// has passed its first buffer, which rapid starts and releases make common.
//
// The guard watches decodebin3's sink pads and holds back such an end of stream while another started
// input has not yet passed its first buffer through decodebin3. The held ends go through as soon as
// every started input is past its first buffer (on the next item any input carries) or ended, so a
// sink still prerolls on them and the item still ends. A flush or a new stream on the input drops what
// it held; a stop discards it.

#include <gst/gst.h>

namespace media {

class DecodebinEosGuard {
 public:
  // Watches `decodebin` (a decodebin3) for the rest of its life; any other element is left alone.
  static void attach(GstElement* decodebin);
};

}  // namespace media
