#pragma once
// The picture and sound of the live channel: a loop of pre-made transport-stream segments served as one
// endless stream, with timed ID3 metadata written into each segment as it is served.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace backend {

class LiveStream {
 public:
  static constexpr int kId3Pid = 0x102;

  // Reads <dir>/index.m3u8 and its segments (all of one duration, each starting on a key frame, one
  // program with its PMT in a single packet). nullopt, with the reason in *error, when they are unusable.
  static std::optional<LiveStream> load(const std::string& dir, std::string* error);

  double segmentSeconds() const { return segmentSeconds_; }
  size_t loopLength() const { return segments_.size(); }

  // Segment `sequence` (>= 0) of the endless stream: loop segment sequence % loopLength(), its
  // timestamps moved so that the stream runs on without a break (presentation time = sequence x
  // segmentSeconds() + the loop's own start, modulo 2^33), its continuity counters carried on, and one
  // ID3 tag, a TXXX frame with `value`, timed at the segment's first picture.
  std::string segment(long long sequence, const std::string& value) const;

  // The 90 kHz presentation time of the first picture of segment `sequence` (modulo 2^33).
  uint64_t firstPictureTime(long long sequence) const;

 private:
  struct Segment {
    std::string bytes;                  // whole 188-byte packets, PMT already announcing the ID3 stream
    std::map<int, long long> before;    // payload packets of each PID in the loop before this segment
    uint64_t firstPicture = 0;          // presentation time of its first picture, as made
  };
  std::vector<Segment> segments_;
  std::map<int, long long> loopPackets_;  // payload packets of each PID in the whole loop
  double segmentSeconds_ = 0;
  int videoPid_ = -1;
  int pmtPid_ = -1;
};

}  // namespace backend
