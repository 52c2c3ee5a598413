#include "devices/em373x/ReceiverController.h"
#include "devices/em373x/ReceiverDevice.h"
#include "devices/UdpScanner.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/MessageCatcher.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Orvo;
using ConnectorTest::WaitFor;
using TestSupport::FakeEm3732;
using TestSupport::MessageCatcher;
using ConnectorItem = Em373x::UdpConnector::Attributes::Item;

// The controller against fake receivers inside the private test network: discovery by mDNS, loading,
// keep-alive, removal after silence and rediscovery. Binds the receivers' port 8138 and the mDNS port
// 5353 (ctest RESOURCE_LOCK port_8138 and port_5353).
namespace {

constexpr quint32 kConfig1 = 0x06120601;
constexpr quint32 kConfig2 = 0x06120606;
constexpr quint32 kStream1 = 0x07010701;
constexpr quint32 kServiceQuery = 0xCA1E3A87;
constexpr unsigned int kPeriodMs = 500;
const QString kDeviceId = QStringLiteral("a0b1c2d3e4f5");

const AttributeItem::NestedItems_t kChannel1{{QStringLiteral("channels"), QStringLiteral("1")}};
const AttributeItem::NestedItems_t kChannel2{{QStringLiteral("channels"), QStringLiteral("2")}};

QString ConnectorIdOf(const FakeEm3732 &fake)
{
    return fake.Address().toString() + QStringLiteral("::") + QString::number(fake.Port());
}

} // namespace

class TestEm373xDiscovery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Controller<Em373x::ReceiverController>> m_pController;
    int m_nControllers = 0;

