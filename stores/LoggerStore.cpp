#include "stores/LoggerStore.h"

#include "core/ThreadHandOff.h"
#include "stores/AppStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace Orvo {

LoggerStore *LoggerStore::GetInstance()
{
    // Function-local static: created on first use, destroyed at process exit after the singletons
    // created later.
    static LoggerStore s_instance;
    return &s_instance;
}

LoggerStore::LoggerStore()
    : QFStore(nullptr),
      m_pLoggerThread(QThread::create([this]() {
          WriteQueuedRecords();
          // The thread's end, for the destructor that waits for it.
          Utils::HandOffRelease(this);
      })),
      m_pUiMessageModel(new QSListModel(this))
{
    qRegisterMetaType<LogData>();
    qRegisterMetaType<LogData>("LogData");
    QJSEngine::setObjectOwnership(m_pUiMessageModel, QJSEngine::CppOwnership);

    m_pLoggerThread->setObjectName(QStringLiteral("LoggerThread"));
    m_logFileWriter.moveToThread(m_pLoggerThread.get());
    m_pLoggerThread->start();
    {
        // Qt's thread start reads the application object; without this hand-back the thread's
        // start is ordered with nothing the application's own end does (the thread sanitizer sees
        // that race whenever nothing was logged in between).
        std::unique_lock<std::mutex> lock(m_queueLock);
        m_writerStarted.wait(lock, [this]() { return m_fWriterStarted; });
    }

    RemoveOutOfDateFiles();

    const QString sFileName = GetNewLogFilename();
    if (!m_logFileWriter.OpenLogFile(sFileName))
        qCritical() << QStringLiteral("Failed to open log file: ") << sFileName;
}

LoggerStore::~LoggerStore()
{
    LoggerHub::Reset();
    {
        const std::lock_guard<std::mutex> lock(m_queueLock);
        m_fStopWriting = true;
    }
    m_queueFilled.notify_all();
    m_pLoggerThread->wait();
    Utils::HandOffAcquire(this);
    m_logFileWriter.CloseLogFile();
}

void LoggerStore::LogHandler(LogData &logData)
{
    if (logData.GetType() == QtFatalMsg) {
        // Qt aborts the process as soon as this returns: a queued record would never be written.
        m_logFileWriter.WriteLogData(logData);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.append(logData);
    }
    m_queueFilled.notify_one();
    Utils::PostToThread(this, [this, logData]() { LogToUi(logData); });
}

void LoggerStore::WriteQueuedRecords()
{
    std::unique_lock<std::mutex> lock(m_queueLock);
    m_fWriterStarted = true;
    m_writerStarted.notify_all();
    for (;;) {
        m_queueFilled.wait(lock, [this]() { return !m_queue.isEmpty() || m_fStopWriting; });
        if (m_queue.isEmpty())
            return;
        // The file is written without the lock, so that no thread that logs waits for it.
        const QList<LogData> records = std::exchange(m_queue, QList<LogData>());
        lock.unlock();
        for (const LogData &record : records)
            m_logFileWriter.WriteLogData(record);
        lock.lock();
    }
}

void LoggerStore::LogToUi(Orvo::LogData logData)
{
    m_pUiMessageModel->append(QVariantMap{
        {Row::s_szType, static_cast<int>(logData.GetType())},
        {Row::s_szTime, logData.GetTimestamp()},
        {Row::s_szCategory, logData.GetCategory()},
        {Row::s_szMsg, logData.GetMessage()},
    });
    EnforceUiMessageLimit();
}

void LoggerStore::EnforceUiMessageLimit()
{
    const qint64 nExcess = static_cast<qint64>(m_pUiMessageModel->count()) - static_cast<qint64>(m_nUiMessageLimit);
    if (nExcess > 0)
        m_pUiMessageModel->remove(0, static_cast<int>(nExcess));
}

void LoggerStore::SetUiMessageLimit(unsigned int nNewLimit)
{
    if (nNewLimit == m_nUiMessageLimit)
        return;
    m_nUiMessageLimit = nNewLimit;
    QMetaObject::invokeMethod(this, "EnforceUiMessageLimit", Qt::QueuedConnection);
    qInfo() << QStringLiteral("Log message history limit changed to ") + QString::number(nNewLimit);
    emit uiMessageLimitChanged(nNewLimit);
}

QString LoggerStore::GetLogDirectory()
{
    const QString sAppFolder = AppStore::GetAppDataLocation();
    if (sAppFolder.isEmpty())
        return QString();
    const QString sFolder = sAppFolder + s_szLogFolder;
    if (!QDir(sFolder).exists())
        QDir().mkpath(sFolder);
    return sFolder;
}

QString LoggerStore::GetNewLogFilename()
{
    const QString sFolder = GetLogDirectory();
    if (sFolder.isEmpty())
        return QString();
    return sFolder
           + s_szLogFileNamePattern.arg(s_szLogFileBaseName,
                                        QDateTime::currentDateTime().toString(s_szLogFileTimeFormat));
}

void LoggerStore::RemoveOutOfDateFiles()
{
    RemoveOutOfDateFiles(GetLogDirectory(), QDateTime::currentDateTime());
}

void LoggerStore::RemoveOutOfDateFiles(const QString &sFolder, const QDateTime &now)
{
    if (sFolder.isEmpty())
        return;
    // Name filters ignore letter case unless told otherwise.
    QFileInfoList files = QDir(sFolder).entryInfoList({s_szLogFileFilter}, QDir::Files);
    if (files.isEmpty())
        return;
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });

    const QDateTime cutoff = now.addDays(-s_nLogFileMaxAgeDays);
    qsizetype nKept = 0;
    while (nKept < files.size() && files.at(nKept).lastModified() >= cutoff)
        ++nKept;
    for (qsizetype i = files.size() - 1; i >= nKept; --i)
        QFile::remove(files.at(i).absoluteFilePath());
}

} // namespace Orvo
