#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

namespace {

constexpr double kSeconds1970To2001 = 978307200.0;

// ---- Checks before the parser sees the bytes -------------------------------------------------------
//
// The property-list library expands every object reference of a binary list into its own copy and
// recurses once per nesting level of either format. A small hostile file could thus make it build an
// exponentially large tree (containers referencing one container many times) or overflow the stack
// (deep nesting). Both are refused here, before the library parses anything.

std::uint64_t readBigEndian(const std::uint8_t* p, unsigned n) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

class BinaryListCheck {
 public:
  BinaryListCheck(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}

  bool ok() {
    if (n_ < 8 + 1 + 32 || std::memcmp(d_, "bplist00", 8) != 0) return false;
    const std::uint8_t* t = d_ + n_ - 32;
    offSize_ = t[6];
    refSize_ = t[7];
    objects_ = readBigEndian(t + 8, 8);
    const std::uint64_t top = readBigEndian(t + 16, 8);
    table_ = readBigEndian(t + 24, 8);
    if (offSize_ < 1 || offSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    const std::uint64_t end = n_ - 32;
    if (objects_ == 0 || top >= objects_ || table_ < 9 || table_ > end) return false;
    if (objects_ > (end - table_) / offSize_) return false;
    return walk(top);
  }

 private:
  bool offsetOf(std::uint64_t index, std::uint64_t& off) const {
    off = readBigEndian(d_ + table_ + index * offSize_, offSize_);
    return off >= 8 && off < table_;
  }

  // The references of a container object (none for scalars); false when the object is malformed.
  bool references(std::uint64_t index, std::vector<std::uint64_t>& refs) const {
    refs.clear();
    std::uint64_t off;
    if (!offsetOf(index, off)) return false;
    const std::uint8_t marker = d_[off];
    const unsigned type = marker >> 4;
    if (type != 0xA && type != 0xC && type != 0xD) return true;
    std::uint64_t count = marker & 0xF;
    std::uint64_t pos = off + 1;
    if (count == 0xF) {
      if (pos >= table_) return false;
      const std::uint8_t intMarker = d_[pos];
      if ((intMarker >> 4) != 0x1 || (intMarker & 0xF) > 3) return false;
      const unsigned bytes = 1u << (intMarker & 0xF);
      if (pos + 1 + bytes > table_) return false;
      count = readBigEndian(d_ + pos + 1, bytes);
      pos += 1 + bytes;
    }
    const std::uint64_t total = type == 0xD ? count * 2 : count;
    if (count > table_ || total > (table_ - pos) / refSize_) return false;
    refs.reserve(total);
    for (std::uint64_t i = 0; i < total; ++i) {
      std::uint64_t r = readBigEndian(d_ + pos + i * refSize_, refSize_);
      if (r >= objects_) return false;
      // Dictionary keys must be text without NUL: the library aborts on keys it cannot measure.
      if (type == 0xD && i < count && !isKeyText(r)) return false;
      refs.push_back(r);
    }
    return true;
  }

  bool isKeyText(std::uint64_t index) const {
    std::uint64_t off;
    if (!offsetOf(index, off)) return false;
    const std::uint8_t marker = d_[off];
    const unsigned type = marker >> 4;
    if (type != 0x5 && type != 0x6) return false;
    std::uint64_t count = marker & 0xF;
    std::uint64_t pos = off + 1;
    if (count == 0xF) {
      if (pos >= table_) return false;
      const std::uint8_t intMarker = d_[pos];
      if ((intMarker >> 4) != 0x1 || (intMarker & 0xF) > 3) return false;
      const unsigned bytes = 1u << (intMarker & 0xF);
      if (pos + 1 + bytes > table_) return false;
      count = readBigEndian(d_ + pos + 1, bytes);
      pos += 1 + bytes;
    }
    const unsigned unit = type == 0x6 ? 2 : 1;
    if (count > (table_ - pos) / unit) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* c = d_ + pos + i * unit;
      if (c[0] == 0 && (unit == 1 || c[1] == 0)) return false;
    }
    return true;
  }

