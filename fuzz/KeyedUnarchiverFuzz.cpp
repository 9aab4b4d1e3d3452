// Keyed archives come back from storage shared with other applications: any bytes must decode to a
// record or to nil.

#include "platform/foundation/KeyedArchiver.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Leaf : platform::Coding {
  long number = 0;
  std::optional<std::string> text;
  std::optional<platform::Date> date;
  std::optional<platform::Bytes> data;
  std::string className() const override { return "Leaf"; }
  // An unset optional writes no key at all, so the archive keeps a missing text apart from an
  // empty one.
  void encodeWithCoder(platform::KeyedArchiver& c) const override {
    c.encodeIntegerForKey(number, "number");
    if (text) c.encodeStringForKey(*text, "text");
    if (date) c.encodeDateForKey(*date, "date");
    if (data) c.encodeDataForKey(*data, "data");
  }
  static std::shared_ptr<Leaf> initWithCoder(platform::KeyedUnarchiver& c) {
    auto l = std::make_shared<Leaf>();
    l->number = c.decodeIntegerForKey("number");
    l->text = c.decodeStringForKey("text");
    l->date = c.decodeDateForKey("date");
    l->data = c.decodeDataForKey("data");
    return l;
  }
};

// A Tree holds another Tree as its child, so the input decides how deep decoding nests, and its
// Leaf list and dictionary take the decoder through arrays and keyed collections of objects as
// well.
struct Tree : platform::Coding {
  bool flag = false;
  double real = 0;
  std::optional<platform::Value> value;
  std::shared_ptr<Tree> child;
  std::optional<std::vector<std::shared_ptr<Leaf>>> leaves;
  std::optional<std::vector<std::pair<std::string, std::shared_ptr<Leaf>>>> named;
  std::string className() const override { return "Tree"; }
  void encodeWithCoder(platform::KeyedArchiver& c) const override {
    c.encodeBoolForKey(flag, "flag");
    c.encodeDoubleForKey(real, "real");
    if (value) c.encodeValueForKey(*value, "value");
    // Unlike the optionals around it, the child goes to the archiver even when it is null, which
    // is the state at the end of each chain.
    c.encodeObjectForKey(child, "child");
    if (leaves) c.encodeObjectArrayForKey(*leaves, "leaves");
    if (named) c.encodeObjectDictionaryForKey(*named, "named");
  }
  static std::shared_ptr<Tree> initWithCoder(platform::KeyedUnarchiver& c) {
    auto t = std::make_shared<Tree>();
    t->flag = c.decodeBoolForKey("flag");
    t->real = c.decodeDoubleForKey("real");
    t->value = c.decodeValueForKey("value");
    t->child = c.decodeObjectOfClassForKey<Tree>("child");
    t->leaves = c.decodeObjectArrayOfClassForKey<Leaf>("leaves");
    t->named = c.decodeObjectDictionaryOfClassForKey<Leaf>("named");
    return t;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::once_flag once;
  // The fuzzer calls this entry point many times in one process, so the classes are registered on
  // the first call only. The names must equal what className() returns, or the records could not
  // be matched to their types.
  std::call_once(once, [] {
    platform::KeyedUnarchiver::registerClass<Leaf>("Leaf");
    platform::KeyedUnarchiver::registerClass<Tree>("Tree");
  });
  platform::Bytes bytes(data, data + size);
  // The root must be a Tree, but the list of accepted classes also names Leaf because leaves and
  // named hold them.
  if (auto tree = platform::KeyedUnarchiver::unarchivedObjectOfClass<Tree>(bytes, {"Tree", "Leaf"})) {
    // A decoded record encodes again.
    (void)platform::KeyedArchiver::archivedDataWithRootObject(tree);
  }
  (void)platform::KeyedUnarchiver::unarchivedValue(bytes);
  return 0;
}
