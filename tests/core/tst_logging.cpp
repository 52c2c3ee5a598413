/*
 * Checks the path of a log message from the Utils level functions or qWarning through the handler
 * LoggerHub installs to an ILogHandler, and the text LogFileWriter makes of a record. A capturing
 * handler stands at the end of that path and keeps what arrives, so tests compare stored records
 * or pass one to a writer by hand. The hub is process-wide state: it is installed once for the
 * run, and a test that takes it out must put it back for the tests after it.
 */
#include "core/LogFileWriter.h"
#include "core/LoggerHub.h"
#include "core/Utils.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Orvo;

namespace {

// Appends a copy of each record, so tests can inspect it after the logging call has returned.
class CapturingHandler : public ILogHandler
{
public:
    void LogHandler(LogData &logData) override { records.append(logData); }
    QList<LogData> records;
};

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private:
    CapturingHandler m_handler;

private Q_SLOTS:
    void initTestCase()
    {
        LoggerHub::Reset(); // before Initialize: nothing happens
        LoggerHub::Initialize(&m_handler);
    }
    // Qt Test runs this before every test function and every data row, so a record count covers
    // only what that row logged.
    void init() { m_handler.records.clear(); }
    void cleanupTestCase() { LoggerHub::Reset(); }

    void levelFunctions_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("message");
        // Numeric QtMsgType, which does not follow severity: debug is 0, warning 1, critical 2 and
        // info 4. That is why level 1 expects type 4.
        QTest::addColumn<int>("type");