  // Depth-first walk without recursion: refuses cycles, excess depth and excess expanded size.
  bool walk(std::uint64_t top) {
    const std::uint64_t budget = 2 * std::uint64_t(n_) + 1024;
    std::vector<std::uint8_t> state(objects_, 0);  // 0 new, 1 on the path, 2 done
    std::vector<std::uint64_t> expanded(objects_, 0);
    std::vector<std::uint16_t> depth(objects_, 0);
    struct Frame {
      std::uint64_t index;
      std::vector<std::uint64_t> refs;
      std::size_t next = 0;
    };
    std::vector<Frame> stack;
    std::vector<std::uint64_t> refs;
    if (!references(top, refs)) return false;
    stack.push_back({top, refs});
    state[top] = 1;
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next < f.refs.size()) {
        const std::uint64_t child = f.refs[f.next++];
        if (state[child] == 1) return false;  // cycle
        if (state[child] == 0) {
          if (stack.size() >= std::size_t(PropertyList::kMaxDepth)) return false;
          if (!references(child, refs)) return false;
          state[child] = 1;
          stack.push_back({child, refs});
        }
        continue;
      }
      std::uint64_t size = 1;
      std::uint16_t d = 0;
      for (std::uint64_t r : f.refs) {
        size += expanded[r];
        if (size > budget) return false;
        d = std::max<std::uint16_t>(d, depth[r]);
      }
      if (d + 1 > PropertyList::kMaxDepth) return false;
      expanded[f.index] = size;
      depth[f.index] = std::uint16_t(d + 1);
      state[f.index] = 2;
      stack.pop_back();
    }
    return true;
  }

  const std::uint8_t* d_;
  std::size_t n_;
  unsigned offSize_ = 0, refSize_ = 0;
  std::uint64_t objects_ = 0, table_ = 0;
};

// Refuses NUL characters and nesting of arrays and dictionaries beyond the limit in XML text. Comments, CDATA sections,
// declarations and processing instructions are skipped so that text inside them cannot hide closings.
bool xmlTextAcceptable(const std::uint8_t* d, std::size_t n) {
  std::string_view s(reinterpret_cast<const char*>(d), n);
  // NUL, raw or as a character reference, would end up inside keys, which the library cannot measure.
  if (s.find('\0') != std::string_view::npos) return false;
  for (std::size_t at = s.find("&#"); at != std::string_view::npos; at = s.find("&#", at + 2)) {
    std::size_t i = at + 2;
    const bool hex = i < n && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    bool nonZero = false, digits = false;
    for (; i < n && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
      if (!hex && !std::isdigit(static_cast<unsigned char>(s[i]))) break;
      digits = true;
      nonZero = nonZero || s[i] != '0';
    }
    if (digits && !nonZero) return false;
  }
  int depth = 0;
  std::size_t i = 0;
  auto startsAt = [&](std::size_t at, std::string_view what) { return s.compare(at, what.size(), what) == 0; };
  auto skipTo = [&](std::size_t from, std::string_view end) {
    std::size_t e = s.find(end, from);
    return e == std::string_view::npos ? n : e + end.size();
  };
  while ((i = s.find('<', i)) != std::string_view::npos) {
    if (startsAt(i, "<!--")) {
      i = skipTo(i + 4, "-->");
    } else if (startsAt(i, "<![CDATA[")) {
      i = skipTo(i + 9, "]]>");
    } else if (startsAt(i, "<?") || startsAt(i, "<!")) {
      i = skipTo(i + 2, ">");
    } else {
      const bool closing = startsAt(i, "</");
      const std::size_t nameAt = i + (closing ? 2 : 1);
      const std::size_t close = s.find('>', nameAt);
      if (close == std::string_view::npos) return true;  // unterminated: the parser refuses it
      const bool selfClosing = close > nameAt && s[close - 1] == '/';
      if (closing) {
        depth = std::max(0, depth - 1);
      } else if (!selfClosing && ++depth > PropertyList::kMaxDepth + 2) {  // + <plist> and slack
        return false;
      }
      i = close + 1;
    }
  }
  return true;
}

