#pragma once
// The further videos of the end card shown when an on-demand video ends: the video tiles of the first
// tile group of an end-card layout that the content library builds for the video that was playing.

#include "config/EndCardDataModel.h"
#include "config/TileDataModel.h"
#include "platform/clients/RMQCorvo.h"

#include <memory>
#include <optional>
#include <vector>

class PromoDataModelDelegate {
 public:
  virtual ~PromoDataModelDelegate() = default;
  virtual void onEndCardTilesReady(const std::vector<std::shared_ptr<EndCardDataModel>>& items) = 0;
};

class PromoDataModel : public std::enable_shared_from_this<PromoDataModel> {
 public:
  static constexpr long kEndCardLayoutType = 13;

  std::shared_ptr<PromoDataModelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PromoDataModelDelegate> d) { delegate_ = std::move(d); }

  void requestPromoForTileDataModel(const std::shared_ptr<TileDataModel>& tile);
  // A layout without modules gives an empty list; a first module that is not a tile group tells nobody.
  void handleModules(const std::optional<std::vector<std::shared_ptr<clients::RMQLayoutModule>>>& modules);

 private:
  std::weak_ptr<PromoDataModelDelegate> delegate_;
};
