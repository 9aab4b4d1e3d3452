// Serving a short loop of transport-stream segments as an endless live stream. Each served segment is a
// copy of a loop segment with:
// - every PTS, DTS and PCR moved by a whole number of segment durations, so that time runs on across the
//   loop point and the stream needs no discontinuity;
// - every continuity counter renumbered as if all earlier segments had been sent before it, so that a
//   demuxer sees one unbroken stream;
// - one PES packet of ID3 timed metadata (stream type 0x15 on PID 0x102, announced in the PMT with the
//   metadata descriptors HLS timed metadata uses) placed just before the first picture.

#include "backend/LiveStream.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace backend {

namespace {

constexpr size_t kPacket = 188;
constexpr uint64_t kWrap = uint64_t(1) << 33;  // PTS, DTS and PCR bases count modulo 2^33

int pidOf(const uint8_t* p) { return ((p[1] & 0x1F) << 8) | p[2]; }
bool startsUnit(const uint8_t* p) { return (p[1] & 0x40) != 0; }
bool hasPayload(const uint8_t* p) { return (p[3] & 0x10) != 0; }
bool hasAdaptation(const uint8_t* p) { return (p[3] & 0x20) != 0; }

// Offset of the payload in the packet, or 0 when there is none.
size_t payloadOffset(const uint8_t* p) {
  if (!hasPayload(p)) return 0;
  size_t off = 4;
  if (hasAdaptation(p)) off += 1 + p[4];
  return off < kPacket ? off : 0;
}

uint64_t readTimestamp(const uint8_t* b) {
  return (uint64_t((b[0] >> 1) & 7) << 30) | (uint64_t(b[1]) << 22) | (uint64_t(b[2] >> 1) << 15) |
         (uint64_t(b[3]) << 7) | (b[4] >> 1);
}

// Keeps the 4-bit prefix of the field and its marker bits.
void writeTimestamp(uint8_t* b, uint64_t t) {
  b[0] = uint8_t((b[0] & 0xF0) | ((t >> 29) & 0x0E) | 1);
  b[1] = uint8_t(t >> 22);
  b[2] = uint8_t(((t >> 14) & 0xFE) | 1);
  b[3] = uint8_t(t >> 7);
  b[4] = uint8_t(((t << 1) & 0xFE) | 1);
}

uint32_t crc32Mpeg(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= uint32_t(data[i]) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
  }
  return crc;
}

// The PES header of a packet that starts one: the offset of its PTS and DTS fields (0 when absent).
struct PesTimes {
  size_t pts = 0, dts = 0;
};
PesTimes pesTimes(const uint8_t* p) {
  PesTimes t;
  size_t off = payloadOffset(p);
  if (!off || !startsUnit(p) || off + 9 > kPacket) return t;
  const uint8_t* pes = p + off;
  if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return t;
  uint8_t flags = pes[7] >> 6;
  if ((flags & 2) && off + 14 <= kPacket) t.pts = off + 9;
  if (flags == 3 && off + 19 <= kPacket) t.dts = off + 14;
  return t;
}

const uint8_t kMetadataPointer[] = {0x25, 15, 0xFF, 0xFF, 'I', 'D', '3', ' ', 0xFF, 'I', 'D', '3', ' ', 0x00, 0x1F};
const uint8_t kMetadataDescriptor[] = {0x26, 13, 0xFF, 0xFF, 'I', 'D', '3', ' ', 0xFF, 'I', 'D', '3', ' ', 0x00, 0x0F};

// Adds the ID3 stream to a PMT packet (a whole section in one packet); finds the video PID on the way.
// False when the packet is not such a PMT.
bool announceMetadata(uint8_t* p, int* videoPid, std::string* error) {
  size_t off = payloadOffset(p);
  if (!off || !startsUnit(p)) return false;
  size_t start = off + 1 + p[off];
  if (start + 12 > kPacket || p[start] != 0x02) return false;
  size_t length = ((p[start + 1] & 0x0F) << 8) | p[start + 2];
  if (start + 3 + length > kPacket || length < 13) {
    *error = "the PMT does not fit one packet";
    return false;
  }
  // program_number .. end of the stream loop, without the CRC.
  std::vector<uint8_t> body(p + start + 3, p + start + 3 + length - 4);
  uint16_t program = uint16_t((body[0] << 8) | body[1]);
  size_t infoLength = ((body[7] & 0x0F) << 8) | body[8];
  if (9 + infoLength > body.size()) return false;
  for (size_t i = 9 + infoLength; i + 5 <= body.size();) {
    int pid = ((body[i + 1] & 0x1F) << 8) | body[i + 2];
    size_t esLength = ((body[i + 3] & 0x0F) << 8) | body[i + 4];
    if (body[i] == 0x1B && *videoPid < 0) *videoPid = pid;
    if (pid == LiveStream::kId3Pid) {
      *error = "the segments already use the metadata PID";
      return false;
    }
    i += 5 + esLength;
  }
  std::vector<uint8_t> pointer(std::begin(kMetadataPointer), std::end(kMetadataPointer));
  pointer.push_back(uint8_t(program >> 8));
  pointer.push_back(uint8_t(program));
  size_t newInfo = infoLength + pointer.size();
  body[7] = uint8_t((body[7] & 0xF0) | (newInfo >> 8));
  body[8] = uint8_t(newInfo);
  body.insert(body.begin() + long(9 + infoLength), pointer.begin(), pointer.end());
  const uint8_t es[] = {0x15, uint8_t(0xE0 | (LiveStream::kId3Pid >> 8)), uint8_t(LiveStream::kId3Pid & 0xFF), 0xF0,
                        uint8_t(sizeof(kMetadataDescriptor))};
  body.insert(body.end(), std::begin(es), std::end(es));
  body.insert(body.end(), std::begin(kMetadataDescriptor), std::end(kMetadataDescriptor));
  size_t newLength = body.size() + 4;
  std::vector<uint8_t> section{0x02, uint8_t(0xB0 | (newLength >> 8)), uint8_t(newLength)};
  section.insert(section.end(), body.begin(), body.end());
  uint32_t crc = crc32Mpeg(section.data(), section.size());
  for (int s = 24; s >= 0; s -= 8) section.push_back(uint8_t(crc >> s));
  if (start + section.size() > kPacket) {
    *error = "the PMT with the metadata stream does not fit one packet";
    return false;
  }
  std::memcpy(p + start, section.data(), section.size());
  std::memset(p + start + section.size(), 0xFF, kPacket - start - section.size());
  return true;
}

