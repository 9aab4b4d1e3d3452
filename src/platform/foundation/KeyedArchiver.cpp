/*
 * Turns records and plain values into a tree of nodes that is written as a binary property list,
 * and reads such trees back. On both sides fields_ is a stack whose last entry is the record at
 * hand: recordNode and decodeRecord push an entry, let the record's own code call back with its
 * keys, and pop it. Dates, nulls and dictionaries are wrapped in a one-key tag such as $date or
 * $dict. The first error sets failed_, which is not reset, so encodedData() and the root helpers
 * then give nothing.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace platform {

namespace {

constexpr const char* kArchiverKey = "$archiver";
constexpr const char* kArchiverName = "ZelvorKeyedArchive";
constexpr const char* kVersionKey = "$version";
constexpr std::int64_t kVersion = 1;
constexpr const char* kTopKey = "$top";
constexpr const char* kClassKey = "$class";
constexpr const char* kFieldsKey = "$fields";
constexpr const char* kDictKey = "$dict";
constexpr const char* kDateKey = "$date";
constexpr const char* kNullKey = "$null";

struct Registry {
  std::mutex mutex;
  std::map<std::string, KeyedUnarchiver::Factory> factories;
};
// Built on first use, so classes can be registered from static initialisers of other source files
// in whatever order those run.
Registry& registry() {
  static Registry r;
  return r;
}

// Hands out a copy, so the mutex is free again before the factory runs: a factory may decode
// nested records, which come back here, and std::mutex can't be locked twice by one thread.
KeyedUnarchiver::Factory factoryFor(const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.factories.find(name);
  return it == r.factories.end() ? KeyedUnarchiver::Factory() : it->second;
}

// The tag of a container node: a dictionary with exactly the given keys.
bool isTagged(const Value& node, const char* tag) {
  return node.is_object() && node.size() == 1 && node.contains(tag);
}

bool isRecord(const Value& node) {
  if (!node.is_object() || node.size() != 2) return false;
  const Value* c = find(node, kClassKey);
  const Value* f = find(node, kFieldsKey);
  return c && c->is_string() && f && f->is_object();
}

}  // namespace

// ---- Encoding -------------------------------------------------------------------------------------------

KeyedArchiver::KeyedArchiver() { fields_.push_back(Value::object()); }

// Writes into the innermost open record; a key used twice keeps the last value.
void KeyedArchiver::put(const std::string& key, Value node) { fields_.back()[key] = std::move(node); }

// Encodes one record as {$class, $fields}, where the encode calls made by encodeWithCoder fill the
// entry pushed for it. Cycles are found by address among the records still open, so a record
// shared by two siblings is no cycle: it is simply written twice. As the top level takes one
// entry, 64 records can nest; the 65th finds 65 entries and fails.
bool KeyedArchiver::recordNode(const Coding& object, Value& node) {
  if (std::find(inProgress_.begin(), inProgress_.end(), &object) != inProgress_.end() ||
      int(fields_.size()) > kMaxDepth) {
    failed_ = true;  // a record that contains itself, or nesting beyond the limit
    return false;
  }
  inProgress_.push_back(&object);
  fields_.push_back(Value::object());
  object.encodeWithCoder(*this);
  Value fields = std::move(fields_.back());
  fields_.pop_back();
  inProgress_.pop_back();
  if (failed_) return false;
  node = Value::object({{kClassKey, object.className()}, {kFieldsKey, std::move(fields)}});
  return true;
}

// Builds the node of a plain value, calling itself for the contents of containers. It doesn't set
// failed_; encodeValueForKey does that when this gives false.
bool KeyedArchiver::valueNode(const Value& v, int depth, Value& node) {
  if (depth > kMaxDepth) return false;
  switch (v.type()) {
    case Value::value_t::null:
      node = Value::object({{kNullKey, true}});
      return true;
    case Value::value_t::string:
    case Value::value_t::boolean:
    case Value::value_t::number_integer:
    case Value::value_t::number_float:
      node = v;
      return true;
    case Value::value_t::number_unsigned:
      // Integers are kept as signed 64-bit; one above 9223372036854775807 becomes a double and may
      // lose its low digits.
      if (v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        node = double(v.get<std::uint64_t>());
      } else {
        node = std::int64_t(v.get<std::uint64_t>());
      }
      return true;
    case Value::value_t::binary:
      // Dates too are held as binary values, so they are looked for first; otherwise a date would
      // be written as data.
      if (auto d = dateOf(v)) {
        node = Value::object({{kDateKey, *d}});
      } else {
        node = valueFromData(dataOf(v));
      }
      return true;
    case Value::value_t::array: {
      node = Value::array();
      for (const auto& e : v) {
        Value n;
        if (!valueNode(e, depth + 1, n)) return false;
        node.push_back(std::move(n));
      }
      return true;
    }
    case Value::value_t::object: {
      Value entries = Value::object();
      for (auto it = v.begin(); it != v.end(); ++it) {
        Value n;
        if (!valueNode(it.value(), depth + 1, n)) return false;
        entries[it.key()] = std::move(n);
      }
      // The wrapper keeps the caller's keys apart from the tags: {"$date": 5} becomes {"$dict":
      // {"$date": 5}} and reads back as a dictionary, not as a date.
      node = Value::object({{kDictKey, std::move(entries)}});
      return true;
    }
    default:
      return false;
  }
}

void KeyedArchiver::encodeObjectForKey(const std::shared_ptr<const Coding>& object, const std::string& key) {
  if (!object || failed_) return;
  Value node;
  if (recordNode(*object, node)) put(key, std::move(node));
}

void KeyedArchiver::encodeCodingArray(const std::vector<std::shared_ptr<const Coding>>& objects,
                                      const std::string& key) {
  if (failed_) return;
  Value list = Value::array();
  for (const auto& o : objects) {
    // Later objects move up: [a, null, b] is stored as two records.
    if (!o) continue;  // arrays hold objects only
    Value node;
    if (!recordNode(*o, node)) return;
    list.push_back(std::move(node));
  }
  put(key, std::move(list));
}

void KeyedArchiver::encodeCodingDictionary(
    const std::vector<std::pair<std::string, std::shared_ptr<const Coding>>>& objects, const std::string& key) {
  if (failed_) return;
  Value entries = Value::object();
  for (const auto& [k, o] : objects) {
    if (!o) continue;
    Value node;
    if (!recordNode(*o, node)) return;
    entries[k] = std::move(node);
  }
  put(key, Value::object({{kDictKey, std::move(entries)}}));
}

void KeyedArchiver::encodeValueForKey(const Value& value, const std::string& key) {
  if (value.is_null() || failed_) return;
  Value node;
  // Counting starts at the size of fields_, so nested records and containers share the one limit
  // of 64.
  if (!valueNode(value, int(fields_.size()), node)) {
    failed_ = true;
    return;
  }
  put(key, std::move(node));
}

// These setters don't look at failed_: what they add after a failure is dropped with the rest by
// encodedData().
void KeyedArchiver::encodeStringForKey(const std::string& value, const std::string& key) { put(key, value); }
void KeyedArchiver::encodeIntegerForKey(long value, const std::string& key) { put(key, std::int64_t(value)); }
void KeyedArchiver::encodeInt64ForKey(std::int64_t value, const std::string& key) { put(key, value); }
void KeyedArchiver::encodeBoolForKey(bool value, const std::string& key) { put(key, value); }
void KeyedArchiver::encodeDoubleForKey(double value, const std::string& key) { put(key, value); }
void KeyedArchiver::encodeDateForKey(Date value, const std::string& key) {
  put(key, Value::object({{kDateKey, value.secondsSince1970}}));
}
void KeyedArchiver::encodeDataForKey(const Bytes& value, const std::string& key) { put(key, valueFromData(value)); }

std::optional<Bytes> KeyedArchiver::encodedData() const {
  // More than one entry means a record is still being encoded, as when encodeWithCoder calls this.
  if (failed_ || fields_.size() != 1) return std::nullopt;
  Value archive = Value::object({{kArchiverKey, kArchiverName}, {kVersionKey, kVersion}, {kTopKey, fields_.front()}});
  return PropertyList::writeBinary(archive);
}

// A null object gives an archive with an empty $top, not nullopt; reading it finds no root.
std::optional<Bytes> KeyedArchiver::archivedDataWithRootObject(const std::shared_ptr<const Coding>& object) {
  KeyedArchiver a;
  a.encodeObjectForKey(object, kKeyedArchiveRootKey);
  return a.encodedData();
}

std::optional<Bytes> KeyedArchiver::archivedDataWithRootValue(const Value& value) {
  KeyedArchiver a;
  a.encodeValueForKey(value, kKeyedArchiveRootKey);
  return a.encodedData();
}

// ---- Decoding -------------------------------------------------------------------------------------------

void KeyedUnarchiver::registerClass(const std::string& className, Factory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories[className] = std::move(factory);
}

KeyedUnarchiver::KeyedUnarchiver(Value root, std::set<std::string> allowed)
    : root_(std::move(root)), allowed_(std::move(allowed)) {
  // Points into root_, which must therefore not be changed during decoding. initForReadingFromData
  // has checked that $top is there, so operator[] adds nothing.
  fields_.push_back(&root_[kTopKey]);
}

std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::initForReadingFromData(const Bytes& data,
                                                                         std::set<std::string> allowedClasses) {
  auto root = PropertyList::read(data);
  if (!root || !root->is_object()) return nullptr;
  const Value* archiver = find(*root, kArchiverKey);
  const Value* version = find(*root, kVersionKey);
  const Value* top = find(*root, kTopKey);
  if (!archiver || *archiver != kArchiverName || !version || !version->is_number_integer() ||
      version->get<std::int64_t>() != kVersion || !top || !top->is_object())
    return nullptr;
  return std::unique_ptr<KeyedUnarchiver>(new KeyedUnarchiver(std::move(*root), std::move(allowedClasses)));
}

// No classes are allowed as none are needed: decodePlain takes no records. An absent root and a
// failure both give nullopt.
std::optional<Value> KeyedUnarchiver::unarchivedValue(const Bytes& data) {
  auto u = initForReadingFromData(data, {});
  if (!u) return std::nullopt;
  auto v = u->decodeValueForKey(kKeyedArchiveRootKey);
  return u->failed() ? std::nullopt : v;
}

// After a failure every key reads as absent, so a factory can run to its end without checking each
// read; decodeRecord then drops what it made.
const Value* KeyedUnarchiver::node(const std::string& key) const {
  if (failed_) return nullptr;
  return find(*fields_.back(), key);
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const { return node(key) != nullptr; }

// Runs the registered factory with the record's $fields on top of the stack, so that its decode
// calls see that record's keys alone. The allow-list holds for nested records as well, since they
// too come through here. Fields the factory doesn't ask for are not looked at, so an extra field
// does not fail the decode.
std::shared_ptr<Coding> KeyedUnarchiver::decodeRecord(const Value& n) {
  if (!isRecord(n)) {
    failWithError();
    return nullptr;
  }
  const std::string name = n.at(kClassKey).get<std::string>();
  Factory factory = allowed_.count(name) ? factoryFor(name) : Factory();
  if (!factory || int(fields_.size()) > kMaxDepth) {
    failWithError();
    return nullptr;
  }
  fields_.push_back(&n.at(kFieldsKey));
  std::shared_ptr<Coding> object = factory(*this);
  fields_.pop_back();
  // The factory may have returned an object filled with defaults after a failed read.
  if (failed_) return nullptr;
  return object;
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeObjectForKey(const std::string& key) {
  const Value* n = node(key);
  return n ? decodeRecord(*n) : nullptr;
}

// One bad element fails the whole list; a stored list without elements gives an empty vector, not
// nullopt.
std::optional<std::vector<std::shared_ptr<Coding>>> KeyedUnarchiver::decodeCodingArray(const std::string& key) {
  const Value* n = node(key);
  if (!n) return std::nullopt;
  if (!n->is_array()) {
    failWithError();
    return std::nullopt;
  }
  std::vector<std::shared_ptr<Coding>> out;
  for (const auto& e : *n) {
    auto o = decodeRecord(e);
    if (failed_) return std::nullopt;
    // A factory may give nullptr without failing; such an element is left out.
    if (o) out.push_back(std::move(o));
  }
  return out;
}

std::optional<std::vector<std::pair<std::string, std::shared_ptr<Coding>>>> KeyedUnarchiver::decodeCodingDictionary(
    const std::string& key) {
  const Value* n = node(key);
  if (!n) return std::nullopt;
  if (!isTagged(*n, kDictKey) || !n->at(kDictKey).is_object()) {
    failWithError();
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::shared_ptr<Coding>>> out;
  const Value& entries = n->at(kDictKey);
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    auto o = decodeRecord(it.value());
    if (failed_) return std::nullopt;
    if (o) out.emplace_back(it.key(), std::move(o));
  }
  return out;
}

// The reverse of valueNode. A dictionary node must have one of the three tagged shapes; a bare
// {"a": 1} is refused, as plain dictionaries are stored under $dict.
bool KeyedUnarchiver::decodePlain(const Value& n, int depth, Value& out) {
  if (depth > kMaxDepth) return false;
  switch (n.type()) {
    case Value::value_t::string:
    case Value::value_t::boolean:
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
    case Value::value_t::binary:  // data (and dates of lists written by other tools)
      out = n;
      return true;
    case Value::value_t::array:
      out = Value::array();
      for (const auto& e : n) {
        Value v;
        if (!decodePlain(e, depth + 1, v)) return false;
        out.push_back(std::move(v));
      }
      return true;
    case Value::value_t::object:
      if (isTagged(n, kNullKey)) {
        out = nullptr;
        return true;
      }
      if (isTagged(n, kDateKey) && n.at(kDateKey).is_number()) {
        out = valueFromDate(n.at(kDateKey).get<double>());
        return true;
      }
      if (isTagged(n, kDictKey) && n.at(kDictKey).is_object()) {
        out = Value::object();
        const Value& entries = n.at(kDictKey);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
          Value v;
          if (!decodePlain(it.value(), depth + 1, v)) return false;
          out[it.key()] = std::move(v);
        }
        return true;
      }
      return false;  // records and unknown shapes are not plain values
    default:
      return false;
  }
}

std::optional<Value> KeyedUnarchiver::decodeValueForKey(const std::string& key) {
  const Value* n = node(key);
  if (!n) return std::nullopt;
  Value out;
  // Starts from the same depth as encodeValueForKey, so a value that could be encoded isn't
  // refused here for its nesting.
  if (!decodePlain(*n, int(fields_.size()), out)) {
    failWithError();
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> KeyedUnarchiver::decodeStringForKey(const std::string& key) {
  const Value* n = node(key);
  if (!n) return std::nullopt;
  if (!n->is_string()) {
    failWithError();
    return std::nullopt;
  }
  return n->get<std::string>();
}

// An absent key gives 0 without failing, while a floating-point node fails, even 3.0. Use
// containsValueForKey to tell an absent key from a stored 0.
std::int64_t KeyedUnarchiver::decodeInt64ForKey(const std::string& key) {
  const Value* n = node(key);
  if (!n) return 0;
  if (!n->is_number_integer()) {
    failWithError();
    return 0;
  }
  return n->get<std::int64_t>();
}

long KeyedUnarchiver::decodeIntegerForKey(const std::string& key) { return long(decodeInt64ForKey(key)); }

bool KeyedUnarchiver::decodeBoolForKey(const std::string& key) {
  const Value* n = node(key);
  if (!n) return false;
  if (!n->is_boolean()) {
    failWithError();
    return false;
  }
  return n->get<bool>();
}

double KeyedUnarchiver::decodeDoubleForKey(const std::string& key) {
  const Value* n = node(key);
  if (!n) return 0;
  if (!n->is_number()) {
    failWithError();
    return 0;
  }
  return n->get<double>();
}

std::optional<Date> KeyedUnarchiver::decodeDateForKey(const std::string& key) {
  const Value* n = node(key);
  if (!n) return std::nullopt;
  // The tagged form is what encodeDateForKey writes; the next check takes a date held directly as
  // a binary value.
  if (isTagged(*n, kDateKey) && n->at(kDateKey).is_number()) return Date{n->at(kDateKey).get<double>()};
  if (auto d = dateOf(*n)) return Date{*d};
  failWithError();
  return std::nullopt;
}

std::optional<Bytes> KeyedUnarchiver::decodeDataForKey(const std::string& key) {
  const Value* n = node(key);
  if (!n) return std::nullopt;
  if (!isData(*n)) {
    failWithError();
    return std::nullopt;
  }
  return dataOf(*n);
}

}  // namespace platform
