/*
 * Pins down which items the default attribute trees of the gateway, transmitter, receiver and
 * generic devices hold, with their kind, value type and start value. A test writes the expected
 * items out as Expected_t rows and hands them to CheckItems, which compares the key set as a whole
 * and then goes through the rows. Receiver trees are built in layers, the device first and then
 * channels, antennas and slots under it, so those levels are checked by path. An item that is
 * added, removed or retyped in a device schema needs the same change here.
 */
#include "core/MapAttributeItem.h"
#include "devices/DeviceAttributes.h"
#include "devices/DeviceInfoAttributes.h"
#include "devices/GatewayDevice.h"
#include "devices/GenericDevice.h"
#include "devices/ReceiverDevice.h"
#include "devices/TransmitterDevice.h"

#include "tests/support/MessageCatcher.h"

#include <QtTest>

using namespace Orvo;

namespace {

using SubItem = MapAttributeItem::Item::SubItem;
using Type = MapAttributeItem::Item::AttributeType;
using Value = AttributeItem::ValueType_e;
using RxItem = ReceiverDevice::Attributes::Item;

// One row of a schema: the item's key, whether it is a property, config, status or command, and
// its value type. Rows carry no value, because the schemas leave values empty apart from a few
// keys that CheckItems lets through.
struct Expected_t
{
    QString key;
    QString attributeType;
    Value valueType;
};

// Checks that the nested map at the path holds exactly the expected items (besides "id" and the
// extra keys) with their attribute and value types and an empty value.
void CheckItems(const Attributes &tree, const AttributeItem::NestedItems_t &path, const QList<Expected_t> &expected,
                const QStringList &extraKeys)
{
    // An empty path means the top level of the tree. Otherwise the entry at the path is taken, and
    // a schema that didn't build that entry fails at the null check.
    QVariantMap raw = tree.GetMap();
    if (!path.isEmpty()) {
        const NestedMapAttributeItem::Ptr_t pNode = tree.GetNestedMapAttributeItem(path, false);
        // A failed check in a helper returns from the helper alone. The test is marked as failed,
        // but the calling slot goes on with its next line.
        QVERIFY(pNode);
        raw = pNode->ConvertMap();
    }
    QStringList expectedKeys = extraKeys;
    // The id key is expected at each level, so callers don't list it. It has no row and is not
    // looked at in the loop below.
    expectedKeys << MapAttributeItem::Item::sId;
    for (const Expected_t &item : expected)
        expectedKeys << item.key;
    expectedKeys.sort();
    QStringList keys = raw.keys();
    keys.sort();
    // Comparing the whole lists finds missing and surplus keys alike. Both are sorted, so the
    // order of the rows in a table doesn't matter.
    QCOMPARE(keys, expectedKeys);
    // For the gateway this is 23 rows, no extra keys and the id, so 24.
    QCOMPARE(keys.size(), expected.size() + extraKeys.size() + 1);

    for (const Expected_t &item : expected) {
        const QVariantMap subItems = tree.GetSubItemMap(path, item.key);
        QVERIFY2(!subItems.isEmpty(), qPrintable(item.key));
        QCOMPARE(subItems.value(SubItem::sAttributeType).toString(), item.attributeType);
        // The value type is stored in the sub-item map as the number of the enum value, so both
        // sides are compared as unsigned numbers.
        QCOMPARE(subItems.value(SubItem::sValueType).toUInt(), static_cast<uint>(item.valueType));
        // The family, device id and device uuid are filled in when a tree or channel is built, so
        // they may hold a value; the tests compare those on their own. Another item that starts
        // with a value fails here, with its key as the message.
        QVERIFY2(!subItems.value(SubItem::sValue).isValid() || item.key == DeviceAttributes::Item::sFamily
                     || item.key == RxItem::ChannelItem::s_sDeviceId || item.key == RxItem::ChannelItem::s_sDeviceUuid,
                 qPrintable(item.key));
        // No item of these schemas carries limits (config items hold the keys, empty).
        QVERIFY(!subItems.value(SubItem::sValueMin).isValid());
        // A key that is missing from a QVariantMap also gives an invalid value, so these pass both
        // when the limit is absent and when it is there but empty.
        QVERIFY(!subItems.value(SubItem::sValueMax).isValid());
        QVERIFY(!subItems.value(SubItem::sValueStep).isValid());
        QVERIFY(!subItems.value(SubItem::sLengthMax).isValid());
    }
}

// Checks a top-level item that splits its version into three parts. The contains check is needed,
// because an invalid value alone could also mean that the part isn't there.
void CheckVersionSubItems(const Attributes &tree, const QString &sItem)
{
    const QVariantMap subItems = tree.GetSubItemMap(sItem);
    for (const QString &sSubItem : {QStringLiteral("major"), QStringLiteral("minor"), QStringLiteral("revision")}) {
        QVERIFY2(subItems.contains(sSubItem), qPrintable(sItem + " " + sSubItem));
        QVERIFY(!subItems.value(sSubItem).isValid());
    }
}

} // namespace

