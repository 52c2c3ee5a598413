/*
 * Takes a snapshot of one Qt message on the thread that emits it. The constructor with arguments
 * fills a Record; the getters read it through const access, which never detaches, so copies go on
 * sharing it. The copy operations and the destructor are defaulted here because they need the
 * complete Record.
 */
#include "core/LogData.h"

#include <QThread>

namespace Orvo {

class LogData::Record : public QSharedData
{
public:
    QDateTime timestamp;
    QtMsgType type = QtDebugMsg;
    QString thread;
    QString category;
    QString file;
    QString function;
    int line = 0;
    QString message;
};

LogData::LogData() : d(new Record) {}

LogData::LogData(QtMsgType type, const QMessageLogContext &context, const QString &message) : d(new Record)
{
    d->timestamp = QDateTime::currentDateTime();
    d->type = type;
    // The address of the current QThread object in hexadecimal, not the system's thread id.
    d->thread = QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(QThread::currentThread()), 16);
    // Qt may leave the context's pointers null; such a field becomes a null string.
    d->category = context.category ? QString::fromUtf8(context.category) : QString();
    d->file = context.file ? QString::fromUtf8(context.file) : QString();
    d->function = context.function ? QString::fromUtf8(context.function) : QString();
    d->line = context.line;
    d->message = message;
}

LogData::LogData(const LogData &other) = default;
LogData &LogData::operator=(const LogData &other) = default;
LogData::~LogData() = default;

QDateTime LogData::GetTimestamp() const
{
    return d->timestamp;
}
QtMsgType LogData::GetType() const
{
    return d->type;
}
QString LogData::GetThread() const
{
    return d->thread;
}
QString LogData::GetCategory() const
{
    return d->category;
}
QString LogData::GetFile() const
{
    return d->file;
}
QString LogData::GetFunction() const
{
    return d->function;
}
int LogData::GetLine() const
{
    return d->line;
}
QString LogData::GetMessage() const
{
    return d->message;
}

} // namespace Orvo
