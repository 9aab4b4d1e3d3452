#pragma once
// Names of the notifications that the configuration and content services post or observe.

inline constexpr const char* kServiceParsingError = "sServiceParsingError";
inline constexpr const char* kInitStopContent = "sInitStopContent";
inline constexpr const char* kResumeContent = "sResumeContent";
inline constexpr const char* kConnectionRouteChanged = "sConnectionRouteChanged";
inline constexpr const char* kGeolocationDataReady = "GeolocationDataReady";
