/*
 * Holds the names of a transmitter's attributes and declares the device class that registers them.
 * The nested structs are pure name spaces: their constants are the keys under which the builder
 * adds items to a tree, and code that reads or writes an item later needs the same key. The
 * constructor takes a family and an id, obtains a fresh tree from the static builder and passes it
 * to Device. Whether an item is a property, config, status, command or list, and what type it has,
 * is decided in the builder and not by the constants.
 */
#pragma once

#include "devices/Device.h"

namespace Orvo {

// The common base of the transmitter devices of all families: it contributes the default attribute
// tree of a transmitter, which the families fill from their protocols.
class TransmitterDevice : public Device
{
    Q_OBJECT

public:
    // The nesting follows the tree: Item holds the top-level names, SubItem the names below a
    // version item, and RssiMap the names inside an element of the RSSI list.
    struct Attributes
    {
        // The constants stand in the order in which the builder registers them: properties,
        // configs, statuses, the command, the list. A constant alone creates nothing; a new item
        // also needs its Add call in GetDefaultAttributesMap, or it will be absent from the
        // default tree.
        struct Item
        {
            // Being inline, each constant is one object shared by all files that include this
            // header, and QStringLiteral lays out its text at compile time, so that no heap
            // allocation is needed to create it.
            inline static const QString sIsSecured = QStringLiteral("isSecured");
            inline static const QString sProductId = QStringLiteral("productId");
            inline static const QString sHardwareFeatures = QStringLiteral("hardwareFeatures");
            inline static const QString sRfModemPowerInner = QStringLiteral("rfModemPowerInner");
            inline static const QString sRfModemPowerOuter = QStringLiteral("rfModemPowerOuter");
            inline static const QString sLedEnable = QStringLiteral("ledEnable");
            // Minimum, maximum and step are properties, whereas sFrequency itself is a config. The
            // tree declares no link between them, so registration alone does not hold a frequency
            // to the range.
            inline static const QString sFrequencyMin = QStringLiteral("frequencyMin");
            inline static const QString sFrequencyMax = QStringLiteral("frequencyMax");
            inline static const QString sFrequencyStep = QStringLiteral("frequencyStep");
            inline static const QString sPaPowerCount = QStringLiteral("paPowerCount");
            // The keys count from 1: a zero-based index i belongs to "paPowerLevel" followed by i
            // + 1, so index 0 is "paPowerLevel1" and index 4 is "paPowerLevel5", the last one
            // registered.
            inline static const QString sPaPowerLevel1 = QStringLiteral("paPowerLevel1");
            inline static const QString sPaPowerLevel2 = QStringLiteral("paPowerLevel2");
            inline static const QString sPaPowerLevel3 = QStringLiteral("paPowerLevel3");
            inline static const QString sPaPowerLevel4 = QStringLiteral("paPowerLevel4");
            inline static const QString sPaPowerLevel5 = QStringLiteral("paPowerLevel5");
            // Companding table and low-frequency roll-off each come as a pair: the "Available" key
            // is a property, the "Selected" key a config. Both halves are unsigned integers, not
            // flags.
            inline static const QString sCompandingTableAvailable = QStringLiteral("compandingTableAvailable");
            inline static const QString sBatteryDesignedCapacity = QStringLiteral("batteryDesignedCapacity");
            inline static const QString sUiType = QStringLiteral("uiType");
            // The string of the whole version; its numeric parts are registered below it under the
            // SubItem names. The same holds for sHardwareVersion, but not for
            // sFirmwareSideVersion.
            inline static const QString sFirmwareVersion = QStringLiteral("firmwareVersion");
            inline static const QString sFirmwareSideVersion = QStringLiteral("firmwareSideVersion");
            inline static const QString sHardwareVersion = QStringLiteral("hardwareVersion");
            inline static const QString sLowFreqRolloffAvailable = QStringLiteral("lowFreqRolloffAvailable");
            // The key spells out "status" where the constant has "Stat"; sStatLedBrightness below
            // does the same. Use the constant, since a key typed after the constant's name would
            // not match.
            inline static const QString sStatLedBrightnessSupported = QStringLiteral("statusLedBrightnessSupported");
            inline static const QString sAudioLedsSupported = QStringLiteral("audioLedsSupported");
            inline static const QString sRezizeGatewayId = QStringLiteral("rezizeGatewayId");
            inline static const QString sRezizeGatewayName = QStringLiteral("rezizeGatewayName");
            inline static const QString sTxChannelNo = QStringLiteral("txChannelNo");
            inline static const QString sTxSlotNo = QStringLiteral("txSlotNo");
            inline static const QString sTxTransmissionMode = QStringLiteral("txTransmissionMode");
            // The key is "txModel", not "model", so a lookup by the shorter word does not reach
            // this item.
            inline static const QString sModel = QStringLiteral("txModel");
            inline static const QString sBatteryType = QStringLiteral("batteryType");
            // The configs begin here and run to sHeartbeatLogEnabled.
            inline static const QString sName = QStringLiteral("name");
            inline static const QString sFrequency = QStringLiteral("frequency");
            inline static const QString sSleepWakeInterval = QStringLiteral("sleepWakeInterval");
            inline static const QString sSleepWakeDuration = QStringLiteral("sleepWakeDuration");
            // One word away from sPaPowerLevelSelected, which is a status. Mixing them up compiles
            // without complaint, because both are plain strings.
            inline static const QString sPaPowerSelected = QStringLiteral("paPowerSelected");
            inline static const QString sRfModemChannel = QStringLiteral("rfModemChannel");
            inline static const QString sAudioMicGain = QStringLiteral("audioMicGain");
            inline static const QString sPowerMode = QStringLiteral("powerMode");
            inline static const QString sMuteMode = QStringLiteral("muteMode");
            inline static const QString sGroupMask = QStringLiteral("groupMask");
            inline static const QString sLinkId = QStringLiteral("linkId");
            inline static const QString sDebugFunction = QStringLiteral("debugFunction");
            inline static const QString sCompandingTableSelected = QStringLiteral("compandingTableSelected");
            inline static const QString sLowFreqRolloffSelected = QStringLiteral("lowFreqRolloffSelected");
            inline static const QString sOnOffButtonMode = QStringLiteral("onOffButtonMode");
            // A Boolean, as is sHeartbeatLogEnabled; most of the other mode and enable items are
            // unsigned integers.
            inline static const QString sHeartbeatLedEnabled = QStringLiteral("heartbeatLedEnabled");
            inline static const QString sStatLedBrightness = QStringLiteral("statusLedBrightness");
            inline static const QString sAudioLedsMode = QStringLiteral("audioLedsMode");
            inline static const QString sAuxButtonMode = QStringLiteral("auxButtonMode");
            inline static const QString sPolarity = QStringLiteral("polarity");
            inline static const QString sInputPad = QStringLiteral("inputPad");
            inline static const QString sHeartbeatLogEnabled = QStringLiteral("heartbeatLogEnabled");
            // The statuses begin here and run to sBatteryMinutes.
            inline static const QString sLastRssi = QStringLiteral("lastRssi");
            inline static const QString sBatteryVoltage = QStringLiteral("batteryVoltage");
            inline static const QString sChargeState = QStringLiteral("chargeState");
            // Registered as a number, while sLock is registered as a string; the two keys are
            // independent.
            inline static const QString sStatusLock = QStringLiteral("statusLock");
            inline static const QString sEncryptionEnabled = QStringLiteral("encryptionEnabled");
            inline static const QString sResetCode = QStringLiteral("resetCode");
            inline static const QString sHeartbeatCounter = QStringLiteral("heartbeatCounter");
            inline static const QString sMcuTemperature = QStringLiteral("mcuTemperature");
            inline static const QString sFaultCounter = QStringLiteral("faultCounter");
            inline static const QString sBatteryStateOfCharge = QStringLiteral("batteryStateOfCharge");
            // Signed, unlike sBatteryAveragePower two lines down, which is unsigned and so cannot
            // carry a direction in its sign.
            inline static const QString sBatteryAverageCurrent = QStringLiteral("batteryAverageCurrent");
            inline static const QString sBatteryTemperature = QStringLiteral("batteryTemperature");
            inline static const QString sBatteryAveragePower = QStringLiteral("batteryAveragePower");
            inline static const QString sBatteryFullAvailableCapacity = QStringLiteral("batteryFullAvailableCapacity");
            inline static const QString sBatteryRemainingCapacity = QStringLiteral("batteryRemainingCapacity");
            inline static const QString sLastHeartbeat = QStringLiteral("lastHeartbeat");
            inline static const QString sInMonitorRange = QStringLiteral("inMonitorRange");
            inline static const QString sInControlRange = QStringLiteral("inControlRange");
            // This item and the two after it are registered separately and nothing in the tree
            // ties them together: code that changes one has to set the others itself if they are
            // to stay consistent.
            inline static const QString sMaxRssi = QStringLiteral("maxRssi");
            inline static const QString sMaxRssiGatewayId = QStringLiteral("maxRssiGatewayId");
            inline static const QString sMaxRssiGatewayRfChannel = QStringLiteral("maxRssiGatewayRfChannel");
            inline static const QString sShowlinkStatus = QStringLiteral("showlinkStatus");
            inline static const QString sSlotStatus = QStringLiteral("slotStatus");
            inline static const QString sPaPowerLevelSelected = QStringLiteral("paPowerLevelSelected");
            inline static const QString sLock = QStringLiteral("lock");
            inline static const QString sTalkSwitch = QStringLiteral("talkSwitch");
            inline static const QString sBatteryBars = QStringLiteral("batteryBars");
            inline static const QString sBatteryCycleCount = QStringLiteral("batteryCycleCount");
            inline static const QString sBatteryHealthPercent = QStringLiteral("batteryHealthPercent");
            inline static const QString sBatteryMinutes = QStringLiteral("batteryMinutes");
            // The key of the tree's only command; it has no value type.
            inline static const QString sIdentifyMe = QStringLiteral("identifyMe");
            // The key of the tree's only map list, whose elements use the RssiMap names.
            inline static const QString sRssiList = QStringLiteral("rssiList");
            // These names repeat under each parent: "major" exists below both "firmwareVersion"
            // and "hardwareVersion", so a part is identified only together with its parent's key.
            struct SubItem
            {
                inline static const QString sMajor = QStringLiteral("major");
                inline static const QString sMinor = QStringLiteral("minor");
                inline static const QString sRevision = QStringLiteral("revision");
            };

            // Element items of "rssiList".
            struct RssiMap
            {
                // The builder registers none of these three names, so the default tree gives them
                // no type; code that fills the list and code that reads it have to agree on the
                // types.
                inline static const QString sRssi = QStringLiteral("rssi");
                inline static const QString sTimestamp = QStringLiteral("timestamp");
                inline static const QString sRfChannel = QStringLiteral("rfChannel");
            };
        };
    };

    // Each construction builds a tree of its own for Device, so the family's items are already
    // registered when the body of a derived constructor runs and can be filled or extended there.
    TransmitterDevice(const QString &family, const QString &id);

    // A new, independent transmitter tree of the family; every call builds another.
    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &family);
};

} // namespace Orvo
