#pragma once
// Names of the notifications that the configuration and content services post or observe.

inline constexpr const char* kServiceParsingError = "sServiceParsingError";
inline constexpr const char* kInitStopContent = "sInitStopContent";
inline constexpr const char* kResumeContent = "sResumeContent";
inline constexpr const char* kConnectionRouteChanged = "sConnectionRouteChanged";
inline constexpr const char* kGeolocationDataReady = "GeolocationDataReady";
// The geolocation request failed (no reply that could be read); "GeolocationDataReady" will not follow.
inline constexpr const char* kGeolocationRequestFailed = "GeolocationRequestFailed";
