/*
 * Carries messages in the library's exception type and turns any exception or cause into the text
 * that screens show.
 */
#include "models/error.h"

namespace velmora {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()) { }

QString Error::message() const
{
    return QString::fromUtf8(what());
}

QString errorMessage(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString windowMessage(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->withoutPaths();
    return errorMessage(error);
}

QString operationFailed(const QString &cause)
{
    return QStringLiteral("Operazione non riuscita: ") + cause;
}

QString describeFailure(const QString &what, const QString &cause)
{
    if (cause.isEmpty())
        return what;
    // A cause that repeats `what` or opens with a capital, like "Impossibile leggere …", is
    // already a sentence; lowercase "disco pieno" after "Salvataggio" gives "Salvataggio: disco
    // pieno".
    if (cause.startsWith(what) || cause.front().isUpper())
        return cause;
    return what + QStringLiteral(": ") + cause;
}

} // namespace velmora
