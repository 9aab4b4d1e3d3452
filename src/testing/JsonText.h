#pragma once
// JSON text written in a test, as a value; the test's own text is always valid JSON.

#include "platform/foundation/Value.h"

#include <string_view>

inline platform::Value json(std::string_view text) { return platform::parseJson(text).value(); }