void syncsafe(std::string& out, size_t n) {
  for (int s = 21; s >= 0; s -= 7) out += char((n >> s) & 0x7F);
}

// One TS packet on the metadata PID holding a PES with an ID3v2.4 tag: a TXXX frame (UTF-8, empty
// description) whose value is `value`, timed at `pts`.
std::string metadataPacket(const std::string& value, uint64_t pts, int cc) {
  std::string txxx = std::string("\x03", 1) + std::string(1, '\0') + value;
  std::string tag = "ID3\x04";
  tag += std::string(2, '\0');
  syncsafe(tag, 10 + txxx.size());
  tag += "TXXX";
  syncsafe(tag, txxx.size());
  tag += std::string(2, '\0');
  tag += txxx;

  std::string pes("\x00\x00\x01\xBD", 4);
  size_t pesLength = 3 + 5 + tag.size();
  pes += char(pesLength >> 8);
  pes += char(pesLength & 0xFF);
  pes += "\x84\x80\x05";
  uint8_t stamp[5] = {0x20, 0, 0, 0, 0};
  writeTimestamp(stamp, pts);
  pes.append(reinterpret_cast<const char*>(stamp), 5);
  pes += tag;

  std::string packet;
  packet += char(0x47);
  packet += char(0x40 | (LiveStream::kId3Pid >> 8));
  packet += char(LiveStream::kId3Pid & 0xFF);
  size_t stuffing = 184 - pes.size();  // the caller keeps the value short enough for one packet
  if (stuffing == 0) {
    packet += char(0x10 | cc);
  } else {
    packet += char(0x30 | cc);
    packet += char(stuffing - 1);
    if (stuffing > 1) {
      packet += char(0x00);
      packet += std::string(stuffing - 2, '\xFF');
    }
  }
  packet += pes;
  return packet;
}

}  // namespace

