#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QtGlobal>

namespace Orvo {

// One log record. Implicitly shared: copies share one reference-counted record that is never
// changed after it is built, so a copy is cheap and may be handed to another thread.
class LogData
{
public:
    LogData();
    LogData(QtMsgType type, const QMessageLogContext &context, const QString &message);
    LogData(const LogData &other);
    LogData &operator=(const LogData &other);
    ~LogData();

    QDateTime GetTimestamp() const;
    QtMsgType GetType() const;
    QString GetThread() const;
    QString GetCategory() const;
    QString GetFile() const;
    QString GetFunction() const;
    int GetLine() const;
    QString GetMessage() const;

private:
    class Record;
    QSharedDataPointer<Record> d;
};

} // namespace Orvo

Q_DECLARE_METATYPE(Orvo::LogData)
