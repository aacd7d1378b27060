#pragma once

#include <QString>

namespace velmora::bench {

// A database of `sheets` fully filled sheets (a 50 KB photo on one in ten), filled on first use
// and kept between runs in the temporary folder: filling 10,000 sheets takes longer than
// measuring. Leaves the shared connection closed.
QString filledDatabase(int sheets);

} // namespace velmora::bench
