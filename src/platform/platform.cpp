/*
 * Defines the out-of-line virtual destructors of Platform and PrintSource.
 */
#include "platform/platform.h"

namespace velmora {

Platform::~Platform() = default;

PrintSource::~PrintSource() = default;

} // namespace velmora
