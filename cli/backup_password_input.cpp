/*
 * Gets backup passwords from the first line of a file named by --password-file, or from the
 * terminal with echo turned off. newBackupPassword serves new exports: it refuses an empty
 * password and has the user type it twice. passwordOfBackup serves existing protected backups and
 * asks once. openBackup asks only when the file is protected. Each option is one static Option,
 * and its name is the key looked up in Invocation::options.
 */
#include "backup_password_input.h"

#include "models/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

// The password read from FILE, its line's end left out.
backup::BackupPassword readPasswordFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(u"Impossibile leggere il file della password %1: %2"_s.arg(
            QDir::toNativeSeparators(path), file.errorString()));
    }
    // Only the first line is read, capped at 64 KiB. An empty file yields an empty password, which
    // newBackupPassword refuses and passwordOfBackup passes on.
    QByteArray line = file.readLine(64 * 1024);
    // Strips every trailing CR and LF, so "secret\r\n" becomes "secret". Characters inside the
    // line, spaces included, are kept.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return backup::BackupPassword::fromUtf8(line);
}

// Asks on the terminal without showing what is typed; nothing when standard input is none.
std::optional<backup::BackupPassword> askOnTerminal(const QString &prompt)
{
    // When standard input is not a terminal, the callers decide: no password for an export, a
    // Failure for a protected backup.
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    // The prompt goes to standard error so standard output carries only the command's results.
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved {};
    // Echo is turned off only when the current settings could be read. The same saved settings are
    // put back after the read.
    const bool hidden = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hidden) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QByteArray typed;
    for (;;) {
        char c = 0;
        // Reads one byte at a time until a newline, end of input or an error. End of input with
        // nothing typed gives an empty password.
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0 || c == '\n')
            break;
        typed.append(c);
    }
    if (hidden)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the line is ended here instead.
    std::fputs("\n", stderr);
    if (typed.endsWith('\r'))
        typed.chop(1);
    return backup::BackupPassword::fromUtf8(typed);
}

} // namespace

const Option &passwordFileOption()
{
    static const Option option { u"--password-file"_s, u"FILE"_s,
        u"La password del backup, nella prima riga di FILE (mai sulla riga di comando)"_s };
    return option;
}

const Option &noPasswordOption()
{
    static const Option option { u"--no-password"_s, QString(),
        u"Esporta senza password, senza chiederla sul terminale"_s };
    return option;
}

std::optional<backup::BackupPassword> newBackupPassword(const Invocation &invocation)
{
    const auto refuseEmpty = [](backup::BackupPassword password) {
        if (password.isEmpty())
            throw Failure(u"La password del backup non può essere vuota"_s);
        return password;
    };
    // --password-file takes precedence over --no-password, and both take precedence over the
    // terminal.
    if (invocation.options.contains(passwordFileOption().name))
        return refuseEmpty(readPasswordFile(invocation.options.value(passwordFileOption().name)));
    if (invocation.options.contains(noPasswordOption().name))
        return std::nullopt;
    std::optional<backup::BackupPassword> first = askOnTerminal(u"Password del backup: "_s);
    if (!first)
        return std::nullopt;
    backup::BackupPassword password = refuseEmpty(std::move(*first));
    const std::optional<backup::BackupPassword> again = askOnTerminal(u"Ripeti la password: "_s);
    // A second prompt that gets nothing, or bytes that differ from the first, is reported as a
    // mismatch.
    if (!again || again->bytes() != password.bytes())
        throw Failure(u"Le due password non coincidono"_s);
    return password;
}

backup::BackupPassword passwordOfBackup(const Invocation &invocation, const QString &file)
{
    // The file's password is used even when empty; opening the backup then decides whether it is
    // right.
    if (invocation.options.contains(passwordFileOption().name))
        return readPasswordFile(invocation.options.value(passwordFileOption().name));
    std::optional<backup::BackupPassword> typed
        = askOnTerminal(u"Password del backup %1: "_s.arg(QFileInfo(file).fileName()));
    if (!typed)
        throw Failure(u"Il backup è protetto da password: usa %1 FILE"_s.arg(passwordFileOption().name));
    return std::move(*typed);
}

OpenedBackup openBackup(const Invocation &invocation, const QString &path)
{
    // An unprotected backup is opened without asking for anything.
    if (!OpenedBackup::isProtected(path))
        return OpenedBackup(path);
    const backup::BackupPassword password = passwordOfBackup(invocation, path);
    return OpenedBackup(path, &password);
}

} // namespace velmora::cli