class TestDeviceSchemas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceAttributesFamily();
    void deviceAttributesCopyIsDeep();
    void deviceInfoAddDevice();
    void gatewaySchema();
    void gatewaySchemaIsNewEachTime();
    void genericDevice();
    void transmitterSchema();
    void transmitterSchemaCounts();
    void receiverDeviceLevel();
    void receiverChannelLevel();
    void receiverAntennaAndSlotLevels();
    void receiverNestedEntriesCreateTheirChannel();
    void receiverChannelBuiltTwiceKeepsFirst();
};

void TestDeviceSchemas::deviceAttributesFamily()
{
    DeviceAttributes tree(QStringLiteral("zeltGateway"));
    QCOMPARE(tree.GetFamily(), QStringLiteral("zeltGateway"));
    QVERIFY(tree.IsProperty(DeviceAttributes::Item::sFamily));
    QCOMPARE(tree.GetValueType(DeviceAttributes::Item::sFamily), AttributeItem::String);

    // Without the item the family reads as an empty text instead of failing. BuildDefaultItems can
    // then add it again, here with a new name, which shows that the family is read from the tree
    // item and not from a field beside it.
    tree.RemoveItem(DeviceAttributes::Item::sFamily);
    QCOMPARE(tree.GetFamily(), QString());
    tree.BuildDefaultItems(QStringLiteral("rezizeReceiver"));
    QCOMPARE(tree.GetFamily(), QStringLiteral("rezizeReceiver"));
}

void TestDeviceSchemas::deviceAttributesCopyIsDeep()
{
    DeviceAttributes tree(QStringLiteral("f"));
    tree.SetId(QStringLiteral("one"));
    tree.AddConfig(QStringLiteral("name"), AttributeItem::String, QStringLiteral("a"));
    // The copy takes over id, family and configs, but as items of its own: setting its name to b
    // leaves a in the source.
    DeviceAttributes copy(tree);
    QCOMPARE(copy.GetId(), QStringLiteral("one"));
    QCOMPARE(copy.GetFamily(), QStringLiteral("f"));
    copy.SetValue(QStringLiteral("name"), QStringLiteral("b"));
    QCOMPARE(tree.GetValue(QStringLiteral("name")).toString(), QStringLiteral("a"));
}

void TestDeviceSchemas::deviceInfoAddDevice()
{
    using Item = DeviceInfoAttributes::Item;
    DeviceInfoAttributes info(QStringLiteral("rezizeReceiver"));
    QCOMPARE(info.GetFamily(), QStringLiteral("rezizeReceiver"));
    // The list is there from the start, though empty, so it can be asked for its ids before the
    // first AddDevice.
    QVERIFY(info.GetMapList(Item::s_szSupportedDevices));
    QVERIFY(info.GetIdsList(Item::s_szSupportedDevices).isEmpty());

    // AddDevice makes an entry whose id is the model name and adds the model and manufacturer
    // items to it. It returns true if both were added.
    QVERIFY(info.AddDevice(QStringLiteral("AD4D"), QStringLiteral("Maker")));
    const AttributeItem::NestedItems_t path{{Item::s_szSupportedDevices, QStringLiteral("AD4D")}};
    QCOMPARE(info.GetValue(path, Item::DeviceMap::s_szModel).toString(), QStringLiteral("AD4D"));
    QCOMPARE(info.GetValue(path, Item::DeviceMap::s_szManufacturer).toString(), QStringLiteral("Maker"));
    QVERIFY(info.IsProperty(path, Item::DeviceMap::s_szModel));
    QCOMPARE(info.GetValueType(path, Item::DeviceMap::s_szManufacturer), AttributeItem::Variant);

    // Both items exist already: both additions fail.
    QVERIFY(!info.AddDevice(QStringLiteral("AD4D"), QStringLiteral("Other")));
    // The failed call leaves the stored value as it was: "Maker" stays and "Other" is dropped.
    QCOMPARE(info.GetValue(path, Item::DeviceMap::s_szManufacturer).toString(), QStringLiteral("Maker"));

    // The first addition fails, the second is still made.
    const AttributeItem::NestedItems_t path2{{Item::s_szSupportedDevices, QStringLiteral("AD4Q")}};
    // Leaves the entry half built, with the model but no manufacturer. AddDevice must then report
    // false and still add the manufacturer, so it can't stop at its first failure.
    QVERIFY(info.AddProperty(path2, Item::DeviceMap::s_szModel, AttributeItem::Variant, QStringLiteral("AD4Q")));
    QVERIFY(!info.AddDevice(QStringLiteral("AD4Q"), QStringLiteral("Maker")));
    QCOMPARE(info.GetValue(path2, Item::DeviceMap::s_szManufacturer).toString(), QStringLiteral("Maker"));
    // A false result therefore doesn't mean that nothing changed. The ids show one entry per
    // model, with no second AD4D from the failed call.
    QCOMPARE(info.GetIdsList(Item::s_szSupportedDevices), (QStringList{"AD4D", "AD4Q"}));
}

