/*
 * Feeds heartbeat records to the mapping that writes them into a transmitter's attribute tree, and
 * checks both the tree and the list of views that one Apply returns. A test applies one heartbeat
 * to set the starting state, often lets other code write into the tree, then applies another and
 * looks at which keys were written again. The mapping remembers earlier heartbeats in order to
 * leave out needless writes, so the order of the Apply calls is part of what is tested. The last
 * two tests compare such a mapping with one made anew for every heartbeat, on a second tree that
 * receives the same input. Two trees are also used to see whether equal attributes of different
 * transmitters share one map in memory.
 */
#include "devices/zelt/HeartbeatMapping.h"

#include "core/MapAttributeItem.h"
#include "devices/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace Orvo;
using namespace Orvo::Zelt;
using namespace TestSupport;
using ZeltTest::Heartbeat_t;
using ZeltTest::TypicalHeartbeat;
using Item = Orvo::TransmitterDevice::Attributes::Item;
using Limit = MapAttributeItem::Item::SubItem;

namespace {

// A fixed time lets tests name later heartbeats as offsets and compare lastHeartbeat exactly.
// Tests that leave the time at this default repeat the same moment, so lastHeartbeat does not
// change and gives no view after the first heartbeat.
const QDateTime kFirstBeat(QDate(2024, 5, 1), QTime(20, 15, 0));

// A transmitter tree with its mapping, as the Zelt transmitter device holds them.
struct Fixture
{
    // Must stay declared before the mapping: members are initialised in declaration order, and the
    // mapping is constructed from this tree. Destruction runs the other way round, so the mapping
    // goes first.
    QSharedPointer<DeviceAttributes> pTree = Orvo::TransmitterDevice::GetDefaultAttributesMap("zeltTransmitter");
    HeartbeatMapping mapping{*pTree};

