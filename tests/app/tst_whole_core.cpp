// The whole core in one run, inside the private test network: the application store of this build,
// made as the entry point makes it and bound to the action creator, against two simulated Zelt
// gateways with twenty transmitters, a Rezize AD4D and AD4Q with slot transmitters, a Kv70 and two
// EM 3732 receivers. The test speaks to the stores only as the user interface does: it emits actions
// and reads the list models (and the transmitter store's attribute model).
//
// The test functions run in order and share the devices: discovery, associations, one setting per
// family, the Zelt group broadcast, the slot transmitters, the session saved live and loaded in a
// fresh application store, and last the close of the application, after which the process counts as
// quitting.

#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/wholecore/WholeCoreFixture.h"

#include "core/QSListModel.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/AppActionCreator.h"
#include "stores/ChannelStore.h"
#include "stores/FrequencyStore.h"
#include "stores/GroupStore.h"
#include "stores/NoteStore.h"
#include "stores/ReceiverStore.h"
#include "stores/TransmitterStore.h"

#include <QElapsedTimer>
#include <QQmlPropertyMap>
#include <QtTest>
#include <QUrl>

#include <memory>

using namespace Orvo;
using TestSupport::MessageCatcher;
using TestSupport::WholeCoreFixture;
using Fixture = TestSupport::WholeCoreFixture;

namespace {

// Discovery: the Zelt scanner probes one period (3 s) after its start, the EM 3732 scanner every 5 s.
constexpr int s_nDiscoveryMs = 60000;
constexpr int s_nWaitMs = 20000;

const QString s_szValue = QStringLiteral("value");

// Waits under load: every condition gets the generous time-out.
#define WAIT_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, s_nWaitMs)
#define WAIT_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, s_nWaitMs)
const QString s_szRequested = QStringLiteral("requestedValue");
const QString s_szFailed = QStringLiteral("failedRequestValue");

// Group 3 of the Zelt transmitters: its bit in "groupMask", and its broadcast address.
constexpr uint s_nGroup = 3;
constexpr uint s_nGroupMask = 1u << (s_nGroup - 1);
const QString s_szGroupAddress = QString::number(0xFF00 + s_nGroup - 1);

QVariantMap Channel(const QString &sPath)
{
    return {{QStringLiteral("channels"), sPath}};
}

// The association of a channel row, as "family/uuid" for each side ("-" for none).
QString Side(const QVariantMap &row, const QString &sFamilyKey, const QString &sUuidKey)
{
    const QVariant family = row.value(sFamilyKey).toMap().value(s_szValue);
    const QVariant uuid = row.value(sUuidKey).toMap().value(s_szValue);
    if (family.toString().isEmpty() && uuid.toString().isEmpty())
        return QStringLiteral("-");
    return family.toString() + QLatin1Char('/') + uuid.toString();
}

QString Association(const QVariantMap &row)
{
    return Side(row, QStringLiteral("rxFamily"), QStringLiteral("rxUuid")) + QStringLiteral(" ")
           + Side(row, QStringLiteral("txFamily"), QStringLiteral("txUuid"));
}

// Every row of a model by key, in key order.
QMap<QString, QVariantMap> Rows(const QSListModel *pModel)
{
    QMap<QString, QVariantMap> rows;
    for (int i = 0; pModel && i < pModel->count(); ++i) {
        const QVariantMap row = pModel->get(i);
        rows.insert(row.value(Store::s_szModelUuid).toString(), row);
    }
    return rows;
}

bool SameRows(const QMap<QString, QVariantMap> &a, const QMap<QString, QVariantMap> &b, QString &sDifference)
{
    if (a.keys() != b.keys()) {
        sDifference = QStringLiteral("keys %1 / %2").arg(a.keys().join(','), b.keys().join(','));
        return false;
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const QVariantMap &other = b.value(it.key());
        for (auto field = it->cbegin(); field != it->cend(); ++field) {
            if (!Utils::IsSameValue(field.value(), other.value(field.key()))) {
                sDifference = QStringLiteral("%1.%2: %3 / %4")
                                  .arg(it.key(), field.key(), QVariant(field.value()).toString(),
                                       other.value(field.key()).toString());
                return false;
            }
        }
        if (it->keys() != other.keys()) {
            sDifference = QStringLiteral("%1 roles").arg(it.key());
            return false;
        }
    }
    return true;
}

} // namespace

