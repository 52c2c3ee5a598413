/*
 * Defines the vocabulary and the shape of a receiver's attribute tree: the key strings, grouped by
 * the level at which they are used, and the static builders that add those keys to a tree. A
 * family constructs the device level through the constructor, then calls the channel builder for
 * each channel and the antenna and slot builders for what each channel contains. The virtual id
 * lists tie the two together, since the disconnect handler uses the channel ids to find the rows
 * it has to clear.
 */
#pragma once

#include "devices/Device.h"

#include <QStringList>

namespace Orvo {

// The abstract kind of all wireless receivers. It fixes the attribute schema every receiver family
// fills (device items, the map list "channels" and in every channel the map lists "antennas" and
// "slots"), clears the live state when the connection drops, and declares the hooks with which a
// family names its channels, antennas and slots.
class ReceiverDevice : public Device
{
    Q_OBJECT

public:
    // Holds only names, no values: the values live in the DeviceAttributes tree. The nesting lets
    // the same constant name occur at several levels, as s_sFlash does for device and channel.
    struct Attributes
    {
        // One struct per tree level. A constant is meaningful only together with the path of its
        // level, because the key text alone can be ambiguous.
        struct Item
        {
            // Keys that lie directly at the root of the tree and are used without a path. Being
            // inline, each constant is one object shared by all sources that include the header.
            struct DeviceItem
            {
                // The same text is a channel key too; only the path tells the two items apart.
                inline static const QString s_sDeviceId = QStringLiteral("deviceId");
                inline static const QString s_sFlash = QStringLiteral("flash");
                // Device-wide mode; a channel has its own item, "encryptionStatus", and neither is
                // derived from the other in this class.
                inline static const QString s_sEncryptionMode = QStringLiteral("encryptionMode");
                inline static const QString s_sQuadversityMode = QStringLiteral("quadversityMode");
                inline static const QString s_sRfBand = QStringLiteral("rfBand");
                inline static const QString s_sTransmissionMode = QStringLiteral("transmissionMode");
                // This class only ever writes false, in OnDisconnected; it never marks a device as
                // connected.
                inline static const QString s_sConnected = QStringLiteral("connected");
                inline static const QString s_sLockStatus = QStringLiteral("lockStatus");
                // The key text is "deviceModel", not "model" as the constant's name suggests.
                // Lookups by literal text must use the longer form.
                inline static const QString s_sModel = QStringLiteral("deviceModel");
                inline static const QString s_sFirmwareVersion = QStringLiteral("firmwareVersion");
                inline static const QString s_sMacAddress = QStringLiteral("macAddress");
                // Names a map list, not a value, and forms the first step of each channel, antenna
                // and slot path.
                inline static const QString s_sChannels = QStringLiteral("channels");
            };

