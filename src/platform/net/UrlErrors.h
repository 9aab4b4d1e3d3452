#pragma once
// Codes of the platform's URL error domain beyond those every layer needs (platform/foundation/Error.h),
// and the mapping of transfer failures onto them.

#include "platform/foundation/Error.h"

namespace net {

inline constexpr long kUrlErrorUnknown = -1;
inline constexpr long kUrlErrorUnsupportedUrl = -1002;
inline constexpr long kUrlErrorCannotFindHost = -1003;
inline constexpr long kUrlErrorNetworkConnectionLost = -1005;
inline constexpr long kUrlErrorHttpTooManyRedirects = -1007;
inline constexpr long kUrlErrorCannotParseResponse = -1017;
inline constexpr long kUrlErrorDataLengthExceedsMaximum = -1103;
inline constexpr long kUrlErrorServerCertificateUntrusted = -1202;
inline constexpr long kUrlErrorClientCertificateRejected = -1205;

// The error of a JSON body that is not JSON.
inline constexpr long kCocoaPropertyListReadCorruptError = 3840;

// userInfo keys the platform puts on URL errors.
inline constexpr const char* kErrorFailingUrlStringKey = "NSErrorFailingURLStringKey";

}  // namespace net
