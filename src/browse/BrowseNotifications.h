#pragma once
// Notifications the browsing screens post.

// The first tab screen has its content: the splash can end.
inline constexpr const char* kInitialLoadComplete = "InitialLoadComplete";
