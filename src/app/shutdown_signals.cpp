/*
 * Delivers SIGTERM, SIGHUP and SIGINT as received() by way of a socket pair. onSignal() writes the
 * signal number as one byte to one end, a QSocketNotifier on the other end wakes the event loop,
 * and drain() emits each pending byte. The pair and the saved handlers are file-level, so while
 * one object lives, another installs nothing.
 */
#include "app/shutdown_signals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <array>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>
#endif

namespace velmora {

#ifdef Q_OS_UNIX

namespace {

constexpr std::array handled { SIGTERM, SIGHUP, SIGINT };
// Written by the handler, read by the event loop.
int wakeUp[2] = { -1, -1 };
std::array<struct sigaction, handled.size()> previous {};

void onSignal(int number)
{
    // errno is restored because write() may change it under the interrupted code.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    // Already set up, or the pair failed: m_notifier stays null, and the destructor then restores
    // nothing.
    if (wakeUp[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeUp) != 0)
        return;
    m_notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::drain);
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &action, &previous[i]);
}

ShutdownSignals::~ShutdownSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &previous[i], nullptr);
    delete m_notifier;
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
    wakeUp[0] = wakeUp[1] = -1;
}

void ShutdownSignals::drain()
{
    char byte = 0;
    // The read end is non-blocking, so the loop stops once no byte is left.
    while (::read(wakeUp[0], &byte, 1) == 1)
        Q_EMIT received(int(byte));
}

#else

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent) { }

ShutdownSignals::~ShutdownSignals() = default;

void ShutdownSignals::drain() { }

#endif

} // namespace velmora
