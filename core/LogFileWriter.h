#pragma once

#include "core/LogData.h"

#include <QFile>
#include <QObject>

#include <mutex>

namespace Orvo {

// Appends one line per record to the log file. Lives on a thread of its own; records reach it as
// queued invocations of WriteLogData. The file is guarded by a mutex so that a record that must be
// on disk before its emitter goes on (a fatal message, after which Qt aborts) can be written by a
// direct call from the emitting thread.
class LogFileWriter : public QObject
{
    Q_OBJECT

public:
    LogFileWriter();
    ~LogFileWriter() override;

    bool OpenLogFile(const QString &path);
    void CloseLogFile();

    Q_INVOKABLE void WriteLogData(Orvo::LogData logData);

    // The text of one log file line for the record, line break included.
    static QString FormatLogLine(const LogData &logData);
    // The time field: "yyyy/MM/dd hh:mm:ss:z", z being the milliseconds without trailing zeros.
    static QString FormatTimestamp(const QDateTime &timestamp);

private:
    std::mutex m_mutex;
    QFile m_file;
};

} // namespace Orvo
