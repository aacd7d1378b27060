#include "platform/large_buffer.h"

#include <cstddef>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace velmora {

namespace {

// Only whole large pages inside the buffer change; advice the system does not take leaves
// an ordinary buffer.
void preferLargePages([[maybe_unused]] char *data, [[maybe_unused]] qsizetype size)
{
#ifdef Q_OS_LINUX
    constexpr std::size_t largePage = std::size_t(2) << 20;
    if (std::size_t(size) < 4 * largePage)
        return;
    const std::size_t skip = (largePage - reinterpret_cast<std::uintptr_t>(data) % largePage) % largePage;
    const std::size_t whole = (std::size_t(size) - skip) / largePage * largePage;
    ::madvise(data + skip, whole, MADV_HUGEPAGE);
#endif
}

} // namespace

QByteArray uninitializedLargeBuffer(qsizetype size)
{
    QByteArray bytes;
    reserveLarge(bytes, size);
    bytes.resize(size);
    return bytes;
}

void reserveLarge(QByteArray &bytes, qsizetype capacity)
{
    Q_ASSERT(bytes.isEmpty());
    bytes.reserve(capacity);
    preferLargePages(bytes.data(), bytes.capacity());
}

} // namespace velmora
