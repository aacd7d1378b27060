#include "platform/atomic_file.h"

#include "models/error.h"

#include <QSaveFile>

namespace velmora {

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile falls back to writing in place when it cannot create the temporary file;
    // that would defeat the purpose.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Error(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, reason));
    }
}

} // namespace velmora