// ---- plist_t <-> Value -------------------------------------------------------------------------------

// Text must be well-formed UTF-8 both ways: the library turns non-ASCII text into UTF-16 when writing,
// and malformed text would make a list that cannot be read back.
bool isUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

struct PlistDeleter {
  void operator()(plist_t p) const {
    if (p) plist_free(p);
  }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The library keeps a date as a double but hands it out as whole seconds truncated toward zero and the
// fraction's magnitude truncated to microseconds: a date before 2001 comes back with the fraction's sign
// lost (-99.75 s reads as -98.25 s) and a later one a microsecond short on every read. Its binary form
// carries the double itself (object marker 0x33, then eight big-endian bytes), so read that.
double dateSince2001(plist_t node) {
  char* bin = nullptr;
  std::uint32_t len = 0;
  plist_to_bin(node, &bin, &len);
  double seconds = 0;
  bool exact = false;
  if (bin && len >= 17 && static_cast<unsigned char>(bin[8]) == 0x33) {
    std::uint64_t bits = 0;
    for (int i = 9; i < 17; ++i) bits = (bits << 8) | static_cast<unsigned char>(bin[i]);
    std::memcpy(&seconds, &bits, sizeof seconds);
    exact = true;
  }
  if (bin) plist_to_bin_free(bin);
  if (exact) return seconds;
  std::int32_t sec = 0, usec = 0;
  plist_get_date_val(node, &sec, &usec);
  return double(sec) + (sec < 0 ? -1.0 : 1.0) * double(usec) / 1e6;
}

bool toValue(plist_t node, int depth, Value& out) {
  if (depth > PropertyList::kMaxDepth) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = b != 0;
      return true;
    }
    case PLIST_UINT: {
      std::uint64_t v = 0;
      plist_get_uint_val(node, &v);
      out = static_cast<std::int64_t>(v);  // the library keeps signed integers in two's complement
      return true;
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      out = v;
      return true;
    }
    case PLIST_STRING: {
      std::uint64_t len = 0;
      const char* p = plist_get_string_ptr(node, &len);
      out = p ? std::string(p, len) : std::string();
      return isUtf8(out.get_ref<const std::string&>());
    }
    case PLIST_DATA: {
      std::uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      out = valueFromData(p ? Bytes(p, p + len) : Bytes());
      return true;
    }
    case PLIST_DATE:
      out = valueFromDate(dateSince2001(node) + kSeconds1970To2001);
      return true;
    case PLIST_ARRAY: {
      out = Value::array();
      const std::uint32_t n = plist_array_get_size(node);
      for (std::uint32_t i = 0; i < n; ++i) {
        Value e;
        if (!toValue(plist_array_get_item(node, i), depth + 1, e)) return false;
        out.push_back(std::move(e));
      }
      return true;
    }
    case PLIST_DICT: {
      out = Value::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return false;
      bool ok = true;
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        Value e;
        if (!key || !isUtf8(key) || !toValue(item, depth + 1, e)) {
          std::free(key);
          ok = false;
          break;
        }
        out[std::string(key)] = std::move(e);
        std::free(key);
      }
      std::free(it);
      return ok;
    }
    default:
      return false;  // keys outside dictionaries, identifiers (UIDs), unknown kinds
  }
}

bool dateParts(double secondsSince1970, std::int32_t& sec, std::int32_t& usec) {
  const double since2001 = secondsSince1970 - kSeconds1970To2001;
  if (!std::isfinite(since2001)) return false;
  double whole = std::floor(since2001);
  double micro = std::round((since2001 - whole) * 1e6);
  if (micro >= 1e6) {
    whole += 1;
    micro -= 1e6;
  }
  if (whole < double(std::numeric_limits<std::int32_t>::min()) ||
      whole > double(std::numeric_limits<std::int32_t>::max()))
    return false;
  sec = std::int32_t(whole);
  usec = std::int32_t(micro);
  return true;
}

