#pragma once
// Names of the notifications the sign-in controller and its pages post, all on the main thread.
// "AdobePassSetToken" carries {"token", "resourceId"}, "AdobePassTokenFailed" {"errorCode",
// "errorDescription"}; the others carry nothing.

inline constexpr const char* kAdobePassAuthenticated = "AdobePassAuthenticated";
inline constexpr const char* kAdobePassLoggedOut = "AdobePassLoggedOut";
inline constexpr const char* kAdobePassSetToken = "AdobePassSetToken";
inline constexpr const char* kAdobePassTokenFailed = "AdobePassTokenFailed";
inline constexpr const char* kVideoSubscriberAccessStatusChanged = "VideoSubscriberAccessStatusChanged";