            // Keys of one channel row, used with the path [("channels", channelId)]. Except for
            // the two list names at the top, they name single values.
            struct ChannelItem
            {
                // Second step of an antenna path. The list is created together with the channel,
                // even if no antenna follows.
                inline static const QString s_sAntennas = QStringLiteral("antennas");
                // Second step of a slot path, beside "antennas" and independent of it.
                inline static const QString s_sSlots = QStringLiteral("slots");
                inline static const QString s_sFlash = QStringLiteral("flash");
                inline static const QString s_sMeterRate = QStringLiteral("meterRate");
                inline static const QString s_sAudioGain = QStringLiteral("audioGain");
                inline static const QString s_sAudioMute = QStringLiteral("audioMute");
                inline static const QString s_sChannelName = QStringLiteral("channelName");
                // The two frequencies are separate unsigned items, so a channel that uses just one
                // can leave the other without a value.
                inline static const QString s_sFrequency = QStringLiteral("frequency");
                inline static const QString s_sFrequency2 = QStringLiteral("frequency2");
                // The value and its index are two independent config items; nothing in this class
                // keeps them in step, so code that changes one has to see to the other.
                inline static const QString s_sSquelchValue = QStringLiteral("squelchValue");
                inline static const QString s_sSquelchValueIndex = QStringLiteral("squelchValueIndex");
                inline static const QString s_sCommandModeValueIndex = QStringLiteral("commandModeValueIndex");
                inline static const QString s_sClockValueIndex = QStringLiteral("clockValueIndex");
                inline static const QString s_sLockMode = QStringLiteral("lockMode");
                inline static const QString s_sBoosterFeed = QStringLiteral("boosterFeed");
                inline static const QString s_sEncryptionStatus = QStringLiteral("encryptionStatus");
                inline static const QString s_sFdMode = QStringLiteral("fdMode");
                // Declared as a string, so it can hold a combined group and channel text and not
                // just a number.
                inline static const QString s_sGroupChannel = QStringLiteral("groupChannel");
                inline static const QString s_sGroupChannel2 = QStringLiteral("groupChannel2");
                inline static const QString s_sInterferenceStatus = QStringLiteral("interferenceStatus");
                inline static const QString s_sInterferenceStatus2 = QStringLiteral("interferenceStatus2");
                inline static const QString s_sUnregisteredTxStatus = QStringLiteral("unregisteredTxStatus");
                inline static const QString s_sAntennaStatus = QStringLiteral("antennaStatus");
                inline static const QString s_sAntennaStatusF2 = QStringLiteral("antennaStatusF2");
                inline static const QString s_sAudioLedBitmap = QStringLiteral("audioLedBitmap");
                // Peak and RMS are stored as two signed integers, updated separately.
                inline static const QString s_sAudioLevelPeak = QStringLiteral("audioLevelPeak");
                inline static const QString s_sAudioLevelRms = QStringLiteral("audioLevelRms");
                inline static const QString s_sChannelQuality = QStringLiteral("channelQuality");
                // Bars, percentage and minutes are three separate readings of the battery. The
                // schema derives none from another, so each stays without a value until it is set.
                inline static const QString s_sTxBatteryBars = QStringLiteral("txBatteryBars");
                inline static const QString s_sTxBatteryChargePercent = QStringLiteral("txBatteryChargePercent");
                inline static const QString s_sTxBatteryCycleCount = QStringLiteral("txBatteryCycleCount");
                inline static const QString s_sTxBatteryHealthPercent = QStringLiteral("txBatteryHealthPercent");
                inline static const QString s_sTxBatteryMinutes = QStringLiteral("txBatteryMinutes");
                // One item per unit, both whole numbers: 25 degrees Celsius corresponds to 77 in
                // the Fahrenheit item. Whoever fills them has to supply both.
                inline static const QString s_sTxBatteryTemperatureCelsius =
                    QStringLiteral("txBatteryTemperatureCelsius");
                inline static const QString s_sTxBatteryTemperatureFahrenheit =
                    QStringLiteral("txBatteryTemperatureFahrenheit");
                inline static const QString s_sTxBatteryType = QStringLiteral("txBatteryType");
                // Identifies the transmitter, in contrast to "deviceId" in the same row, which
                // identifies the receiver.
                inline static const QString s_sTxDeviceId = QStringLiteral("txDeviceId");
                inline static const QString s_sTxInputPad = QStringLiteral("txInputPad");
                inline static const QString s_sTxLock = QStringLiteral("txLock");
                inline static const QString s_sTxModel = QStringLiteral("txModel");
                inline static const QString s_sTxMuteModeStatus = QStringLiteral("txMuteModeStatus");
                inline static const QString s_sTxOffset = QStringLiteral("txOffset");
                inline static const QString s_sTxPolarity = QStringLiteral("txPolarity");
                inline static const QString s_sTxPowerLevel = QStringLiteral("txPowerLevel");
                inline static const QString s_sTxTalkSwitch = QStringLiteral("txTalkSwitch");
                // Cleared by OnDisconnected for the channels returned by GetAllChannels; other
                // channels keep their state.
                inline static const QString s_sActive = QStringLiteral("active");
                inline static const QString s_sAntennaDiversity = QStringLiteral("antennaDiversity");
                inline static const QString s_sPeakWarning = QStringLiteral("peakWarning");
                inline static const QString s_sCommandStatusAf = QStringLiteral("commandStatusAf");
                inline static const QString s_sCommandStatusCom = QStringLiteral("commandStatusCom");
                inline static const QString s_sAudioOutLvlSwitch = QStringLiteral("audioOutLvlSwitch");
                // Copy of the id passed to the channel builder. It is written when the row is
                // built, and nothing here updates it if the device's own item changes later.
                inline static const QString s_sDeviceId = QStringLiteral("deviceId");
                inline static const QString s_sDeviceUuid = QStringLiteral("deviceUuid");
                // The availability items are properties, whereas the settings they are named after
                // are config items.
                inline static const QString s_sSquelchAvailable = QStringLiteral("squelchAvailable");
                inline static const QString s_sCommandModeAvailable = QStringLiteral("commandModeAvailable");
            };

