#include "DeviceStoreStandIns.h"
#include "StoreTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include "stores/ChannelStore.h"

#include <QtTest>

#include <memory>

using namespace Orvo;
using TestSupport::MessageCatcher;
using TestSupport::StandInReceiverStore;
using TestSupport::StandInTransmitterStore;
using Kind = SessionStoreCreators::Kind;
using Channel = ChannelInventory::Item;
using TxItem = TransmitterDevice::Attributes::Item;

namespace {

const QString sRezizeRx = QStringLiteral("rezizeReceiver");
const QString sEmRx = QStringLiteral("em373xReceiver");
const QString sZeltTx = QStringLiteral("zeltTransmitter");
const QString sRezizeTx = QStringLiteral("rezizeTransmitter");

// The four association attributes of a channel: rxFamily, rxUuid, txFamily, txUuid ("-" for none).
QStringList Association(const ChannelStore &store, const QString &szChannel)
{
    QStringList values;
    for (const QString &szKey : {Channel::s_szRxFamily, Channel::s_szRxUnitDeviceUuidKey, Channel::s_szTxFamily,
                                 Channel::s_szTxDeviceUuidKey}) {
        const QVariant value = store.GetChannelInventory()->GetItemValue(szChannel, szKey);
        values.append(value.isValid() ? value.toString() : QStringLiteral("-"));
    }
    return values;
}

QStringList Rx(const QString &szFamily, const QString &szUuid)
{
    return {szFamily, szUuid, "-", "-"};
}

const QStringList sNone{"-", "-", "-", "-"};

} // namespace

// The association of live receivers and transmitters with the channels that name them, through the
// application store's wiring from stand-ins of the two device stores.
class TestChannelAssociation : public QObject
{
    Q_OBJECT

private:
    QStringList m_log;
    std::unique_ptr<TestSupport::AppStoreUnderTest> m_pApp;
    ChannelStore *m_pChannels = nullptr;
    StandInReceiverStore *m_pReceivers = nullptr;
    StandInTransmitterStore *m_pTransmitters = nullptr;

    // A channel with the given attributes, whose uuid sorts by the prefix (so that uuid order is
    // the order of the test's names).
    QString AddChannel(const QString &szOrder, const QVariantMap &values)
    {
        const QString szUuid = szOrder + QStringLiteral("-channel");
        bool fAdded = m_pChannels->GetChannelInventory()->AddNewItem(szUuid, values);
        [&] { QVERIFY(fAdded); }();
        return szUuid;
    }

    QVariant Value(const QString &szChannel, const QString &szKey) const
    {
        return m_pChannels->GetChannelInventory()->GetItemValue(szChannel, szKey);
    }

    // The channel's row in the model agrees with the inventory.
    void CheckRow(const QString &szChannel) const
    {
        QSListModel *pModel = m_pChannels->GetChannelInventoryModel();
        const QVariantMap row = pModel->get(pModel->indexOf(QStringLiteral("modelUuid"), szChannel));
        for (const QString &szKey : {Channel::s_szRxFamily, Channel::s_szRxUnitDeviceUuidKey, Channel::s_szTxFamily,
                                     Channel::s_szTxDeviceUuidKey, Channel::s_szRxUnitDeviceIdKey}) {
            QCOMPARE(row.value(szKey).toMap().value(QStringLiteral("value")), Value(szChannel, szKey));
        }
    }

private Q_SLOTS:
    void init()
    {
        SessionStoreCreators creators =
            TestSupport::TestStoreCreators(&m_log, {Kind::Frequency, Kind::Group, Kind::Note});
        creators.Set(Kind::Channel, [](QObject *pParent) { return new ChannelStore(pParent); });
        TestSupport::SetDeviceStoreStandIns(creators);
        MessageCatcher catcher;
        m_pApp = std::make_unique<TestSupport::AppStoreUnderTest>(creators);
        // Every row of the wiring table found its signal and slot.
        QVERIFY2(!catcher.Has("Failed to connect the session stores"), qPrintable(catcher.Messages().join('\n')));
        m_pApp->NewSession();
        m_pChannels = qobject_cast<ChannelStore *>(m_pApp->GetChannelStore());
        m_pReceivers = qobject_cast<StandInReceiverStore *>(m_pApp->GetReceiverStore());
        m_pTransmitters = qobject_cast<StandInTransmitterStore *>(m_pApp->GetTransmitterStore());
        QVERIFY(m_pChannels && m_pReceivers && m_pTransmitters);
    }

