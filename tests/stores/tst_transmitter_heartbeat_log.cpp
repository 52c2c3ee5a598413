// The heartbeat log of the Zelt transmitters: the CSV file itself, and the log as the transmitter
// store runs it from the actions and the heartbeats that fake gateways hear.

#include "StoreTestSupport.h"
#include "TransmitterStoreTestSupport.h"

#include "devices/zelt/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/AppActionTypes.h"
#include "stores/TransmitterHeartbeatLog.h"
#include "stores/TransmitterStore.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <QUrl>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using namespace Orvo;
using TestSupport::FakeGateways;
using TestSupport::FakeZeltGateway;
using TestSupport::MessageCatcher;
using TxItem = Zelt::TransmitterDevice::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;

namespace {

// While it lives, a file of this process cannot grow past nBytes: a write beyond fails with EFBIG
// (SIGXFSZ ignored), as a write to a full disk fails.
class FileSizeLimit
{
public:
    // The constructor cannot report a failure, so a test has to ask IsSet before it relies on the
    // limit.
    explicit FileSizeLimit(rlim_t nBytes)
    {
        m_fSet = ::getrlimit(RLIMIT_FSIZE, &m_previous) == 0;
        // The default action of SIGXFSZ ends the process, so the signal is ignored before the
        // limit comes down. A write past the limit then returns an error.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limit.rlim_cur = nBytes;
        // The limit is left alone when the previous one could not be read.
        m_fSet = m_fSet && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        // Comes after the old limit is back, so there is no moment at which the low limit meets
        // the default handler.
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // A copy would put the old limit and handler back a second time, perhaps while the first
    // object still needs its own.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool IsSet() const { return m_fSet; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_fSet = false;
};

constexpr int kWaitMs = TestSupport::kStoreWaitMs;
// Thirteen names, each followed by a comma, the last one included. Data lines follow the same form
// and therefore end with a comma too.
const QByteArray kHeader = "Time,Voltage (mV),Power Mode,Txr RSSI,Gwy RSSI,State of Charge,Avg Current,Avg Power,"
                           "Design Cap,Full Charge Cap,Remaining Cap,MCU Temperature,Battery Temperature,\n";

// "a\nb\n" splits into a, b and an empty rest, which is dropped, so two lines remain. An empty
// file gives no line, and a last line without a line feed still counts.
QList<QByteArray> Lines(const QString &sPath)
{
    QList<QByteArray> lines = TestSupport::ReadFile(sPath).split('\n');
    // The last line ends with a line feed too.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A device that takes the first bytes it is given and then fails every write, as a full disk does.
class FailingDevice : public QIODevice
{
public:
    // Open from the start, so it can be handed to the log as it is.
    explicit FailingDevice(qint64 nAccepted) : m_nAccepted(nAccepted) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // All or nothing: a write that would pass the limit leaves no part of itself in written.
        // With the header's size as the limit the header just fits, and the next byte fails.
        if (written.size() + size > m_nAccepted) {
            // The text is looked for in the log's warning, which shows that the device's own
            // reason is passed on.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        written.append(data, size);
        return size;
    }

private:
    const qint64 m_nAccepted;
};

} // namespace

// Tests the log on two levels: alone, with a device or path given to it directly, and inside a
// store, where heartbeats arrive through a fake gateway and the running state also shows as a flag
// in the transmitter's row.
class TestTransmitterHeartbeatLog : public QObject
{
    Q_OBJECT

    TestSupport::NoSerialPorts m_noPorts;
    // Turns the variant maps of Start and Stop into the script values that dispatch takes.
    QJSEngine m_engine;
    // Shared by the tests of this class, which is why they use different file names.
    QTemporaryDir m_dir;

    QString FileUrl(const QString &sName) const { return QUrl::fromLocalFile(m_dir.filePath(sName)).toString(); }

