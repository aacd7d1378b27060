#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

const QByteArray activate = "activate\n";
// Followed by the path in Base64, which no byte of a file name can break.
const QByteArray open = "open ";
const QByteArray done = "ok\n";
const QByteArray finishing = "busy\n";
constexpr int answerWaitMs = 2000;
constexpr qint64 maxLineBytes = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString &databasePath, QObject *parent) :
    QObject(parent), m_serverName(serverNameFor(databasePath)), m_lock(databasePath)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString &databasePath)
{
    const QString file = DatabaseLock::databaseFileFor(databasePath);
    const QByteArray digest = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha256).toHex();
    return u"velmora-"_s + QString::fromLatin1(digest.left(24));
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience, const QString &backupFile)
{
    const QDeadlineTimer deadline(patience);
    for (;;) {
        switch (m_lock.tryLock()) {
        case DatabaseLock::Result::Locked:
            listen();
            return Claim::Owned;
        case DatabaseLock::Result::ReadOnly:
            // Nothing can write there: the window says why as it opens the database.
            return Claim::Owned;
        case DatabaseLock::Result::Unavailable:
            return Claim::Unavailable;
        case DatabaseLock::Result::Held:
            break;
        }
        // The holder may be a window still starting, before it listens, or an import that
        // ends soon: both are waited for.
        switch (handOver(backupFile)) {
        case Answer::Done:
            return Claim::HandedOver;
        case Answer::Finishing:
            return Claim::Finishing;
        case Answer::None:
            break;
        }
        if (deadline.hasExpired())
            return Claim::Busy;
        QThread::msleep(50);
    }
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Only this user's own starts may call.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a window that crashed: ours, since we hold the lock.
    QLocalServer::removeServer(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    // Without the socket a second start only waits and gives up; this window works all the same.
    m_server->listen(m_serverName);
}

void SingleInstance::answer()
{
    while (QLocalSocket *caller = m_server->nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        connect(caller, &QLocalSocket::readyRead, this, [this, caller] {
            if (!caller->canReadLine()) {
                // No path is this long: a caller that never ends its line is not one of ours.
                if (caller->bytesAvailable() > maxLineBytes)
                    caller->disconnectFromServer();
                return;
            }
            const QByteArray line = caller->readLine();
            if (m_finishing) {
                caller->write(finishing);
                caller->flush();
            } else if (line == activate || (line.startsWith(open) && line.endsWith('\n'))) {
                Q_EMIT activationRequested();
                // Answered first: the caller need not wait for what the window does with it.
                caller->write(done);
                caller->flush();
                // After this call has ended: opening the file may ask a question, whose event
                // loop must not run inside the socket's.
                if (line != activate) {
                    const QString path = QString::fromUtf8(QByteArray::fromBase64(line.sliced(open.size()).chopped(1)));
                    QMetaObject::invokeMethod(
                        this, [this, path] { Q_EMIT backupFileReceived(path); }, Qt::QueuedConnection);
                }
            }
            caller->disconnectFromServer();
        });
    }
}

SingleInstance::Answer SingleInstance::handOver(const QString &backupFile) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(answerWaitMs))
        return Answer::None;
    socket.write(backupFile.isEmpty() ? activate : open + backupFile.toUtf8().toBase64() + '\n');
    if (!socket.waitForBytesWritten(answerWaitMs))
        return Answer::None;
    // A window busy for a moment answers late.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerWaitMs))
            return Answer::None;
    }
    const QByteArray line = socket.readLine();
    return line == done ? Answer::Done : line == finishing ? Answer::Finishing : Answer::None;
}

} // namespace velmora