void TestDeviceSchemas::gatewaySchema()
{
    using Item = GatewayDevice::Attributes::Item;
    const QSharedPointer<DeviceAttributes> pTree = GatewayDevice::GetDefaultAttributesMap(QString());
    QVERIFY(pTree);
    // Some keys are written as text and others through constants. The text ones fix the actual
    // spelling, while a constant would follow along if its text were changed.
    const QList<Expected_t> expected{
        {"family", Type::sProperty, Value::String},
        {Item::sSerialNumber, Type::sProperty, Value::String},
        {Item::sHasTerminalMode, Type::sProperty, Value::Boolean},
        {Item::sFirmwareVersion, Type::sProperty, Value::String},
        {Item::sBootloaderVersion, Type::sProperty, Value::String},
        {Item::sConnectorProtocol, Type::sProperty, Value::String},
        {"ethernetIpAddress", Type::sProperty, Value::String},
        {"ethernetMacAddress", Type::sProperty, Value::String},
        {"ethernetGatewayIp", Type::sProperty, Value::String},
        {"ethernetSubnetMask", Type::sProperty, Value::String},
        {"serialPort", Type::sProperty, Value::UnsignedInteger},
        {"broadcastStopSupport", Type::sProperty, Value::Boolean},
        {"name", Type::sConfig, Value::String},
        {"rfChannel", Type::sConfig, Value::UnsignedInteger},
        {"rfPower", Type::sConfig, Value::UnsignedInteger},
        {"retryCount", Type::sConfig, Value::UnsignedInteger},
        {"retryInterval", Type::sConfig, Value::UnsignedInteger},
        {"ethernetDisconnectOnIdle", Type::sConfig, Value::UnsignedInteger},
        {"ethernetIdleDisconnectTime", Type::sConfig, Value::UnsignedInteger},
        {"visibleTransmitterExpireTime", Type::sConfig, Value::UnsignedInteger},
        {"backlightEnable", Type::sConfig, Value::Boolean},
        {"cmdReboot", Type::sCommand, Value::Variant},
        {"cmdNetworkSettings", Type::sCommand, Value::Variant},
    };
    // 12 properties, 9 configs and 2 commands. This catches a row lost from the table; CheckItems
    // then compares the table with the tree.
    QCOMPARE(expected.size(), 23);
    CheckItems(*pTree, {}, expected, {});
    // No family name was given, yet the family item itself must exist, since it is the first row
    // of the table.
    QCOMPARE(pTree->GetFamily(), QString());
    CheckVersionSubItems(*pTree, Item::sFirmwareVersion);
    CheckVersionSubItems(*pTree, Item::sBootloaderVersion);
    // These names are not items of the tree, where the key is ethernetIpAddress and not ipAddress.
    // They are compared here because CheckItems can't see them.
    QCOMPARE(GatewayDevice::CommandPayload::NetworkSettings::sIpAddress, QStringLiteral("ipAddress"));
    QCOMPARE(GatewayDevice::CommandPayload::NetworkSettings::sSubnetMask, QStringLiteral("subnetMask"));
    QCOMPARE(GatewayDevice::CommandPayload::NetworkSettings::sGatewayIp, QStringLiteral("gatewayIp"));
}

void TestDeviceSchemas::gatewaySchemaIsNewEachTime()
{
    const QSharedPointer<DeviceAttributes> pFirst =
        GatewayDevice::GetDefaultAttributesMap(QStringLiteral("zeltGateway"));
    const QSharedPointer<DeviceAttributes> pSecond =
        GatewayDevice::GetDefaultAttributesMap(QStringLiteral("zeltGateway"));
    // The tree is built anew on each call. If one shared tree were handed out, the name set on the
    // first would turn up in the second, which must still have no value.
    QVERIFY(pFirst != pSecond);
    QCOMPARE(pFirst->GetFamily(), QStringLiteral("zeltGateway"));
    pFirst->SetValue(QStringLiteral("name"), QStringLiteral("changed"));
    QVERIFY(!pSecond->GetValue(QStringLiteral("name")).isValid());
}

