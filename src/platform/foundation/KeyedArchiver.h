#pragma once
// Keyed coding of records (and of plain values) into a binary property list, and back.
//
// A record class implements Coding and registers a factory for decoding:
//
//   class TileDataModel : public platform::Coding {
//    public:
//     std::string className() const override { return "TileDataModel"; }
//     void encodeWithCoder(platform::KeyedArchiver& c) const override {
//       c.encodeIntegerForKey(accessLevel_, "accessLevel");
//       c.encodeObjectArrayForKey(images_, "images");
//     }
//     static std::shared_ptr<TileDataModel> initWithCoder(platform::KeyedUnarchiver& c) {
//       auto t = std::make_shared<TileDataModel>();
//       t->accessLevel_ = c.decodeIntegerForKey("accessLevel");
//       t->images_ = c.decodeObjectArrayOfClassForKey<ImageDataModel>("images").value_or({});
//       return t;
//     }
//   };
//   platform::KeyedUnarchiver::registerClass<TileDataModel>("TileDataModel");
//
// Decoding takes an allow-list of class names. Damaged data, unknown or disallowed classes, a value of
// the wrong kind under a key and excess nesting make the whole decode give nil (nullptr / nullopt);
// a missing key reads as none, 0 or NO. The format is described in docs/keyed-archive-format.md; it is
// stable: stored settings, favourites and the shared device record depend on it.

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class KeyedArchiver;
class KeyedUnarchiver;

class Coding {
 public:
  virtual ~Coding() = default;
  // The name written into the archive; decoding looks the factory up by it.
  virtual std::string className() const = 0;
  virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

// The archive key under which the static helpers keep the root object.
inline constexpr const char* kKeyedArchiveRootKey = "root";

class KeyedArchiver {
 public:
  static constexpr int kMaxDepth = 64;  // nested records and containers

  KeyedArchiver();

  // A null object (or a null value) writes nothing: the key then reads as none.
  void encodeObjectForKey(const std::shared_ptr<const Coding>& object, const std::string& key);
  template <typename T>
  void encodeObjectArrayForKey(const std::vector<std::shared_ptr<T>>& objects, const std::string& key) {
    std::vector<std::shared_ptr<const Coding>> list(objects.begin(), objects.end());
    encodeCodingArray(list, key);
  }
  // Any range of (text, shared_ptr<record>) pairs: std::map, std::vector<std::pair<...>>, ...
  template <typename Map>
  void encodeObjectDictionaryForKey(const Map& objects, const std::string& key) {
    std::vector<std::pair<std::string, std::shared_ptr<const Coding>>> list;
    for (const auto& [k, v] : objects) list.emplace_back(k, v);
    encodeCodingDictionary(list, key);
  }
  // Plain values: text, numbers, booleans, dates, data, arrays and dictionaries of them (null inside
  // containers included).
  void encodeValueForKey(const Value& value, const std::string& key);
  void encodeStringForKey(const std::string& value, const std::string& key);
  void encodeIntegerForKey(long value, const std::string& key);
  void encodeInt64ForKey(std::int64_t value, const std::string& key);
  void encodeBoolForKey(bool value, const std::string& key);
  void encodeDoubleForKey(double value, const std::string& key);
  void encodeDateForKey(Date value, const std::string& key);
  void encodeDataForKey(const Bytes& value, const std::string& key);

  // The archive; nullopt when encoding failed (a record graph with a cycle, excess nesting).
  std::optional<Bytes> encodedData() const;

  static std::optional<Bytes> archivedDataWithRootObject(const std::shared_ptr<const Coding>& object);
  static std::optional<Bytes> archivedDataWithRootValue(const Value& value);
  template <typename T>
  static std::optional<Bytes> archivedDataWithRootObjectArray(const std::vector<std::shared_ptr<T>>& objects) {
    KeyedArchiver a;
    a.encodeObjectArrayForKey(objects, kKeyedArchiveRootKey);
    return a.encodedData();
  }
  template <typename Map>
  static std::optional<Bytes> archivedDataWithRootObjectDictionary(const Map& objects) {
    KeyedArchiver a;
    a.encodeObjectDictionaryForKey(objects, kKeyedArchiveRootKey);
    return a.encodedData();
  }

 private:
  void encodeCodingArray(const std::vector<std::shared_ptr<const Coding>>& objects, const std::string& key);
  void encodeCodingDictionary(const std::vector<std::pair<std::string, std::shared_ptr<const Coding>>>& objects,
                              const std::string& key);
  bool recordNode(const Coding& object, Value& node);
  bool valueNode(const Value& value, int depth, Value& node);
  void put(const std::string& key, Value node);

  std::vector<Value> fields_;  // the field dictionary of every record being encoded, innermost last
  std::vector<const Coding*> inProgress_;
  bool failed_ = false;
};

class KeyedUnarchiver {
 public:
  static constexpr int kMaxDepth = KeyedArchiver::kMaxDepth;
  using Factory = std::function<std::shared_ptr<Coding>(KeyedUnarchiver&)>;

