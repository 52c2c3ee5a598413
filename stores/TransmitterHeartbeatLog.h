#pragma once

#include "devices/DeviceAttributes.h"

#include <QIODevice>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSharedPointer>
#include <QString>

#include <functional>

namespace Orvo {

// The heartbeat logs of the transmitters: at most one open CSV file per transmitter id, into which
// a line of the transmitter's readings is written for every heartbeat.
//
// A log starts with the header line (the 13 column titles, each followed by ","), in a file that is
// created or emptied when the log starts; each line then holds the current value of the 13 columns'
// attributes in text form, each followed by ",", and ends with "\n". Values are written as they are
// (no quoting); a missing or unconvertible value gives an empty field; a date and time comes out in
// ISO 8601 with milliseconds. Every line is flushed at once.
//
// Ownership: the map owns the open files (shared pointers, no QObject parent); a file is closed when
// its entry goes (stop, or destruction of the logs). Failures: a file that cannot be opened, or whose
// header cannot be written, starts no log; a line that cannot be written ends that log; both log a
// warning with the file's path and the reason. GUI thread only.
class TransmitterHeartbeatLog
{
public:
    // Attribute key and column title, in column order.
    using Column_t = QPair<QString, QString>;
    // Opens the file for a log (created or emptied, write-only); null, or a device that is not open,
    // when it cannot be opened. The production form opens a QFile.
    using Opener_t = std::function<QSharedPointer<QIODevice>(const QString &sPath)>;

    static const QList<Column_t> &Columns();
    // The header line and the line of one heartbeat, both ending with "\n".
    static QByteArray HeaderLine();
    static QByteArray DataLine(const DeviceAttributes &attributes);

    static QSharedPointer<QIODevice> OpenFile(const QString &sPath);

    explicit TransmitterHeartbeatLog(Opener_t opener = &TransmitterHeartbeatLog::OpenFile);
    ~TransmitterHeartbeatLog();

    TransmitterHeartbeatLog(const TransmitterHeartbeatLog &) = delete;
    TransmitterHeartbeatLog &operator=(const TransmitterHeartbeatLog &) = delete;

    bool IsLogging(const QString &sDeviceId) const { return m_logs.contains(sDeviceId); }
    QString GetPath(const QString &sDeviceId) const;

    // Opens the file and writes the header. False (nothing changes) when the id logs already, or
    // when the file cannot be opened or written.
    bool Start(const QString &sDeviceId, const QString &sPath);
    // Closes the id's log; false when it had none.
    bool Stop(const QString &sDeviceId);
    enum class WriteResult_e
    {
        // The id has no log: nothing written.
        NoLog,
        Written,
        // The line did not reach the file: the log has ended.
        Failed,
    };
    // Appends the line of the id's log from the attributes.
    WriteResult_e Write(const QString &sDeviceId, const DeviceAttributes &attributes);

private:
    struct Log_t
    {
        QString sPath;
        QSharedPointer<QIODevice> pFile;
    };

    // Writes and flushes the bytes; false with a warning when they did not reach the file.
    static bool WriteLine(const Log_t &log, const QByteArray &line);

    const Opener_t m_opener;
    QMap<QString, Log_t> m_logs;
};

} // namespace Orvo