class TestWholeCore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> m_pFixture;
    // The test's log: warnings of the whole run, reported at the end.
    std::unique_ptr<MessageCatcher> m_pCatcher;
    // Channel uuids by name.
    QMap<QString, QString> m_channels;
    // The receivers the channels name.
    QString m_sAd4d;
    QString m_sAd4q;
    QString m_sKv70;
    QString m_sEm1;
    QString m_sEm2;
    QString m_sAd4dSlot;
    QString m_sAd4qSlot;
    // The request that no device confirms, and when it went out.
    QElapsedTimer m_unconfirmed;
    // What the first application store showed before the session was saved.
    QMap<QString, QMap<QString, QVariantMap>> m_savedInventories;
    QMap<QString, QStringList> m_savedDevices;
    QMap<QString, QString> m_savedAssociations;

    Fixture &F() { return *m_pFixture; }
    AppActionCreator *Actions() { return Fixture::Actions(); }
    QSListModel *Units() { return F().Receivers()->GetUnitModel(); }
    QSListModel *RxChannels() { return F().Receivers()->GetChannelModel(); }
    QSListModel *Gateways() { return F().Transmitters()->GetConnectedGatewayModel(); }
    QSListModel *Txs() { return F().Transmitters()->GetTxConnectedModel(); }
    QSListModel *ChannelRows() { return F().Channels()->GetChannelInventoryModel(); }

    QString AssociationOf(const QString &sName) { return Association(Fixture::Row(ChannelRows(), m_channels[sName])); }

    // The store attribute as the views read it.
    QVariant TxStoreValue(const QString &sItem)
    {
        return F().Transmitters()->GetAttributeModel()->value(sItem).toMap().value(s_szValue);
    }

    // The channels of the session, each naming its devices by id.
    void AddSessionChannels()
    {
        const auto add = [this](const QString &sName, const QString &sRx, const QString &sRxChannel,
                                const QString &sTx) {
            emit Actions()->AddChannelToInventory(
                {{"name", sName}, {"rxId", sRx}, {"rxChannelNumber", sRxChannel}, {"txId", sTx}, {"group", s_nGroup}},
                {});
        };
        add("Lead", "Stage-D1", "1", "1001");
        add("Keys", "Stage-Q1", "2", "Vox-Stage-Q1");
        add("Bass", "Stage-K1", "1", "1011");
        add("Choir", "Stage-D1", "2", "Vox-Stage-D1");
        add("Spare", "Nobody", "1", "9999");
        ReadChannelUuids();

        // The rest of a session: a scene with two of them, a frequency, a group name, a note.
        emit Actions()->AddSceneToInventory({{"name", "Act 1"}});
        const QString szScene = F().Channels()->FindScene("name", "Act 1");
        emit Actions()->AddSceneChannels({m_channels["Lead"], m_channels["Keys"]}, szScene);
        emit Actions()->AddFreqToInventory({{"frequency", 606.5}});
        emit Actions()->GroupConfigSetRequest(QString::number(s_nGroup), {}, "name", "Band");
        emit Actions()->AddNoteToInventory("transmiterNoteInventory", "1001", {{"text", "spare pack in case"}});
    }

    void ReadChannelUuids()
    {
        m_channels.clear();
        const QMap<QString, QVariantMap> rows = Rows(ChannelRows());
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            m_channels.insert(it->value("name").toMap().value(s_szValue).toString(), it.key());
    }

    // The receiver settings of the test: confirmed on the device's answer.
    bool SettingConfirmed(QSListModel *pModel, const QString &sRow, const QString &sItem, const QVariant &value)
    {
        const QVariantMap item = Fixture::Row(pModel, sRow).value(sItem).toMap();
        return Utils::IsSameValue(item.value(s_szValue), value) && !item.value(s_szRequested).isValid();
    }

