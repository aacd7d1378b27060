#include "platform/platform.h"

namespace velmora {

Platform::~Platform() = default;

} // namespace velmora
