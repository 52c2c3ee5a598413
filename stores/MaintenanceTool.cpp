#include "stores/MaintenanceTool.h"

#include "core/BackgroundPool.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>

#ifndef SONAVIK_MAINTENANCE_TOOL
#define SONAVIK_MAINTENANCE_TOOL ""
#endif

namespace Orvo {

namespace {

const QString sCheckUpdatesArgument = QStringLiteral("--checkupdates");
const QString sTempRepositoryArgument = QStringLiteral("--set-temp-repository=\"%1\"");
const QString sUpdaterArgument = QStringLiteral("--updater");
// The longest wait for a killed tool to end: it ends at once, unless the system is stuck.
constexpr int s_nKillWaitMs = 5000;

} // namespace

MaintenanceTool::MaintenanceTool() : MaintenanceTool(QStringLiteral(SONAVIK_MAINTENANCE_TOOL)) {}

MaintenanceTool::MaintenanceTool(const QString &sFileName) : m_sFileName(sFileName) {}

QString MaintenanceTool::GetPath() const
{
    if (m_sFileName.isEmpty())
        return QString();
    return QDir(QCoreApplication::applicationDirPath()).filePath(m_sFileName);
}

QString MaintenanceTool::ExistingPath() const
{
    const QString sPath = GetPath();
    if (sPath.isEmpty())
        return QString();
    if (!QFileInfo::exists(sPath)) {
        qWarning() << QStringLiteral("%1 does not exist.").arg(sPath);
        return QString();
    }
    return sPath;
}

bool MaintenanceTool::CheckForUpdates(const QString &sTempRepository, int nTimeoutMs) const
{
    return CheckForUpdates(sTempRepository, nTimeoutMs, Utils::BackgroundStopRequested());
}

bool MaintenanceTool::CheckForUpdates(const QString &sTempRepository, int nTimeoutMs,
                                      const std::atomic<bool> &fStop) const
{
    const QString sPath = ExistingPath();
    if (sPath.isEmpty() || fStop.load())
        return false;

    QStringList arguments{sCheckUpdatesArgument};
    if (!sTempRepository.isEmpty()) {
        qInfo() << QStringLiteral("Looking for updates at '%1'...").arg(sTempRepository);
        arguments.append(sTempRepositoryArgument.arg(sTempRepository));
    }

    QProcess process;
    process.start(sPath, arguments, QIODevice::ReadWrite);
    // The wait in short slices: the program may end while the tool still runs, and then the check
    // must not hold the program's exit up for the rest of its time-out.
    const QDeadlineTimer deadline(nTimeoutMs);
    bool fFinished = false;
    bool fStopped = false;
    for (;;) {
        const qint64 nSliceMs =
            deadline.isForever() ? s_nStopSliceMs : std::clamp<qint64>(deadline.remainingTime(), 0, s_nStopSliceMs);
        fFinished = process.waitForFinished(static_cast<int>(nSliceMs));
        if (fFinished || process.state() == QProcess::NotRunning || deadline.hasExpired())
            break;
        fStopped = fStop.load();
        if (fStopped)
            break;
    }
    // A tool that did not start or is still running has not answered: its output, if any, is no
    // finding. A tool that still runs is ended here, and its end is waited for (a killed process ends
    // at once), so that it neither outlives the program nor leaves a warning of the process object.
    if (!fFinished) {
        if (fStopped)
            qInfo() << QStringLiteral("Maintenance tool's update check stopped: the program is ending");
        else
            qWarning()
                << QStringLiteral("Maintenance tool did not finish the update check: %1").arg(process.errorString());
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(s_nKillWaitMs);
        }
        return false;
    }

    const int nExitStatus = static_cast<int>(process.exitStatus());
    const int nExitCode = process.exitCode();
    const QByteArray abOutput = process.readAllStandardOutput();
    const QString sOutput = QString::fromLocal8Bit(abOutput);
    if (nExitStatus != 0 || nExitCode != 0) {
        qWarning() << QStringLiteral(
                          "Maintenance tool failed to update: exit status '%1'; exit code '%2'; output: '%3'")
                          .arg(nExitStatus)
                          .arg(nExitCode)
                          .arg(sOutput);
        return false;
    }
    if (abOutput.isEmpty())
        return false;
    qInfo() << sOutput;
    return true;
}

bool MaintenanceTool::StartUpdater() const
{
    const QString sPath = ExistingPath();
    if (sPath.isEmpty())
        return false;
    return QProcess::startDetached(sPath, {sUpdaterArgument});
}

} // namespace Orvo