  // Registers how a class is decoded (once per class, at start-up or before first use).
  static void registerClass(const std::string& className, Factory factory);
  template <typename T>
  static void registerClass(const std::string& className) {
    registerClass(className, [](KeyedUnarchiver& u) -> std::shared_ptr<Coding> { return T::initWithCoder(u); });
  }

  // An unarchiver over the archive's top level; nullptr when the data is not an archive.
  static std::unique_ptr<KeyedUnarchiver> initForReadingFromData(const Bytes& data,
                                                                  std::set<std::string> allowedClasses);

  // Root helpers: the object under kKeyedArchiveRootKey, or nil when it is absent or anything failed.
  template <typename T>
  static std::shared_ptr<T> unarchivedObjectOfClass(const Bytes& data, std::set<std::string> allowedClasses) {
    auto u = initForReadingFromData(data, std::move(allowedClasses));
    if (!u) return nullptr;
    auto object = u->decodeObjectOfClassForKey<T>(kKeyedArchiveRootKey);
    return u->failed() ? nullptr : object;
  }
  template <typename T>
  static std::optional<std::vector<std::shared_ptr<T>>> unarchivedObjectArrayOfClass(
      const Bytes& data, std::set<std::string> allowedClasses) {
    auto u = initForReadingFromData(data, std::move(allowedClasses));
    if (!u) return std::nullopt;
    auto list = u->decodeObjectArrayOfClassForKey<T>(kKeyedArchiveRootKey);
    return u->failed() ? std::nullopt : list;
  }
  template <typename T>
  static std::optional<std::vector<std::pair<std::string, std::shared_ptr<T>>>> unarchivedObjectDictionaryOfClass(
      const Bytes& data, std::set<std::string> allowedClasses) {
    auto u = initForReadingFromData(data, std::move(allowedClasses));
    if (!u) return std::nullopt;
    auto map = u->decodeObjectDictionaryOfClassForKey<T>(kKeyedArchiveRootKey);
    return u->failed() ? std::nullopt : map;
  }
  static std::optional<Value> unarchivedValue(const Bytes& data);

  bool containsValueForKey(const std::string& key) const;

  // A record of an allowed, registered class, or nullptr.
  std::shared_ptr<Coding> decodeObjectForKey(const std::string& key);
  // Same, and the record must be a T (else the decode fails).
  template <typename T>
  std::shared_ptr<T> decodeObjectOfClassForKey(const std::string& key) {
    auto object = decodeObjectForKey(key);
    if (!object) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) failWithError();
    return typed;
  }
  // nullopt when the key is absent.
  template <typename T>
  std::optional<std::vector<std::shared_ptr<T>>> decodeObjectArrayOfClassForKey(const std::string& key) {
    auto list = decodeCodingArray(key);
    if (!list) return std::nullopt;
    std::vector<std::shared_ptr<T>> out;
    for (auto& o : *list) {
      auto typed = std::dynamic_pointer_cast<T>(o);
      if (!typed) {
        failWithError();
        return std::nullopt;
      }
      out.push_back(std::move(typed));
    }
    return out;
  }
  template <typename T>
  std::optional<std::vector<std::pair<std::string, std::shared_ptr<T>>>> decodeObjectDictionaryOfClassForKey(
      const std::string& key) {
    auto map = decodeCodingDictionary(key);
    if (!map) return std::nullopt;
    std::vector<std::pair<std::string, std::shared_ptr<T>>> out;
    for (auto& [k, o] : *map) {
      auto typed = std::dynamic_pointer_cast<T>(o);
      if (!typed) {
        failWithError();
        return std::nullopt;
      }
      out.emplace_back(k, std::move(typed));
    }
    return out;
  }

  // Plain values (no records inside); nullopt when absent.
  std::optional<Value> decodeValueForKey(const std::string& key);
  std::optional<std::string> decodeStringForKey(const std::string& key);
  long decodeIntegerForKey(const std::string& key);
  std::int64_t decodeInt64ForKey(const std::string& key);
  bool decodeBoolForKey(const std::string& key);
  double decodeDoubleForKey(const std::string& key);  // integers are read as doubles too
  std::optional<Date> decodeDateForKey(const std::string& key);
  std::optional<Bytes> decodeDataForKey(const std::string& key);

  // A record's decoder may reject what it reads; the whole decode then gives nil.
  void failWithError() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  KeyedUnarchiver(Value root, std::set<std::string> allowed);
  const Value* node(const std::string& key) const;
  std::shared_ptr<Coding> decodeRecord(const Value& node);
  bool decodePlain(const Value& node, int depth, Value& out);
  std::optional<std::vector<std::shared_ptr<Coding>>> decodeCodingArray(const std::string& key);
  std::optional<std::vector<std::pair<std::string, std::shared_ptr<Coding>>>> decodeCodingDictionary(
      const std::string& key);

  Value root_;
  std::set<std::string> allowed_;
  std::vector<const Value*> fields_;  // innermost last
  bool failed_ = false;
};

}  // namespace platform
