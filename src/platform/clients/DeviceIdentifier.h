#pragma once
// The device identifier that our family of applications derives from the shared device record's second id
// (docs/device-identifier.md). It is a name-based UUID (version 5, SHA-1) of the text in a namespace of
// this system's own: the same text always gives the same identifier, and the identifier does not give
// the text back.

#include <string>
#include <string_view>

namespace clients {

// Upper-case 8-4-4-4-12 hexadecimal text.
std::string did(std::string_view text);

}  // namespace clients
