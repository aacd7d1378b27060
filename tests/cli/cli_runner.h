#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace velmora::testing {

struct CliRun {
    int exitCode = -1; // -1 when the tool crashed
    QString out;
    QString err;
};

// Runs the built velmora-cli with a home of its own, so that no run can reach the user's
// database. `runAs` is a command that runs it as another user ("setpriv", its options).
inline CliRun runCli(
    const QStringList &args, const QString &home, const QString &workingDirectory = {}, const QStringList &runAs = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    if (runAs.isEmpty())
        process.start(QStringLiteral(VELMORA_CLI), args);
    else
        process.start(runAs.first(), runAs.mid(1) + QStringList { QStringLiteral(VELMORA_CLI) } + args);
    if (!process.waitForFinished(120'000))
        qFatal("velmora-cli did not finish");
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
}

} // namespace velmora::testing