            // Keys of one antenna, used with a path of two steps, through its channel. The same
            // four items exist for each antenna that is built.
            struct AntennaItem
            {
                inline static const QString s_sRssi = QStringLiteral("rssi");
                inline static const QString s_sRssiLedBitmap = QStringLiteral("rssiLedBitmap");
                // The F2 items sit beside the plain ones in the same antenna row, so a second
                // reading needs no second antenna entry.
                inline static const QString s_sRssiF2 = QStringLiteral("rssiF2");
                inline static const QString s_sRssiLedBitmapF2 = QStringLiteral("rssiLedBitmapF2");
            };

            // Keys of one transmitter slot. Their "slot" prefix keeps them distinct from the
            // channel's own transmitter keys: "slotBatteryBars" belongs to a slot, "txBatteryBars"
            // to the channel.
            struct SlotItem
            {
                inline static const QString s_sSlotBatteryBars = QStringLiteral("slotBatteryBars");
                inline static const QString s_sSlotBatteryChargePercent = QStringLiteral("slotBatteryChargePercent");
                inline static const QString s_sSlotBatteryCycleCount = QStringLiteral("slotBatteryCycleCount");
                inline static const QString s_sSlotBatteryHealthPercent = QStringLiteral("slotBatteryHealthPercent");
                inline static const QString s_sSlotBatteryMinutes = QStringLiteral("slotBatteryMinutes");
                inline static const QString s_sSlotShowlinkStatus = QStringLiteral("slotShowlinkStatus");
                inline static const QString s_sSlotStatus = QStringLiteral("slotStatus");
                inline static const QString s_sSlotRfPower = QStringLiteral("slotRfPower");
                // The first of the config keys, which run to "slotTxDeviceId"; those before it are
                // status and the two after are properties.
                inline static const QString s_sSlotInputPad = QStringLiteral("slotInputPad");
                inline static const QString s_sSlotOffset = QStringLiteral("slotOffset");
                inline static const QString s_sSlotPolarity = QStringLiteral("slotPolarity");
                inline static const QString s_sSlotRfOutput = QStringLiteral("slotRfOutput");
                inline static const QString s_sSlotRfPowerMode = QStringLiteral("slotRfPowerMode");
                inline static const QString s_sSlotTxDeviceId = QStringLiteral("slotTxDeviceId");
                inline static const QString s_sSlotTxModel = QStringLiteral("slotTxModel");
                inline static const QString s_sSlotBatteryType = QStringLiteral("slotBatteryType");
            };
        };
    };

    // Builds the device level only. Channels have to be added later by the family, as a virtual
    // call made during this construction would reach the empty lists below and not the family's.
    ReceiverDevice(const QString &family, const QString &deviceId);

    // Element ids of the device's channels, of the antennas and of the transmitter slots of a channel;
    // empty here, each family returns its own fixed ids.
    virtual QStringList GetAllChannels();
    // Takes no channel id, so one list has to serve all channels of the device; the same holds for
    // the slots.
    virtual QStringList GetAllAntennas();
    virtual QStringList GetAllSlots();

    // A new device-level tree of the family, ending with the empty map list "channels".
    static QSharedPointer<DeviceAttributes> GetDefaultDeviceAttributesMap(const QString &family);
    // The channel items along [("channels", channelId)], with the channel's empty map lists "antennas" and
    // "slots"; items and lists that exist already are left as they are.
    static void CreateDefaultChannelAttributesMap(const QString &family, const QString &deviceUuid,
                                                  const QString &deviceId, const QString &channelId,
                                                  QSharedPointer<DeviceAttributes> attributes);
    // The antenna items along [("channels", channelId), ("antennas", antennaId)].
    static void CreateDefaultChannelAntennaAttributesMap(const QString &channelId, const QString &antennaId,
                                                         QSharedPointer<DeviceAttributes> attributes);
    // The slot items along [("channels", channelId), ("slots", slotId)].
    static void CreateDefaultChannelSlotAttributesMap(const QString &channelId, const QString &slotId,
                                                      QSharedPointer<DeviceAttributes> attributes);

protected Q_SLOTS:
    // Clears "connected" and every listed channel's "active", then reports the disconnection.
    void OnDisconnected() override;
};

} // namespace Orvo