void TestDeviceSchemas::genericDevice()
{
    // The one argument serves as both the device id and the connector id, as the checks below
    // show.
    GenericDevice device(QStringLiteral("usb::1234"));
    QCOMPARE(device.GetFamily(), QStringLiteral("genericDevice"));
    QCOMPARE(device.GetId(), QStringLiteral("usb::1234"));
    QVERIFY(device.Init());
    QVERIFY(!device.IsUpdateable());
    QVERIFY(!device.UpdateFirmware({}));
    QVERIFY(device.IsConnected());
    QCOMPARE(device.GetConnectorId(), QStringLiteral("usb::1234"));
    QCOMPARE(device.GetConnectorProtocol(), QStringLiteral("dummy"));
    QVERIFY(device.GetConnectorAttributes());

    QStringList keys = device.GetAttributes()->GetMap().keys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"family", "id"}));

    const QVariantMap before = device.GetAttributes()->GetMap();
    device.RequestSetConfig({{QStringLiteral("name"), QStringLiteral("x")}});
    device.RequestSendCommand({{QStringLiteral("cmdReboot"), QVariant()}});
    device.RequestSendDevicePayload(DevicePayload::Ptr_t::create());
    // Config and command requests are queued even on the device's own thread. Comparing the maps
    // before the event loop has run would pass without the device having seen them.
    QCoreApplication::processEvents();
    QCOMPARE(device.GetAttributes()->GetMap(), before);
    device.Close();

    QStringList defaultKeys = GenericDevice::GetDefaultAttributesMap(QStringLiteral("g"))->GetMap().keys();
    defaultKeys.sort();
    QCOMPARE(defaultKeys, (QStringList{"family", "id"}));
}

void TestDeviceSchemas::transmitterSchema()
{
    using Item = TransmitterDevice::Attributes::Item;
    const QSharedPointer<DeviceAttributes> pTree = TransmitterDevice::GetDefaultAttributesMap(QString());

    // The three lists sort the keys by kind, and each becomes rows of that kind further down. A
    // key must appear once in one list, as a doubled one would make the sorted key lists in
    // CheckItems differ.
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
                                 "batteryDesignedCapacity",
                                 "uiType",
                                 "firmwareVersion",
                                 "firmwareSideVersion",
                                 "hardwareVersion",
                                 "lowFreqRolloffAvailable",
                                 "statusLedBrightnessSupported",
                                 "audioLedsSupported",
                                 "rezizeGatewayId",
                                 "rezizeGatewayName",
                                 "txChannelNo",
                                 "txSlotNo",
                                 "txTransmissionMode",
                                 "txModel",
                                 "batteryType"};
    const QStringList configs{"name",
                              "frequency",
                              "sleepWakeInterval",
                              "sleepWakeDuration",
                              "paPowerSelected",
                              "rfModemChannel",
                              "audioMicGain",
                              "powerMode",
                              "muteMode",
                              "groupMask",
                              "linkId",
                              "debugFunction",
                              "compandingTableSelected",
                              "lowFreqRolloffSelected",
                              "onOffButtonMode",
                              "heartbeatLedEnabled",
                              "statusLedBrightness",
                              "audioLedsMode",
                              "auxButtonMode",
                              "polarity",
                              "inputPad",
                              "heartbeatLogEnabled"};
    const QStringList statuses{"lastRssi",
                               "batteryVoltage",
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
                               "inMonitorRange",
                               "inControlRange",
                               "maxRssi",
                               "maxRssiGatewayId",
                               "maxRssiGatewayRfChannel",
                               "showlinkStatus",
                               "slotStatus",
                               "paPowerLevelSelected",
                               "lock",
                               "talkSwitch",
                               "batteryBars",
                               "batteryCycleCount",
                               "batteryHealthPercent",
                               "batteryMinutes"};
    // Value types that differ from UnsignedInteger, the default of the lookups below. Go by this
    // table and not by the name: encryptionEnabled and ledEnable are not in it, so they are
    // expected as unsigned numbers and not as Boolean.
    const QMap<QString, Value> signedOrSpecial{
        {"audioMicGain", Value::SignedInteger},
        {"inputPad", Value::SignedInteger},
        {"lastRssi", Value::SignedInteger},
        {"mcuTemperature", Value::SignedInteger},
        {"batteryAverageCurrent", Value::SignedInteger},
        {"batteryTemperature", Value::SignedInteger},
        {"maxRssi", Value::SignedInteger},
        {"showlinkStatus", Value::SignedInteger},
        {"lastHeartbeat", Value::DateTime},
        {"isSecured", Value::Boolean},
        {"statusLedBrightnessSupported", Value::Boolean},
        {"audioLedsSupported", Value::Boolean},
        {"heartbeatLedEnabled", Value::Boolean},
        {"heartbeatLogEnabled", Value::Boolean},
        {"inMonitorRange", Value::Boolean},
        {"inControlRange", Value::Boolean},
        {"firmwareVersion", Value::String},
        {"firmwareSideVersion", Value::String},
        {"hardwareVersion", Value::String},
        {"rezizeGatewayId", Value::String},
        {"rezizeGatewayName", Value::String},
        {"txTransmissionMode", Value::String},
        {"txModel", Value::String},
        {"batteryType", Value::String},
        {"name", Value::String},
        {"polarity", Value::String},
        {"maxRssiGatewayId", Value::String},
        {"slotStatus", Value::String},
        {"lock", Value::String},
        {"talkSwitch", Value::String},
    };

    QList<Expected_t> expected{{"family", Type::sProperty, Value::String}};
    // The lookup turns a key that isn't in the table into UnsignedInteger. For instance
    // audioMicGain becomes a signed config, while frequency becomes an unsigned one.
    for (const QString &key : properties)
        expected.append({key, Type::sProperty, signedOrSpecial.value(key, Value::UnsignedInteger)});
    for (const QString &key : configs)
        expected.append({key, Type::sConfig, signedOrSpecial.value(key, Value::UnsignedInteger)});
    for (const QString &key : statuses)
        expected.append({key, Type::sStatus, signedOrSpecial.value(key, Value::UnsignedInteger)});
    expected.append({"identifyMe", Type::sCommand, Value::Variant});
    // 1 for the family and 84 for the rest: 31 properties, 22 configs, 30 statuses and 1 command.
    QCOMPARE(expected.size(), 1 + 84);

    // "rssiList" is the 85th key: a map list, checked on its own.
    CheckItems(*pTree, {}, expected, {Item::sRssiList});
    // The list has no attribute type or value type to compare, so CheckItems sees no more than its
    // key. It must exist from the start and show up in the map as an empty list, not be left out.
    QVERIFY(pTree->GetMapList(Item::sRssiList));
    QCOMPARE(pTree->GetMapList(Item::sRssiList)->GetCount(), 0);
    QCOMPARE(pTree->GetMap().value(Item::sRssiList).toList(), QVariantList());

    QCOMPARE(pTree->GetValueType(Item::sAudioMicGain), AttributeItem::SignedInteger);
    // CheckItems compares with the enum, so it would follow along if the enum were renumbered. The
    // bare numbers 1 and 6 fix what is stored for SignedInteger and DateTime.
    QCOMPARE(pTree->GetSubItemMap(Item::sAudioMicGain).value(SubItem::sValueType).toUInt(), 1u);
    QCOMPARE(pTree->GetSubItemMap(Item::sLastHeartbeat).value(SubItem::sValueType).toUInt(), 6u);
    CheckVersionSubItems(*pTree, Item::sFirmwareVersion);
    CheckVersionSubItems(*pTree, Item::sHardwareVersion);
    // This version is one text without parts, unlike the two before it.
    QVERIFY(!pTree->GetSubItemMap(Item::sFirmwareSideVersion).contains(Item::SubItem::sMajor));
    QCOMPARE(Item::RssiMap::sRssi, QStringLiteral("rssi"));
    QCOMPARE(Item::RssiMap::sTimestamp, QStringLiteral("timestamp"));
    QCOMPARE(Item::RssiMap::sRfChannel, QStringLiteral("rfChannel"));
}