    // Goes through the action and so returns nothing: whether a log runs has to be asked with
    // IsHeartbeatLogRunning. The action carries a file URL, not a path.
    void Start(TransmitterStore &store, const QString &sUrl)
    {
        store.dispatch(
            AppActionTypes::StartTransmitterHeartbeatLogRequest,
            m_engine.toScriptValue(QVariantMap{{"szDeviceId", FakeGateways::kTransmitter}, {"szfileUrlString", sUrl}}));
    }
    void Stop(TransmitterStore &store)
    {
        store.dispatch(AppActionTypes::StopTransmitterHeartbeatLogRequest,
                       m_engine.toScriptValue(QVariantMap{{"szDeviceId", FakeGateways::kTransmitter}}));
    }
    // The row learns of the flag through the store's events, later than IsHeartbeatLogRunning
    // does, so it is polled. False means the wait ran out.
    static bool LogEnabledInRow(FakeGateways &gateways, bool fEnabled)
    {
        return QTest::qWaitFor(
            [&]() { return Utils::IsSameValue(gateways.RowValue(TxItem::sHeartbeatLogEnabled), fEnabled); }, kWaitMs);
    }

private Q_SLOTS:
    // The store's gateway scanner broadcasts its discovery probe.
    void initTestCase() { CONNECTOR_TEST_REQUIRE_NETNS(); }

    void theHeaderAndALineOfOneTransmitter()
    {
        QCOMPARE(TransmitterHeartbeatLog::HeaderLine(), kHeader);
        QCOMPARE(TransmitterHeartbeatLog::Columns().size(), 13);

        // The default attributes have their items but no values for these columns. A field without
        // a value is left empty and its comma stays, so the columns keep their places.
        auto pAttributes = TransmitterDevice::GetDefaultAttributesMap(TxItem::Family::sZeltTransmitter);
        // Nothing known yet: thirteen empty fields.
        QCOMPARE(TransmitterHeartbeatLog::DataLine(*pAttributes), QByteArray(13, ',') + '\n');

        const QDateTime time(QDate(2024, 5, 1), QTime(14, 3, 7, 250));
        // sLastRssi fills the Txr RSSI column and sMaxRssi the Gwy RSSI column. State of charge
        // has no value, so two commas meet before -350; four more empty columns follow it before
        // the 36.
        pAttributes->SetValues({{TxItem::sLastHeartbeat, time},
                                {TxItem::sBatteryVoltage, 3700},
                                {TxItem::sPowerMode, 1},
                                {TxItem::sLastRssi, -50},
                                {TxItem::sMaxRssi, -40},
                                {TxItem::sBatteryAverageCurrent, -350},
                                {TxItem::sMcuTemperature, 36}});
        QCOMPARE(TransmitterHeartbeatLog::DataLine(*pAttributes),
                 QByteArray("2024-05-01T14:03:07.250,3700,1,-50,-40,,-350,,,,,36,,\n"));
        // A time kept in UTC is written in local time, without a zone.
        pAttributes->SetValues({{TxItem::sLastHeartbeat, time.toUTC()}});
        // The same instant in another zone gives the same text, whatever zone the machine runs in.
        QVERIFY(TransmitterHeartbeatLog::DataLine(*pAttributes).startsWith("2024-05-01T14:03:07.250,"));
    }

    void aWriteErrorEndsTheLogWithAWarning()
    {
        // Accepts exactly the header, so Start succeeds and the first data line fails.
        const auto pDevice = QSharedPointer<FailingDevice>::create(kHeader.size());
        // Every path gets this one device, and the path serves for the messages only. The shared
        // pointer held here keeps the device alive after the log lets go of it, so it can still be
        // examined.
        TransmitterHeartbeatLog logs([pDevice](const QString &) { return pDevice; });
        QVERIFY(logs.Start("4660", "/media/full/log.csv"));
        QCOMPARE(pDevice->written, kHeader);

        MessageCatcher log;
        auto pAttributes = TransmitterDevice::GetDefaultAttributesMap(TxItem::Family::sZeltTransmitter);
        // The failing write itself ends the log: it warns, closes the device and forgets the
        // transmitter. The next Write therefore answers NoLog and not Failed, and the error is
        // reported once.
        QCOMPARE(logs.Write("4660", *pAttributes), TransmitterHeartbeatLog::WriteResult_e::Failed);
        QVERIFY(log.Contains({"Failed to write the heartbeat log file", "/media/full/log.csv", "No space left"}));
        QVERIFY(log.Contains({"Heartbeat log stopped", "4660"}));
        QVERIFY(!logs.IsLogging("4660"));
        QVERIFY(!pDevice->isOpen());
        QCOMPARE(logs.Write("4660", *pAttributes), TransmitterHeartbeatLog::WriteResult_e::NoLog);
    }

