/*
 * Fills an image from a dictionary in a strict or a lenient way, and writes it to and reads it
 * from an archive. The strict path throws on wrong kinds, while the thumbnail path answers a value
 * that is no dictionary with a null pointer. The archive uses key names of its own, so an archived
 * image is not read back through the dictionary readers.
 */
#include "config/ImageDataModel.h"

#include "config/RecordValues.h"
#include "config/ValueReading.h"

#include <stdexcept>

namespace {
// Height and width have no presence test: missing reads as 0, while a null (or a list or dictionary) is
// a value of the wrong kind.
unsigned long sizeReading(const platform::Value& dictionary, const char* key) {
  const platform::Value* v = RecordValues::at(dictionary, key);
  if (!v) return 0;
  if (v->is_null() || v->is_object() || v->is_array()) throw std::invalid_argument(std::string("image ") + key);
  return static_cast<unsigned long>(ValueReading::integerValue(v));
}
}  // namespace

std::shared_ptr<ImageDataModel> ImageDataModel::initWithDictionary(const platform::Value& dictionary) {
  auto image = std::make_shared<ImageDataModel>();
  image->storeDictionary(dictionary);
  return image;
}

void ImageDataModel::storeDictionary(const platform::Value& dictionary) {
  // Runs before any field is touched, so a value that is no dictionary leaves the image as it was.
  // A null width, however, throws after the height has been set.
  RecordValues::requireDictionary(dictionary, "image");
  imageheight_ = sizeReading(dictionary, "height");
  imagewidth_ = sizeReading(dictionary, "width");
  imageURL_ = RecordValues::textOf(RecordValues::at(dictionary, "value"));
  imageType_ = RecordValues::textOf(RecordValues::at(dictionary, "type"));
  // Without a quality the text is emptied, so none is left over from an earlier dictionary.
  const platform::Value* quality = ValueReading::present(dictionary, "quality");
  imageQuality_ = quality ? RecordValues::textOf(quality) : std::string();
}

std::shared_ptr<ImageDataModel> ImageDataModel::initWithThumbnail(const platform::Value& dictionary,
                                                                  bool readQuality) {
  if (!dictionary.is_object()) return nullptr;
  auto image = std::make_shared<ImageDataModel>();
  // The sizes do not go through sizeReading, so its refusal of nulls, lists and dictionaries does
  // not apply to thumbnails.
  image->imageheight_ = static_cast<unsigned long>(ValueReading::integerValue(RecordValues::at(dictionary, "height")));
  image->imagewidth_ = static_cast<unsigned long>(ValueReading::integerValue(RecordValues::at(dictionary, "width")));
  image->imageURL_ = RecordValues::textOf(RecordValues::at(dictionary, "value"));
  image->imageType_ = RecordValues::textOf(RecordValues::at(dictionary, "type"));
  // When readQuality is false the quality stays empty even if the dictionary has one.
  if (readQuality) image->imageQuality_ = RecordValues::textOf(RecordValues::at(dictionary, "quality"));
  return image;
}

void ImageDataModel::encodeWithCoder(platform::KeyedArchiver& coder) const {
  // These keys must match those in initWithCoder; changing one side alone loses the field. The
  // sizes are stored as signed integers and cast back on reading.
  coder.encodeIntegerForKey(static_cast<long>(imageheight_), "imageheight");
  coder.encodeIntegerForKey(static_cast<long>(imagewidth_), "imagewidth");
  coder.encodeStringForKey(imageType_, "imageType");
  coder.encodeStringForKey(imageURL_, "imageURL");
  coder.encodeStringForKey(imageQuality_, "imageQuality");
}

std::shared_ptr<ImageDataModel> ImageDataModel::initWithCoder(platform::KeyedUnarchiver& coder) {
  auto image = std::make_shared<ImageDataModel>();
  image->imageheight_ = static_cast<unsigned long>(coder.decodeIntegerForKey("imageheight"));
  image->imagewidth_ = static_cast<unsigned long>(coder.decodeIntegerForKey("imagewidth"));
  // A text missing from the archive becomes empty, so an incomplete archive still gives an image.
  image->imageType_ = coder.decodeStringForKey("imageType").value_or("");
  image->imageURL_ = coder.decodeStringForKey("imageURL").value_or("");
  image->imageQuality_ = coder.decodeStringForKey("imageQuality").value_or("");
  return image;
}