// Counts the kinds straight from the tree, without the tables of transmitterSchema. The numbers
// must be changed along with those tables.
void TestDeviceSchemas::transmitterSchemaCounts()
{
    const QSharedPointer<DeviceAttributes> pTree = TransmitterDevice::GetDefaultAttributesMap(QStringLiteral("t"));
    QMap<QString, int> counts;
    const QVariantMap raw = pTree->GetMap();
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        // The family is itself a property, so counting it would give 32 instead of 31. The id is
        // not one of the kinds counted.
        if (it.key() == QLatin1String("id") || it.key() == QLatin1String("family"))
            continue;
        // A list has no attribute type to count by, so it goes under a name of its own. toMap on
        // it would give an empty map and count it under an empty text.
        if (it.value().typeId() == QMetaType::QVariantList)
            ++counts[QStringLiteral("list")];
        else
            ++counts[it.value().toMap().value(SubItem::sAttributeType).toString()];
    }
    // 31, 22, 30, 1 and 1 add up to the 85 keys besides id and family.
    QCOMPARE(counts.value(Type::sProperty), 31);
    QCOMPARE(counts.value(Type::sConfig), 22);
    QCOMPARE(counts.value(Type::sStatus), 30);
    QCOMPARE(counts.value(Type::sCommand), 1);
    QCOMPARE(counts.value(QStringLiteral("list")), 1);
    QCOMPARE(pTree->GetFamily(), QStringLiteral("t"));
}

