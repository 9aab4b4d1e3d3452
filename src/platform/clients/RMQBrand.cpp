/*
 * Maps brand numbers 3, 4 and 5 to their path names; others give nullopt.
 */
#include "platform/clients/RMQBrand.h"

namespace clients {

std::optional<RMQBrand> RMQBrand::brand(long genericBrand) {
  switch (genericBrand) {
    case 3: return RMQBrand{"zelvor"};
    case 4: return RMQBrand{"zelvorplay"};
    case 5: return RMQBrand{"zelvorjunior"};
    default: return std::nullopt;
  }
}

}  // namespace clients
