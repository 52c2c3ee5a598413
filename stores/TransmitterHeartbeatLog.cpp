/*
 * Keeps a CSV log of heartbeats per transmitter id, from opening the file to ending the log when a
 * write fails. Start opens a device through the opener, writes the header and only then enters the
 * log in the map; Write looks the id up there and appends one line; Stop takes the entry out and
 * closes the device. Header and data lines are both built from the one column table, and both
 * reach the device through WriteLine.
 */
#include "stores/TransmitterHeartbeatLog.h"

#include "devices/TransmitterDevice.h"

#include <QDebug>
#include <QFile>
#include <QFileDevice>

namespace Orvo {

namespace {

using Item = TransmitterDevice::Attributes::Item;

const char cFieldEnd = ',';
const char cLineEnd = '\n';

} // namespace

const QList<TransmitterHeartbeatLog::Column_t> &TransmitterHeartbeatLog::Columns()
{
    // The order here is the column order of the file: header and data walk this same list, so an
    // entry added or moved changes both together.
    static const QList<Column_t> s_columns{
        {Item::sLastHeartbeat, QStringLiteral("Time")},
        {Item::sBatteryVoltage, QStringLiteral("Voltage (mV)")},
        {Item::sPowerMode, QStringLiteral("Power Mode")},
        {Item::sLastRssi, QStringLiteral("Txr RSSI")},
        {Item::sMaxRssi, QStringLiteral("Gwy RSSI")},
        {Item::sBatteryStateOfCharge, QStringLiteral("State of Charge")},
        {Item::sBatteryAverageCurrent, QStringLiteral("Avg Current")},
        {Item::sBatteryAveragePower, QStringLiteral("Avg Power")},
        {Item::sBatteryDesignedCapacity, QStringLiteral("Design Cap")},
        {Item::sBatteryFullAvailableCapacity, QStringLiteral("Full Charge Cap")},
        {Item::sBatteryRemainingCapacity, QStringLiteral("Remaining Cap")},
        {Item::sMcuTemperature, QStringLiteral("MCU Temperature")},
        {Item::sBatteryTemperature, QStringLiteral("Battery Temperature")},
    };
    return s_columns;
}

QByteArray TransmitterHeartbeatLog::HeaderLine()
{
    QByteArray line;
    for (const Column_t &column : Columns())
        line += column.second.toUtf8() + cFieldEnd;
    return line + cLineEnd;
}

QByteArray TransmitterHeartbeatLog::DataLine(const DeviceAttributes &attributes)
{
    QByteArray line;
    for (const Column_t &column : Columns()) {
        // The variant's own text form: numbers in decimal, a date and time in ISO 8601 with
        // milliseconds, nothing for a missing value. A time is written as local time, however the
        // device keeps it.
        const QVariant value = attributes.GetValue(column.first);
        const QString sText = value.typeId() == QMetaType::QDateTime
                                  ? value.toDateTime().toLocalTime().toString(Qt::ISODateWithMs)
                                  : value.toString();
        line += sText.toUtf8() + cFieldEnd;
    }
    return line + cLineEnd;
}

QSharedPointer<QIODevice> TransmitterHeartbeatLog::OpenFile(const QString &sPath)
{
    // The result of open is not checked here: a failed open still returns the file object, whose
    // closed state makes Start refuse it and whose error string goes into the warning.
    const auto pFile = QSharedPointer<QFile>::create(sPath);
    // Write-only on a file creates it or empties it.
    pFile->open(QIODevice::WriteOnly | QIODevice::Truncate);
    return pFile;
}

TransmitterHeartbeatLog::TransmitterHeartbeatLog(Opener_t opener) : m_opener(std::move(opener)) {}

TransmitterHeartbeatLog::~TransmitterHeartbeatLog() = default;

QString TransmitterHeartbeatLog::GetPath(const QString &sDeviceId) const
{
    // An id without a log yields a default entry, so the path is empty.
    return m_logs.value(sDeviceId).sPath;
}

bool TransmitterHeartbeatLog::Start(const QString &sDeviceId, const QString &sPath)
{
    // This must come before the opener runs, since opening empties the file and could wipe the log
    // already being written.
    if (m_logs.contains(sDeviceId))
        return false;

    Log_t log{sPath, m_opener ? m_opener(sPath) : QSharedPointer<QIODevice>()};
    if (!log.pFile || !log.pFile->isOpen() || !log.pFile->isWritable()) {
        qWarning() << QStringLiteral("Failed to open the heartbeat log file") << ": " << sPath
                   << (log.pFile ? log.pFile->errorString() : QString());
        return false;
    }
    if (!WriteLine(log, HeaderLine()))
        return false;
    // Entered last, so every entry in the map has a device that was opened and took its header;
    // WriteLine uses the pointer without a null check.
    m_logs.insert(sDeviceId, log);
    return true;
}

bool TransmitterHeartbeatLog::Stop(const QString &sDeviceId)
{
    const auto it = m_logs.find(sDeviceId);
    if (it == m_logs.end())
        return false;
    // The copy keeps the device alive after its entry is erased, so it can still be closed.
    const Log_t log = it.value();
    m_logs.erase(it);
    log.pFile->close();
    return true;
}

TransmitterHeartbeatLog::WriteResult_e TransmitterHeartbeatLog::Write(const QString &sDeviceId,
                                                                      const DeviceAttributes &attributes)
{
    const auto it = m_logs.constFind(sDeviceId);
    if (it == m_logs.cend())
        return WriteResult_e::NoLog;
    if (WriteLine(it.value(), DataLine(attributes)))
        return WriteResult_e::Written;
    // The warning goes first because Stop erases the entry that the iterator points to.
    qWarning() << QStringLiteral("Heartbeat log stopped") << ": " << sDeviceId << it.value().sPath;
    Stop(sDeviceId);
    return WriteResult_e::Failed;
}

bool TransmitterHeartbeatLog::WriteLine(const Log_t &log, const QByteArray &line)
{
    QIODevice *pDevice = log.pFile.data();
    // A partial write counts as a failure: if 25 of 40 bytes are accepted, or -1 is returned, the
    // result is false.
    bool fWritten = pDevice->write(line) == line.size();
    // A file keeps what is written in its buffer: only the flush shows whether it reached the disk.
    if (fWritten) {
        // A device that is not a file device has no such flush, so the byte count alone decides.
        if (auto *pFile = qobject_cast<QFileDevice *>(pDevice))
            fWritten = pFile->flush();
    }
    if (!fWritten) {
        qWarning() << QStringLiteral("Failed to write the heartbeat log file") << ": " << log.sPath
                   << pDevice->errorString();
    }
    return fWritten;
}

} // namespace Orvo