    void aHeaderThatCannotBeWrittenStartsNoLog()
    {
        // This device opens without trouble and fails each write, so the header fails and not the
        // opening.
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full on this system");
        MessageCatcher log;
        TransmitterHeartbeatLog logs;
        QVERIFY(!logs.Start("4660", "/dev/full"));
        QVERIFY(log.Contains({"Failed to write the heartbeat log file", "/dev/full"}));
        QVERIFY(!logs.IsLogging("4660"));
    }

    void aRunningLogWritesALinePerHeartbeat()
    {
        TransmitterStore store(nullptr, TestSupport::StandInRezizeFactory());
        FakeGateways gateways(store);
        FakeZeltGateway *pGateway = gateways.Add(77);
        QVERIFY(pGateway);
        // The flag is read from the transmitter's row, so the row has to exist before the log
        // starts.
        QVERIFY(gateways.HearUntilRow(*pGateway, 10));

        // An existing file is emptied when the log starts.
        const QString sPath = m_dir.filePath("lead.csv");
        QVERIFY(TestSupport::WriteFile(sPath, "old content\nmore\n"));
        Start(store, FileUrl("lead.csv"));
        QVERIFY(store.IsHeartbeatLogRunning(FakeGateways::kTransmitter));
        // Read through a second handle while the log is open, so the header must already have left
        // the log's buffers.
        QCOMPARE(TestSupport::ReadFile(sPath), kHeader);
        QVERIFY(LogEnabledInRow(gateways, true));

        // A second start with another file leaves the first log running and makes no file.
        Start(store, FileUrl("second.csv"));
        // The refused start must not even create or empty the other file.
        QVERIFY(!QFile::exists(m_dir.filePath("second.csv")));
        QCOMPARE(store.GetHeartbeatLogPath(FakeGateways::kTransmitter), sPath);

        // An update without a heartbeat writes nothing; three heartbeats give three lines.
        QVERIFY(store.SetDeviceConfigRequest("zeltTransmitter", FakeGateways::kTransmitter, TxItem::sPowerMode, 0));
        // Waits until the requested value is in the row. Before that the update might still be on
        // its way, and an unchanged file would prove nothing.
        QVERIFY(QTest::qWaitFor(
            [&]() {
                QSListModel *pModel = store.GetTxConnectedModel();
                const QVariantMap row = pModel->get(pModel->indexOf(Store::s_szModelUuid, FakeGateways::kTransmitter));
                return Utils::IsSameValue(row.value(TxItem::sPowerMode).toMap().value(SubItem::sRequestedValue), 0u);
            },
            kWaitMs));
        QCOMPARE(Lines(sPath).size(), 1);
        // The voltage carries the counter, 3611, 3612 and 3613, so each line can be matched to its
        // heartbeat.
        for (uint16_t counter : {11, 12, 13}) {
            ZeltTest::Heartbeat_t heartbeat = ZeltTest::TypicalHeartbeat(3, counter);
            heartbeat.batteryVoltage = 3600 + counter;
            QVERIFY(gateways.HearUntilRow(*pGateway, heartbeat, -40));
        }
        const QList<QByteArray> lines = Lines(sPath);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.first() + '\n', kHeader);
        const QRegularExpression isoTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
        for (int i = 1; i < lines.size(); ++i) {
            QVERIFY(lines.at(i).endsWith(','));
            // The closing comma is cut off first, or split would give a fourteenth, empty field.
            const QList<QByteArray> fields = lines.at(i).chopped(1).split(',');
            QCOMPARE(fields.size(), 13);
            QVERIFY2(isoTime.match(QString::fromUtf8(fields.at(0))).hasMatch(), fields.at(0).constData());
            QCOMPARE(fields.at(1), QByteArray::number(3600 + 10 + i));
            QCOMPARE(fields.at(4), QByteArray("-40"));
            QCOMPARE(fields.at(5), QByteArray("87"));
            QCOMPARE(fields.at(11), QByteArray("36"));
        }

