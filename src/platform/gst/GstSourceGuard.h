#pragma once
// Keeps media from the web from reaching local files (MediaAddressPolicy) inside a GStreamer pipeline.
// Part of the GStreamer backend; the application never includes it.
//
// Two ways lead from a remote playlist to another address, and both are watched:
// - the HLS demuxer reads the playlist the pipeline's source downloaded (through its sink pad), and then
//   fetches what it names: segments, variant and rendition playlists, keys, init sections. The playlist is
//   read as it passes; one naming an address that may not be opened never reaches the demuxer (its end is
//   held back, and the demuxer acts only at the end of a playlist) and fails the pipeline;
// - a demuxer that fetches through source elements (GStreamer's older demuxers, and any element made from
//   a URI inside the pipeline): such an element whose address may not be opened is never started (its
//   state is locked) and fails the pipeline.
// On 1.22 the HLS demuxer of playbin3 fetches everything else itself over HTTP and cannot open anything
// but http and https; an address of another scheme in a playlist it fetched itself (a variant playlist, a
// live playlist's later versions) stops its stream without an error.
//
// Either refusal is an error message of the refusing element in errorDomain(), so the pipeline's owner
// fails as for any other error.

#include <gst/gst.h>

#include <string>

namespace media {

class GstSourceGuard {
 public:
  // Watches `pipeline` (not yet started) for the rest of its life, for media loaded from `url`; nothing
  // to watch unless `url` is remote.
  static void attach(GstElement* pipeline, const std::string& url);
  static GQuark errorDomain();
};

}  // namespace media
