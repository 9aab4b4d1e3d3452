#pragma once
// The viewer's feedback, filled into the support document's ticket template and posted to the ticket
// service as three form fields: "brand" (network code), "device" (platform code) and "ticket".
//
// The template is JSON text with placeholders %NAME% inside its strings (docs/service-formats.md). The
// viewer's own entries are escaped for a JSON string and cannot name a placeholder ("%" is written
// \u0025), so a comment can neither add a field nor change another; the other values are escaped for a
// JSON string too. A ticket travels only over HTTPS, or over HTTP to this machine (the stand-in service).

#include "config/BaseDataModel.h"

namespace RequestId {
inline constexpr ServiceRequestId kCreateTicket = 14;
}

// What the ticket is filled with besides the template.
struct TicketEntries {
  std::string comment, email, issueId;
  platform::Value currentDistributor;  // the provider signed in with (its "@id"), or null
  platform::Value geolocation;         // the stored geolocation reply (its "user" object), or null
  std::string operatingSystem;         // the system's version
  bool tablet = false;
  std::string appVersion;
};

// The template with every placeholder replaced, in the fixed order of the ticket service.
std::string fillTicketTemplate(const std::string& ticketTemplate, const TicketEntries& entries);
// The entries of this application and device: system version, idiom, application version, provider and
// stored geolocation; the viewer's three entries as given.
TicketEntries currentTicketEntries(std::string comment, std::string email, std::string issueId);

class FeedbackTicketModel : public BaseDataModel {
 public:
  // The largest form (bytes, as encoded for the post) the ticket service reads; a larger one is refused there
  // before the ticket is looked at.
  static constexpr size_t kMaxFormBytes = 8192;
  // Whether the ticket, posted with the brand and the device, is small enough for the ticket service.
  static bool fitsTicketService(const std::string& ticket);
  // The domain of the failure reported for a reply that came but could not be handed on.
  static constexpr const char* kReplyErrorDomain = "feedbackticket";

  static std::shared_ptr<FeedbackTicketModel> init() { return std::make_shared<FeedbackTicketModel>(); }

  // Posts the filled ticket. The delegate hears onDataReadyResponseRequestId on success (any reply the XML
  // reader takes), onRequestFailedWithRequestId on failure (also for a service address that is neither
  // HTTPS nor this machine's, which is never sent to, and for a reply whose handling failed: that is the
  // form's own error, never the application-wide parse error).
  void submitTicket(const std::string& ticket);

  void getDataWithUrlRequestIdRequestTypeRequestParametersRequestHeaders(const std::optional<std::string>& url,
                                                                         ServiceRequestId requestId, long requestType,
                                                                         const platform::Value& parameters,
                                                                         const platform::Value& headers) override;
  void parseDataResponseRequestId(const net::ResponseObject& data,
                                  const std::optional<platform::HttpUrlResponse>& response,
                                  ServiceRequestId requestId) override;

  // HTTPS anywhere, or HTTP to a loopback address.
  static bool isSafeTicketAddress(const std::string& url);
};