private Q_SLOTS:
    void initTestCase()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        m_pCatcher = std::make_unique<MessageCatcher>(MessageCatcher::PassOn::AllButWarnings);
        m_pFixture = std::make_unique<Fixture>();
        QString sError;
        QVERIFY2(F().StartDevices(sError), qPrintable(sError));
        QVERIFY(QTest::qWaitFor([this]() { return F().Zelt().IsReady(); }, s_nWaitMs));
        for (const Fixture::AsciiReceiver_t *pReceiver : F().AsciiReceivers()) {
            if (pReceiver->sFunction == "AD4D")
                m_sAd4d = pReceiver->sCid;
            else if (pReceiver->sFunction == "AD4Q")
                m_sAd4q = pReceiver->sCid;
            else
                m_sKv70 = pReceiver->sCid;
        }
        m_sEm1 = F().EmReceivers().at(0)->Identity().sDeviceId;
        m_sEm2 = F().EmReceivers().at(1)->Identity().sDeviceId;
        m_sAd4dSlot = m_sAd4d + ":1:3";
        m_sAd4qSlot = m_sAd4q + ":1:3";
    }

    void cleanupTestCase()
    {
        m_pFixture.reset();
        if (m_pCatcher) {
            const QStringList warnings = m_pCatcher->Warnings();
            if (!warnings.isEmpty())
                qInfo().noquote() << "Warnings of the run:\n" + warnings.join('\n');
        }
        m_pCatcher.reset();
    }

    // Every gateway, transmitter, receiver unit and receiver channel appears in its model, and its
    // readings move.
    void everyDeviceAppearsWithLiveValues()
    {
        AppStore *pApp = F().CreateApp();
        QVERIFY(pApp && F().Transmitters() && F().Receivers() && F().Channels());
        QVERIFY(!m_pCatcher->Has("Failed to connect the session stores"));
        // The session's channels wait for their devices.
        AddSessionChannels();
        QCOMPARE(m_channels.size(), 5);
        QCOMPARE(AssociationOf("Lead"), QStringLiteral("- -"));

        QString sMissing;
        QVERIFY2(F().WaitForEveryDevice(s_nDiscoveryMs, &sMissing), qPrintable(sMissing));
        QCOMPARE(Fixture::Keys(Units()), F().ExpectedUnitIds());
        QCOMPARE(Fixture::Keys(RxChannels()), F().ExpectedChannelIds());
        QCOMPARE(Fixture::Keys(Gateways()), F().ExpectedGatewayIds());
        QStringList transmitterIds = F().ExpectedSlotTransmitterIds() + F().ExpectedZeltTransmitterIds();
        transmitterIds.sort();
        QCOMPARE(Fixture::Keys(Txs()), transmitterIds);

        // What each family reports of itself.
        QCOMPARE(Fixture::Value(Units(), m_sAd4d, "deviceModel").toString(), QStringLiteral("AD4D"));
        QCOMPARE(Fixture::Value(Units(), m_sAd4q, "deviceModel").toString(), QStringLiteral("AD4Q"));
        QCOMPARE(Fixture::Value(Units(), m_sAd4q, "family").toString(), Fixture::s_szRezizeReceiver);
        QCOMPARE(Fixture::Value(Units(), m_sKv70, "family").toString(), Fixture::s_szKv70Receiver);
        QCOMPARE(Fixture::Value(Units(), m_sEm1, "deviceModel").toString(), QStringLiteral("EM3732"));
        QCOMPARE(Fixture::Value(Units(), m_sEm2, "family").toString(), Fixture::s_szEmReceiver);
        QCOMPARE(Fixture::Value(Txs(), "1001", "family").toString(), Fixture::s_szZeltTransmitter);
        QCOMPARE(Fixture::Value(Txs(), m_sAd4dSlot, "family").toString(), Fixture::s_szRezizeTransmitter);
        QCOMPARE(Fixture::Value(Gateways(), "7002", "family").toString(), Fixture::s_szZeltGateway);

        // A channel added now, naming the EM 3732 by the id it shows, finds it at once.
        const QString sEmId = Fixture::Value(Units(), m_sEm1, "deviceId").toString();
        QVERIFY(!sEmId.isEmpty());
        emit Actions()->AddChannelToInventory(
            {{"name", "Horn"}, {"rxId", sEmId}, {"rxChannelNumber", "1"}, {"txId", "1012"}, {"group", s_nGroup}}, {});
        ReadChannelUuids();
        QCOMPARE(AssociationOf("Horn"), Fixture::s_szEmReceiver + "/" + m_sEm1 + " zeltTransmitter/1012");

        // Live values: every row changes by itself, from what its device sends.
        const QMap<QString, QVariantMap> channels = Rows(RxChannels());
        const QMap<QString, QVariantMap> transmitters = Rows(Txs());
        QStringList unchanged;
        QVERIFY2(QTest::qWaitFor(
                     [&]() {
                         unchanged.clear();
                         const QMap<QString, QVariantMap> nowChannels = Rows(RxChannels());
                         for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
                             if (nowChannels.value(it.key()) == it.value())
                                 unchanged.append(it.key());
                         }
                         for (const QString &sId : F().ExpectedZeltTransmitterIds()) {
                             if (Utils::IsSameValue(
                                     Fixture::Value(Txs(), sId, "heartbeatCounter"),
                                     transmitters.value(sId).value("heartbeatCounter").toMap().value(s_szValue)))
                                 unchanged.append(sId);
                         }
                         return unchanged.isEmpty();
                     },
                     s_nWaitMs),
                 qPrintable(unchanged.join(", ")));
        // Units, gateways and slot transmitters carry no readings of their own: what their devices
        // report unasked reaches them all the same (the front panel's identify button, here; the
        // gateways' and slot transmitters' own values follow below, with their settings).
        const QMap<QString, QVariantMap> units = Rows(Units());
        for (const Fixture::AsciiReceiver_t *pReceiver : F().AsciiReceivers())
            pReceiver->pFake->SendReport(TestSupport::FakeAsciiReceiver::DeviceReport("FLASH", "ON"));
        for (const Fixture::AsciiReceiver_t *pReceiver : F().AsciiReceivers())
            WAIT_VERIFY(Rows(Units()).value(pReceiver->sCid) != units.value(pReceiver->sCid));
        // Every Zelt transmitter is heard by the gateway of its radio cell.
        for (const QString &sGateway : F().Zelt().GatewayIds()) {
            for (const QString &sTx : F().Zelt().TransmitterIdsOf(sGateway))
                QTRY_COMPARE_WITH_TIMEOUT(Fixture::Value(Txs(), sTx, "maxRssiGatewayId").toString(), sGateway,
                                          s_nWaitMs);
        }
    }

    // The channels that name the devices are associated with them, and follow a device that goes and
    // comes back.
    void sessionChannelsFollowTheirDevices()
    {
        const QString sRezize = Fixture::s_szRezizeReceiver;
        WAIT_COMPARE(AssociationOf("Lead"), sRezize + "/" + m_sAd4d + " zeltTransmitter/1001");
        WAIT_COMPARE(AssociationOf("Keys"), sRezize + "/" + m_sAd4q + " rezizeTransmitter/" + m_sAd4qSlot);
        WAIT_COMPARE(AssociationOf("Bass"), Fixture::s_szKv70Receiver + "/" + m_sKv70 + " zeltTransmitter/1011");
        WAIT_COMPARE(AssociationOf("Horn"), Fixture::s_szEmReceiver + "/" + m_sEm1 + " zeltTransmitter/1012");
        WAIT_COMPARE(AssociationOf("Choir"), sRezize + "/" + m_sAd4d + " rezizeTransmitter/" + m_sAd4dSlot);
        QCOMPARE(AssociationOf("Spare"), QStringLiteral("- -"));

        // The AD4D goes: off the network, its link dropped. Its channels and its slot transmitter go
        // with it; the Zelt transmitter stays.
        F().SetAnnouncing(m_sAd4d, false);
        F().AsciiReceiver(m_sAd4d)->pFake->DropLink();
        QTRY_COMPARE_WITH_TIMEOUT(AssociationOf("Choir"), QStringLiteral("- -"), s_nWaitMs);
        QCOMPARE(AssociationOf("Lead"), QStringLiteral("- zeltTransmitter/1001"));
        QVERIFY(!Fixture::Keys(Units()).contains(m_sAd4d));
        QVERIFY(!Fixture::Keys(RxChannels()).contains(m_sAd4d + "|1"));
        WAIT_VERIFY(!Fixture::Keys(Txs()).contains(m_sAd4dSlot));
        QCOMPARE(Fixture::Value(ChannelRows(), m_channels["Choir"], "rxId").toString(), QStringLiteral("Stage-D1"));

        // It comes back with its next heartbeat.
        F().SetAnnouncing(m_sAd4d, true);
        QTRY_COMPARE_WITH_TIMEOUT(AssociationOf("Choir"), sRezize + "/" + m_sAd4d + " rezizeTransmitter/" + m_sAd4dSlot,
                                  s_nWaitMs);
        QCOMPARE(AssociationOf("Lead"), sRezize + "/" + m_sAd4d + " zeltTransmitter/1001");

        // A gateway goes and comes back: its row follows, its transmitters stay in theirs.
        QVERIFY(F().Zelt().StopGateway("7001"));
        QTRY_VERIFY_WITH_TIMEOUT(!Fixture::Keys(Gateways()).contains("7001"), s_nWaitMs);
        QVERIFY(Fixture::Keys(Txs()).contains("1001"));
        QVERIFY(F().Zelt().StartGateway("7001"));
        QTRY_VERIFY_WITH_TIMEOUT(Fixture::Keys(Gateways()).contains("7001"), s_nDiscoveryMs);
        QTRY_COMPARE_WITH_TIMEOUT(Fixture::Value(Txs(), "1001", "maxRssiGatewayId").toString(), QStringLiteral("7001"),
                                  s_nWaitMs);
        QCOMPARE(AssociationOf("Lead"), sRezize + "/" + m_sAd4d + " zeltTransmitter/1001");
    }

    // One setting per family, sent as an action, reaches the device; the device's answer clears the
    // pending request. A request that no device confirms fails after 10 s (checked at the end of the
    // next function, which runs meanwhile).
    void oneSettingPerFamily()
    {
        // The request nobody confirms goes first: the second EM 3732 takes the setting of its channel 2
        // but never reports it.
        TestSupport::FakeEm3732 *pSilentEm = F().EmReceivers().at(1);
        pSilentEm->SetAnswersConfig(2, false);
        m_unconfirmed.start();
        emit Actions()->SetDeviceConfigRequest(Fixture::s_szEmReceiver, m_sEm2, Channel("2"), "channelName", "NEVER");
        WAIT_COMPARE(Fixture::Value(RxChannels(), m_sEm2 + "|2", "channelName", s_szRequested).toString(),
                     QStringLiteral("NEVER"));

        // Rezize receiver, Kv70 receiver, EM 3732 receiver: a channel name each.
        TestSupport::FakeAsciiReceiver *pAd4q = F().AsciiReceiver(m_sAd4q)->pFake.get();
        TestSupport::FakeAsciiReceiver *pKv70 = F().AsciiReceiver(m_sKv70)->pFake.get();
        emit Actions()->SetDeviceConfigRequest(Fixture::s_szRezizeReceiver, m_sAd4q, Channel("2"), "channelName",
                                               "Keys");
        emit Actions()->SetDeviceConfigRequest(Fixture::s_szKv70Receiver, m_sKv70, Channel("1"), "channelName", "Bass");
        emit Actions()->SetDeviceConfigRequest(Fixture::s_szEmReceiver, m_sEm1, Channel("1"), "channelName", "HORN");
        // Zelt gateway: its name. Zelt transmitters: group 3 for three of them, behind both gateways.
        emit Actions()->SetDeviceConfigRequest(Fixture::s_szZeltGateway, "7002", {}, "name", "FOH-B");
        const QStringList members{"1001", "1002", "1011"};
        for (const QString &sTx : members)
            emit Actions()->SetDeviceConfigRequest(Fixture::s_szZeltTransmitter, sTx, {}, "groupMask", s_nGroupMask);
        // Rezize slot transmitter: RF muted, through its receiver.
        TestSupport::FakeAsciiReceiver *pAd4d = F().AsciiReceiver(m_sAd4d)->pFake.get();
        emit Actions()->SetDeviceConfigRequest(Fixture::s_szRezizeTransmitter, m_sAd4dSlot, {}, "powerMode", 0u);

        // On the wire of each device.
        WAIT_VERIFY(pAd4q->Commands().contains("< SET 2 CHAN_NAME {Keys} >"));
        WAIT_VERIFY(pKv70->Commands().contains("< SET 1 CHAN_NAME {Bass} >"));
        WAIT_VERIFY(pAd4d->Commands().contains("< SET 1 SLOT_RF_OUTPUT 3 RF_MUTE >"));
        for (const QString &sTx : members)
            WAIT_COMPARE(F().Zelt().TransmitterValue(sTx, "groupMask"), QVariant(s_nGroupMask));
        QCOMPARE(F().Zelt().TransmitterValue("1003", "groupMask"), QVariant(0u));

        // Confirmed in the rows: the value, and no request pending.
        WAIT_VERIFY(SettingConfirmed(RxChannels(), m_sAd4q + "|2", "channelName", "Keys"));
        WAIT_VERIFY(SettingConfirmed(RxChannels(), m_sKv70 + "|1", "channelName", "Bass"));
        QTRY_VERIFY_WITH_TIMEOUT(SettingConfirmed(RxChannels(), m_sEm1 + "|1", "channelName", "HORN"), s_nWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(SettingConfirmed(Gateways(), "7002", "name", "FOH-B"), s_nWaitMs);
        for (const QString &sTx : members)
            QTRY_VERIFY_WITH_TIMEOUT(SettingConfirmed(Txs(), sTx, "groupMask", s_nGroupMask), s_nWaitMs);
        WAIT_VERIFY(SettingConfirmed(Txs(), m_sAd4dSlot, "powerMode", 0u));
        QVERIFY(SettingConfirmed(Txs(), "1003", "groupMask", 0u));

        // Still pending: not confirmed, not yet failed.
        if (m_unconfirmed.elapsed() < 8000) {
            QCOMPARE(Fixture::Value(RxChannels(), m_sEm2 + "|2", "channelName", s_szRequested).toString(),
                     QStringLiteral("NEVER"));
            QVERIFY(!Fixture::Value(RxChannels(), m_sEm2 + "|2", "channelName", s_szFailed).isValid());
        }
    }

    // A broadcast to group 3 runs its countdown in the transmitter store and reaches every simulated
    // transmitter of the group, behind both gateways, and none outside it.
    void zeltGroupBroadcast()
    {
        const QStringList members{"1001", "1002", "1011"};
        emit Actions()->SetStoreConfigRequest("transmitterStore", {}, "zeltBroadcastExpireTime", 5);
        WAIT_VERIFY(Utils::IsSameValue(TxStoreValue("zeltBroadcastExpireTime"), 5u));
        QVERIFY(Utils::IsSameValue(TxStoreValue("zeltBroadcastAvailable"), true));

        emit Actions()->SetDeviceConfigRequest(Fixture::s_szZeltTransmitter, s_szGroupAddress, {}, "muteMode", 1u);
        QVERIFY(Utils::IsSameValue(TxStoreValue("zeltBroadcastCountdown"), 5u));
        QCOMPARE(TxStoreValue("zeltActiveBroadcastAddress").toString(), s_szGroupAddress);
        QCOMPARE(TxStoreValue("zeltActiveBroadcastItem").toString(), QStringLiteral("muteMode"));
        // It counts down, one step a second, and ends (at 0, or cleared).
        QList<uint> countdown{5u};
        const auto ended = [this]() {
            const QVariant value = TxStoreValue("zeltBroadcastCountdown");
            return !value.isValid() || Utils::IsSameValue(value, 0u);
        };
        QVERIFY(QTest::qWaitFor(
            [&]() {
                const QVariant value = TxStoreValue("zeltBroadcastCountdown");
                if (value.isValid() && value.toUInt() != countdown.last())
                    countdown.append(value.toUInt());
                return ended();
            },
            s_nWaitMs));
        QVERIFY2(countdown.size() >= 3, qPrintable(QString::number(countdown.size())));
        for (int i = 1; i < countdown.size(); ++i)
            QVERIFY(countdown.at(i) < countdown.at(i - 1));
        for (const QString &sTx : members) {
            WAIT_COMPARE(F().Zelt().TransmitterValue(sTx, "muteMode"), QVariant(1u));
            // And their next heartbeat shows it.
            QTRY_VERIFY_WITH_TIMEOUT(Utils::IsSameValue(Fixture::Value(Txs(), sTx, "muteMode"), 1u), s_nWaitMs);
        }
        for (const QString &sTx : F().Zelt().TransmitterIds()) {
            if (!members.contains(sTx))
                QCOMPARE(F().Zelt().TransmitterValue(sTx, "muteMode"), QVariant(0u));
        }

        // Meanwhile the unconfirmed request of the EM 3732 has run out.
        const QString sRow = m_sEm2 + "|2";
        QTRY_VERIFY_WITH_TIMEOUT(!Fixture::Value(RxChannels(), sRow, "channelName", s_szRequested).isValid(),
                                 s_nWaitMs);
        QVERIFY2(m_unconfirmed.elapsed() >= 9000, qPrintable(QString::number(m_unconfirmed.elapsed())));
        QCOMPARE(Fixture::Value(RxChannels(), sRow, "channelName", s_szFailed).toString(), QStringLiteral("NEVER"));
        QVERIFY(Fixture::Value(RxChannels(), sRow, "channelName").toString() != QStringLiteral("NEVER"));
        // The receiver answers again (it would not load without).
        F().EmReceivers().at(1)->SetAnswersConfig(2, true);
    }

    // The payloads of the Rezize slot transmitters travel both ways between the transmitter store
    // and the receiver store: the receiver's reports reach the transmitter rows (above: their values,
    // here a change), the transmitters' requests reach the receiver (above: the RF setting).
    void rezizeSlotTransmitterPayloads()
    {
        TestSupport::FakeAsciiReceiver *pAd4q = F().AsciiReceiver(m_sAd4q)->pFake.get();
        QCOMPARE(Fixture::Value(Txs(), m_sAd4qSlot, "name").toString(), QStringLiteral("Vox-Stage-Q1"));
        QCOMPARE(Fixture::Value(Txs(), m_sAd4qSlot, "rezizeGatewayId").toString(), m_sAd4q);
        QVERIFY(Utils::IsSameValue(Fixture::Value(Txs(), m_sAd4qSlot, "batteryBars"), 4u));
        pAd4q->SendReport(TestSupport::FakeAsciiReceiver::IndexReport("1", "SLOT_BATT_BARS", "3", "002"));
        WAIT_VERIFY(Utils::IsSameValue(Fixture::Value(Txs(), m_sAd4qSlot, "batteryBars"), 2u));
        // A request of the transmitter goes to its receiver, and back.
        pAd4q->ClearCommands();
        emit Actions()->SetDeviceConfigRequest(Fixture::s_szRezizeTransmitter, m_sAd4qSlot, {}, "powerMode", 0u);
        WAIT_COMPARE(pAd4q->Commands(), QStringList{"< SET 1 SLOT_RF_OUTPUT 3 RF_MUTE >"});
        WAIT_VERIFY(SettingConfirmed(Txs(), m_sAd4qSlot, "powerMode", 0u));
    }

    // Saved while the devices are live and loaded in a fresh application store, as the program does
    // at its next start: the same inventories, the same devices, the same associations.
    void sessionSavedLiveLoadsInAFreshStore()
    {
        const QString sPath = Fixture::DataHome() + "/show.svs";
        emit Actions()->SaveAsSession(QUrl::fromLocalFile(sPath).toString());
        QVERIFY(QFileInfo::exists(sPath));
        QVERIFY(!F().App()->IsSessionOutOfDate());
        QCOMPARE(F().App()->GetSessionFileName(), sPath);

        const auto inventories = [this]() {
            return QMap<QString, QMap<QString, QVariantMap>>{
                {"channels", Rows(F().Channels()->GetChannelInventoryModel())},
                {"scenes", Rows(F().Channels()->GetSceneInventoryModel())},
                {"sorters", Rows(F().Channels()->GetSorterInventoryModel())},
                {"frequencies", Rows(F().Frequencies()->GetFreqInventoryModel())},
                {"groups", Rows(F().Groups()->GetGroupInventoryModel())},
                {"notes", Rows(F().Notes()->GetTxNoteInventoryModel())},
            };
        };
        const auto devices = [this]() {
            return QMap<QString, QStringList>{{"units", Fixture::Keys(Units())},
                                              {"channels", Fixture::Keys(RxChannels())},
                                              {"gateways", Fixture::Keys(Gateways())},
                                              {"transmitters", Fixture::Keys(Txs())}};
        };
        const auto associations = [this]() {
            QMap<QString, QString> all;
            for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it)
                all.insert(it.key(), AssociationOf(it.key()));
            return all;
        };
        m_savedInventories = inventories();
        m_savedDevices = devices();
        m_savedAssociations = associations();
        QCOMPARE(m_savedInventories.value("channels").size(), 6);

        // The program ends without closing (its devices go with it) and starts again.
        F().DestroyApp();
        AppStore *pApp = F().CreateApp();
        QVERIFY(pApp);
        QCOMPARE(pApp->GetSessionFileName(), sPath);
        QVERIFY(!pApp->IsSessionOutOfDate());

        // The association statuses are never saved: they come back with the devices. Everything else
        // is there at once.
        QString sDifference;
        const QStringList liveRoles{"rxFamily", "rxUuid", "txFamily", "txUuid"};
        auto saved = m_savedInventories;
        auto loaded = inventories();
        for (auto *pInventories : {&saved, &loaded}) {
            for (QVariantMap &row : (*pInventories)["channels"]) {
                for (const QString &sRole : liveRoles)
                    row.remove(sRole);
            }
        }
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QVERIFY2(SameRows(it.value(), loaded.value(it.key()), sDifference),
                     qPrintable(it.key() + ": " + sDifference));

        QString sMissing;
        QVERIFY2(F().WaitForEveryDevice(s_nDiscoveryMs, &sMissing), qPrintable(sMissing));
        QCOMPARE(devices(), m_savedDevices);
        QTRY_COMPARE_WITH_TIMEOUT(associations(), m_savedAssociations, s_nWaitMs);
        // And with the devices the whole rows, live statuses included.
        QVERIFY2(SameRows(m_savedInventories.value("channels"), inventories().value("channels"), sDifference),
                 qPrintable(sDifference));
    }

    // The close request ends the application as the entry point runs it: every device goes, in the
    // order of the controllers, and nothing is said about an object that has gone.
    void closeApplicationRemovesEveryDevice()
    {
        MessageCatcher catcher;
        // The device stores announce the removals to the channel store as they happen; the gateway
        // rows leave their model when the removals, queued, reach the transmitter store.
        QStringList removed;
        QStringList gatewaysRemoved;
        connect(F().Receivers(), &ReceiverStore::ReceiverDeviceRemoved, this,
                [&removed](const QString &sFamily, const QString &sId) { removed.append(sFamily + "/" + sId); });
        connect(F().Transmitters(), &TransmitterStore::TransmitterDeviceRemoved, this,
                [&removed](const QString &sFamily, const QString &sId) { removed.append(sFamily + "/" + sId); });
        connect(Gateways(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [&gatewaysRemoved, this](const QModelIndex &, int first, int last) {
                    for (int i = first; i <= last; ++i)
                        gatewaysRemoved.append(Gateways()->get(i).value(Store::s_szModelUuid).toString());
                });

        QCOMPARE(F().RunUntilClosed(), 0);
        // What was queued while the application quit is delivered too.
        QTRY_VERIFY_WITH_TIMEOUT(Units()->count() == 0 && RxChannels()->count() == 0 && Gateways()->count() == 0,
                                 s_nWaitMs);
        WAIT_VERIFY(!Fixture::Keys(Txs()).contains(m_sAd4dSlot) && !Fixture::Keys(Txs()).contains(m_sAd4qSlot));
        for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it)
            WAIT_COMPARE(AssociationOf(it.key()), QStringLiteral("- -"));

        // Every device once.
        gatewaysRemoved.sort();
        QCOMPARE(gatewaysRemoved, F().ExpectedGatewayIds());
        QStringList expected;
        for (const QString &sId : F().ExpectedZeltTransmitterIds())
            expected.append(Fixture::s_szZeltTransmitter + "/" + sId);
        for (const QString &sId : F().ExpectedSlotTransmitterIds())
            expected.append(Fixture::s_szRezizeTransmitter + "/" + sId);
        for (const Fixture::AsciiReceiver_t *pReceiver : F().AsciiReceivers())
            expected.append(pReceiver->sFamily + "/" + pReceiver->sCid);
        for (const TestSupport::FakeEm3732 *pEm : F().EmReceivers())
            expected.append(Fixture::s_szEmReceiver + "/" + pEm->Identity().sDeviceId);
        QStringList sortedRemoved = removed;
        sortedRemoved.sort();
        expected.sort();
        QCOMPARE(sortedRemoved, expected);
        // Family by family, in the order in which the stores made their controllers (the gateway
        // controller first, whose removals the transmitter store announces to nobody).
        const QStringList order{Fixture::s_szRezizeTransmitter, Fixture::s_szZeltTransmitter,
                                Fixture::s_szRezizeReceiver, Fixture::s_szEmReceiver, Fixture::s_szKv70Receiver};
        int nLast = 0;
        for (const QString &sRemoval : removed) {
            const int nFamily = order.indexOf(sRemoval.section('/', 0, 0));
            QVERIFY2(nFamily >= nLast, qPrintable(removed.join(", ")));
            nLast = nFamily;
        }

        // The application store goes after the loop, as at the end of the entry point.
        F().DestroyApp();
        ConnectorTest::Spin(500);
        // No warning and nothing critical, neither of the project nor of Qt (a timer, a socket or a
        // signal of an object that has gone, or of one on another thread).
        QStringList complaints = catcher.Warnings();
        for (const QString &sMessage : catcher.Messages()) {
            if (sMessage.startsWith("[CRI]"))
                complaints.append(sMessage);
        }
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestWholeCore)
#include "tst_whole_core.moc"
