/*
 * Turns a Message into one length-prefixed protobuf frame and cuts a received byte stream back
 * into Messages. encodeFrame() serialises the body first, because the length in front depends on
 * it. Incoming bytes stay in the reader's buffer until next() finds a whole frame, which it
 * removes, so a caller repeats next() until it asks for more.
 */
#include "platform/cast/CastFrame.h"

#include "CastMessage.pb.h"

namespace cast {

std::string encodeFrame(const Message& message) {
  zelvor::cast::wire::CastMessage m;
  m.set_protocol_version(zelvor::cast::wire::CastMessage::CASTV2_1_0);
  m.set_source_id(message.sourceId);
  m.set_destination_id(message.destinationId);
  m.set_namespace_(message.nameSpace);
  if (message.binary) {
    m.set_payload_type(zelvor::cast::wire::CastMessage::BINARY);
    m.set_payload_binary(message.payload);
  } else {
    m.set_payload_type(zelvor::cast::wire::CastMessage::STRING);
    m.set_payload_utf8(message.payload);
  }
  std::string body;
  if (!m.SerializeToString(&body) || body.size() > kMaxFrameBytes) return {};
  std::string frame(4, '\0');
  const auto n = static_cast<std::uint32_t>(body.size());
  // Shifts give the same byte order on every host: a body of 300 bytes is announced as 00 00 01
  // 2c.
  frame[0] = static_cast<char>((n >> 24) & 0xff);
  frame[1] = static_cast<char>((n >> 16) & 0xff);
  frame[2] = static_cast<char>((n >> 8) & 0xff);
  frame[3] = static_cast<char>(n & 0xff);
  return frame + body;
}

FrameReader::Status FrameReader::next(Message& out) {
  // Later calls answer Malformed even if the first refusal was TooLarge, so the caller must act on
  // the first one.
  if (failed_) return Status::Malformed;
  if (buffer_.size() < 4) return Status::NeedMore;
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data());
  const std::uint32_t n = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
  // Refused on the length alone, before any of it is buffered.
  if (n > max_) {
    failed_ = true;
    return Status::TooLarge;
  }
  if (buffer_.size() < 4 + std::size_t(n)) return Status::NeedMore;
  zelvor::cast::wire::CastMessage m;
  const bool ok = m.ParseFromArray(buffer_.data() + 4, static_cast<int>(n));
  buffer_.erase(0, 4 + std::size_t(n));
  if (!ok) {
    failed_ = true;
    return Status::Malformed;
  }
  out.sourceId = m.source_id();
  out.destinationId = m.destination_id();
  out.nameSpace = m.namespace_();
  out.binary = m.payload_type() == zelvor::cast::wire::CastMessage::BINARY;
  out.payload = out.binary ? m.payload_binary() : m.payload_utf8();
  return Status::Message;
}

}  // namespace cast
