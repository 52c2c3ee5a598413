/*
 * Routes Qt's messages to one application handler and can put the former message handler back.
 */
#include "core/LoggerHub.h"

#include <QMetaType>

namespace Orvo {

ILogHandler *LoggerHub::m_pLogHandler = nullptr;
QtMessageHandler LoggerHub::m_DefaultMessageHandler = nullptr;

void LoggerHub::Initialize(ILogHandler *pLogHandler)
{
    if (!pLogHandler) {
        qWarning("Received an invalid application log handler.");
        return;
    }
    qRegisterMetaType<LogData>("LogData");
    // Set before the hub is installed, so that the first message already finds its handler.
    m_pLogHandler = pLogHandler;
    // Installed a second time, the hub would take itself for the handler to restore.
    const QtMessageHandler previous = qInstallMessageHandler(&LoggerHub::LogMessageHandler);
    if (previous != &LoggerHub::LogMessageHandler)
        m_DefaultMessageHandler = previous;
}

void LoggerHub::LogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Lives only for this call: a handler that needs the record later has to keep a copy.
    LogData logData(type, context, message);
    if (m_pLogHandler)
        m_pLogHandler->LogHandler(logData);
}

void LoggerHub::Reset()
{
    if (m_DefaultMessageHandler)
        qInstallMessageHandler(m_DefaultMessageHandler);
}

} // namespace Orvo
