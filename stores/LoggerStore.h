#pragma once

#include "core/LogData.h"
#include "core/LogFileWriter.h"
#include "core/LoggerHub.h"
#include "core/QSListModel.h"
#include "lib/quickflux/qfstore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Orvo {

// Receives every Qt message of the process (as the log hub's handler), has each one written as a
// line of this run's log file, and keeps the newest ones in a list model for display.
//
// A process-wide singleton (GetInstance), created by the entry point soon after the application
// object and destroyed at process exit, after the other singletons and after the application
// object. It owns a thread on which its log file writer appends and flushes one line per message;
// the list model and its limit belong to the GUI thread. LogHandler may be called on any thread and
// never waits for the file or the model: it adds the record to the writer's queue and posts it to
// the model. The writer's queue is the store's own, not the event loop's, so that it is written to
// the end also when the process ends after the application object has gone (no event is delivered
// then). A fatal message, after which Qt aborts the process, is written by the calling thread
// itself before the handler returns.
//
// At construction the log files of the log folder older than 30 days are removed and the run's log
// file ("SVLogFile_<start time>.log") is opened for appending; when that fails the store works on
// without a file. Destruction restores the previous message handler, lets the writer write all that
// is queued, waits for its thread and closes the file.
//
// The rows of the model are maps with "type" (the Qt message type as an int), "time", "category"
// and "msg"; they carry no uuid. The model is published as `logModel`; the store itself receives no
// action.
class LoggerStore : public QFStore, public ILogHandler
{
    Q_OBJECT
    Q_PROPERTY(unsigned int uiMessageLimit READ GetUiMessageLimit WRITE SetUiMessageLimit NOTIFY uiMessageLimitChanged)
    Q_PROPERTY(QSListModel *logModel READ GetUiMessageModel NOTIFY logModelChanged)

public:
    struct Row
    {
        inline static const QString s_szType = QStringLiteral("type");
        inline static const QString s_szTime = QStringLiteral("time");
        inline static const QString s_szCategory = QStringLiteral("category");
        inline static const QString s_szMsg = QStringLiteral("msg");
    };

    inline static const QString s_szLogFolder = QStringLiteral("/Logs");
    inline static const QString s_szLogFileBaseName = QStringLiteral("SVLogFile");
    inline static const QString s_szLogFileNamePattern = QStringLiteral("/%1_%2.log");
    inline static const QString s_szLogFileTimeFormat = QStringLiteral("yyyy-MM-dd_hh_mm_ss");
    inline static const QString s_szLogFileFilter = QStringLiteral("*.log");
    static constexpr unsigned int s_nDefaultUiMessageLimit = 50;
    static constexpr int s_nLogFileMaxAgeDays = 30;

    static LoggerStore *GetInstance();

    ~LoggerStore() override;

    void LogHandler(LogData &logData) override;

    unsigned int GetUiMessageLimit() const { return m_nUiMessageLimit; }
    // The trim to the new limit happens after the current event.
    void SetUiMessageLimit(unsigned int nNewLimit);

    QSListModel *GetUiMessageModel() const { return m_pUiMessageModel; }

    // "Logs" in the application data folder, created when missing; empty when there is no such
    // folder.
    static QString GetLogDirectory();
    // The log file for a run started now.
    static QString GetNewLogFilename();

    // Removes the log files of the log folder that were last changed more than 30 days ago.
    void RemoveOutOfDateFiles();
    // The same for the "*.log" files (any letter case) of a folder, counted from now; folders,
    // hidden files and what lies in sub-folders stay. A file that cannot be removed stays.
    static void RemoveOutOfDateFiles(const QString &sFolder, const QDateTime &now);

Q_SIGNALS:
    void uiMessageLimitChanged(unsigned int nNewLimit);
    // Never emitted: the model lives as long as the store.
    void logModelChanged();

protected:
    // A further logger store, with a log file of its own; the process-wide one comes from
    // GetInstance.
    LoggerStore();

private:
    Q_INVOKABLE void LogToUi(Orvo::LogData logData);
    Q_INVOKABLE void EnforceUiMessageLimit();

    // The logger thread's work: writes the queued records in order until the store stops it and
    // the queue is empty.
    void WriteQueuedRecords();

    std::unique_ptr<QThread> m_pLoggerThread;
    LogFileWriter m_logFileWriter;
    unsigned int m_nUiMessageLimit = s_nDefaultUiMessageLimit;
    QSListModel *m_pUiMessageModel = nullptr;

    // The records handed over and not yet written, oldest first, and the end of the writing.
    std::mutex m_queueLock;
    std::condition_variable m_queueFilled;
    QList<LogData> m_queue;
    bool m_fStopWriting = false;
    // The logger thread runs (set once, by that thread, when it first holds the lock).
    std::condition_variable m_writerStarted;
    bool m_fWriterStarted = false;
};

} // namespace Orvo