void TestDeviceSchemas::receiverDeviceLevel()
{
    const QSharedPointer<DeviceAttributes> pTree =
        ReceiverDevice::GetDefaultDeviceAttributesMap(QStringLiteral("rezizeReceiver"));
    QCOMPARE(pTree->GetFamily(), QStringLiteral("rezizeReceiver"));
    // 12 items, with channels as an extra key because it is a list. Together with the id the tree
    // has 14 keys.
    const QList<Expected_t> expected{
        {"family", Type::sProperty, Value::String},
        {RxItem::DeviceItem::s_sDeviceId, Type::sConfig, Value::String},
        {"flash", Type::sConfig, Value::Variant},
        {"encryptionMode", Type::sStatus, Value::Variant},
        {"quadversityMode", Type::sStatus, Value::Variant},
        {"rfBand", Type::sStatus, Value::String},
        {"transmissionMode", Type::sStatus, Value::Variant},
        {"connected", Type::sStatus, Value::Boolean},
        {"lockStatus", Type::sStatus, Value::String},
        {"deviceModel", Type::sProperty, Value::String},
        {"firmwareVersion", Type::sProperty, Value::String},
        {"macAddress", Type::sProperty, Value::String},
    };
    CheckItems(*pTree, {}, expected, {RxItem::DeviceItem::s_sChannels});
    // The list is there but has no entries: channels are not part of the device level and come
    // from CreateDefaultChannelAttributesMap.
    QVERIFY(pTree->GetMapList(QStringLiteral("channels")));
    QVERIFY(pTree->GetIdsList(QStringLiteral("channels")).isEmpty());
}

void TestDeviceSchemas::receiverChannelLevel()
{
    auto pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QStringLiteral("rezizeReceiver"));
    // The first three texts are family, uuid and device id, in that order, and are stored in the
    // channel. The fourth is the channel id, under which the entry is found by the path below.
    ReceiverDevice::CreateDefaultChannelAttributesMap(QStringLiteral("rezizeReceiver"), QStringLiteral("uuid-1"),
                                                      QStringLiteral("RX1"), QStringLiteral("1"), pTree);
    const AttributeItem::NestedItems_t path{{"channels", "1"}};

    const QStringList configs{
        "flash",           "meterRate",  "audioGain",    "audioMute",         "channelName",
        "frequency",       "frequency2", "squelchValue", "squelchValueIndex", "commandModeValueIndex",
        "clockValueIndex", "lockMode",   "boosterFeed"};
    const QStringList statuses{"encryptionStatus",
                               "fdMode",
                               "groupChannel",
                               "groupChannel2",
                               "interferenceStatus",
                               "interferenceStatus2",
                               "unregisteredTxStatus",
                               "antennaStatus",
                               "antennaStatusF2",
                               "audioLedBitmap",
                               "audioLevelPeak",
                               "audioLevelRms",
                               "channelQuality",
                               "txBatteryBars",
                               "txBatteryChargePercent",
                               "txBatteryCycleCount",
                               "txBatteryHealthPercent",
                               "txBatteryMinutes",
                               "txBatteryTemperatureCelsius",
                               "txBatteryTemperatureFahrenheit",
                               "txBatteryType",
                               "txDeviceId",
                               "txInputPad",
                               "txLock",
                               "txModel",
                               "txMuteModeStatus",
                               "txOffset",
                               "txPolarity",
                               "txPowerLevel",
                               "txTalkSwitch",
                               "active",
                               "antennaDiversity",
                               "peakWarning",
                               "commandStatusAf",
                               "commandStatusCom",
                               "audioOutLvlSwitch"};
    const QStringList properties{"deviceId", "deviceUuid", "family", "squelchAvailable", "commandModeAvailable"};
    // Here a key that isn't listed is expected as Variant, not as UnsignedInteger as in the
    // transmitter table. So audioMute and peakWarning are Variant rather than Boolean, and txModel
    // is Variant although the transmitter has it as String.
    const QMap<QString, Value> types{
        {"meterRate", Value::UnsignedInteger},
        {"audioGain", Value::SignedInteger},
        {"channelName", Value::String},
        {"frequency", Value::UnsignedInteger},
        {"frequency2", Value::UnsignedInteger},
        {"groupChannel", Value::String},
        {"groupChannel2", Value::String},
        {"unregisteredTxStatus", Value::String},
        {"audioLedBitmap", Value::UnsignedInteger},
        {"audioLevelPeak", Value::SignedInteger},
        {"audioLevelRms", Value::SignedInteger},
        {"channelQuality", Value::UnsignedInteger},
        {"txBatteryBars", Value::UnsignedInteger},
        {"txBatteryChargePercent", Value::UnsignedInteger},
        {"txBatteryCycleCount", Value::UnsignedInteger},
        {"txBatteryHealthPercent", Value::UnsignedInteger},
        {"txBatteryMinutes", Value::UnsignedInteger},
        {"txBatteryTemperatureCelsius", Value::SignedInteger},
        {"txBatteryTemperatureFahrenheit", Value::SignedInteger},
        {"txDeviceId", Value::String},
        {"txInputPad", Value::SignedInteger},
        {"txLock", Value::String},
        {"txMuteModeStatus", Value::String},
        {"txOffset", Value::SignedInteger},
        {"txPowerLevel", Value::UnsignedInteger},
        {"txTalkSwitch", Value::String},
        {"active", Value::Boolean},
        {"audioOutLvlSwitch", Value::String},
        {"deviceId", Value::String},
        {"deviceUuid", Value::String},
        {"family", Value::String},
    };
    QList<Expected_t> expected;
    for (const QString &key : configs)
        expected.append({key, Type::sConfig, types.value(key, Value::Variant)});
    for (const QString &key : statuses)
        expected.append({key, Type::sStatus, types.value(key, Value::Variant)});
    for (const QString &key : properties)
        expected.append({key, Type::sProperty, types.value(key, Value::Variant)});
    // 13 configs, 36 statuses and 5 properties. With the two lists and the id the channel has 57
    // keys.
    QCOMPARE(expected.size(), 54);
    // With its empty "antennas" and "slots" lists: the list model takes its roles from the first row.
    CheckItems(*pTree, path, expected, {RxItem::ChannelItem::s_sAntennas, RxItem::ChannelItem::s_sSlots});
    const QVariantMap channel = pTree->GetNestedMapAttributeItem(path, false)->ConvertMap();
    // The type is compared first, because toList gives an empty list for a missing key too.
    QCOMPARE(channel.value(RxItem::ChannelItem::s_sAntennas).typeId(), int(QMetaType::QVariantList));
    QVERIFY(channel.value(RxItem::ChannelItem::s_sAntennas).toList().isEmpty());
    QCOMPARE(channel.value(RxItem::ChannelItem::s_sSlots).typeId(), int(QMetaType::QVariantList));
    QVERIFY(channel.value(RxItem::ChannelItem::s_sSlots).toList().isEmpty());

    // CheckItems lets these three hold a value without looking at it, so they are compared with
    // the arguments here.
    QCOMPARE(pTree->GetValue(path, "deviceId").toString(), QStringLiteral("RX1"));
    QCOMPARE(pTree->GetValue(path, "deviceUuid").toString(), QStringLiteral("uuid-1"));
    QCOMPARE(pTree->GetValue(path, "family").toString(), QStringLiteral("rezizeReceiver"));
    QCOMPARE(pTree->GetIdsList(QStringLiteral("channels")), QStringList{"1"});
}