    // Starts with an empty list on each call, so the result holds the views of this one heartbeat
    // and nothing from earlier ones. The tree and the mapping's history do carry over from call to
    // call.
    AttributeItem::ItemViewList_t Apply(const Heartbeat_t &heartbeat, bool fSecured = false, uint16_t linkId = 0,
                                        const QDateTime &now = kFirstBeat)
    {
        AttributeItem::ItemViewList_t views;
        mapping.Apply(heartbeat, fSecured, linkId, now, views);
        return views;
    }
    QVariant Value(const QString &key) const { return pTree->GetValue(key); }
    // Reads one part of an attribute, such as a limit or a version part, where Value reads the
    // attribute's main value.
    QVariant SubItem(const QString &key, const QString &subItem) const { return pTree->GetSubItemValue(key, subItem); }
};

// Keeps order and duplicates: an attribute whose limits and value are written separately shows up
// several times. Tests on batch order depend on that, so this must not become a set.
QStringList Keys(const AttributeItem::ItemViewList_t &views)
{
    QStringList keys;
    for (const auto &view : views)
        keys.append(view.item);
    return keys;
}

// Compares as variants, so the expected side may be a plain literal. It expands to QVERIFY2, which
// returns from the calling function on failure, so use it directly in a test function. The first
// argument occurs twice in the expansion and must have no side effects.
#define COMPARE_VALUE(actual, expected)                                                                                \
    QVERIFY2(Utils::IsSameValue((actual), QVariant(expected)),                                                         \
             qPrintable(QStringLiteral("%1 is %2").arg(#actual, QVariant(actual).toString())))

} // namespace

// Qt Test runs the private slots as tests in declaration order, and a slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestHeartbeatMapping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The views of a first heartbeat, in the order the batches write them: what the device emits.
    void firstHeartbeatViewsInBatchOrder()
    {
        Fixture fixture;
        QSignalSpy treeUpdates(fixture.pTree.data(), &Orvo::Attributes::AttributesUpdated);
        // The secured flag and the link id reach the mapping as arguments beside the record.
        // Setting both to something other than false and 0 makes isSecured and linkId part of the
        // expected views.
        const AttributeItem::ItemViewList_t views = fixture.Apply(TypicalHeartbeat(3), true, 0x2222);

        // The expected list is built from six groups that are joined in write order further down.
        // A key may return in a later group: firmwareVersion is written here as text and three
        // more times for its parts.
        const QStringList properties{"isSecured",
                                     "productId",
                                     "hardwareFeatures",
                                     "rfModemPowerInner",
                                     "rfModemPowerOuter",
                                     "ledEnable",
                                     "frequencyMin",
                                     "frequencyMax",
                                     "frequencyStep",
                                     "paPowerCount",
                                     "paPowerLevel1",
                                     "paPowerLevel2",
                                     "paPowerLevel3",
                                     "paPowerLevel4",
                                     "paPowerLevel5",
                                     "compandingTableAvailable",
                                     "compandingTableSelected",
                                     "uiType",
                                     "batteryDesignedCapacity",
                                     "firmwareVersion",
                                     "firmwareSideVersion",
                                     "hardwareVersion",
                                     "lowFreqRolloffAvailable",
                                     "statusLedBrightnessSupported",
                                     "audioLedsSupported"};
        // One view per changed sub-item.
        const QStringList versionParts{"firmwareVersion", "firmwareVersion", "firmwareVersion",
                                       "hardwareVersion", "hardwareVersion", "hardwareVersion"};
        // A key listed twice has its minimum and its maximum written separately. paPowerSelected
        // stands here once and once more among the reported limits, because its maximum follows
        // the reported power count.
        const QStringList fixedLimits{"sleepWakeInterval",
                                      "sleepWakeInterval",
                                      "sleepWakeDuration",
                                      "sleepWakeDuration",
                                      "rfModemChannel",
                                      "rfModemChannel",
                                      "powerMode",
                                      "powerMode",
                                      "muteMode",
                                      "muteMode",
                                      "paPowerSelected",
                                      "compandingTableSelected",
                                      "lowFreqRolloffSelected"};
        // Limits that depend on the product or the record. frequency appears three times, for
        // minimum, maximum and step; audioMicGain twice, for minimum and maximum; name once, for
        // its greatest length.
        const QStringList reportedLimits{"name",
                                         "paPowerSelected",
                                         "frequency",
                                         "frequency",
                                         "frequency",
                                         "compandingTableSelected",
                                         "lowFreqRolloffSelected",
                                         "audioMicGain",
                                         "audioMicGain"};
        // The settings come after both groups of limits, so the last view of an attribute such as
        // audioMicGain already contains its limits as well as its value.
        const QStringList config{"name", "sleepWakeInterval", "sleepWakeDuration", "paPowerSelected", "frequency",
                                 "rfModemChannel", "powerMode", "muteMode", "groupMask", "audioMicGain", "linkId",
                                 // "compandingTableSelected" is unchanged: the properties wrote it.
                                 "lowFreqRolloffSelected", "onOffButtonMode", "heartbeatLedEnabled",
                                 "statusLedBrightness", "audioLedsMode", "auxButtonMode"};
        // The readings close the list, with the time of the heartbeat and the two range flags at
        // the very end. Later tests that expect only a few status views rely on this same order.
        const QStringList status{"batteryVoltage",
                                 "chargeState",
                                 "statusLock",
                                 "encryptionEnabled",
                                 "resetCode",
                                 "heartbeatCounter",
                                 "mcuTemperature",
                                 "faultCounter",
                                 "batteryStateOfCharge",
                                 "batteryAverageCurrent",
                                 "batteryTemperature",
                                 "batteryAveragePower",
                                 "batteryFullAvailableCapacity",
                                 "batteryRemainingCapacity",
                                 "lastHeartbeat",
                                 "inControlRange",
                                 "inMonitorRange"};
        // Comparing the joined lists checks order and repetition as well as presence, so a write
        // moved to another batch fails here even if the tree ends up the same.
        QCOMPARE(Keys(views), properties + versionParts + fixedLimits + reportedLimits + config + status);

        // Each view holds the item's whole sub-item map as it was after its write.
        const QVariantMap micGain = views.at(Keys(views).lastIndexOf("audioMicGain")).value.toMap();
        // The view taken is the last of three for this key: two limit writes come first, then the
        // value. It therefore has to show the value and both limits together.
        COMPARE_VALUE(micGain.value(Limit::sValue), -3);
        COMPARE_VALUE(micGain.value(Limit::sValueMin), -12);
        COMPARE_VALUE(micGain.value(Limit::sValueMax), 21);
        // The mapping itself never emits: the device emits the list once.
        QCOMPARE(treeUpdates.count(), 0);
    }

    // Attributes that two heartbeats in a row leave alone share their map with the identical ones of
    // other transmitters; what changes keeps a map of its own, and a change after that is the
    // changed transmitter's alone.
    void settledAttributesShareTheirMaps()
    {
        // Two separate trees with separate mappings stand for two transmitters that report
        // identical data.
        Fixture first;
        Fixture second;
        // Three rounds are needed: the first heartbeat writes the attributes, and the second and
        // third leave them alone, which makes the two unchanged heartbeats in a row after which
        // they count as settled.
        for (uint16_t nCounter = 1; nCounter <= 3; ++nCounter) {
            first.Apply(TypicalHeartbeat(3, nCounter));
            second.Apply(TypicalHeartbeat(3, nCounter));
        }
        // Returns the map by value, which in Qt copies no entries but refers to the same data.
        // isSharedWith then tells whether two maps are one block of memory; a plain comparison
        // would also succeed for equal copies.
        const auto mapOf = [](const Fixture &fixture, const QString &key) {
            return fixture.pTree->FindMapItem(key)->SubItemMap();
        };
        // Attributes that stayed the same over all three rounds, two settings and one reading. A
        // reading may share its map too, as long as it does not move.
        for (const QString &key : {Item::sName, Item::sFrequency, Item::sBatteryVoltage})
            QVERIFY2(mapOf(first, key).isSharedWith(mapOf(second, key)), qPrintable(key));
        // Both counters are 3, so the contents agree, yet the maps stay apart because the counter
        // changed with every heartbeat.
        QVERIFY(!mapOf(first, Item::sHeartbeatCounter).isSharedWith(mapOf(second, Item::sHeartbeatCounter)));

        // The name changes on the first transmitter only, while the second gets an ordinary next
        // heartbeat. This is the dangerous moment of sharing: a write into the common map would
        // rename both.
        Heartbeat_t renamed = TypicalHeartbeat(3, 4);
        renamed.name = QStringLiteral("Guitar");
        first.Apply(renamed);
        second.Apply(TypicalHeartbeat(3, 4));
        COMPARE_VALUE(first.Value(Item::sName), QStringLiteral("Guitar"));
        // Shows that the write to the first tree did not reach the second through the map they
        // shared until now.
        COMPARE_VALUE(second.Value(Item::sName), QStringLiteral("Lead vocal"));
        QVERIFY(!mapOf(first, Item::sName).isSharedWith(mapOf(second, Item::sName)));
        // A change ends the sharing for its own attribute only; the frequency, untouched on both
        // sides, still refers to the common map.
        QVERIFY(mapOf(first, Item::sFrequency).isSharedWith(mapOf(second, Item::sFrequency)));
    }

    // A setting's view already holds the map that identical attributes of other transmitters share,
    // at its first write and at a change after it settled, so that a row keeping the view holds no
    // copy of its own; a reading that moves keeps its own. The views hold what the tree holds.
    void viewsOfSettingsHoldSharedMaps()
    {
        // Unlike the test before, this one looks at the maps inside the returned views, not only
        // at those in the tree.
        Fixture first;
        Fixture second;
        // Takes the last view because earlier ones of the same key show the attribute halfway, for
        // example the name's length limit before the name itself. The key must be among the views:
        // lastIndexOf gives -1 for a missing one, which is no valid index for at().
        const auto lastViewOf = [](const AttributeItem::ItemViewList_t &views, const QString &key) {
            return views.at(Keys(views).lastIndexOf(key)).value.toMap();
        };
        const AttributeItem::ItemViewList_t firstViews = first.Apply(TypicalHeartbeat(3, 1));
        const AttributeItem::ItemViewList_t secondViews = second.Apply(TypicalHeartbeat(3, 1));
        // Sharing is expected from the very first write here, without waiting for the attribute to
        // settle, since these keys are settings or versions and seldom change.
        for (const QString &key : {Item::sName, Item::sFrequency, Item::sAudioMicGain, Item::sFirmwareVersion}) {
            QVERIFY2(lastViewOf(firstViews, key).isSharedWith(lastViewOf(secondViews, key)), qPrintable(key));
            // The view and the tree must hold the same map too. Otherwise the views of two
            // transmitters could share one map while each tree kept another copy.
            QVERIFY2(lastViewOf(firstViews, key).isSharedWith(first.pTree->FindMapItem(key)->SubItemMap()),
                     qPrintable(key));
        }
        // Both counters are 1 at this point, so the missing sharing comes from the kind of
        // attribute and not from different contents.
        QVERIFY(!lastViewOf(firstViews, Item::sHeartbeatCounter)
                     .isSharedWith(lastViewOf(secondViews, Item::sHeartbeatCounter)));

        // Two heartbeats later the name changes on both; the voltage moves at every heartbeat.
        for (uint16_t nCounter = 2; nCounter <= 4; ++nCounter) {
            Heartbeat_t heartbeat = TypicalHeartbeat(3, nCounter);
            // Gives 3698, 3697 and 3696 for counters 2, 3 and 4. The voltage has to differ each
            // time, or there would be no view of it for lastViewOf to find.
            heartbeat.batteryVoltage = uint16_t(3700 - nCounter);
            if (nCounter == 4)
                heartbeat.name = QStringLiteral("Guitar");
            // Both transmitters get the same record, so any difference in sharing comes from how
            // the mapping treats the attribute.
            const AttributeItem::ItemViewList_t a = first.Apply(heartbeat);
            const AttributeItem::ItemViewList_t b = second.Apply(heartbeat);
            QVERIFY(!lastViewOf(a, Item::sBatteryVoltage).isSharedWith(lastViewOf(b, Item::sBatteryVoltage)));
            // Rules out that the maps are separate merely because their contents differ.
            QCOMPARE(lastViewOf(a, Item::sBatteryVoltage), lastViewOf(b, Item::sBatteryVoltage));
            // The name is looked up only in the round that changes it; in rounds 2 and 3 it is not
            // written, so the views contain no entry for it.
            if (nCounter == 4) {
                QVERIFY(lastViewOf(a, Item::sName).isSharedWith(lastViewOf(b, Item::sName)));
                COMPARE_VALUE(lastViewOf(a, Item::sName).value(Limit::sValue), QStringLiteral("Guitar"));
            }
        }
        COMPARE_VALUE(first.Value(Item::sName), QStringLiteral("Guitar"));
        // The voltage of the last round, 3700 - 4.
        COMPARE_VALUE(first.Value(Item::sBatteryVoltage), 3696);
    }

    // Values that stay the same must give no view at all. The second heartbeat differs in its
    // counter and comes 200 ms later, so exactly two views remain out of the long list a first
    // heartbeat produces.
    void onlyTheCounterChanged()
    {
        Fixture fixture;
        fixture.Apply(TypicalHeartbeat(3, 10));
        const AttributeItem::ItemViewList_t views =
            fixture.Apply(TypicalHeartbeat(3, 11), false, 0, kFirstBeat.addMSecs(200));
        QCOMPARE(Keys(views), (QStringList{"heartbeatCounter", "lastHeartbeat"}));
        COMPARE_VALUE(fixture.Value(Item::sHeartbeatCounter), 11u);
        // Checks that the time passed to Apply is stored unchanged, down to the milliseconds.
        QCOMPARE(fixture.Value(Item::sLastHeartbeat).toDateTime(), kFirstBeat.addMSecs(200));
    }

    // Heartbeats that move only the counter, one after another, with a write of other code between
    // two of them: the next one writes back what the record says, whether the write came after one
    // heartbeat of the counter alone or after many; a write into an attribute the mapping leaves
    // alone, or into a nested map, changes none of its views.
    void otherWritesBetweenCounterOnlyHeartbeats_data()
    {
        // Each row says how many quiet heartbeats come first, what other code then writes, and
        // which keys the mapping must write back in addition to the counter.
        QTest::addColumn<int>("counterOnlyBefore");
        QTest::addColumn<std::function<void(DeviceAttributes &)>>("write");
        QTest::addColumn<QStringList>("extraKeys");
        using Write = std::function<void(DeviceAttributes &)>;
        // The record still carries the old name, so the next heartbeat must undo this write
        // although the name in the record did not change.
        const Write name = [](DeviceAttributes &tree) { tree.SetValue(Item::sName, QStringLiteral("Other")); };
        // Lowers the maximum of the gain from 21 to 3. The gain itself, -3 in a typical record,
        // still fits, so one view for the restored limit is expected and none for the value.
        const Write limit = [](DeviceAttributes &tree) {
            tree.SetSubItemValues({{Item::sAudioMicGain, Limit::sValueMax, 3}}, false);
        };
        const Write range = [](DeviceAttributes &tree) { tree.SetValue(Item::sInControlRange, false); };
        // The mapping does not write this attribute, so it must not answer the change with views
        // of its own. The write still goes through the same tree, which is what makes the case
        // worth a row.
        const Write unmapped = [](DeviceAttributes &tree) { tree.SetValue(Item::sMaxRssi, -20); };
        // Creates the entry before setting it, so both the structure of the tree and a value below
        // the top level change between two heartbeats.
        const Write nested = [](DeviceAttributes &tree) {
            tree.AddStatus({{Item::sRssiList, QStringLiteral("G9")}}, Item::RssiMap::sRssi,
                           AttributeItem::SignedInteger);
            tree.SetValue({{Item::sRssiList, QStringLiteral("G9")}}, Item::RssiMap::sRssi, -33);
        };
        // The counts cover a mapping that has seen one quiet heartbeat, one whose attributes have
        // just settled after two, and one settled for long. With five kinds of write this makes 15
        // rows.
        for (const int nBefore : {1, 2, 8}) {
            // Adds the count to the row name, as in "the name after 8", so that a failing row can
            // be told apart and run alone.
            const QByteArray after = " after " + QByteArray::number(nBefore);
            QTest::newRow("the name" + after) << nBefore << name << QStringList{Item::sName};
            QTest::newRow("a limit" + after) << nBefore << limit << QStringList{Item::sAudioMicGain};
            QTest::newRow("a range flag" + after) << nBefore << range << QStringList{Item::sInControlRange};
            QTest::newRow("an attribute not mapped" + after) << nBefore << unmapped << QStringList{};
            QTest::newRow("a nested map" + after) << nBefore << nested << QStringList{};
        }
    }
    void otherWritesBetweenCounterOnlyHeartbeats()
    {
        QFETCH(int, counterOnlyBefore);
        QFETCH(std::function<void(DeviceAttributes &)>, write);
        QFETCH(QStringList, extraKeys);
        Fixture fixture;
        uint16_t nCounter = 10;
        fixture.Apply(TypicalHeartbeat(3, nCounter));
        // The state after the first heartbeat serves as the reference for what the record says. It
        // is taken before the foreign write, so restored values can be compared with it.
        const QVariantMap first = fixture.pTree->GetMap();
        for (int n = 0; n < counterOnlyBefore; ++n) {
            // Time, link id and secured flag keep their defaults, so the counter is the sole
            // change and also the sole view. This proves that the mapping is in its quiet state
            // before the write.
            const AttributeItem::ItemViewList_t views = fixture.Apply(TypicalHeartbeat(3, ++nCounter));
            QCOMPARE(Keys(views), (QStringList{"heartbeatCounter"}));
        }
        write(*fixture.pTree);
        // The heartbeat under test: nothing but its counter differs from the one before, yet the
        // tree no longer agrees with the record.
        const AttributeItem::ItemViewList_t views = fixture.Apply(TypicalHeartbeat(3, ++nCounter));
        // Both lists are sorted because write order is not the point here: the name would come
        // before the counter, a range flag after it. Duplicates still count, so an extra view
        // fails the comparison.
        QStringList keys = Keys(views);
        keys.sort();
        QStringList expected = extraKeys + QStringList{"heartbeatCounter"};
        expected.sort();
        QCOMPARE(keys, expected);
        // Everything the mapping writes is as the record says again.
        for (const QString &key : {Item::sName, Item::sInControlRange, Item::sFrequency})
            QVERIFY2(Utils::IsSameValue(fixture.pTree->GetMap().value(key), first.value(key)), qPrintable(key));
        // The limit is checked by itself, since it lies one level deeper in the map of the whole
        // tree, under the gain's own entry.
        QVERIFY(Utils::IsSameValue(fixture.SubItem(Item::sAudioMicGain, Limit::sValueMax),
                                   first.value(Item::sAudioMicGain).toMap().value(Limit::sValueMax)));
        // With two quiet heartbeats the counters run 10, 11 and 12, then 13 for this one and 14
        // for the last check.
        COMPARE_VALUE(fixture.Value(Item::sHeartbeatCounter), uint(nCounter));
        // And the next heartbeat of the counter alone writes the counter alone.
        QCOMPARE(Keys(fixture.Apply(TypicalHeartbeat(3, ++nCounter))), (QStringList{"heartbeatCounter"}));
    }

    // The range flags are true after any heartbeat, so a mapping that trusted only its own history
    // would leave them out. It has to notice that something else cleared them, or a transmitter
    // back in range would still look lost.
    void rangeFlagsReturnWithTheNextHeartbeat()
    {
        Fixture fixture;
        fixture.Apply(TypicalHeartbeat(3, 10));
        // What the range time-out writes.
        fixture.pTree->SetValue(Item::sInControlRange, false);
        // Both flags are cleared, so both must return, at the end of the status group and behind
        // the counter and the time.
        fixture.pTree->SetValue(Item::sInMonitorRange, false);
        const AttributeItem::ItemViewList_t views =
            fixture.Apply(TypicalHeartbeat(3, 11), false, 0, kFirstBeat.addSecs(12));
        QCOMPARE(Keys(views), (QStringList{"heartbeatCounter", "lastHeartbeat", "inControlRange", "inMonitorRange"}));
        COMPARE_VALUE(fixture.Value(Item::sInControlRange), true);
        COMPARE_VALUE(fixture.Value(Item::sInMonitorRange), true);
    }

    // Products 3 and 4 show a version text of three parts, products 1 and 98 one of two. Apart
    // from product 1, the side version is the revision as text: 1, 4, 2 on product 3 gives "1.4.2"
    // and "2".
    void firmwareVersions_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        // The side version in the tree before the heartbeat; an invalid variant stands for none
        // yet. It matters for product 1, which keeps "7" if it is there and ends with "0" if
        // nothing is.
        QTest::addColumn<QVariant>("sideBefore");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("sideVersion");
        QTest::newRow("product 3: three parts") << 3 << 1 << 4 << 2 << QVariant() << "1.4.2"
                                                << "2";
        QTest::newRow("product 4: revision 0") << 4 << 2 << 10 << 0 << QVariant() << "2.10.0"
                                               << "0";
        // The 85-byte layout carries no revision: the side version keeps its value.
        QTest::newRow("product 1 keeps its side version") << 1 << 2 << 0 << 0 << QVariant("7") << "2.0"
                                                          << "7";
        QTest::newRow("product 1, no side version yet") << 1 << 2 << 0 << 0 << QVariant() << "2.0"
                                                        << "0";
        QTest::newRow("product 98: two parts") << 98 << 1 << 2 << 3 << QVariant() << "1.2"
                                               << "3";
    }
    void firmwareVersions()
    {
        QFETCH(int, product);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QVariant, sideBefore);
        QFETCH(QString, version);
        QFETCH(QString, sideVersion);
        Fixture fixture;
        // Has to happen before Apply, because whether a side version is already present decides
        // the result for product 1.
        fixture.pTree->SetValue(Item::sFirmwareSideVersion, sideBefore);
        Heartbeat_t heartbeat = TypicalHeartbeat(uint8_t(product));
        heartbeat.firmwareVersionMajor = uint8_t(major);
        heartbeat.firmwareVersionMinor = uint8_t(minor);
        heartbeat.firmwareVersionRevision = uint8_t(revision);
        fixture.Apply(heartbeat);
        COMPARE_VALUE(fixture.Value(Item::sFirmwareVersion), version);
        COMPARE_VALUE(fixture.SubItem(Item::sFirmwareVersion, Item::SubItem::sMajor), major);
        COMPARE_VALUE(fixture.SubItem(Item::sFirmwareVersion, Item::SubItem::sMinor), minor);
        // The revision part is stored even where the text leaves it out: product 98 with 1, 2, 3
        // shows "1.2" but still holds revision 3.
        COMPARE_VALUE(fixture.SubItem(Item::sFirmwareVersion, Item::SubItem::sRevision), revision);
        COMPARE_VALUE(fixture.Value(Item::sFirmwareSideVersion), sideVersion);
    }

