#pragma once

#include "core/LogData.h"

#include <QtGlobal>

namespace Orvo {

// The application's log handler. The hub never owns or deletes it.
class ILogHandler
{
public:
    virtual void LogHandler(LogData &logData) = 0;

protected:
    ~ILogHandler() = default;
};

// Process-wide message hub: installed as the Qt message handler, it turns every Qt message into
// a LogData record and hands it to the one application handler.
class LoggerHub
{
public:
    LoggerHub() = delete;

    // Installs the hub as the Qt message handler for that handler. Called again, it replaces the
    // handler and keeps the message handler that was active before the first call.
    static void Initialize(ILogHandler *pLogHandler);
    static void LogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // Re-installs the message handler that was active before the hub; nothing before Initialize.
    static void Reset();

private:
    static ILogHandler *m_pLogHandler;
    static QtMessageHandler m_DefaultMessageHandler;
};

} // namespace Orvo