std::optional<LiveStream> LiveStream::load(const std::string& dir, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::ifstream list(dir + "/index.m3u8");
  if (!list) {
    *error = "no " + dir + "/index.m3u8";
    return std::nullopt;
  }
  LiveStream stream;
  std::vector<std::pair<double, std::string>> entries;
  std::string line;
  double duration = -1;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#EXTINF:", 0) == 0) {
      duration = std::atof(line.c_str() + 8);
    } else if (!line.empty() && line[0] != '#' && duration > 0) {
      entries.push_back({duration, line});
      duration = -1;
    }
  }
  if (entries.empty()) {
    *error = "the loop playlist names no segment";
    return std::nullopt;
  }
  stream.segmentSeconds_ = entries[0].first;
  for (const auto& [seconds, name] : entries) {
    if (std::fabs(seconds - stream.segmentSeconds_) > 0.0005) {
      *error = "the loop's segments differ in duration";
      return std::nullopt;
    }
    if (name.find('/') != std::string::npos) {
      *error = "the loop playlist names a segment outside its folder";
      return std::nullopt;
    }
  }

  std::map<int, long long> running;
  for (const auto& entry : entries) {
    std::ifstream in(dir + "/" + entry.second, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    Segment seg;
    seg.bytes = bytes.str();
    if (!in || seg.bytes.empty() || seg.bytes.size() % kPacket != 0) {
      *error = "segment " + entry.second + " is missing or not whole transport-stream packets";
      return std::nullopt;
    }
    seg.before = running;
    bool firstSeen = false;
    for (size_t at = 0; at < seg.bytes.size(); at += kPacket) {
      auto* p = reinterpret_cast<uint8_t*>(seg.bytes.data() + at);
      if (p[0] != 0x47) {
        *error = "segment " + entry.second + " has a packet without its sync byte";
        return std::nullopt;
      }
      int pid = pidOf(p);
      if (pid == 0 && stream.pmtPid_ < 0 && startsUnit(p)) {
        // The PAT: the PID of its first program's PMT.
        size_t off = payloadOffset(p);
        size_t start = off ? off + 1 + p[off] : kPacket;
        size_t end = start + 3 <= kPacket ? start + 3 + (((p[start + 1] & 0x0F) << 8) | p[start + 2]) - 4 : 0;
        for (size_t i = start + 8; i + 4 <= end && i + 4 <= kPacket; i += 4) {
          if (((p[i] << 8) | p[i + 1]) != 0) {
            stream.pmtPid_ = ((p[i + 2] & 0x1F) << 8) | p[i + 3];
            break;
          }
        }
      } else if (pid == stream.pmtPid_ && startsUnit(p)) {
        if (!announceMetadata(p, &stream.videoPid_, error)) {
          if (error->empty()) *error = "segment " + entry.second + " has an unreadable PMT";
          return std::nullopt;
        }
      } else if (pid == stream.videoPid_ && !firstSeen) {
        PesTimes t = pesTimes(p);
        if (t.pts) {
          seg.firstPicture = readTimestamp(p + t.pts);
          firstSeen = true;
        }
      }
      if (hasPayload(p)) ++running[pid];
    }
    if (!firstSeen) {
      *error = "segment " + entry.second + " has no picture";
      return std::nullopt;
    }
    stream.segments_.push_back(std::move(seg));
  }
  stream.loopPackets_ = running;
  // Each segment must start where the one before it ends, or the loop would not run on evenly.
  const uint64_t step = uint64_t(std::llround(stream.segmentSeconds_ * 90000));
  for (size_t k = 0; k < stream.segments_.size(); ++k) {
    uint64_t expected = stream.segments_[0].firstPicture + k * step;
    uint64_t got = stream.segments_[k].firstPicture;
    if ((got > expected ? got - expected : expected - got) > 90) {
      *error = "the loop's segments do not start at whole segment durations";
      return std::nullopt;
    }
  }
  return stream;
}

uint64_t LiveStream::firstPictureTime(long long sequence) const {
  const uint64_t step = uint64_t(std::llround(segmentSeconds_ * 90000));
  return (segments_[0].firstPicture + uint64_t(sequence % (long long)kWrap) * step) % kWrap;
}

std::string LiveStream::segment(long long sequence, const std::string& value) const {
  const long long length = static_cast<long long>(segments_.size());
  const Segment& seg = segments_[size_t(sequence % length)];
  const long long loops = sequence / length;
  const uint64_t step = uint64_t(std::llround(segmentSeconds_ * 90000));
  // Moves every time of this loop segment to its place in the endless stream.
  const uint64_t shift = (uint64_t(loops % (long long)kWrap) * ((uint64_t(length) * step) % kWrap)) % kWrap;

  std::map<int, long long> counter;
  for (const auto& [pid, total] : loopPackets_) {
    auto before = seg.before.find(pid);
    counter[pid] = (before == seg.before.end() ? 0 : before->second) + (loops % 16) * (total % 16);
  }

  std::string out;
  out.reserve(seg.bytes.size() + kPacket);
  bool metadataWritten = false;
  for (size_t at = 0; at < seg.bytes.size(); at += kPacket) {
    uint8_t p[kPacket];
    std::memcpy(p, seg.bytes.data() + at, kPacket);
    int pid = pidOf(p);
    if (!metadataWritten && pid == videoPid_ && pesTimes(p).pts) {
      out += metadataPacket(value, firstPictureTime(sequence), int(sequence % 16));
      metadataWritten = true;
    }
    if (hasPayload(p)) p[3] = uint8_t((p[3] & 0xF0) | (counter[pid]++ & 0x0F));
    if (hasAdaptation(p) && p[4] >= 7 && (p[5] & 0x10)) {  // PCR: 33-bit base, 6 reserved bits, 9-bit extension
      uint64_t base = (uint64_t(p[6]) << 25) | (uint64_t(p[7]) << 17) | (uint64_t(p[8]) << 9) | (uint64_t(p[9]) << 1) |
                      (p[10] >> 7);
      base = (base + shift) % kWrap;
      p[6] = uint8_t(base >> 25);
      p[7] = uint8_t(base >> 17);
      p[8] = uint8_t(base >> 9);
      p[9] = uint8_t(base >> 1);
      p[10] = uint8_t((p[10] & 0x7F) | ((base & 1) << 7));
    }
    if (pid != 0 && pid != pmtPid_) {
      PesTimes t = pesTimes(p);
      if (t.pts) writeTimestamp(p + t.pts, (readTimestamp(p + t.pts) + shift) % kWrap);
      if (t.dts) writeTimestamp(p + t.dts, (readTimestamp(p + t.dts) + shift) % kWrap);
    }
    out.append(reinterpret_cast<const char*>(p), kPacket);
  }
  return out;
}

}  // namespace backend
