#include "StoreTestSupport.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include "devices/ExternalDevicePayload.h"
#include "devices/rezize/ReceiverController.h"
#include "devices/TcpSocketConnector.h"
#include "stores/ChannelStore.h"
#include "stores/ReceiverStore.h"

#include <QtTest>

#include <memory>

using namespace Orvo;
using Kind = SessionStoreCreators::Kind;
using Channel = ChannelInventory::Item;

namespace {

const QString sRezizeRx = QStringLiteral("rezizeReceiver");
constexpr int s_nLoadTimeoutMs = 20000;

} // namespace

// The channel store and the program's receiver store side by side in an application store: a fake
// Rezize receiver on loop-back, reached by the program's Rezize controller as its discovery reaches
// it, is associated with the channels that name its device id, follows a new device id and leaves
// its channels when its link drops.
class TestChannelAssociationLive : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::TemporaryDataHome> m_pDataHome;

    QString Rx(const ChannelStore &store, const QString &szChannel) const
    {
        const ChannelInventory &channels = *store.GetChannelInventory();
        const QVariant family = channels.GetItemValue(szChannel, Channel::s_szRxFamily);
        const QVariant uuid = channels.GetItemValue(szChannel, Channel::s_szRxUnitDeviceUuidKey);
        if (!family.isValid() && !uuid.isValid())
            return QStringLiteral("-");
        return family.toString() + QLatin1Char('/') + uuid.toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        m_pDataHome = std::make_unique<TestSupport::TemporaryDataHome>();
    }

    void aRezizeReceiverOnTheTestNetwork()
    {
        QWeakPointer<Rezize::ReceiverController> pWeakController;
        SessionStoreCreators creators;
        creators.Set(Kind::Channel, [](QObject *pParent) { return new ChannelStore(pParent); });
        creators.Set(Kind::Receiver, [&pWeakController](QObject *pParent) {
            const ReceiverStore::ControllerCreators_t controllers{
                {[&pWeakController]() -> DeviceController::Ptr_t {
                     const auto pController = Controller<Rezize::ReceiverController>::Create();
                     pWeakController = pController;
                     return pController;
                 },
                 3000}};
            return new ReceiverStore(controllers, pParent);
        });
        TestSupport::AppStoreUnderTest app(creators);
        auto *pChannels = qobject_cast<ChannelStore *>(app.GetChannelStore());
        auto *pReceivers = qobject_cast<ReceiverStore *>(app.GetReceiverStore());
        QVERIFY(pChannels && pReceivers);

        TestSupport::FakeAsciiReceiver fake(TestSupport::FakeProfiles::Ad4q(false));
        QVERIFY(fake.Listen());
        const auto reach = [&pWeakController, &fake]() {
            auto pConnector = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("R1"));
            pConnector->SetValues(
                {{QStringLiteral("ip"), fake.Address().toString()}, {QStringLiteral("port"), fake.Port()}});
            // Through the base, where the scanner's signal reaches it.
            const QSharedPointer<DeviceController> pController = pWeakController.toStrongRef();
            pController->OnConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create());
        };

        // One channel waits for the receiver, by the device id that the receiver reports.
        const QString szDeviceId = QStringLiteral("Stage-L");
        const QString a = pChannels->AddChannel({{"name", "Lead"}, {"rxId", szDeviceId}, {"rxChannelNumber", "1"}});
        const QString other = pChannels->AddChannel({{"name", "Other"}, {"rxId", "Stage-R"}});
        QCOMPARE(Rx(*pChannels, a), QStringLiteral("-"));

        reach();
        QTRY_COMPARE_WITH_TIMEOUT(Rx(*pChannels, a), sRezizeRx + QStringLiteral("/R1"), s_nLoadTimeoutMs);
        QCOMPARE(pReceivers->GetReceiverDeviceItemValue(sRezizeRx, "R1", "deviceId"), QVariant(szDeviceId));
        QCOMPARE(Rx(*pChannels, other), QStringLiteral("-"));
        // The channel row shows it.
        QSListModel *pModel = pChannels->GetChannelInventoryModel();
        QCOMPARE(pModel->get(pModel->indexOf("modelUuid", a)).value("rxUuid").toMap().value("value"), QVariant("R1"));

        // A channel added now finds it at once.
        const QString b = pChannels->AddChannel({{"name", "Backing"}, {"rxId", szDeviceId}, {"rxChannelNumber", "2"}});
        QCOMPARE(Rx(*pChannels, b), sRezizeRx + QStringLiteral("/R1"));

        // The receiver is given another device id: it leaves the channels of the old one and serves
        // those of the new one.
        fake.SetDeviceItem(QStringLiteral("DEVICE_ID"), QStringLiteral("{Stage-R}"));
        fake.SendReport(
            TestSupport::FakeAsciiReceiver::DeviceReport(QStringLiteral("DEVICE_ID"), QStringLiteral("{Stage-R}")));
        QTRY_COMPARE_WITH_TIMEOUT(Rx(*pChannels, other), sRezizeRx + QStringLiteral("/R1"), s_nLoadTimeoutMs);
        QCOMPARE(Rx(*pChannels, a), QStringLiteral("-"));
        QCOMPARE(Rx(*pChannels, b), QStringLiteral("-"));

        // The link drops: the receiver goes, its channel keeps its identifier and waits again.
        fake.DropLink();
        QTRY_COMPARE_WITH_TIMEOUT(Rx(*pChannels, other), QStringLiteral("-"), s_nLoadTimeoutMs);
        QCOMPARE(pChannels->GetChannelInventory()->GetItemValue(other, "rxId"), QVariant("Stage-R"));

        // It comes back, under its first device id again.
        fake.SetDeviceItem(QStringLiteral("DEVICE_ID"), QStringLiteral("{Stage-L}"));
        QTRY_VERIFY_WITH_TIMEOUT(!pReceivers->GetFamilies().isEmpty()
                                     && pWeakController.toStrongRef()->GetDeviceIds().isEmpty(),
                                 s_nLoadTimeoutMs);
        reach();
        QTRY_COMPARE_WITH_TIMEOUT(Rx(*pChannels, a), sRezizeRx + QStringLiteral("/R1"), s_nLoadTimeoutMs);
        QCOMPARE(Rx(*pChannels, b), sRezizeRx + QStringLiteral("/R1"));
        QCOMPARE(Rx(*pChannels, other), QStringLiteral("-"));
    }
};

QTEST_MAIN(TestChannelAssociationLive)
#include "tst_channel_association_live.moc"
