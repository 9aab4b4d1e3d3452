#include "platform/media/MediaFramework.h"

#include "platform/media/GstEngine.h"

namespace media {

void warmUp() { warmUpGst(); }

bool isWarm() { return isGstWarm(); }

}  // namespace media
