/*
 * Formats log records as lines of labelled fields and appends them to a file. Opening, closing and
 * writing take the same mutex, so lines written from different threads do not mix. Records that
 * arrive while the file is not open are dropped, with one warning per process.
 */
#include "core/LogFileWriter.h"

#include <QTextStream>

#include <atomic>

namespace Orvo {

namespace {
std::atomic<bool> s_fClosedFileWarningGiven{false};
}

LogFileWriter::LogFileWriter() : QObject(nullptr) {}

LogFileWriter::~LogFileWriter()
{
    CloseLogFile();
}

bool LogFileWriter::OpenLogFile(const QString &path)
{
    const std::lock_guard locker(m_mutex);
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void LogFileWriter::CloseLogFile()
{
    const std::lock_guard locker(m_mutex);
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
}

QString LogFileWriter::FormatTimestamp(const QDateTime &timestamp)
{
    return timestamp.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss:z"));
}

QString LogFileWriter::FormatLogLine(const LogData &logData)
{
    QString line;
    line.reserve(128 + logData.GetMessage().size());
    line += QStringLiteral("{time: ") + FormatTimestamp(logData.GetTimestamp()) + QStringLiteral("}, ");
    line += QStringLiteral("{thread: ") + logData.GetThread() + QStringLiteral("}, ");
    line += QStringLiteral("{file: ") + logData.GetFile() + QStringLiteral("}, ");
    line += QStringLiteral("{function: ") + logData.GetFunction() + QStringLiteral("}, ");
    line += QStringLiteral("{line: ") + QString::number(logData.GetLine()) + QStringLiteral("}, ");
    // The number of the QtMsgType, which is no order of severity: a warning gives 1, a fatal
    // message 3, an info message 4.
    line += QStringLiteral("{type: ") + QString::number(static_cast<int>(logData.GetType())) + QStringLiteral("}, ");
    line += QStringLiteral("{category: ") + logData.GetCategory() + QStringLiteral("}, ");
    line += QStringLiteral("{msg: ") + logData.GetMessage() + QStringLiteral("}\n");
    return line;
}

void LogFileWriter::WriteLogData(Orvo::LogData logData)
{
    std::unique_lock locker(m_mutex);
    if (!m_file.isOpen()) {
        // The warning may come back here through the installed message handler, and std::mutex is
        // not recursive: with the lock still held, this thread would block itself.
        locker.unlock();
        if (!s_fClosedFileWarningGiven.exchange(true))
            qWarning("Failed to write log message to disk. Log file not open");
        return;
    }
    QTextStream stream(&m_file);
    stream << FormatLogLine(logData);
    // Two buffers are emptied in order: the stream's into the file object, then the file object's
    // to the system.
    stream.flush();
    m_file.flush();
}

} // namespace Orvo
