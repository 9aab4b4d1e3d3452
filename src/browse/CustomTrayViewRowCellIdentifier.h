#pragma once
// A reuse identifier and the cell class registered under it: what a tray row (or grid) may dequeue.

#include "platform/ui/CollectionViewCell.h"

#include <memory>
#include <string>

class CustomTrayViewRowCellIdentifier {
 public:
  CustomTrayViewRowCellIdentifier(std::string identifier, ui::ReusableViewClass cellClass)
      : identifier_(std::move(identifier)), cellClass_(std::move(cellClass)) {}
  template <class Cell>
  static std::shared_ptr<CustomTrayViewRowCellIdentifier> initWithIdentifierCellClass(std::string identifier) {
    return std::make_shared<CustomTrayViewRowCellIdentifier>(std::move(identifier), ui::reusableViewClass<Cell>());
  }

  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  const ui::ReusableViewClass& cellClass() const { return cellClass_; }

 private:
  std::string identifier_;
  ui::ReusableViewClass cellClass_;
};
