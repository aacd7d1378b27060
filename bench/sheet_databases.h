#pragma once

#include <QString>

#include <functional>

namespace velmora::bench {

// The database `name` (a file name) in the temporary folder, made by `fill` on the shared
// connection the first time it is asked for and kept between runs. Leaves the shared connection
// closed.
QString cachedDatabase(const QString &name, const std::function<void()> &fill);

// A database of `sheets` fully filled sheets (a 50 KB photo on one in ten), filled on first use
// and kept between runs in the temporary folder: filling 10,000 sheets takes longer than
// measuring. Leaves the shared connection closed.
QString filledDatabase(int sheets);

} // namespace velmora::bench
