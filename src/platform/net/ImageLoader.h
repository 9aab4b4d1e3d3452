#pragma once
// Fetches PNG and JPEG images for views and keeps the decoded images in a byte-bounded cache.
//
// Every load is made for an owner key (a view, or anything that stands for one). A later load for the same
// owner replaces the earlier one: the earlier one's blocks never run, so a reused cell never shows the image
// of its previous row. Loads of one URL by several owners share a single download. Blocks run on the main
// thread; a cached image is handed over at once, inside the load call, with no response.

#include <cstddef>  // Bitmap.h uses size_t without including it

#include "platform/foundation/Bitmap.h"
#include "platform/foundation/Error.h"
#include "platform/net/ImageCache.h"
#include "platform/net/UrlRequest.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

class HttpSessionManager;
class SessionDataTask;

class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
 public:
  // response: the HTTP response of the download, or none when the image came from the cache.
  using Success = std::function<void(const std::shared_ptr<const platform::Bitmap>& image,
                                     const std::optional<platform::HttpUrlResponse>& response)>;
  using Failure = std::function<void(const platform::Error& error)>;

  static std::shared_ptr<ImageLoader> sharedLoader();
  ImageLoader();
  ~ImageLoader();

  void loadImageForOwner(const void* owner, const UrlRequest& request, Success success, Failure failure);
  // Forgets the owner's load; its blocks will not run.
  void cancelImageLoadForOwner(const void* owner);

  ImageCache& imageCache() { return cache_; }
  size_t activeDownloadCount() const { return downloads_.size(); }

 private:
  struct Receipt {
    std::uint64_t id;
    const void* owner;
    Success success;
    Failure failure;
  };
  struct Download {
    std::shared_ptr<SessionDataTask> task;
    std::vector<Receipt> receipts;
  };
  void finished(const std::string& url, const std::shared_ptr<const platform::Bitmap>& image,
                const std::optional<platform::HttpUrlResponse>& response, const std::optional<platform::Error>& error);

  std::shared_ptr<HttpSessionManager> session_;
  ImageCache cache_;
  std::map<std::string, Download> downloads_;               // by URL
  std::map<const void*, std::pair<std::string, std::uint64_t>> owners_;  // owner -> (URL, receipt)
  std::uint64_t nextReceipt_ = 1;
};

}  // namespace net
