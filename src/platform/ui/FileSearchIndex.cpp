/*
 * Keeps recent activities and subscriptions in memory and mirrors them to a property list file.
 * The constructor loads the file once; after that memory is what queries answer from, and each
 * change that needs storing calls save. Saving encodes the whole content on the calling thread and
 * leaves the disk work to a worker queue, where generation numbers stop old content from replacing
 * newer. Activities stay ordered from oldest to newest, which the trimming relies on.
 */
#include "platform/ui/FileSearchIndex.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

#include <algorithm>

namespace ui {

namespace {

// A file with another version number is not read at all, so raising this discards the stored
// index.
constexpr int kIndexFormatVersion = 1;

struct SharedIndex {
  std::shared_ptr<SearchIndex> index;
};

platform::Value stringArray(const std::vector<std::string>& texts) {
  platform::Value out = platform::Value::array();
  for (const auto& t : texts) out.push_back(t);
  return out;
}

// A missing value or one that is not an array gives an empty list, and items that are not strings
// are skipped.
std::vector<std::string> readStrings(const platform::Value* v) {
  std::vector<std::string> out;
  if (!v || !v->is_array()) return out;
  for (const auto& item : *v)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

platform::Value encode(const UserActivity& a) {
  platform::Value out{{"activityType", a.activityType}, {"title", a.title}, {"userInfo", a.userInfo},
                      {"keywords", stringArray({a.keywords.begin(), a.keywords.end()})},
                      {"eligibleForSearch", a.eligibleForSearch}};
  // Optional parts are written only when set, so their absence in the file reads back as unset.
  // The key names must match those in decode.
  if (a.expirationDate) out["expirationDate"] = platform::valueFromDate(a.expirationDate->secondsSince1970);
  if (const auto& set = a.contentAttributeSet) {
    platform::Value attrs{{"contentType", set->contentType}, {"title", set->title},
                          {"contentDescription", set->contentDescription}, {"keywords", stringArray(set->keywords)}};
    if (set->thumbnailData) attrs["thumbnailData"] = platform::valueFromData(*set->thumbnailData);
    out["attributes"] = std::move(attrs);
  }
  return out;
}

// Only a value that is not an object is refused. Missing or mistyped optional fields leave the
// defaults of a new activity in place.
std::shared_ptr<UserActivity> decode(const platform::Value& v) {
  if (!v.is_object()) return nullptr;
  auto a = std::make_shared<UserActivity>();
  a->activityType = platform::stringOr(v, "activityType");
  a->title = platform::stringOr(v, "title");
  if (const auto* info = platform::find(v, "userInfo"); info && info->is_object()) a->userInfo = *info;
  for (auto& k : readStrings(platform::find(v, "keywords"))) a->keywords.insert(k);
  if (const auto* e = platform::find(v, "eligibleForSearch"); e && e->is_boolean()) a->eligibleForSearch = e->get<bool>();
  if (const auto* d = platform::find(v, "expirationDate"); d && platform::dateOf(*d))
    a->expirationDate = platform::Date{*platform::dateOf(*d)};
  if (const auto* attrs = platform::find(v, "attributes"); attrs && attrs->is_object()) {
    SearchableItemAttributeSet set;
    set.contentType = platform::stringOr(*attrs, "contentType");
    set.title = platform::stringOr(*attrs, "title");
    set.contentDescription = platform::stringOr(*attrs, "contentDescription");
    set.keywords = readStrings(platform::find(*attrs, "keywords"));
    if (const auto* t = platform::find(*attrs, "thumbnailData"); t && platform::isData(*t)) set.thumbnailData = platform::dataOf(*t);
    a->contentAttributeSet = std::move(set);
  }
  return a;
}

// Without a date nothing expires; a date equal to the present moment already counts as expired.
bool expired(const std::optional<platform::Date>& date) {
  return date && date->secondsSince1970 <= platform::Date::now().secondsSince1970;
}

}  // namespace

std::shared_ptr<SearchIndex> SearchIndex::shared() {
  auto holder = platform::Singletons::get<SharedIndex>();
  // Made on first use, and again on the next call after setShared was given null.
  if (!holder->index) holder->index = std::make_shared<FileSearchIndex>();
  return holder->index;
}

void SearchIndex::setShared(std::shared_ptr<SearchIndex> index) {
  platform::Singletons::get<SharedIndex>()->index = std::move(index);
}

std::string FileSearchIndex::file() { return platform::Paths::dataDirectory() + "/SearchIndex.plist"; }

FileSearchIndex::FileSearchIndex() : file_(file()) { load(); }

void FileSearchIndex::load() {
  platform::AtomicFile::ReadResult result;
  auto bytes = platform::AtomicFile::read(file_, &result);
  // Only a failed read is logged; other results without bytes, such as no file yet, start empty in
  // silence.
  if (!bytes) {
    if (result == platform::AtomicFile::ReadResult::Failed)
      platform::Log::line("FileSearchIndex: the index file cannot be read; the index starts empty");
    return;
  }
  auto root = platform::PropertyList::read(*bytes);
  const platform::Value* version = root ? platform::find(*root, "version") : nullptr;
  if (!version || !version->is_number_integer() || version->get<long>() != kIndexFormatVersion) {
    platform::Log::line("FileSearchIndex: the index file is damaged; the index starts empty");
    return;
  }
  if (const auto* list = platform::find(*root, "activities"); list && list->is_array()) {
    for (const auto& item : *list)
      if (auto a = decode(item)) activities_.push_back(std::move(a));
    // The size check also keeps the iterator arithmetic in range. With 203 stored entries the
    // first 3, the oldest, are erased.
    if (activities_.size() > kMaxActivities)
      activities_.erase(activities_.begin(), activities_.end() - static_cast<long>(kMaxActivities));
  }
  if (const auto* subs = platform::find(*root, "subscriptions"); subs && subs->is_array()) {
    for (const auto& s : *subs) {
      const auto* info = platform::find(s, "info");
      const auto* date = platform::find(s, "expirationDate");
      if (info && info->is_string() && date && platform::dateOf(*date))
        subscriptions_[info->get<std::string>()] = platform::Date{*platform::dateOf(*date)};
    }
  }
}

void FileSearchIndex::save() {
  platform::Value activities = platform::Value::array();
  for (const auto& a : activities_) activities.push_back(encode(*a));
  platform::Value subs = platform::Value::array();
  for (const auto& [info, date] : subscriptions_)
    subs.push_back({{"info", info}, {"expirationDate", platform::valueFromDate(date.secondsSince1970)}});
  auto bytes = platform::PropertyList::writeBinary(
      {{"version", kIndexFormatVersion}, {"activities", std::move(activities)}, {"subscriptions", std::move(subs)}});
  if (!bytes) {
    platform::Log::line("FileSearchIndex: the index cannot be written");
    return;
  }
  // Numbered in the order of the save calls, before the work is queued, so the number tells how
  // new the content is whichever write runs first.
  const std::uint64_t generation = ++generation_;
  // Captures copies and the shared writer instead of this, because the index may be destroyed
  // before the write runs.
  platform::WorkerQueue::global().async([writer = writer_, path = file_, data = std::move(*bytes), generation] {
    std::lock_guard lock(writer->mutex);
    // The mutex covers both this check and the write. If generation 2 is written first, generation
    // 1 finds written at 2 and stops.
    if (generation <= writer->written) return;  // a newer content is already on disk
    platform::FileLock fileLock(path);
    if (!fileLock.held() || !platform::AtomicFile::write(path, data, 0600)) {
      platform::Log::line("FileSearchIndex: the index file cannot be written");
      return;
    }
    // Set only after success, so a failed write does not make an older one still waiting give up.
    writer->written = generation;
  });
}

void FileSearchIndex::waitForWritesForTesting() { platform::WorkerQueue::global().drain(); }

void FileSearchIndex::becomeCurrent(const std::shared_ptr<UserActivity>& activity) {
  if (!activity) return;
  current_ = activity;
  // An ineligible activity becomes current without touching the index; an entry stored earlier for
  // it stays.
  if (!activity->eligibleForSearch) return;
  // Kept as it was when it became current: a later change of the caller's object does not reach the index.
  auto kept = std::make_shared<UserActivity>(*activity);
  // The thumbnail is dropped from the copy, so the caller's activity keeps its own.
  if (kept->contentAttributeSet && kept->contentAttributeSet->thumbnailData &&
      kept->contentAttributeSet->thumbnailData->size() > kMaxThumbnailBytes)
    kept->contentAttributeSet->thumbnailData.reset();
  // Removing the equal entry before appending moves a repeated activity to the newest place: A, B,
  // then A again gives B, A.
  std::erase_if(activities_, [&](const auto& a) {
    return a->activityType == kept->activityType && a->userInfo == kept->userInfo;
  });
  activities_.push_back(std::move(kept));
  // One entry is added per call, so removing one is enough to return to the limit.
  if (activities_.size() > kMaxActivities) activities_.erase(activities_.begin());
  save();
}

std::vector<std::shared_ptr<UserActivity>> FileSearchIndex::indexedActivities() const {
  // Expired entries are left out of the answer but remain in memory and in the file.
  std::vector<std::shared_ptr<UserActivity>> out;
  for (const auto& a : activities_)
    if (!expired(a->expirationDate)) out.push_back(a);
  return out;
}

void FileSearchIndex::registerSubscriptionWithInfoExpirationDate(const std::string& info, platform::Date date) {
  subscriptions_[info] = date;
  save();
}

void FileSearchIndex::unregisterSubscriptionWithInfo(const std::string& info) {
  // An unknown info removes nothing and causes no write.
  if (subscriptions_.erase(info)) save();
}

std::map<std::string, platform::Date> FileSearchIndex::subscriptions() const {
  std::map<std::string, platform::Date> out;
  for (const auto& [info, date] : subscriptions_)
    if (!expired(date)) out.emplace(info, date);
  return out;
}

}  // namespace ui
