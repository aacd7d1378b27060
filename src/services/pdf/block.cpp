/*
 * Holds the default split, which moves a whole fragment on.
 */
#include "services/pdf/block.h"

namespace velmora::pdf {

Fragment::~Fragment() = default;

Split Fragment::split(const Space &) const
{
    return { nullptr, self() };
}

Block::~Block() = default;

} // namespace velmora::pdf