        // The parts are joined with " - " after the level tag, and the whole text is then wrapped
        // in double quotes that belong to the message.
        QTest::newRow("info with three parts") << 1 << QStringList{"Application option set:", "--opengl", "desktop"}
                                               << "\"[INF] Application option set: - --opengl - desktop\"" << 4;
        QTest::newRow("warning") << 2 << QStringList{"Excel file sheet not exist"}
                                 << "\"[WRN] Excel file sheet not exist\"" << 1;
        QTest::newRow("critical does not abort") << 3 << QStringList{"a", "b"} << "\"[CRI] a - b\"" << 2;
        QTest::newRow("debug without parts") << 0 << QStringList{} << "\"[DBG] \"" << 0;
        QTest::newRow("empty part gives two separators") << 0 << QStringList{"a", "", "b"} << "\"[DBG] a -  - b\"" << 0;
        // Quotes and backslashes inside the text gain a backslash each, so c:\x arrives as c:\\x.
        QTest::newRow("quote and backslash escaped")
            << 1 << QStringList{"say \"hi\"", "c:\\x"} << "\"[INF] say \\\"hi\\\" - c:\\\\x\"" << 4;
    }

    void levelFunctions()
    {
        QFETCH(int, level);
        QFETCH(QStringList, parts);
        QFETCH(QString, message);
        QFETCH(int, type);

        switch (level) {
        case 0: Utils::LogDebug(parts); break;
        case 1: Utils::LogInfo(parts); break;
        case 2: Utils::LogWarning(parts); break;
        default: Utils::LogCritical(parts); break;
        }
        // Must come before first(), which may not be called on an empty list; a failed QCOMPARE
        // leaves the function.
        QCOMPARE(m_handler.records.size(), 1);
        const LogData &record = m_handler.records.first();
        QCOMPARE(record.GetMessage(), message);
        QCOMPARE(static_cast<int>(record.GetType()), type);
        QCOMPARE(record.GetCategory(), QStringLiteral("default"));
        QCOMPARE(record.GetFile(), QString());
        QCOMPARE(record.GetFunction(), QString());
        QCOMPARE(record.GetLine(), 0);
        QVERIFY(record.GetTimestamp().isValid());
        // The thread is recorded as the address of its QThread object in hex, so this also shows
        // that the record names the calling thread.
        QCOMPARE(record.GetThread(), "0x" + QString::number(reinterpret_cast<quintptr>(QThread::currentThread()), 16));
    }

    void recordsAreSharedCopies()
    {
        LogData empty;
        QCOMPARE(empty.GetLine(), 0);
        QVERIFY(!empty.GetTimestamp().isValid());
        Utils::LogInfo({"x"});
        LogData copy = m_handler.records.first();
        QCOMPARE(copy.GetMessage(), m_handler.records.first().GetMessage());
        // Lookup by name finds registered types only, so this needs LogData registered under
        // exactly this unqualified name.
        QCOMPARE(QMetaType::fromName("LogData"), QMetaType::fromType<LogData>());
    }

    void nullHandlerIsRefused()
    {
        // The complaint lands in m_handler, which shows that a null argument leaves the current
        // handler in place.
        LoggerHub::Initialize(nullptr);
        QCOMPARE(m_handler.records.size(), 1);
        QCOMPARE(m_handler.records.first().GetMessage(),
                 QStringLiteral("Received an invalid application log handler."));
    }

    void timestampForm_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<QString>("text");
        // Milliseconds are written as a fraction of a second without trailing zeros: 250 ms is
        // .250 and becomes 25, while 5 ms is .005 and keeps its leading zeros.
        QTest::newRow("250 ms") << 250 << "2024/05/17 09:03:07:25";
        QTest::newRow("5 ms") << 5 << "2024/05/17 09:03:07:005";
        QTest::newRow("0 ms") << 0 << "2024/05/17 09:03:07:0";
        QTest::newRow("123 ms") << 123 << "2024/05/17 09:03:07:123";
    }

    void timestampForm()
    {
        QFETCH(int, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(LogFileWriter::FormatTimestamp(QDateTime(QDate(2024, 5, 17), QTime(9, 3, 7, milliseconds))), text);
    }

    void fileLinesAppendAndFlush()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("SVLogFile_test.log");
        {
            // The inner scope closes the file, so the earlier line is on disk before the writer
            // opens the same path.
            QFile existing(path);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("earlier line\n");
        }
        LogFileWriter writer;
        QVERIFY(writer.OpenLogFile(path));
        Utils::LogWarning({"Excel file sheet not exist"});
        writer.WriteLogData(m_handler.records.last());

        // Flushed at once: readable before the writer closes.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        // Splitting at newlines gives the earlier line, the new record and an empty string after
        // the final newline. A writer that truncated the file would leave two.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("earlier line"));
        // One to three millisecond digits are accepted because trailing zeros are dropped. The
        // quotes around msg come from the message itself.
        const QRegularExpression pattern(
            R"(^\{time: \d{4}/\d\d/\d\d \d\d:\d\d:\d\d:\d{1,3}\}, \{thread: 0x[0-9a-f]+\}, \{file: \}, )"
            R"(\{function: \}, \{line: 0\}, \{type: 1\}, \{category: default\}, )"
            R"(\{msg: "\[WRN\] Excel file sheet not exist"\}$)");
        QVERIFY2(pattern.match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QCOMPARE(lines[2], QString());
    }

    void nonAsciiIsUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("utf8.log");
        LogFileWriter writer;
        QVERIFY(writer.OpenLogFile(path));
        Utils::LogInfo({QStringLiteral("Kanal Ä µ")});
        writer.WriteLogData(m_handler.records.last());
        writer.CloseLogFile();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(QStringLiteral("Kanal Ä µ").toUtf8()));
    }

    void closedFileWarnsOnce()
    {
        LogFileWriter writer;
        writer.WriteLogData(LogData());
        writer.WriteLogData(LogData());
        QTemporaryDir dir;
        QVERIFY(writer.OpenLogFile(dir.filePath("x.log")));
        writer.CloseLogFile();
        writer.WriteLogData(LogData());
        // Three writes to a closed file give one warning, and opening and closing in between does
        // not bring a second.
        QCOMPARE(m_handler.records.size(), 1);
        QCOMPARE(m_handler.records.first().GetMessage(),
                 QStringLiteral("Failed to write log message to disk. Log file not open"));
        QCOMPARE(m_handler.records.first().GetType(), QtWarningMsg);
    }

    void openFailureIsReported()
    {
        LogFileWriter writer;
        QVERIFY(!writer.OpenLogFile("/nonexistent-folder/sub/x.log"));
    }

    void initializingTwiceKeepsTheOriginalHandlerForReset()
    {
        LoggerHub::Reset();
        // Static so that the lambda can use it without a capture; a capturing lambda does not
        // convert to the plain function pointer QtMessageHandler.
        static QStringList s_outer;
        s_outer.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { s_outer.append(message); });
        LoggerHub::Initialize(&m_handler);
        // If the second call saved the handler then in force, it would save the hub's own, and
        // Reset would put the hub back instead of the lambda.
        LoggerHub::Initialize(&m_handler);
        LoggerHub::Reset();
        qWarning("after the reset");
        qInstallMessageHandler(previous);
        LoggerHub::Initialize(&m_handler);

        // Compared only after the handlers are restored, since a failing QCOMPARE returns at once
        // and would leave the lambda installed for later tests.
        QCOMPARE(s_outer, QStringList{"after the reset"});
        QCOMPARE(m_handler.records.size(), 0);
    }

    void resetRestoresPreviousHandler()
    {
        LoggerHub::Reset();
        qWarning("goes to the previous handler");
        QCOMPARE(m_handler.records.size(), 0);
        LoggerHub::Initialize(&m_handler);
        qWarning("back to the hub");
        QCOMPARE(m_handler.records.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
