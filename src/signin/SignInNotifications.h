#pragma once
// Names of the notifications the sign-in controller posts. "AdobePassSetToken" carries {"token",
// "resourceId"}, "AdobePassTokenFailed" {"errorCode", "errorDescription"}; both are posted on the main
// thread.

inline constexpr const char* kAdobePassAuthenticated = "AdobePassAuthenticated";
inline constexpr const char* kAdobePassSetToken = "AdobePassSetToken";
inline constexpr const char* kAdobePassTokenFailed = "AdobePassTokenFailed";