        // Stopping closes the file: a later heartbeat writes nothing.
        Stop(store);
        QVERIFY(!store.IsHeartbeatLogRunning(FakeGateways::kTransmitter));
        QVERIFY(LogEnabledInRow(gateways, false));
        // The heartbeat with counter 14 still reaches the row, so the unchanged file comes from
        // the stop and not from a lost heartbeat.
        QVERIFY(gateways.HearUntilRow(*pGateway, 14));
        QCOMPARE(Lines(sPath).size(), 4);
        // A stop without a log only clears the flag.
        Stop(store);
        QVERIFY(!store.IsHeartbeatLogRunning(FakeGateways::kTransmitter));
    }

    void aWriteErrorInTheStoreEndsTheLogAndClearsItsFlag()
    {
        TransmitterStore store(nullptr, TestSupport::StandInRezizeFactory());
        FakeGateways gateways(store);
        FakeZeltGateway *pGateway = gateways.Add(77);
        QVERIFY(pGateway);
        QVERIFY(gateways.HearUntilRow(*pGateway, 10));
        const QString sPath = m_dir.filePath("full.csv");
        Start(store, FileUrl("full.csv"));
        QVERIFY(store.IsHeartbeatLogRunning(FakeGateways::kTransmitter));
        // Waited for before the error: without it, the later wait for false could be met by a row
        // that had not yet shown true.
        QVERIFY(LogEnabledInRow(gateways, true));

        // The disk is full from now on: no file of this process may grow past what it holds.
        MessageCatcher log;
        {
            // The file already holds exactly this many bytes, so the next data byte is too much.
            // The limit applies to the whole process, hence the narrow scope, and the object needs
            // a name to last until the end of it.
            const FileSizeLimit full(kHeader.size());
            QVERIFY(full.IsSet());
            QVERIFY(gateways.HearUntilRow(*pGateway, 11));
            QVERIFY(LogEnabledInRow(gateways, false));
        }
        QVERIFY(!store.IsHeartbeatLogRunning(FakeGateways::kTransmitter));
        QVERIFY(log.Contains({"Failed to write the heartbeat log file", sPath}));
        QVERIFY(log.Contains({"Heartbeat log stopped", FakeGateways::kTransmitter}));
        // Nothing more is written once the log has ended.
        QVERIFY(gateways.HearUntilRow(*pGateway, 12));
        // The limit is gone by now and a running log could write again. The file still equals the
        // header, so neither a later line nor part of the failed one is in it.
        QCOMPARE(TestSupport::ReadFile(sPath), kHeader);
    }

    void aLogThatCannotStartIsWarned()
    {
        TransmitterStore store(nullptr, TestSupport::StandInRezizeFactory());
        MessageCatcher log;
        // The folder does not exist, and the start is expected to fail at opening instead of
        // creating it.
        const QString sPath = m_dir.filePath("no/such/folder/log.csv");
        Start(store, FileUrl("no/such/folder/log.csv"));
        QVERIFY(!store.IsHeartbeatLogRunning(FakeGateways::kTransmitter));
        QVERIFY(log.Contains({"Failed to open the heartbeat log file", sPath}));
        // No transmitter has been heard here, so there is no row and the controller is asked. The
        // check is for "not true", since the flag may have no value at all.
        QVERIFY(!Utils::IsSameValue(store.GetTransmitterController("zeltTransmitter")
                                        ->GetAttributes(FakeGateways::kTransmitter)
                                        ->GetValue(TxItem::sHeartbeatLogEnabled),
                                    true));

        // Only a local file is logged to.
        log.Clear();
        Start(store, QStringLiteral("https://example.invalid/log.csv"));
        QVERIFY(!store.IsHeartbeatLogRunning(FakeGateways::kTransmitter));
        // The refusal comes from the kind of URL and has its own message, not the one for a file
        // that cannot be opened.
        QVERIFY(log.Contains({"Unable to log heartbeats to a non-local file"}));
    }
};

// The tests need an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestTransmitterHeartbeatLog)
#include "tst_transmitter_heartbeat_log.moc"
