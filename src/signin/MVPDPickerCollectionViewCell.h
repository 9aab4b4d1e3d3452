#pragma once
// One tile of a provider picker: the provider's logo (its selector thumbnail), or its name in capitals when it
// has no usable logo, or one of the two special tiles "moreproviders" and "getstarted" with their fixed texts.
//
// A logo load belongs to the provider it was started for: it lands only while the cell still shows that
// provider, so a load that finishes after the cell was reused for another row never shows there.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>

class DistributorDataModel;

class MVPDPickerCollectionViewCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kMoreProvidersId = "moreproviders";
  static constexpr const char* kGetStartedId = "getstarted";

  using ui::CollectionViewCell::CollectionViewCell;
  ~MVPDPickerCollectionViewCell() override;
  std::string className() const override { return "MVPDPickerCollectionViewCell"; }

  std::shared_ptr<ui::ImageView> distributorImageView();
  std::shared_ptr<ui::Label> distributorLabel();
  std::shared_ptr<ui::Font> distributorLabelFont() const { return distributorLabelFont_; }
  void setDistributorLabelFont(std::shared_ptr<ui::Font> font) { distributorLabelFont_ = std::move(font); }

  void setupCellWithDistributorDataModelAndDistributorLabelFont(const std::shared_ptr<DistributorDataModel>& model,
                                                                std::shared_ptr<ui::Font> font);
  void placeDistributorImageView();
  void placeDistributorLabel();
  void prepareForReuse() override;
  void updateConstraints() override;

  // The provider whose logo this cell shows or waits for.
  const std::optional<std::string>& shownProviderId() const { return shownProviderId_; }

 private:
  void adjustContentView();
  void showNameOf(const std::shared_ptr<DistributorDataModel>& model);

  std::shared_ptr<ui::ImageView> distributorImageView_;
  std::shared_ptr<ui::Label> distributorLabel_;
  std::shared_ptr<ui::Font> distributorLabelFont_;
  std::optional<std::string> shownProviderId_;
  unsigned long loadGeneration_ = 0;
};
