#pragma once
// The artwork above the in-context provider picker: the request to the picker service for a tile or show,
// and one parsed artwork reply ("type", "image"."value", "images"."image").

#include "config/BaseDataModel.h"
#include "config/ImageDataModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PickerDataModelDelegate {
 public:
  virtual ~PickerDataModelDelegate() = default;
  virtual void setPickerDataModelWithData(const platform::Value& data) = 0;
  // The request did not get an answer (network, status), or its reply could not be read; the picker keeps
  // its default header.
  virtual void pickerDataModelRequestFailed(const platform::Error& error) {}
};

class PickerDataModel : public BaseDataModel {
 public:
  static constexpr ServiceRequestId kPickerRequestId = 19;

  static std::shared_ptr<PickerDataModel> initWithDictionary(const platform::Value& dictionary);

  // GET <picker service>?<base query>&id=<id>&type=<type>, both values percent-encoded.
  void makeRequestForWithLinkType(const std::string& objectId, const std::string& linkType);
  // The address that request goes to; nullopt without a picker service.
  static std::optional<std::string> requestUrlForWithLinkType(const std::string& baseQuery, const std::string& objectId,
                                                              const std::string& linkType);

  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;
  void onRequestFailWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

  std::shared_ptr<PickerDataModelDelegate> pickerDataModelDelegate() const { return pickerDelegate_.lock(); }
  void setPickerDataModelDelegate(std::weak_ptr<PickerDataModelDelegate> d) { pickerDelegate_ = std::move(d); }

  std::optional<std::string> type;
  std::string imageUrl;
  std::vector<std::shared_ptr<ImageDataModel>> images;

 private:
  std::weak_ptr<PickerDataModelDelegate> pickerDelegate_;
};