plist_t fromValue(const Value& v, int depth) {
  if (depth > PropertyList::kMaxDepth) return nullptr;
  switch (v.type()) {
    case Value::value_t::boolean:
      return plist_new_bool(v.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer:
      return plist_new_uint(static_cast<std::uint64_t>(v.get<std::int64_t>()));
    case Value::value_t::number_unsigned: {
      const std::uint64_t u = v.get<std::uint64_t>();
      if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return plist_new_real(double(u));
      return plist_new_uint(u);
    }
    case Value::value_t::number_float:
      return plist_new_real(v.get<double>());
    case Value::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      // The library measures strings with strlen; text with NUL bytes would be cut short.
      if (s.find('\0') != std::string::npos || !isUtf8(s)) return nullptr;
      return plist_new_string(s.c_str());
    }
    case Value::value_t::binary: {
      if (auto d = dateOf(v)) {
        std::int32_t sec, usec;
        if (!dateParts(*d, sec, usec)) return nullptr;
        return plist_new_date(sec, usec);
      }
      const auto& b = v.get_binary();
      return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case Value::value_t::array: {
      PlistPtr arr(plist_new_array());
      for (const auto& e : v) {
        plist_t item = fromValue(e, depth + 1);
        if (!item) return nullptr;
        plist_array_append_item(arr.get(), item);
      }
      return arr.release();
    }
    case Value::value_t::object: {
      PlistPtr dict(plist_new_dict());
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key().find('\0') != std::string::npos || !isUtf8(it.key())) return nullptr;
        plist_t item = fromValue(it.value(), depth + 1);
        if (!item) return nullptr;
        plist_dict_set_item(dict.get(), it.key().c_str(), item);
      }
      return dict.release();
    }
    default:
      return nullptr;  // null and discarded values have no property-list kind
  }
}

}  // namespace

std::optional<Value> PropertyList::read(const std::uint8_t* data, std::size_t size) {
  if (!data || size == 0 || size > kMaxBytes) return std::nullopt;
  const bool binary = size >= 8 && std::memcmp(data, "bplist", 6) == 0;
  if (binary) {
    if (!BinaryListCheck(data, size).ok()) return std::nullopt;
  } else if (!xmlTextAcceptable(data, size)) {
    return std::nullopt;
  }
  plist_t raw = nullptr;
  if (binary) {
    plist_from_bin(reinterpret_cast<const char*>(data), std::uint32_t(size), &raw);
  } else {
    plist_from_xml(reinterpret_cast<const char*>(data), std::uint32_t(size), &raw);
  }
  PlistPtr root(raw);
  if (!root) return std::nullopt;
  Value out;
  if (!toValue(root.get(), 0, out)) return std::nullopt;
  return out;
}

std::optional<Bytes> PropertyList::writeBinary(const Value& value) {
  PlistPtr root(fromValue(value, 0));
  if (!root) return std::nullopt;
  char* out = nullptr;
  std::uint32_t len = 0;
  plist_to_bin(root.get(), &out, &len);
  if (!out) return std::nullopt;
  Bytes bytes(out, out + len);
  plist_to_bin_free(out);
  return bytes;
}

std::optional<std::string> PropertyList::writeXml(const Value& value) {
  PlistPtr root(fromValue(value, 0));
  if (!root) return std::nullopt;
  char* out = nullptr;
  std::uint32_t len = 0;
  plist_to_xml(root.get(), &out, &len);
  if (!out) return std::nullopt;
  std::string text(out, len);
  plist_to_xml_free(out);
  return text;
}

bool PropertyList::isRepresentable(const Value& value) {
  PlistPtr root(fromValue(value, 0));
  return root != nullptr;
}

}  // namespace platform
