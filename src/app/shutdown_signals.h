#pragma once

#include "velmora_export.h"

#include <QObject>

class QSocketNotifier;

namespace velmora {

// SIGTERM, SIGHUP and SIGINT (a kill, a logout without a session manager, the launching
// terminal closed, Ctrl+C) as a Qt signal on the thread that made this object, so that they
// quit the way Ctrl+Q does, storing the last edits first. The handler only writes a byte to a
// socket pair; everything else happens in the event loop. One at a time per process; the
// previous handlers come back when it goes. Elsewhere than on Unix it does nothing.
class VELMORA_EXPORT ShutdownSignals final : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace velmora