    // Hardware versions are written as two parts, here 3 and 1 as "3.1". The revision part is
    // still filled, with 0, so that the attribute has the same three parts as a firmware version.
    void hardwareVersion()
    {
        Fixture fixture;
        Heartbeat_t heartbeat = TypicalHeartbeat(3);
        heartbeat.hardwareVersionMajor = 3;
        heartbeat.hardwareVersionMinor = 1;
        fixture.Apply(heartbeat);
        COMPARE_VALUE(fixture.Value(Item::sHardwareVersion), "3.1");
        COMPARE_VALUE(fixture.SubItem(Item::sHardwareVersion, Item::SubItem::sMajor), 3);
        COMPARE_VALUE(fixture.SubItem(Item::sHardwareVersion, Item::SubItem::sMinor), 1);
        COMPARE_VALUE(fixture.SubItem(Item::sHardwareVersion, Item::SubItem::sRevision), 0);
    }

    // The byte is read as signed. Zero means no reading, and positive values are one too high to
    // leave room for it: 0x1A is 26 and gives 25, 1 gives 0. Negative values are taken as they
    // are, so 0xF6 gives -10.
    void batteryTemperature_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QVariant>("degrees");
        QTest::newRow("0x1A") << 0x1A << QVariant(25);
        QTest::newRow("0xF6") << 0xF6 << QVariant(-10);
        QTest::newRow("0 is no reading") << 0x00 << QVariant();
        QTest::newRow("1") << 0x01 << QVariant(0);
        QTest::newRow("0x7F") << 0x7F << QVariant(126);
        QTest::newRow("0x80") << 0x80 << QVariant(-128);
    }
    void batteryTemperature()
    {
        QFETCH(int, byte);
        QFETCH(QVariant, degrees);
        Fixture fixture;
        Heartbeat_t heartbeat = TypicalHeartbeat(3);
        // Converts the row's number to the signed type of the field: 0xF6 is 246 as an int and
        // becomes -10.
        heartbeat.batteryTemperature = static_cast<int8_t>(byte);
        fixture.Apply(heartbeat);
        // For the byte 0 the expected variant is invalid, so the attribute must hold no value at
        // all; a temperature of 0 degrees would fail.
        QVERIFY(Utils::IsSameValue(fixture.Value(Item::sBatteryTemperature), degrees));
    }

    // The 85-byte layout has no battery temperature: its transmitters report none.
    void hv320ReportsNoBatteryTemperature()
    {
        // Takes the way through the wire format: a typical record is packed into the raw layout,
        // turned into bytes and parsed again. Fields the layout lacks are lost on the way, which a
        // record built by hand would not show.
        Fixture fixture;
        const QByteArray bytes =
            TransmitterDevicePayload::Packet::Payload::RawHv320Heartbeat_t(TypicalHeartbeat(1)).ToByteArray();
        Heartbeat_t heartbeat;
        // The parse must succeed before anything is applied; otherwise the checks below would run
        // on a record that was never filled properly.
        QVERIFY(TransmitterPacketParser::ParseHeartbeatPayload(bytes, heartbeat));
        fixture.Apply(heartbeat);
        QVERIFY(!fixture.Value(Item::sBatteryTemperature).isValid());
        // The other values show that the missing temperature is particular to that field, and that
        // the remaining ones survive packing, parsing and mapping.
        COMPARE_VALUE(fixture.Value(Item::sBatteryAveragePower), 1234u);
        COMPARE_VALUE(fixture.Value(Item::sLowFreqRolloffAvailable), 3u);
        COMPARE_VALUE(fixture.Value(Item::sLowFreqRolloffSelected), 5u);
        COMPARE_VALUE(fixture.Value(Item::sCompandingTableAvailable), 4u);
        COMPARE_VALUE(fixture.Value(Item::sCompandingTableSelected), 1u);
    }

    // The product decides the limits: a gain of -12 to 21 on products 3 and 4, 0 to 63 on product
    // 1, none on product 98. A reported gain outside is brought to the nearest limit, so 30 on
    // product 3 gives 21 and 0xFD, which is -3, gives 0 on product 1.
    void productLimits_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("gainByte");
        QTest::addColumn<QVariant>("nameLength");
        QTest::addColumn<QVariant>("gainMin");
        QTest::addColumn<QVariant>("gainMax");
        QTest::addColumn<int>("gain");
        QTest::newRow("3: -12 is the floor") << 3 << 0xF4 << QVariant(16u) << QVariant(-12) << QVariant(21) << -12;
        QTest::newRow("3: above the ceiling") << 3 << 30 << QVariant(16u) << QVariant(-12) << QVariant(21) << 21;
        QTest::newRow("4") << 4 << 0xF4 << QVariant(16u) << QVariant(-12) << QVariant(21) << -12;
        QTest::newRow("1") << 1 << 40 << QVariant(16u) << QVariant(0) << QVariant(63) << 40;
        QTest::newRow("1: below its floor") << 1 << 0xFD << QVariant(16u) << QVariant(0) << QVariant(63) << 0;
        QTest::newRow("98: no gain limits") << 98 << 0xF4 << QVariant(0u) << QVariant() << QVariant() << -12;
    }
    void productLimits()
    {
        QFETCH(int, product);
        QFETCH(int, gainByte);
        QFETCH(QVariant, nameLength);
        QFETCH(QVariant, gainMin);
        QFETCH(QVariant, gainMax);
        QFETCH(int, gain);
        Fixture fixture;
        Heartbeat_t heartbeat = TypicalHeartbeat(uint8_t(product));
        heartbeat.audioMicGain = static_cast<int8_t>(gainByte);
        fixture.Apply(heartbeat);
        // The greatest name length is 16 for the listed products, except for product 98, where it
        // is 0.
        QVERIFY(Utils::IsSameValue(fixture.SubItem(Item::sName, Limit::sLengthMax), nameLength));
        // For product 98 both limits must be absent, not 0; a limit of 0 would rule out its gain
        // of -12.
        QVERIFY(Utils::IsSameValue(fixture.SubItem(Item::sAudioMicGain, Limit::sValueMin), gainMin));
        QVERIFY(Utils::IsSameValue(fixture.SubItem(Item::sAudioMicGain, Limit::sValueMax), gainMax));
        // One heartbeat on a new tree is enough to get the limited gain, so the limits have to
        // take effect in the same Apply that stores the value.
        COMPARE_VALUE(fixture.Value(Item::sAudioMicGain), gain);
    }

    // Some limits come from the record, such as the maximum power level from the power count and
    // the frequency limits from the reported band. Others are constants of the mapping, such as
    // 1000 to 10000 for the sleep interval.
    void limitsFollowTheReport()
    {
        Fixture fixture;
        fixture.Apply(TypicalHeartbeat(3));
        COMPARE_VALUE(fixture.SubItem(Item::sPaPowerSelected, Limit::sValueMin), 0);
        COMPARE_VALUE(fixture.SubItem(Item::sPaPowerSelected, Limit::sValueMax), 3u);
        COMPARE_VALUE(fixture.SubItem(Item::sFrequency, Limit::sValueMin), 470000u);
        COMPARE_VALUE(fixture.SubItem(Item::sFrequency, Limit::sValueMax), 542000u);
        COMPARE_VALUE(fixture.SubItem(Item::sFrequency, Limit::sValueStep), 25u);
        COMPARE_VALUE(fixture.SubItem(Item::sSleepWakeInterval, Limit::sValueMin), 1000);
        COMPARE_VALUE(fixture.SubItem(Item::sSleepWakeInterval, Limit::sValueMax), 10000);
        COMPARE_VALUE(fixture.SubItem(Item::sSleepWakeDuration, Limit::sValueMax), 50);
        COMPARE_VALUE(fixture.SubItem(Item::sRfModemChannel, Limit::sValueMax), 15);
        COMPARE_VALUE(fixture.SubItem(Item::sPowerMode, Limit::sValueMax), 4);
        COMPARE_VALUE(fixture.SubItem(Item::sCompandingTableSelected, Limit::sValueMax), 255);
        COMPARE_VALUE(fixture.SubItem(Item::sLowFreqRolloffSelected, Limit::sValueMax), 255);

        // A transmitter that reports another band moves its limits along.
        Heartbeat_t other = TypicalHeartbeat(3, 11);
        // Raises the count from 3 to 5, and the maximum of the selected power level has to follow.
        other.paPowerCount = 5;
        other.frequencyMin = 606000;
        other.frequencyMax = 662000;
        other.frequencyStep = 125;
        // Lies above the old maximum of 542000 and fits only the band reported in the same
        // heartbeat, so the new limits and the new value have to work together within one Apply.
        other.frequency = 610000;
        fixture.Apply(other);
        COMPARE_VALUE(fixture.SubItem(Item::sPaPowerSelected, Limit::sValueMax), 5u);
        COMPARE_VALUE(fixture.SubItem(Item::sFrequency, Limit::sValueMin), 606000u);
        COMPARE_VALUE(fixture.SubItem(Item::sFrequency, Limit::sValueStep), 125u);
        COMPARE_VALUE(fixture.Value(Item::sFrequency), 610000u);
    }

    // Separates the two kinds of limit: a constant one that other code replaced keeps the new
    // value, while one that follows the report is put back by the next heartbeat.
    void fixedLimitsAreWrittenOnce()
    {
        Fixture fixture;
        fixture.Apply(TypicalHeartbeat(3, 10));
        // One foreign write for each kind, both made after the first heartbeat has set the limits.
        fixture.pTree->SetSubItemValue(Item::sSleepWakeInterval, Limit::sValueMax, 5000);
        fixture.pTree->SetSubItemValue(Item::sPaPowerSelected, Limit::sValueMax, 9);
        const AttributeItem::ItemViewList_t views = fixture.Apply(TypicalHeartbeat(3, 11));
        COMPARE_VALUE(fixture.SubItem(Item::sSleepWakeInterval, Limit::sValueMax), 5000);
        // The limits that follow the report are written on every heartbeat.
        COMPARE_VALUE(fixture.SubItem(Item::sPaPowerSelected, Limit::sValueMax), 3u);
        QVERIFY(Keys(views).contains("paPowerSelected"));
        // The views must agree with the tree: the restored power limit is announced, and the
        // untouched sleep limit is not.
        QVERIFY(!Keys(views).contains("sleepWakeInterval"));
    }

    // The selectable levels run from 0 up to and including the count. With a count of 3 a request
    // for 3 is kept, while 4 is lowered to 3.
    void paPowerMayBeRequestedUpToTheCount_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("requested");
        QTest::newRow("the count itself") << 3 << 3;
        QTest::newRow("above the count") << 4 << 3;
        QTest::newRow("0") << 0 << 0;
    }
    void paPowerMayBeRequestedUpToTheCount()
    {
        QFETCH(int, request);
        QFETCH(int, requested);
        Fixture fixture;
        fixture.Apply(TypicalHeartbeat(3)); // count 3, selected 2
        // The cap is applied by the tree from the maximum that the mapping wrote, so this test
        // covers the limit's use and not just its value.
        fixture.pTree->SetRequestedValue(Item::sPaPowerSelected, request);
        COMPARE_VALUE(fixture.pTree->GetRequestedValue(Item::sPaPowerSelected), uint(requested));
    }

    // The UI type decides which UI attributes a transmitter gets, and the feature mask supplies
    // their values. A type the mapping does not know gives no values and two log lines for every
    // heartbeat.
    void uiValues_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("uiType");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QVariantList>("expected"); // brightness supported, LEDs supported, then the five
        QTest::addColumn<int>("unknownTypeLines");
        // An invalid variant stands for an attribute that received no value, which is different
        // from false or 0.
        const QVariant none;
        QTest::newRow("85-byte layout") << 1 << 0 << 0 << QVariantList{false, false, none, none, none, none, none} << 0;
        QTest::newRow("basic UI: no aux button")
            << 3 << 1 << 0x75F << QVariantList{false, false, 3u, true, 1u, 3u, none} << 0;
        // Uses the same mask as the row before, so the aux button mode of 7, absent there, comes
        // from the UI type alone.
        QTest::newRow("reference microphone")
            << 3 << 2 << 0x75F << QVariantList{false, false, 3u, true, 1u, 3u, 7u} << 0;
        QTest::newRow("push microphone, both supported")
            << 4 << 3 << 0x2B6 << QVariantList{true, true, 2u, true, 0u, 1u, 2u} << 0;
        QTest::newRow("unknown UI type") << 3 << 5 << 0x75F << QVariantList{false, false, none, none, none, none, none}
                                         << 2;
    }
    void uiValues()
    {
        QFETCH(int, product);
        QFETCH(int, uiType);
        QFETCH(int, mask);
        QFETCH(QVariantList, expected);
        QFETCH(int, unknownTypeLines);
        // The messages have to be announced before the Apply that logs them, once for each
        // expected line; type 5 therefore announces the same text twice.
        for (int i = 0; i < unknownTypeLines; ++i)
            ExpectLog(QtDebugMsg, QStringLiteral("[DBG] Unknown UI Type - %1").arg(uiType));
        Fixture fixture;
        Heartbeat_t heartbeat = TypicalHeartbeat(uint8_t(product));
        heartbeat.uiType = uint8_t(uiType);
        heartbeat.uiFeatureBitMask = uint32_t(mask);
        fixture.Apply(heartbeat);
        // The order must match the columns in the expected list, since both are walked with one
        // index.
        const QStringList keys{Item::sStatLedBrightnessSupported,
                               Item::sAudioLedsSupported,
                               Item::sOnOffButtonMode,
                               Item::sHeartbeatLedEnabled,
                               Item::sStatLedBrightness,
                               Item::sAudioLedsMode,
                               Item::sAuxButtonMode};
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY2(Utils::IsSameValue(fixture.Value(keys.at(i)), expected.at(i)), qPrintable(keys.at(i)));

        // The next heartbeat repeats this one but for its counter: the same lines, the same values.
        {
            // Watches the log during the second heartbeat, inside a block of its own so that the
            // catcher is gone before the final checks.
            MessageCatcher catcher;
            // Only the counter moves on, so this heartbeat is one where the mapping can leave out
            // nearly all writes. The lines about the unknown type must still appear.
            heartbeat.heartbeatCounter = uint16_t(heartbeat.heartbeatCounter + 1);
            const AttributeItem::ItemViewList_t views = fixture.Apply(heartbeat, false, 0, kFirstBeat.addMSecs(200));
            QCOMPARE(Keys(views), (QStringList{"heartbeatCounter", "lastHeartbeat"}));
            QCOMPARE(catcher.Count({QStringLiteral("Unknown UI Type - %1").arg(uiType)}), unknownTypeLines);
            // The total without a filter equals the number of expected lines, so no other message
            // was logged.
            QCOMPARE(catcher.Count(), unknownTypeLines);
        }
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY2(Utils::IsSameValue(fixture.Value(keys.at(i)), expected.at(i)), qPrintable(keys.at(i)));
    }

    // One status byte supplies several attributes, while the secured flag and the link id come
    // from the frame around the record.
    void statusBitsAndFrameFields()
    {
        Fixture fixture;
        Heartbeat_t heartbeat = TypicalHeartbeat(3);
        // The zero terms stand for fields whose value is 0. The byte is 0x5A, from which the power
        // mode is 2, the mute mode 0, the charge state 3, the lock 0 and the encryption 1.
        heartbeat.statusBits = 0x02 | 0x00 | 0x18 | 0x00 | 0x40; // storage, live, failed, unlocked, encrypted
        fixture.Apply(heartbeat, true, 0xBEEF);
        COMPARE_VALUE(fixture.Value(Item::sPowerMode), 2u);
        COMPARE_VALUE(fixture.Value(Item::sMuteMode), 0u);
        COMPARE_VALUE(fixture.Value(Item::sChargeState), 3u);
        COMPARE_VALUE(fixture.Value(Item::sStatusLock), 0u);
        COMPARE_VALUE(fixture.Value(Item::sEncryptionEnabled), 1u);
        COMPARE_VALUE(fixture.Value(Item::sIsSecured), true);
        COMPARE_VALUE(fixture.Value(Item::sLinkId), 0xBEEFu);
        COMPARE_VALUE(fixture.Value(Item::sName), "Lead vocal");
        COMPARE_VALUE(fixture.Value(Item::sGroupMask), 5u);
        COMPARE_VALUE(fixture.Value(Item::sMcuTemperature), 36);
        // A negative current must keep its sign on its way from the record into the tree.
        COMPARE_VALUE(fixture.Value(Item::sBatteryAverageCurrent), -350);

        // A plain frame carries no link id.
        fixture.Apply(TypicalHeartbeat(3, 11), false, 0);
        // Both values come from the latest frame and must fall back, not stay at true and 0xBEEF
        // from the secured one before.
        COMPARE_VALUE(fixture.Value(Item::sIsSecured), false);
        COMPARE_VALUE(fixture.Value(Item::sLinkId), 0u);
    }

    // A reported value equal to the pending request confirms it.
    void heartbeatConfirmsAPendingRequest()
    {
        // A request waits in the attribute as a sub-item beside the value until the transmitter
        // reports it. The test follows channel 9 from the request to the report that settles it.
        Fixture fixture;
        fixture.Apply(TypicalHeartbeat(3, 10)); // channel 7
        fixture.pTree->SetRequestedValue(Item::sRfModemChannel, 9);
        // Makes sure that the request is really pending; without this check, the later one for its
        // absence could pass on a request that was never stored.
        COMPARE_VALUE(fixture.pTree->GetSubItemValue(Item::sRfModemChannel, Limit::sRequestedValue), 9u);
        Heartbeat_t confirming = TypicalHeartbeat(3, 11);
        confirming.rfModemChannel = 9;
        const AttributeItem::ItemViewList_t views = fixture.Apply(confirming);
        QVERIFY(!fixture.pTree->GetSubItemValue(Item::sRfModemChannel, Limit::sRequestedValue).isValid());
        COMPARE_VALUE(fixture.Value(Item::sRfModemChannel), 9u);
        // The changed value must also reach the views, so that whoever shows the attribute learns
        // of the confirmation.
        QVERIFY(Keys(views).contains("rfModemChannel"));
    }

    // A mapping leaves out the writes that cannot change anything. One that keeps its history must
    // therefore write exactly what a mapping without history writes (one made anew for every
    // heartbeat), whatever other code does to the tree between the heartbeats.
    // Heartbeats whose readings move while their settings stay, until their attributes settle; then
    // one setting, version or limit field changes along with the readings, and back: the kept mapping
    // writes what a fresh one writes into a fresh tree, view by view, each time.
    void aSettingMovesAmongMovingReadings_data()
    {
        // A row carries a function that alters a record, so one test body serves all the fields.
        QTest::addColumn<std::function<void(Heartbeat_t &)>>("change");
        using Change = std::function<void(Heartbeat_t &)>;
        // Toggling with ^= or adding to a field changes it relative to its starting value, without
        // the row having to know that value. The casts return the sum to the field's type, because
        // arithmetic on small integers is done in int.
        const QList<std::pair<const char *, Change>> changes{
            {"product", [](Heartbeat_t &h) { h.productId = 1; }},
            {"firmware major", [](Heartbeat_t &h) { h.firmwareVersionMajor = 9; }},
            {"firmware minor", [](Heartbeat_t &h) { h.firmwareVersionMinor = 9; }},
            {"firmware revision", [](Heartbeat_t &h) { h.firmwareVersionRevision = 9; }},
            {"hardware major", [](Heartbeat_t &h) { h.hardwareVersionMajor = 9; }},
            {"hardware minor", [](Heartbeat_t &h) { h.hardwareVersionMinor = 9; }},
            {"power mode", [](Heartbeat_t &h) { h.statusBits ^= 0x01; }},
            {"mute mode", [](Heartbeat_t &h) { h.statusBits ^= 0x04; }},
            {"hardware features", [](Heartbeat_t &h) { h.hardwareFeatures ^= 0x01; }},
            {"mic gain", [](Heartbeat_t &h) { h.audioMicGain = int8_t(h.audioMicGain + 1); }},
            {"rf channel", [](Heartbeat_t &h) { h.rfModemChannel = uint8_t(h.rfModemChannel + 1); }},
            {"rf power inner", [](Heartbeat_t &h) { h.rfModemPowerInner = uint8_t(h.rfModemPowerInner + 1); }},
            {"rf power outer", [](Heartbeat_t &h) { h.rfModemPowerOuter = uint8_t(h.rfModemPowerOuter + 1); }},
            {"led", [](Heartbeat_t &h) { h.ledEnable ^= 1; }},
            {"sleep interval", [](Heartbeat_t &h) { h.sleepWakeInterval = uint16_t(h.sleepWakeInterval + 100); }},
            {"sleep duration", [](Heartbeat_t &h) { h.sleepWakeDuration = uint16_t(h.sleepWakeDuration + 1); }},
            {"frequency", [](Heartbeat_t &h) { h.frequency += 25; }},
            {"frequency min", [](Heartbeat_t &h) { h.frequencyMin += 25; }},
            {"frequency max", [](Heartbeat_t &h) { h.frequencyMax -= 25; }},
            {"frequency step", [](Heartbeat_t &h) { h.frequencyStep = uint16_t(h.frequencyStep + 1); }},
            {"group mask", [](Heartbeat_t &h) { h.groupMask ^= 0x4; }},
            {"ui mask", [](Heartbeat_t &h) { h.uiFeatureBitMask ^= 0x149; }},
            {"pa power count", [](Heartbeat_t &h) { h.paPowerCount = uint8_t(h.paPowerCount + 1); }},
            {"pa power selected", [](Heartbeat_t &h) { h.paPowerSelected = uint8_t(h.paPowerSelected + 1); }},
            {"pa power level", [](Heartbeat_t &h) { h.paPowerLevel3 = uint8_t(h.paPowerLevel3 + 1); }},
            {"companding available", [](Heartbeat_t &h) { h.compandingTableAvailable ^= 1; }},
            {"companding selected", [](Heartbeat_t &h) { h.compandingTableSelected ^= 1; }},
            {"name", [](Heartbeat_t &h) { h.name = QStringLiteral("Lead vocal"); }},
            {"ui type", [](Heartbeat_t &h) { h.uiType = uint8_t(h.uiType + 1); }},
            {"designed capacity", [](Heartbeat_t &h) { h.batteryDesignedCapacity += 10; }},
            {"low frequency rolloff", [](Heartbeat_t &h) { h.lowFreqRolloff ^= 0x09; }},
            // Fields that no write reads.
            {"last rssi", [](Heartbeat_t &h) { h.lastRssi = int8_t(h.lastRssi - 7); }},
            {"side version byte", [](Heartbeat_t &h) { h.firmwareSideVersion = uint8_t(h.firmwareSideVersion + 1); }},
        };
        for (const auto &[szName, change] : changes)
            QTest::newRow(szName) << change;
    }
    void aSettingMovesAmongMovingReadings()
    {
        QFETCH(std::function<void(Heartbeat_t &)>, change);
        // This mapping lives through all twelve steps and builds up history; the fresh one is made
        // inside the loop.
        Fixture kept;
        // Only the mapping is made anew at each step, not this tree. It keeps its values, so the
        // fresh mapping too reports just what changed since the step before, and the two lists can
        // be compared.
        QSharedPointer<DeviceAttributes> pFreshTree =
            Orvo::TransmitterDevice::GetDefaultAttributesMap("zeltTransmitter");
        QDateTime now = kFirstBeat;
        for (int nStep = 0; nStep < 12; ++nStep) {
            // Over the twelve steps the voltage falls from 3700 to 3689 and the charge from 87 to
            // 76, while the processor temperature cycles through 36, 37 and 38. The counter is
            // different at every step.
            Heartbeat_t heartbeat = TypicalHeartbeat(3, uint16_t(10 + nStep));
            heartbeat.batteryVoltage = uint16_t(3700 - nStep);
            heartbeat.batteryStateOfCharge = uint8_t(87 - nStep);
            heartbeat.mcuTemperature = int8_t(36 + nStep % 3);
            // Settled for a while, then the setting changes, stays for two heartbeats and goes back.
            if (nStep >= 6 && nStep < 9)
                change(heartbeat);
            // Moves the time along for both mappings alike, so lastHeartbeat changes at each step
            // and must be in both lists.
            now = now.addMSecs(200);
            const AttributeItem::ItemViewList_t keptViews = kept.Apply(heartbeat, false, 0, now);
            // Made after the kept mapping has run and without any knowledge of earlier heartbeats,
            // it cannot leave anything out on the ground of history.
            HeartbeatMapping fresh(*pFreshTree);
            AttributeItem::ItemViewList_t freshViews;
            fresh.Apply(heartbeat, false, 0, now, freshViews);

            const QByteArray what = "step " + QByteArray::number(nStep);
            // Comes before the loop because equal key lists also mean equal length, so one index
            // fits both lists.
            QCOMPARE(Keys(keptViews), Keys(freshViews));
            for (int i = 0; i < freshViews.size(); ++i)
                QVERIFY2(Utils::IsSameValue(keptViews.at(i).value, freshViews.at(i).value),
                         qPrintable(what + " " + freshViews.at(i).item));
            // The views cover only what was announced. Comparing the whole trees also finds a
            // value that was written, or left out, without a view.
            QVERIFY2(Utils::IsSameValue(kept.pTree->GetMap(), pFreshTree->GetMap()), what.constData());
        }
    }

    // Runs one long sequence of heartbeats and foreign writes, where the test before changes one
    // field at a time. The yardstick is the same: a fresh mapping on a second tree.
    void historyChangesNothingThatIsWritten()
    {
        Fixture kept;
        QSharedPointer<DeviceAttributes> pFreshTree =
            Orvo::TransmitterDevice::GetDefaultAttributesMap("zeltTransmitter");
        // Something other code does to both trees before the next heartbeat.
        using Action = std::function<void(Attributes &)>;
        // Foreign writes must go to both trees. Otherwise the trees would differ before the
        // mappings run, and a mismatch would say nothing about history.
        const auto both = [&](const Action &action) {
            action(*kept.pTree);
            action(*pFreshTree);
        };

        // A second record that differs in several settings, versions and readings at once.
        // Alternating with the typical one, it forces many writes in both directions.
        Heartbeat_t other = TypicalHeartbeat(3, 0);
        other.name = QStringLiteral("Backing vocal");
        other.frequency = 480250;
        // One step of 25 above the usual maximum of 542000, so the limit changes while the
        // frequency of 480250 is inside the band either way.
        other.frequencyMax = 542025;
        other.firmwareVersionRevision = 3;
        other.hardwareVersionMinor = 2;
        other.uiFeatureBitMask = 0x149;
        other.batteryVoltage = 3650;
        other.statusBits = 0x02 | 0x10 | 0x40;

        // A transmitter in use a heartbeat later: its readings moved, its settings stayed.
        const auto readings = [](uint16_t counter, int step) {
            // Counter and step are separate so that a row can move one without the other:
            // readings(30, 2) and readings(31, 2) differ in the counter alone. Step 1 gives a
            // voltage of 3699, a charge of 86 and a temperature of 37.
            Heartbeat_t heartbeat = TypicalHeartbeat(3, counter);
            heartbeat.batteryVoltage = uint16_t(3700 - step);
            heartbeat.batteryStateOfCharge = uint8_t(87 - step);
            heartbeat.mcuTemperature = int8_t(36 + step);
            heartbeat.batteryRemainingCapacity = uint16_t(1500 - step);
            return heartbeat;
        };

        // The same with one field more changed.
        const auto readingsWith = [&readings](uint16_t counter, int step,
                                              const std::function<void(Heartbeat_t &)> &change) {
            // Works on a copy of the plain readings, so a following row that calls readings()
            // again returns the changed field to its usual value.
            Heartbeat_t heartbeat = readings(counter, step);
            change(heartbeat);
            return heartbeat;
        };

        // The later fields have defaults, so most rows give just a name, a heartbeat and an
        // action; the flag, link id and excused writes are added where needed.
        struct Step
        {
            const char *what;
            Heartbeat_t heartbeat;
            Action before;
            bool fSecured = false;
            uint16_t linkId = 0;
            // Writes into attributes that the mapping never writes, which the kept mapping is told of
            // (DiscountWrites), as the device tells it of a relay's best reading; made after before.
            Action excused = nullptr;
        };
        const Action nothing = [](Attributes &) {};
        // Counts down from the value in the tree, so the reading differs each time the step is
        // used and a repeated row still makes a real change. The gateway id keeps the same text.
        const Action bestReading = [](Attributes &tree) {
            tree.SetValue(Item::sMaxRssi, tree.GetValue(Item::sMaxRssi).toInt() - 1);
            tree.SetValue(Item::sMaxRssiGatewayId, QStringLiteral("GW-0002"));
        };
        // The rows depend on their order: each starts from the tree and the history that the
        // earlier ones left behind. A row inserted in the middle can turn a settled attribute into
        // a recently changed one for the rows after it.
        const QList<Step> steps{
            {"first heartbeat", TypicalHeartbeat(3, 10), nothing},
            {"the same again", TypicalHeartbeat(3, 11), nothing},
            {"most values differ", other, nothing},
            {"and back", TypicalHeartbeat(3, 13), nothing},
            {"a value written by other code", TypicalHeartbeat(3, 14),
             [](Attributes &tree) { tree.SetValue(Item::sName, QStringLiteral("Renamed")); }},
            {"a limit written by other code", TypicalHeartbeat(3, 15),
             [](Attributes &tree) { tree.SetSubItemValue(Item::sFrequency, Limit::sValueMax, 470000u); }},
            {"a version part written by other code", TypicalHeartbeat(3, 16),
             [](Attributes &tree) { tree.SetSubItemValue(Item::sFirmwareVersion, "revision", 9); }},
            {"the side version written by other code", TypicalHeartbeat(1, 17),
             [](Attributes &tree) { tree.SetValue(Item::sFirmwareSideVersion, QStringLiteral("7")); }},
            {"a request pending", TypicalHeartbeat(3, 18),
             [](Attributes &tree) { tree.SetRequestedValue(Item::sRfModemChannel, 9); }},
            {"the range flags cleared", TypicalHeartbeat(3, 19),
             [](Attributes &tree) {
                 // Clears both flags as the range time-out does, but in the midst of a history of
                 // many heartbeats.
                 tree.SetValue(Item::sInControlRange, false);
                 tree.SetValue(Item::sInMonitorRange, false);
             }},
            {"an attribute replaced", TypicalHeartbeat(3, 20),
             [](Attributes &tree) {
                 // The key is the same afterwards, but the item is a new one without the value
                 // written before. The mapping must fill it again and may not rely on anything it
                 // remembers about the old item.
                 tree.RemoveItem(Item::sGroupMask);
                 tree.AddConfig(Item::sGroupMask, AttributeItem::UnsignedInteger);
             }},
            {"an attribute missing", TypicalHeartbeat(3, 21),
             [](Attributes &tree) { tree.RemoveItem(Item::sBatteryVoltage); }},
            {"the missing attribute back", TypicalHeartbeat(3, 22),
             [](Attributes &tree) { tree.AddStatus(Item::sBatteryVoltage, AttributeItem::UnsignedInteger); }},
            {"only the counter", TypicalHeartbeat(3, 23), nothing},
            // Versions that go back and forth reuse the texts made before.
            {"most values differ once more", other, nothing},
            {"and back once more", TypicalHeartbeat(3, 25), nothing},
            {"most values differ a third time", other, nothing},
            {"another product", TypicalHeartbeat(4, 27), nothing},
            {"and the first again", TypicalHeartbeat(3, 28), nothing},
            // Readings that move while the settings stay, and the writes of other code between them.
            {"readings move", readings(29, 1), nothing},
            {"readings move again", readings(30, 2), nothing},
            {"a reading written by other code, the same readings", readings(31, 2),
             [](Attributes &tree) { tree.SetValue(Item::sMcuTemperature, 99); }},
            {"a setting written by other code, readings move", readings(32, 3),
             [](Attributes &tree) { tree.SetValue(Item::sName, QStringLiteral("Renamed")); }},
            {"a UI value written by other code, readings move", readings(33, 4),
             [](Attributes &tree) { tree.SetValue(Item::sAudioLedsMode, 3); }},
            {"a limit written by other code, readings move", readings(34, 5),
             [](Attributes &tree) { tree.SetSubItemValue(Item::sAudioMicGain, Limit::sValueMax, 5); }},
            {"a copied limit written by other code, readings move", readings(35, 6),
             [](Attributes &tree) { tree.SetSubItemValue(Item::sPaPowerSelected, Limit::sValueMax, 1); }},
            {"a property behind a copied limit written by other code", readings(36, 6),
             [](Attributes &tree) { tree.SetValue(Item::sPaPowerCount, 1); }},
            {"a version text written by other code", readings(37, 7),
             [](Attributes &tree) { tree.SetValue(Item::sHardwareVersion, QStringLiteral("9.9")); }},
            // Readings that move for a while, then one value of an attribute that two writes share (a
            // version and its parts, a value and its limits) changes alone, and back.
            {"readings move, settled", readings(38, 7), nothing},
            {"readings move, settled again", readings(38, 8), nothing},
            {"a version part moves alone",
             readingsWith(39, 9, [](Heartbeat_t &heartbeat) { heartbeat.firmwareVersionRevision = 7; }), nothing},
            {"the version part back", readings(40, 10), nothing},
            {"a limit moves alone",
             readingsWith(41, 11, [](Heartbeat_t &heartbeat) { heartbeat.frequencyMax = 530000; }), nothing},
            {"the limit stays, readings move", readings(42, 12),
             [](Attributes &tree) { tree.SetSubItemValue(Item::sFrequency, Limit::sValueMax, 520000u); }},
            {"a copied limit moves alone",
             readingsWith(43, 13, [](Heartbeat_t &heartbeat) { heartbeat.paPowerCount = 2; }), nothing},
            {"the copied limit back", readings(44, 14), nothing},
            {"the link id and the secured flag change", readings(38, 7), nothing, true, 5},
            {"and stay", readings(39, 8), nothing, true, 5},
            {"the fixed limits cleared by other code", readings(40, 8),
             [](Attributes &tree) { tree.SetSubItemValue(Item::sMuteMode, Limit::sValueMin, QVariant()); }, true, 5},
            {"a status bit changes",
             [&] {
                 // Built in place by a lambda that is called at once, because the row needs one
                 // bit of the charge state flipped on top of the usual readings.
                 Heartbeat_t heartbeat = readings(41, 9);
                 heartbeat.statusBits ^= 0x08;
                 return heartbeat;
             }(),
             nothing, true, 5},
            {"the range flags cleared, the same readings", readings(42, 9),
             [](Attributes &tree) { tree.SetValue(Item::sInControlRange, false); }, true, 5},
            // The best reading of a relay between the heartbeats: excused, alone and with writes of
            // other code that are not.
            {"the best reading moves, readings move", readings(43, 10), nothing, true, 5, bestReading},
            {"the best reading moves, the same readings", readings(44, 10), nothing, true, 5, bestReading},
            {"the best reading moves, only the counter", readings(45, 10), nothing, true, 5, bestReading},
            {"a reading written by other code besides the best reading", readings(46, 10),
             [](Attributes &tree) { tree.SetValue(Item::sMcuTemperature, 99); }, true, 5, bestReading},
            {"a setting written by other code besides the best reading", readings(47, 11),
             [](Attributes &tree) { tree.SetValue(Item::sName, QStringLiteral("Renamed")); }, true, 5, bestReading},
            {"a limit written by other code besides the best reading", readings(48, 11),
             [](Attributes &tree) { tree.SetSubItemValue(Item::sFrequency, Limit::sValueMax, 470000u); }, true, 5,
             bestReading},
        };

        QDateTime now = kFirstBeat;
        for (const Step &step : steps) {
            // The ordinary foreign write comes first and stays outside the count taken below, so
            // the kept mapping is not told to disregard it.
            both(step.before);
            if (step.excused) {
                // The difference of the tree's write counter around the excused action gives
                // exactly its own writes. Taking the count before step.before would excuse that
                // write too, and rows that combine a renamed attribute with a best reading would
                // lose their meaning.
                const quint64 nWritesBefore = kept.pTree->GetItemWrites();
                both(step.excused);
                // Only the kept mapping is told, since the fresh one has no history that foreign
                // writes could upset. This has to happen before its next Apply, which is where the
                // count matters.
                kept.mapping.DiscountWrites(kept.pTree->GetItemWrites() - nWritesBefore);
            }
            // Every step comes 200 ms after the last, so lastHeartbeat changes even when the
            // record repeats the earlier readings.
            now = now.addMSecs(200);
            const AttributeItem::ItemViewList_t keptViews = kept.Apply(step.heartbeat, step.fSecured, step.linkId, now);
            // Constructed again for every step on the second tree, which itself carries on through
            // the whole sequence.
            HeartbeatMapping fresh(*pFreshTree);
            AttributeItem::ItemViewList_t freshViews;
            fresh.Apply(step.heartbeat, step.fSecured, step.linkId, now, freshViews);

            // Guards the comparison itself: two empty lists would agree and prove nothing. As the
            // time moves at each step, at least one view is due.
            QVERIFY2(!freshViews.isEmpty(), step.what);
            QCOMPARE(Keys(keptViews), Keys(freshViews));
            for (int i = 0; i < freshViews.size(); ++i)
                QVERIFY2(Utils::IsSameValue(keptViews.at(i).value, freshViews.at(i).value),
                         qPrintable(QStringLiteral("%1: %2").arg(step.what, freshViews.at(i).item)));
            // Also covers attributes that neither mapping announced, including those changed by
            // the foreign writes, so the two trees are equal again before the next step begins.
            QVERIFY2(Utils::IsSameValue(kept.pTree->GetMap(), pFreshTree->GetMap()), step.what);
        }
    }
};

// Runs the tests with a core application and no GUI. The moc include that follows is needed
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestHeartbeatMapping)
#include "tst_heartbeat_mapping.moc"
