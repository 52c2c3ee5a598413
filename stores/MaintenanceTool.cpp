#include "stores/MaintenanceTool.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#ifndef SONAVIK_MAINTENANCE_TOOL
#define SONAVIK_MAINTENANCE_TOOL ""
#endif

namespace Orvo {

namespace {

const QString sCheckUpdatesArgument = QStringLiteral("--checkupdates");
const QString sTempRepositoryArgument = QStringLiteral("--set-temp-repository=\"%1\"");
const QString sUpdaterArgument = QStringLiteral("--updater");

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
    const QString sPath = ExistingPath();
    if (sPath.isEmpty())
        return false;

    QStringList arguments{sCheckUpdatesArgument};
    if (!sTempRepository.isEmpty()) {
        qInfo() << QStringLiteral("Looking for updates at '%1'...").arg(sTempRepository);
        arguments.append(sTempRepositoryArgument.arg(sTempRepository));
    }

    QProcess process;
    process.start(sPath, arguments, QIODevice::ReadWrite);
    // A tool that did not start or is still running has not answered: its output, if any, is no
    // finding. The process object ends a tool that still runs.
    if (!process.waitForFinished(nTimeoutMs)) {
        qWarning() << QStringLiteral("Maintenance tool did not finish the update check: %1").arg(process.errorString());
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