void TestDeviceSchemas::receiverAntennaAndSlotLevels()
{
    auto pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QStringLiteral("rezizeReceiver"));
    // Channel 2 is made without a channel 1, and slot 3 without slots 1 and 2: the ids are keys,
    // not positions.
    ReceiverDevice::CreateDefaultChannelAttributesMap("rezizeReceiver", "u", "RX", "2", pTree);
    ReceiverDevice::CreateDefaultChannelAntennaAttributesMap("2", "A", pTree);
    ReceiverDevice::CreateDefaultChannelSlotAttributesMap("2", "3", pTree);

    // The path goes down one pair of list and id per level, first channels/2 and then antennas/A.
    // There are no extra keys, so an antenna has its 4 items and the id, and no lists of its own.
    CheckItems(*pTree, {{"channels", "2"}, {"antennas", "A"}},
               {{"rssi", Type::sStatus, Value::SignedInteger},
                {"rssiLedBitmap", Type::sStatus, Value::UnsignedInteger},
                {"rssiF2", Type::sStatus, Value::SignedInteger},
                {"rssiLedBitmapF2", Type::sStatus, Value::UnsignedInteger}},
               {});
    // 8 statuses, 6 configs and 2 properties, so 17 keys with the id.
    CheckItems(*pTree, {{"channels", "2"}, {"slots", "3"}},
               {{"slotBatteryBars", Type::sStatus, Value::UnsignedInteger},
                {"slotBatteryChargePercent", Type::sStatus, Value::UnsignedInteger},
                {"slotBatteryCycleCount", Type::sStatus, Value::UnsignedInteger},
                {"slotBatteryHealthPercent", Type::sStatus, Value::UnsignedInteger},
                {"slotBatteryMinutes", Type::sStatus, Value::UnsignedInteger},
                {"slotShowlinkStatus", Type::sStatus, Value::Variant},
                {"slotStatus", Type::sStatus, Value::String},
                {"slotRfPower", Type::sStatus, Value::UnsignedInteger},
                {"slotInputPad", Type::sConfig, Value::SignedInteger},
                {"slotOffset", Type::sConfig, Value::SignedInteger},
                {"slotPolarity", Type::sConfig, Value::Variant},
                {"slotRfOutput", Type::sConfig, Value::Variant},
                {"slotRfPowerMode", Type::sConfig, Value::Variant},
                {"slotTxDeviceId", Type::sConfig, Value::String},
                {"slotTxModel", Type::sProperty, Value::Variant},
                {"slotBatteryType", Type::sProperty, Value::String}},
               {});
    // The antenna and the slot both belong to channel 2 but sit in separate lists, so neither id
    // may get into the other's list.
    QCOMPARE(pTree->GetIdsList({{"channels", "2"}}, RxItem::ChannelItem::s_sAntennas), QStringList{"A"});
    QCOMPARE(pTree->GetIdsList({{"channels", "2"}}, RxItem::ChannelItem::s_sSlots), QStringList{"3"});
}

