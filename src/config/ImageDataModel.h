#pragma once
// One picture reference of a tile, show, video, slide or schedule entry: size, address, type and quality.

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class ImageDataModel : public platform::Coding {
 public:
  // Strict parse of a tile's image dictionary: a value that is not a dictionary, or a null height or
  // width, throws std::invalid_argument.
  static std::shared_ptr<ImageDataModel> initWithDictionary(const platform::Value& dictionary);
  void storeDictionary(const platform::Value& dictionary);
  // The lenient form of show and video thumbnails: integer readings of height and width, texts of value,
  // type and quality (empty when missing). A value that is not a dictionary gives nullptr.
  static std::shared_ptr<ImageDataModel> initWithThumbnail(const platform::Value& dictionary, bool readQuality);

  std::string className() const override { return "ImageDataModel"; }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  static std::shared_ptr<ImageDataModel> initWithCoder(platform::KeyedUnarchiver& coder);

  unsigned long imageheight() const { return imageheight_; }
  void setImageheight(unsigned long v) { imageheight_ = v; }
  unsigned long imagewidth() const { return imagewidth_; }
  void setImagewidth(unsigned long v) { imagewidth_ = v; }
  const std::string& imageType() const { return imageType_; }
  void setImageType(std::string v) { imageType_ = std::move(v); }
  const std::string& imageURL() const { return imageURL_; }
  void setImageURL(std::string v) { imageURL_ = std::move(v); }
  const std::string& imageQuality() const { return imageQuality_; }
  void setImageQuality(std::string v) { imageQuality_ = std::move(v); }

 private:
  unsigned long imageheight_ = 0;
  unsigned long imagewidth_ = 0;
  std::string imageType_;
  std::string imageURL_;
  std::string imageQuality_;
};
