/*
 * Joins three pieces of state: the cache, the running downloads by URL, and each owner's current
 * URL and receipt id. A load first drops the owner's previous one, then answers from the cache,
 * joins a running download or starts a task. Completion returns through finished, which settles
 * the maps and the cache before it runs the blocks. An entry in owners_ and its receipt in
 * downloads_ are added and removed as a pair.
 */
#include "platform/net/ImageLoader.h"

#include "platform/foundation/Singletons.h"
#include "platform/net/HttpSessionManager.h"

#include <algorithm>

namespace net {

std::shared_ptr<ImageLoader> ImageLoader::sharedLoader() { return platform::Singletons::get<ImageLoader>(); }

ImageLoader::ImageLoader() : session_(HttpSessionManager::manager()) {
  // The completion handler reads object.image(), so the session needs a serializer that yields
  // images.
  session_->setResponseSerializer(ImageResponseSerializer::serializer());
}

// Downloads still running finish into nothing: their completions hold the loader weakly.
ImageLoader::~ImageLoader() = default;

void ImageLoader::loadImageForOwner(const void* owner, const UrlRequest& request, Success success, Failure failure) {
  const std::string& url = request.url;
  if (auto current = owners_.find(owner); current != owners_.end() && current->second.first == url) {
    // Already loading this very image for this owner: the new blocks take the old ones' place.
    auto& receipts = downloads_[url].receipts;
    for (auto& r : receipts)
      if (r.id == current->second.second) r.success = std::move(success), r.failure = std::move(failure);
    return;
  }
  // Runs before the cache lookup, so a cached image also displaces the owner's pending load.
  cancelImageLoadForOwner(owner);

  if (auto cached = cache_.imageWithIdentifier(url)) {
    if (success) success(cached, std::nullopt);
    return;
  }

  std::uint64_t id = nextReceipt_++;
  owners_[owner] = {url, id};
  auto& download = downloads_[url];
  download.receipts.push_back(Receipt{id, owner, std::move(success), std::move(failure)});
  // Downloads are matched by URL alone, so the request that started the task serves those who join
  // later.
  if (download.task) return;  // another owner's download of the same URL serves this one too

  // The loader owns its downloads, so the completion must not own the loader.
  std::weak_ptr<ImageLoader> weak = weak_from_this();
  download.task = session_->dataTaskWithRequestCompletionHandler(
      request, [weak, url](const std::optional<platform::HttpUrlResponse>& response, const ResponseObject& object,
                           const std::optional<platform::Error>& error) {
        if (auto self = weak.lock()) self->finished(url, object.image(), response, error);
      });
  download.task->resume();
}

void ImageLoader::cancelImageLoadForOwner(const void* owner) {
  auto current = owners_.find(owner);
  if (current == owners_.end()) return;
  // Copies the pair, because the erase below destroys the stored one.
  auto [url, id] = current->second;
  owners_.erase(current);
  auto it = downloads_.find(url);
  if (it == downloads_.end()) return;
  auto& receipts = it->second.receipts;
  receipts.erase(std::remove_if(receipts.begin(), receipts.end(), [id = id](const Receipt& r) { return r.id == id; }),
                 receipts.end());
  if (receipts.empty()) {
    // This copy keeps the task alive after its download entry is erased.
    auto task = it->second.task;
    downloads_.erase(it);  // before cancel: the cancelled task's completion finds nothing to tell
    if (task) task->cancel();
  }
}

void ImageLoader::finished(const std::string& url, const std::shared_ptr<const platform::Bitmap>& image,
                           const std::optional<platform::HttpUrlResponse>& response,
                           const std::optional<platform::Error>& error) {
  auto it = downloads_.find(url);
  if (it == downloads_.end()) return;
  auto receipts = std::move(it->second.receipts);
  downloads_.erase(it);
  for (auto& r : receipts) {
    auto owner = owners_.find(r.owner);
    // The id check leaves the owner's entry alone if it points at a different load.
    if (owner != owners_.end() && owner->second.second == r.id) owners_.erase(owner);
  }
  if (image) cache_.addImageWithIdentifier(image, url);
  platform::Error failure;
  if (!image) {
    failure = error ? *error
                    : platform::Error::make(platform::kUrlErrorDomain, platform::kUrlErrorCannotDecodeContentData,
                                            "The image could not be decoded.");
  }
  // The receipts were moved into a local and the maps are already settled, so a block may start or
  // cancel loads without disturbing this loop.
  for (auto& r : receipts) {
    if (image) {
      if (r.success) r.success(image, response);
    } else if (r.failure) {
      r.failure(failure);
    }
  }
}

}  // namespace net
