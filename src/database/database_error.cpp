#include "database/database_error.h"

namespace velmora {

void rethrowWithContext(const QString &what)
{
    try {
        throw;
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        throw DatabaseError(what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

} // namespace velmora