private Q_SLOTS:
    void initTestCase()
    {
        if (!ConnectorTest::InNetworkNamespace())
            QSKIP("needs the private test network (scripts/netns-run)");
    }

    // A controller of its own for every test: what a test left in flight (a creation ordered by a
    // find that was queued before the scanner stopped) ends with its controller.
    void init()
    {
        MessageCatcher catcher;
        m_pController = std::make_unique<Controller<Em373x::ReceiverController>>();
        // Bound by the first controller of the process; the others find it bound.
        QCOMPARE(catcher.Count({QStringLiteral("Shared EM373x UDP Socket is already bound")}),
                 m_nControllers++ == 0 ? 0 : 1);
    }

    void cleanup() { m_pController.reset(); }

    void construction()
    {
        QVERIFY(Em373x::UdpConnector::IsSharedSocketBound());
        QCOMPARE(Em373x::UdpConnector::GetSharedSocketPort(), quint16(8138));
        QCOMPARE(m_pController->GetFamily(), QStringLiteral("em373xReceiver"));
        QCOMPARE(m_pController->GetRequesterId(), Em373x::ReceiverController::GenerateRequesterId());
        QCOMPARE(m_pController->GetScanner()->GetBoundPort(), quint16(5353));
        QCOMPARE(m_pController->GetScanner()->GetPeriod(), 5000u);
        // Started by the receiver store, not by the controller itself.
        QVERIFY(!m_pController->GetScanner()->IsActive());
        QCOMPARE(m_pController->GetDefaultAttributesMap()->GetFamily(), QString());
    }

    void aSecondReceiverWithTheSameIdIsRefused()
    {
        FakeEm3732 first;
        QVERIFY(first.Start());
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        m_pController->SetScannerPeriod(kPeriodMs);
        m_pController->StartScanner();
        QVERIFY(WaitFor([&]() { return added.count() == 1; }, 15000));
        const QSharedPointer<DeviceAttributes> pFirstTree = m_pController->GetAttributes(kDeviceId);

        FakeEm3732::Identity_t identity;
        identity.address = QHostAddress(QStringLiteral("10.213.0.1"));
        identity.sInterface = QStringLiteral("sv-veth0");
        identity.sVersion = QStringLiteral("9.9.9");
        FakeEm3732 second(identity);
        MessageCatcher catcher;
        const QString sRefused = QStringLiteral("Sennheiser EM373x Receiver refused: its device id is already in use");
        QVERIFY(second.Start());
        QVERIFY(WaitFor([&]() { return catcher.Contains(QtWarningMsg, sRefused); }, 10000));
        QVERIFY(catcher.Contains({sRefused, kDeviceId, ConnectorIdOf(second)}));
        // Warned once, never loaded, the first one kept.
        ConnectorTest::Spin(3 * kPeriodMs);
        QCOMPARE(catcher.Count({sRefused}), 1);
        QCOMPARE(second.Count(kConfig1), 0);
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{kDeviceId});
        QCOMPARE(m_pController->GetAttributes(kDeviceId), pFirstTree);
        QCOMPARE(added.count(), 1);

        // Two with the same id loading at once: the one that finishes second is refused as well.
        auto pConnector = QSharedPointer<Em373x::UdpConnector>::create(QStringLiteral("10.213.0.9::5353"));
        pConnector->SetValues({{ConnectorItem::sDeviceId, kDeviceId}});
        const Device::Ptr_t pLate(new Em373x::ReceiverDevice(pConnector, 1));
        catcher.Clear();
        m_pController->OnDeviceInitialized(pLate);
        QVERIFY(catcher.Contains({sRefused, kDeviceId, QStringLiteral("10.213.0.9::5353")}));
        QCOMPARE(m_pController->GetAttributes(kDeviceId), pFirstTree);
        QCOMPARE(added.count(), 1);

        // Once the first has gone, the second is taken.
        first.SetSilent(true);
        m_pController->RemoveKnownDevice(kDeviceId);
        QVERIFY(WaitFor([&]() { return added.count() == 2; }, 15000));
        QCOMPARE(m_pController->GetAttributes(kDeviceId)->GetValue(QStringLiteral("firmwareVersion")).toString(),
                 QStringLiteral("9.9.9"));

        m_pController->StopScanner();
        m_pController->RemoveKnownDevice(kDeviceId);
        QVERIFY(m_pController->GetDeviceIds().isEmpty());
    }

    void aRefusedReceiverIsTakenAsSoonAsTheHolderGoes()
    {
        FakeEm3732 first;
        QVERIFY(first.Start());
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        m_pController->SetScannerPeriod(kPeriodMs);
        m_pController->StartScanner();
        QVERIFY(WaitFor([&]() { return added.count() == 1; }, 15000));

        FakeEm3732::Identity_t identity;
        identity.address = QHostAddress(QStringLiteral("10.213.0.1"));
        identity.sInterface = QStringLiteral("sv-veth0");
        identity.sVersion = QStringLiteral("9.9.9");
        FakeEm3732 second(identity);
        MessageCatcher catcher;
        QVERIFY(second.Start());
        QVERIFY(WaitFor([&]() { return catcher.Contains({QStringLiteral("refused"), ConnectorIdOf(second)}); }, 10000));

        // No find can come any more: the second is taken from its refusal when the first goes.
        m_pController->StopScanner();
        ConnectorTest::Spin(2 * kPeriodMs);
        first.SetSilent(true);
        m_pController->RemoveKnownDevice(kDeviceId);
        QVERIFY(WaitFor([&]() { return added.count() == 2; }, 15000));
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{kDeviceId});
        QCOMPARE(m_pController->GetAttributes(kDeviceId)->GetValue(QStringLiteral("firmwareVersion")).toString(),
                 QStringLiteral("9.9.9"));
        m_pController->RemoveKnownDevice(kDeviceId);
    }

    void aReceiverBackOnAnotherPortReplacesItsSilentHolder()
    {
        auto pFirst = std::make_unique<FakeEm3732>();
        QVERIFY(pFirst->Start());
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
        m_pController->SetScannerPeriod(kPeriodMs);
        m_pController->StartScanner();
        QVERIFY(WaitFor([&]() { return added.count() == 1; }, 15000));
        const QString sFirstConnector = ConnectorIdOf(*pFirst);

        // Started again at the same address on another port; it reports from there all the while,
        // which reaches the holder too (datagrams go by address) and would keep it alive for ever.
        pFirst.reset();
        FakeEm3732::Identity_t identity;
        identity.sVersion = QStringLiteral("9.9.9");
        FakeEm3732 again(identity);
        QVERIFY(again.Start());
        QVERIFY(ConnectorIdOf(again) != sFirstConnector);
        QTimer reports;
        connect(&reports, &QTimer::timeout, this, [&]() { again.SendStreamReport(1); });
        reports.start(100);
        MessageCatcher catcher(MessageCatcher::PassOn::AllButWarnings);
        QVERIFY(WaitFor([&]() { return added.count() == 2; }, 20000));
        reports.stop();
        QCOMPARE(removed.count(), 1);
        QVERIFY(catcher.Contains({QStringLiteral("Sennheiser EM373x Receiver answers on another port now"), kDeviceId,
                                  sFirstConnector, ConnectorIdOf(again)}));
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{kDeviceId});
        QCOMPARE(m_pController->GetAttributes(kDeviceId)->GetValue(QStringLiteral("firmwareVersion")).toString(),
                 QStringLiteral("9.9.9"));
        m_pController->StopScanner();
        m_pController->RemoveKnownDevice(kDeviceId);
    }

    void discoveryLoadingKeepAliveSilenceAndReturn()
    {
        FakeEm3732 fake;
        QVERIFY(fake.Start());
        fake.Channel(1).label = "LEAD??";
        QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
        QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
        m_pController->SetScannerPeriod(kPeriodMs);
        m_pController->StartScanner();

        QVERIFY(WaitFor([&]() { return added.count() == 1; }, 15000));
        QCOMPARE(added.first().at(0).toString(), QStringLiteral("em373xReceiver"));
        QCOMPARE(added.first().at(1).toString(), kDeviceId);
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{kDeviceId});

        const QSharedPointer<DeviceAttributes> pAttributes = m_pController->GetAttributes(kDeviceId);
        // Loaded on a pool thread, then handed over to the controller's.
        QCOMPARE(pAttributes->thread(), QThread::currentThread());
        QCOMPARE(pAttributes->GetValue(QStringLiteral("connected")).toBool(), true);
        QCOMPARE(pAttributes->GetValue(QStringLiteral("firmwareVersion")).toString(), QStringLiteral("3.1.4"));
        QCOMPARE(pAttributes->GetValue(QStringLiteral("deviceId")).toString(), QStringLiteral("EM373-D3E4F5"));
        QCOMPARE(pAttributes->GetValue(QStringLiteral("macAddress")).toString(), QStringLiteral("a0:b1:c2:d3:e4:f5"));
        QCOMPARE(pAttributes->GetValue(QStringLiteral("deviceModel")).toString(), QStringLiteral("EM3732"));
        QCOMPARE(pAttributes->GetValue(kChannel1, QStringLiteral("channelName")).toString(), QStringLiteral("LEAD"));
        QCOMPARE(pAttributes->GetValue(kChannel1, QStringLiteral("active")).toBool(), true);
        QCOMPARE(pAttributes->GetValue(kChannel2, QStringLiteral("active")).toBool(), true);
        for (const FakeEm3732::Request_t &request : fake.Requests()) {
            if (request.packetId != kServiceQuery)
                QCOMPARE(request.requesterId, m_pController->GetRequesterId());
        }

        // Each period queries both channels and sets their streams; the answers keep it alive.
        const int nQueries = fake.Count(kConfig2);
        const int nStreams = fake.Count(kStream1);
        QVERIFY(WaitFor([&]() { return fake.Count(kConfig2) >= nQueries + 3 && fake.Count(kStream1) >= nStreams + 3; },
                        10000));
        QCOMPARE(removed.count(), 0);

        // A store's configuration request reaches the receiver through the controller.
        m_pController->RequestSetConfig(kDeviceId, kChannel1, QStringLiteral("channelName"), QStringLiteral("vox"));
        QVERIFY(WaitFor([&]() { return fake.Channel(1).label == "VOX???"; }));
        QVERIFY(WaitFor([&]() {
            return pAttributes->GetValue(kChannel1, QStringLiteral("channelName")).toString() == QStringLiteral("VOX");
        }));

        // Silent: removed at the first check more than 10 s after its last packet.
        fake.SetSilent(true);
        QVERIFY(WaitFor([&]() { return removed.count() == 1; }, 25000));
        QVERIFY2(fake.MsSinceLastSent() >= 10000, qPrintable(QString::number(fake.MsSinceLastSent())));
        QCOMPARE(removed.first().at(1).toString(), kDeviceId);
        QVERIFY(m_pController->GetDeviceIds().isEmpty());
        QCOMPARE(pAttributes->GetValue(QStringLiteral("connected")).toBool(), true);

        // Back: found and loaded again.
        fake.SetSilent(false);
        QVERIFY(WaitFor([&]() { return added.count() == 2; }, 15000));
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{kDeviceId});
        QCOMPARE(m_pController->GetAttributes(kDeviceId)->GetValue(QStringLiteral("connected")).toBool(), true);

        // Quitting removes it; the last step of this program, since the quit flag stays.
        m_pController->PrepareToQuit();
        QVERIFY(m_pController->GetDeviceIds().isEmpty());
        QVERIFY(!m_pController->GetScanner()->IsActive());
    }
};

QTEST_GUILESS_MAIN(TestEm373xDiscovery)
#include "tst_discovery.moc"