void TestDeviceSchemas::receiverNestedEntriesCreateTheirChannel()
{
    auto pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QStringLiteral("kv70SlxdReceiver"));
    // No channel has been built yet. Both calls make the channel entry they need, so antennas or
    // slots may come before their channel.
    ReceiverDevice::CreateDefaultChannelAntennaAttributesMap("4", "B", pTree);
    ReceiverDevice::CreateDefaultChannelSlotAttributesMap("5", "1", pTree);
    QCOMPARE(pTree->GetIdsList(QStringLiteral("channels")), (QStringList{"4", "5"}));
    QVERIFY(pTree->Contains({{"channels", "4"}, {"antennas", "B"}}, "rssi"));
    QVERIFY(pTree->Contains({{"channels", "5"}, {"slots", "1"}}, "slotStatus"));
    // The channel-level items come only with the channel entry itself.
    QVERIFY(!pTree->Contains({{"channels", "4"}}, "frequency"));
    QVERIFY(!pTree->Contains({{"channels", "5"}}, "active"));
    // Built then, the channel entry keeps the antenna it has and adds its empty slot list, silently.
    TestSupport::MessageCatcher log;
    // The catcher above must exist before this call, to see the messages it logs. The channel
    // already has an antennas list, and building the channel over it must not log that it already
    // exists.
    ReceiverDevice::CreateDefaultChannelAttributesMap("kv70SlxdReceiver", "u", "RX", "4", pTree);
    QCOMPARE(log.Count({QStringLiteral("already exists")}), 0);
    QCOMPARE(pTree->GetIdsList({{"channels", "4"}}, RxItem::ChannelItem::s_sAntennas), QStringList{"B"});
    QVERIFY(pTree->GetNestedMapAttributeItem({{"channels", "4"}}, false)->GetMapList(RxItem::ChannelItem::s_sSlots));
    // frequency was absent from this channel before, so the late call has filled in the channel
    // items around the antenna.
    QVERIFY(pTree->Contains({{"channels", "4"}}, "frequency"));

    // A null tree is ignored.
    ReceiverDevice::CreateDefaultChannelAttributesMap("f", "u", "d", "1", {});
    // Nothing is compared here: the calls pass if they return.
    ReceiverDevice::CreateDefaultChannelAntennaAttributesMap("1", "A", {});
    ReceiverDevice::CreateDefaultChannelSlotAttributesMap("1", "1", {});
}

void TestDeviceSchemas::receiverChannelBuiltTwiceKeepsFirst()
{
    auto pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QStringLiteral("rezizeReceiver"));
    ReceiverDevice::CreateDefaultChannelAttributesMap("rezizeReceiver", "uuid-1", "RX1", "1", pTree);
    pTree->SetValue({{"channels", "1"}}, "channelName", QStringLiteral("Lead"));
    // The second call names the same channel 1 with other texts. Items that exist stay as they
    // are, so neither "other", "uuid-2" nor "RX2" may appear, and the name "Lead" set in between
    // must survive.
    ReceiverDevice::CreateDefaultChannelAttributesMap("other", "uuid-2", "RX2", "1", pTree);
    const AttributeItem::NestedItems_t path{{"channels", "1"}};
    QCOMPARE(pTree->GetValue(path, "deviceUuid").toString(), QStringLiteral("uuid-1"));
    QCOMPARE(pTree->GetValue(path, "deviceId").toString(), QStringLiteral("RX1"));
    QCOMPARE(pTree->GetValue(path, "family").toString(), QStringLiteral("rezizeReceiver"));
    QCOMPARE(pTree->GetValue(path, "channelName").toString(), QStringLiteral("Lead"));
    // Building again must not add a second entry with the same id.
    QCOMPARE(pTree->GetIdsList(QStringLiteral("channels")), QStringList{"1"});
}

QTEST_GUILESS_MAIN(TestDeviceSchemas)
#include "tst_device_schemas.moc"