    void cleanup() { m_pApp.reset(); }

    void aReceiverArrivingAfterItsChannels()
    {
        const QString a = AddChannel("a", {{"rxId", "X"}});
        const QString b = AddChannel("b", {{"rxId", "X"}});
        const QString other = AddChannel("c", {{"rxId", "Y"}});

        m_pReceivers->Add(sRezizeRx, "r1", "X");
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));
        QCOMPARE(Association(*m_pChannels, b), Rx(sRezizeRx, "r1"));
        QCOMPARE(Association(*m_pChannels, other), sNone);
        CheckRow(a);

        // A second receiver with the same device id: A is taken, nothing changes.
        MessageCatcher catcher;
        m_pReceivers->Add(sEmRx, "r2", "X");
        QCOMPARE(catcher.Count({"Multiple receivers detected with the same Device ID", "X"}), 1);
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));
        QCOMPARE(Association(*m_pChannels, b), Rx(sRezizeRx, "r1"));

        // The first one goes: both channels are free again and keep their identifier.
        m_pReceivers->Remove(sRezizeRx, "r1");
        QCOMPARE(Association(*m_pChannels, a), sNone);
        QCOMPARE(Association(*m_pChannels, b), sNone);
        QCOMPARE(Value(a, "rxId"), QVariant("X"));
        CheckRow(b);
    }

    void aReceiverArrivingBeforeItsChannel()
    {
        m_pReceivers->Add(sRezizeRx, "r1", "X");
        const QString a = AddChannel("a", {{"rxId", "X"}, {"rxChannelNumber", "2"}});
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));
        CheckRow(a);

        // A channel added beside it copies its association.
        const QString c = AddChannel("c", {{"rxId", "X"}});
        QCOMPARE(Association(*m_pChannels, c), Rx(sRezizeRx, "r1"));
        // Through the action, as the views add channels.
        const QString szAdded = m_pChannels->AddChannel({{"rxId", "X"}, {"name", "Lead"}});
        QCOMPARE(Association(*m_pChannels, szAdded), Rx(sRezizeRx, "r1"));
    }

    void twoReceiversWithOneDeviceIdFoundBySearch()
    {
        m_pReceivers->Add(sRezizeRx, "r1", "X");
        m_pReceivers->Add(sRezizeRx, "r2", "X");
        MessageCatcher catcher;
        const QString a = AddChannel("a", {{"rxId", "X"}});
        QCOMPARE(catcher.Count({"Multiple receivers detected with the same Device ID", "X"}), 1);
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));

        // The families are searched in their order; the first with a match wins, alone.
        catcher.Clear();
        m_pReceivers->Add(sRezizeRx, "r3", "Q");
        m_pReceivers->Add(sEmRx, "e1", "Q");
        const QString q = AddChannel("q", {{"rxId", "Q"}});
        QCOMPARE(Association(*m_pChannels, q), Rx(sEmRx, "e1"));
        QVERIFY(!catcher.Has("Multiple receivers detected"));
    }

    void aDeviceLeavingAndComingBack()
    {
        const QString a = AddChannel("a", {{"rxId", "X"}, {"txId", "T1"}});
        m_pReceivers->Add(sRezizeRx, "r1", "X");
        m_pTransmitters->AddZelt("T1");
        QCOMPARE(Association(*m_pChannels, a), (QStringList{sRezizeRx, "r1", sZeltTx, "T1"}));

        m_pReceivers->Remove(sRezizeRx, "r1");
        m_pTransmitters->Remove(sZeltTx, "T1");
        QCOMPARE(Association(*m_pChannels, a), sNone);

        m_pTransmitters->AddZelt("T1");
        m_pReceivers->Add(sRezizeRx, "r1", "X");
        QCOMPARE(Association(*m_pChannels, a), (QStringList{sRezizeRx, "r1", sZeltTx, "T1"}));
        CheckRow(a);
    }

    void aRemovalOfAnotherFamilyLeavesTheChannel()
    {
        const QString a = AddChannel("a", {{"rxId", "X"}});
        m_pReceivers->Add(sRezizeRx, "r1", "X");
        m_pReceivers->Remove(sEmRx, "r1");
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));
    }

    void editingTheIdentifierReassociates()
    {
        m_pReceivers->Add(sRezizeRx, "r1", "X");
        m_pReceivers->Add(sRezizeRx, "r2", "Y");
        const QString a = AddChannel("a", {{"rxId", "X"}});
        const QString b = AddChannel("b", {{"rxId", "X"}});
        QCOMPARE(Association(*m_pChannels, b), Rx(sRezizeRx, "r1"));

        m_pChannels->ChannelConfigSetRequest(b, "rxId", "Y");
        QCOMPARE(Association(*m_pChannels, b), Rx(sRezizeRx, "r2"));
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));
        CheckRow(b);

        // To an identifier that no device has, and to none at all.
        m_pChannels->ChannelConfigSetRequest(b, "rxId", "Z");
        QCOMPARE(Association(*m_pChannels, b), sNone);
        m_pChannels->ChannelConfigSetRequest(a, "rxId", "");
        QCOMPARE(Association(*m_pChannels, a), sNone);

        // Every channel at once, from different identifiers: each follows the new one, none keeps
        // or copies the device of a former identifier.
        m_pReceivers->Add(sRezizeRx, "r3", "W");
        m_pChannels->ChannelConfigSetRequest(a, "rxId", "W");
        m_pChannels->ChannelConfigSetRequest(b, "rxId", "X");
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r3"));
        QCOMPARE(Association(*m_pChannels, b), Rx(sRezizeRx, "r1"));
        m_pChannels->ChannelConfigSetRequestAll("rxId", "Y");
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r2"));
        QCOMPARE(Association(*m_pChannels, b), Rx(sRezizeRx, "r2"));
        CheckRow(a);
        m_pChannels->ChannelConfigSetRequestAll("rxId", "");
        QCOMPARE(Association(*m_pChannels, a), sNone);
        QCOMPARE(Association(*m_pChannels, b), sNone);
    }

    void aReceiverWhoseDeviceIdChanges()
    {
        const QString a = AddChannel("a", {{"rxId", "X"}});
        const QString b = AddChannel("b", {{"rxId", "X"}});
        const QString z = AddChannel("z", {{"rxId", "Z"}});
        m_pReceivers->Add(sRezizeRx, "r1", "X");
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));

        // Another receiver with X waits unassociated (A and B were taken).
        m_pReceivers->Add(sRezizeRx, "r2", "X");

        // Updates that do not touch the device id change nothing.
        m_pReceivers->ChangeChannelName(sRezizeRx, "r1", "Vocal");
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));

        // r1 becomes Z: it serves Z's channel; A searches again by X and finds r2; B copies A.
        m_pReceivers->ChangeDeviceId(sRezizeRx, "r1", "Z");
        QCOMPARE(Association(*m_pChannels, z), Rx(sRezizeRx, "r1"));
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r2"));
        QCOMPARE(Association(*m_pChannels, b), Rx(sRezizeRx, "r2"));
        CheckRow(z);
    }

    void aReceiverWithoutDeviceIdAssociatesNothing()
    {
        const QString empty = AddChannel("a", {{"rxId", ""}});
        MessageCatcher catcher;
        m_pReceivers->Add(sRezizeRx, "r0", "");
        QCOMPARE(catcher.Count({"Failed to find a Device ID for device with UUID:", "r0"}), 1);
        QCOMPARE(Association(*m_pChannels, empty), sNone);
        // A channel without identifiers looks for nothing.
        const QString none = AddChannel("b", {});
        QCOMPARE(Association(*m_pChannels, none), sNone);
    }

    void aZeltTransmitterIsMatchedByItsId()
    {
        const QString a = AddChannel("a", {{"txId", "1234"}});
        const QString b = AddChannel("b", {{"txId", "Beltpack"}});
        m_pTransmitters->AddZelt("1234", "Beltpack");
        QCOMPARE(Association(*m_pChannels, a), (QStringList{"-", "-", sZeltTx, "1234"}));
        QCOMPARE(Association(*m_pChannels, b), sNone);

        // Its attribute updates never re-associate, not even a new name.
        m_pTransmitters->Change(sZeltTx, "1234", {{TxItem::sName, QStringLiteral("Other")}});
        QCOMPARE(Association(*m_pChannels, a), (QStringList{"-", "-", sZeltTx, "1234"}));
        m_pTransmitters->Remove(sZeltTx, "1234");
        QCOMPARE(Association(*m_pChannels, a), sNone);
    }

    void aRezizeTransmitterDecidesTheReceiverOfItsChannels()
    {
        m_pReceivers->Add(sRezizeRx, "r-g", "G");
        const QString a = AddChannel("a", {{"txId", "N"}, {"rxId", "old"}, {"rxChannelNumber", "1"}});

        m_pTransmitters->AddRezize("t1", "N", "G", 3);
        QCOMPARE(Association(*m_pChannels, a), (QStringList{sRezizeRx, "r-g", sRezizeTx, "t1"}));
        QCOMPARE(Value(a, "rxId"), QVariant("G"));
        QCOMPARE(Value(a, "rxChannelNumber"), QVariant("3"));
        CheckRow(a);

        // The transmitter moves to another gateway: the channel follows it to that receiver.
        m_pReceivers->Add(sRezizeRx, "r-h", "H");
        m_pTransmitters->Change(sRezizeTx, "t1", {{TxItem::sRezizeGatewayName, QStringLiteral("H")}});
        QCOMPARE(Value(a, "rxId"), QVariant("H"));
        QCOMPARE(Association(*m_pChannels, a), (QStringList{sRezizeRx, "r-h", sRezizeTx, "t1"}));

        // Leaving: the transmitter's association goes, the receiver it chose stays.
        m_pTransmitters->Remove(sRezizeTx, "t1");
        QCOMPARE(Association(*m_pChannels, a), (QStringList{sRezizeRx, "r-h", "-", "-"}));
        QCOMPARE(Value(a, "rxId"), QVariant("H"));
    }

    void renamingARezizeTransmitter()
    {
        const QString a = AddChannel("a", {{"txId", "N"}});
        const QString b = AddChannel("b", {{"txId", "N"}});
        const QString m = AddChannel("m", {{"txId", "M"}});
        m_pTransmitters->AddRezize("t1", "N", "G", 1);
        m_pTransmitters->AddRezize("t2", "N", "G", 2);
        QCOMPARE(Association(*m_pChannels, a).mid(2), (QStringList{sRezizeTx, "t1"}));

        // t1 is now M: its former channels look again (and find t2), M's channel gets t1.
        m_pTransmitters->Change(sRezizeTx, "t1", {{TxItem::sName, QStringLiteral("M")}});
        QCOMPARE(Association(*m_pChannels, m).mid(2), (QStringList{sRezizeTx, "t1"}));
        QCOMPARE(Association(*m_pChannels, a).mid(2), (QStringList{sRezizeTx, "t2"}));
        QCOMPARE(Association(*m_pChannels, b).mid(2), (QStringList{sRezizeTx, "t2"}));
        QCOMPARE(Value(a, "rxChannelNumber"), QVariant("2"));
    }

    void aTransmitterOfAnUnknownFamilyNeverMatches()
    {
        const QString a = AddChannel("a", {{"txId", "g1"}});
        MessageCatcher catcher;
        emit m_pTransmitters->TransmitterDeviceAdded(QStringLiteral("genericDevice"), "g1");
        QCOMPARE(catcher.Count({"Failed to find a Device ID for device with UUID:", "g1"}), 1);
        QCOMPARE(Association(*m_pChannels, a), sNone);
    }

    void aSlotTransmitterIsAddedBeforeItsNameAndAssociatedWhenTheNameArrives()
    {
        // The Rezize transmitter controller adds a slot transmitter with its schema's empty
        // attributes and loads them from the receiver afterwards: the add logs the empty identifier
        // (once, with the new device's uuid) and associates nothing; the name's arrival does.
        m_pReceivers->Add(sRezizeRx, "r-q", "Stage-Q1");
        const QString vox = AddChannel("a", {{"txId", "Vox-Stage-Q1"}, {"rxId", "Stage-Q1"}, {"rxChannelNumber", "1"}});
        QCOMPARE(Association(*m_pChannels, vox), Rx(sRezizeRx, "r-q"));
        MessageCatcher catcher;
        m_pTransmitters->AddRezize("ad4q-2:1:3", QString(), QString(), 0);
        QCOMPARE(catcher.Count({"Failed to find a Device ID for device with UUID:", "ad4q-2:1:3"}), 1);
        QCOMPARE(Association(*m_pChannels, vox), Rx(sRezizeRx, "r-q"));

        m_pTransmitters->Change(sRezizeTx, "ad4q-2:1:3",
                                {{TxItem::sName, QStringLiteral("Vox-Stage-Q1")},
                                 {TxItem::sRezizeGatewayName, QStringLiteral("Stage-Q1")},
                                 {TxItem::sTxChannelNo, 1u}});
        QCOMPARE(Association(*m_pChannels, vox), (QStringList{sRezizeRx, "r-q", sRezizeTx, "ad4q-2:1:3"}));
        QCOMPARE(Value(vox, "rxId"), QVariant("Stage-Q1"));
        QCOMPARE(catcher.Count({"Failed to find a Device ID for device with UUID:"}), 1);
        CheckRow(vox);
    }

    void aLoadAssociatesAsAddingOneByOne()
    {
        // Devices: X twice (the first found wins), G, a Zelt T1 and a Rezize slot transmitter N on
        // gateway G, which rewrites its channels' receiver.
        m_pReceivers->Add(sRezizeRx, "r-x", "X");
        m_pReceivers->Add(sRezizeRx, "r-x2", "X");
        m_pReceivers->Add(sRezizeRx, "r-g", "G");
        m_pTransmitters->AddZelt("T1");
        m_pTransmitters->AddRezize("t-n", "N", "G", 2);
        const QList<QVariantMap> channels{
            {{"rxId", "X"}, {"txId", "T1"}},
            {{"rxId", "X"}},
            {{"rxId", "Y"}, {"txId", "T1"}},
            {{"rxId", "Y"}},
            {{"rxId", "old"}, {"txId", "N"}},
            {{"rxId", "G"}, {"txId", "N"}},
            {{"rxId", "old"}},
            {{"txId", "unknown"}},
            {},
        };
        // Added one by one, in uuid order.
        QStringList ids;
        QStringList addedMessages;
        {
            MessageCatcher added;
            for (int i = 0; i < channels.size(); ++i)
                ids.append(AddChannel(QString(QChar('a' + i)), channels.at(i)));
            addedMessages = added.Messages();
        }
        QVERIFY(!addedMessages.isEmpty());
        QMap<QString, QStringList> expected;
        for (const QString &szChannel : ids)
            expected.insert(szChannel, Association(*m_pChannels, szChannel)
                                           << Value(szChannel, "rxId").toString()
                                           << Value(szChannel, "rxChannelNumber").toString());
        QCOMPARE(expected.value(ids.at(1)), (QStringList{sRezizeRx, "r-x", "-", "-", "X", ""}));
        QCOMPARE(expected.value(ids.at(4)), (QStringList{sRezizeRx, "r-g", sRezizeTx, "t-n", "G", "2"}));

        // The same channels loaded give the same associations, rows and messages.
        const QVariant saved = m_pChannels->Dehydrate();
        m_pChannels->ClearChannels();
        MessageCatcher loaded;
        QVERIFY(m_pChannels->Rehydrate(saved));
        for (const QString &szChannel : ids) {
            QCOMPARE(Association(*m_pChannels, szChannel)
                         << Value(szChannel, "rxId").toString() << Value(szChannel, "rxChannelNumber").toString(),
                     expected.value(szChannel));
            CheckRow(szChannel);
        }
        QCOMPARE(loaded.Messages(), addedMessages);

        // After the load, channels added later find their siblings again.
        const QString late = AddChannel("z", {{"rxId", "Y"}});
        QCOMPARE(Association(*m_pChannels, late), sNone);
        const QString lateX = AddChannel("zz", {{"rxId", "X"}});
        QCOMPARE(Association(*m_pChannels, lateX), Rx(sRezizeRx, "r-x"));
    }

    void associationsAreNeitherSavedNorLoaded()
    {
        const QString a = AddChannel("a", {{"rxId", "X"}, {"txId", "T1"}});
        m_pReceivers->Add(sRezizeRx, "r1", "X");
        m_pTransmitters->AddZelt("T1");
        const QVariantMap saved = m_pChannels->Dehydrate().toMap();
        const QVariantMap item = saved.value("channelInventory").toMap().value(a).toMap();
        QVERIFY(item.contains("rxId"));
        for (const char *szKey : {"rxFamily", "rxUuid", "txFamily", "txUuid", "scenes"})
            QVERIFY2(!item.contains(szKey), qPrintable(szKey));

        // Loading rebuilds them from the devices that are there.
        m_pTransmitters->Remove(sZeltTx, "T1");
        QVERIFY(m_pChannels->Rehydrate(saved));
        QCOMPARE(Association(*m_pChannels, a), Rx(sRezizeRx, "r1"));
    }
};

QTEST_MAIN(TestChannelAssociation)
#include "tst_channel_association.moc"
