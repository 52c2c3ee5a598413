pragma Singleton
import QtQuick
import OrvoShared

// The device vocabulary of the views: the keys under which the device attribute trees publish their
// items, the value tables that name their values, a few constants and the request functions that
// are the views' only road to device settings and commands.
//
// Every member gets its value once, when the engine makes the singleton, and never changes. The
// lookups are the combo-box models of their tables; where a view indexes a lookup by a value, the
// position of each record is its value. Nothing here keeps device data or state.
//
// The attribute keys are texts held as `var` properties: live bindings read them on every device
// update, and a `string` property makes a new JS string on each read (work for the garbage
// collector), where a `var` property hands out the one it holds.
QtObject {
    id: devices

    // The connector protocols, as a device's connector and a gateway's "connectorProtocol" name them.
    component ConnectionTypes: QtObject {
        readonly property string usb: "usb"
        readonly property string tcp: "tcp"
        readonly property string udp: "udp"
    }

    // Keys of one element of a transmitter's per-gateway RSSI list.
    component RssiMap: QtObject {
        readonly property var rssiKey: "rssi"
        readonly property var timestampKey: "timestamp"
    }

    component TransmitterMembers: QtObject {
        // Families.
        readonly property string zeltTransmitterFamily: "zeltTransmitter"
        readonly property string rezizeTransmitterFamily: "rezizeTransmitter"

        // Constants.
        readonly property int broadcastAddress: 0xFFFF
        readonly property int zeltGroupCount: 16
        readonly property int groupAddressMin: getZeltGroupAddress(1)
        readonly property int groupAddressMax: getZeltGroupAddress(zeltGroupCount)
        readonly property int unknownSocValue: 255
        readonly property int linkIdUnsecured: 0
        readonly property int rssiFullBars: -55
        readonly property int rssiNoBars: -95
        readonly property int rezizeRssiFullBars: 5
        readonly property int rezizeRssiNoBars: 0
        readonly property int outOfZeltRangeTimeoutMs: 10000

        // Property items.
        readonly property var deviceIdKey: "id"
        readonly property var isSecuredKey: "isSecured"
        readonly property var productIdKey: "productId"
        readonly property var paPowerCountKey: "paPowerCount"
        readonly property string paPowerLevel1Key: "paPowerLevel1"
        readonly property string paPowerLevel2Key: "paPowerLevel2"
        readonly property string paPowerLevel3Key: "paPowerLevel3"
        readonly property string paPowerLevel4Key: "paPowerLevel4"
        readonly property string paPowerLevel5Key: "paPowerLevel5"
        readonly property var compandingTableAvailableKey: "compandingTableAvailable"
        readonly property var firmwareKey: "firmwareVersion"
        readonly property var firmwareSideKey: "firmwareSideVersion"
        readonly property var hardwareKey: "hardwareVersion"
        readonly property var uiTypeKey: "uiType"
        readonly property var lowFreqRolloffAvailableKey: "lowFreqRolloffAvailable"
        readonly property var statLedBrightnessSupportedKey: "statusLedBrightnessSupported"
        readonly property var audioLedsSupportedKey: "audioLedsSupported"
        readonly property var rezizeGatewayIdKey: "rezizeGatewayId"
        readonly property var rezizeGatewayNameKey: "rezizeGatewayName"
        readonly property var txChannelNoKey: "txChannelNo"
        readonly property var txSlotNoKey: "txSlotNo"
        readonly property var txTransmissionModeKey: "txTransmissionMode"
        readonly property var modelKey: "txModel"
        readonly property var batteryTypeKey: "batteryType"

        // Config items.
        readonly property var nameKey: "name"
        readonly property var paPowerSelectedKey: "paPowerSelected"
        readonly property var freqKey: "frequency"
        readonly property var cntrlChnlKey: "rfModemChannel"
        readonly property var groupKey: "groupMask"
        readonly property var micGainKey: "audioMicGain"
        readonly property var powerModeKey: "powerMode"
        readonly property var muteModeKey: "muteMode"
        readonly property var linkIdKey: "linkId"
        readonly property var compandingTableSelectedKey: "compandingTableSelected"
        readonly property var lowFreqRolloffSelectedKey: "lowFreqRolloffSelected"
        readonly property var onOffButtonModeKey: "onOffButtonMode"
        readonly property var heartbeatLedEnabledKey: "heartbeatLedEnabled"
        readonly property var statLedBrightnessKey: "statusLedBrightness"
        readonly property var audioLedsModeKey: "audioLedsMode"
        readonly property var auxButtonModeKey: "auxButtonMode"
        readonly property var polarityKey: "polarity"
        readonly property var inputPadKey: "inputPad"
        readonly property var heartbeatLogEnabledKey: "heartbeatLogEnabled"

        // Status items.
        readonly property var batteryVoltageKey: "batteryVoltage"
        readonly property var chargeStateKey: "chargeState"
        readonly property var encryptionEnabledKey: "encryptionEnabled"
        readonly property var heartbeatCntKey: "heartbeatCounter"
        readonly property var mcuTemperatureKey: "mcuTemperature"
        readonly property var batterySocKey: "batteryStateOfCharge"
        readonly property var batteryTemperatureKey: "batteryTemperature"
        readonly property var lastHeartbeatKey: "lastHeartbeat"
        readonly property var inMonitorRangeKey: "inMonitorRange"
        readonly property var inControlRangeKey: "inControlRange"
        readonly property var maxRssiKey: "maxRssi"
        readonly property var maxRssiGatewayIdKey: "maxRssiGatewayId"
        readonly property var showlinkStatusKey: "showlinkStatus"
        readonly property var slotStatusKey: "slotStatus"
        readonly property var paPowerLevelSelectedKey: "paPowerLevelSelected"
        readonly property var lockKey: "lock"
        readonly property var talkSwitchKey: "talkSwitch"
        readonly property var batteryBarsKey: "batteryBars"
        readonly property var batteryCycleCountKey: "batteryCycleCount"
        readonly property var batteryHealthPercentKey: "batteryHealthPercent"
        readonly property var batteryMinutesKey: "batteryMinutes"

        // Other keys: the command item, the RSSI list, the stop-broadcast item of a group or
        // broadcast request (no attribute of the tree) and the selection role of the store's rows.
        readonly property var identifyMeKey: "identifyMe"
        readonly property string identifyMe: "identifyMe"
        readonly property var rssiListKey: "rssiList"
        readonly property RssiMap rssiMap: RssiMap {}
        readonly property var stopBroadcastKey: "stopBroadcast"
        readonly property var rowSelectedKey: "rowSelected"

        // Value tables of the maker's transmitters.
        readonly property var powerModes: ({
            standby: { mode: 0, display: "STBY" },
            rfMute: { mode: 0, display: "RF MUTE" },
            on: { mode: 1, display: "ON" },
            storage: { mode: 2, display: "STG" },
            reset: { mode: 3, display: "RESET" },
            lowBattStorage: { mode: 4, display: "STG-LB" }
        })
        readonly property var muteModes: ({
            live: { mode: 0, display: "LIVE" },
            mute: { mode: 1, display: "MUTE" }
        })
        readonly property var chargeState: ({
            unplugged: { state: 0 },
            charging: { state: 1 },
            charged: { state: 2 },
            failed: { state: 3 }
        })
        readonly property var productIds: ({
            hv310: { id: 0, display: "HV-310" },
            hv320: { id: 1, display: "HV-320" },
            hvm16: { id: 2, display: "HV-M16" },
            hvb14: { id: 3, display: "HV-B14" },
            hvkv70: { id: 4, display: "HV-KV70" }
        })
        readonly property var compandingModes: ({
            orvo1: { mode: 0, display: 1 },
            orvo2: { mode: 1, display: 2 },
            lectro: { mode: 2, display: 3 },
            shure: { mode: 3, display: 4 },
            sennheiser: { mode: 4, display: 5 },
            sennheiserHdx: { mode: 5, display: 6 },
            wisycomEns: { mode: 6, display: 7 }
        })
        readonly property var lowFreqRolloffModes: ({
            normal: { mode: 0, display: "80Hz" },
            low: { mode: 1, display: "OFF" }
        })
        readonly property var uiTypes: ({
            unknown: { id: 0 },
            basic: { id: 1 },
            refMic: { id: 2 },
            pushMic: { id: 3 }
        })
        readonly property var onOffButtonModes: ({
            disabled: { mode: 0, display: "Disabled" },
            pressAndHold: { mode: 1, display: "Enabled" }
        })
        readonly property var heartbeatLedEnabledModes: ({
            disabled: { mode: false, display: "Disabled" },
            enabled: { mode: true, display: "Enabled" }
        })
        readonly property var statLedBrightnessModes: ({
            dim: { mode: 0, display: "Dim" },
            bright: { mode: 1, display: "Bright" }
        })
        readonly property var audiLedsModes: ({
            disabled: { mode: 0, display: "Disabled" },
            enabled: { mode: 1, display: "Enabled" },
            muteOnly: { mode: 2, display: "Mute Only" },
            liveOnly: { mode: 3, display: "Live Only" }
        })
        readonly property var refMicAuxButtonModes: ({
            disabled: { mode: 0, display: "Disabled" },
            muteStandard: { mode: 1, display: "Mute Standard" },
            muteReversed: { mode: 2, display: "Mute Reversed" },
            talkbackStandard: { mode: 4, display: "Talkback Standard" },
            talkbackReversed: { mode: 5, display: "Talkback Reversed" }
        })
        readonly property var pushMicAuxButtonModes: ({
            disabled: { mode: 0, display: "Disabled" },
            pushToMute: { mode: 1, display: "Push-to-Mute" },
            pushToTalk: { mode: 2, display: "Push-to-Talk" },
            pushToChange: { mode: 3, display: "Push-to-Change" },
            talkbackMomentary: { mode: 4, display: "Talkback Momentary" },
            talkbackLatched: { mode: 6, display: "Talkback Latched" }
        })

        // Value tables of the Rezize slot transmitters.
        readonly property var rezizeSlotStatusModes: ({
            empty: { mode: "EMPTY" },
            standard: { mode: "STANDARD" },
            active: { mode: "LINKED.ACTIVE" },
            inActive: { mode: "LINKED.INACTIVE" }
        })
        readonly property var rezizeInputPadModes: ({
            off: { mode: 0, display: "OFF" },
            on: { mode: -12, display: "ON" }
        })
        readonly property var rezizePolarityModes: ({
            positive: { mode: "POSITIVE", display: "Positive" },
            negative: { mode: "NEGATIVE", display: "Negative" }
        })
        readonly property var rezizePaPowerSelectedModes: ({
            low: { mode: 1, display: "Low" },
            normal: { mode: 2, display: "Normal" },
            high: { mode: 3, display: "High" }
        })
        readonly property var rezizeTransmitionMode: ({
            std: { mode: "STANDARD" },
            hd: { mode: "HIGH_DENSITY" }
        })
        readonly property var rezizeTalkSwitchMode: ({
            on: { mode: "ON" },
            off: { mode: "OFF" }
        })

        // Lookups: the records of a table in a fixed order (combo-box models, text role "display",
        // value role "mode"). In powerModeLookup, muteModeLookup and productIdLookup the position
        // of a record is its value; in the companding and low-cut lookups record n is bit n of the
        // transmitter's availability mask.
        readonly property var powerModeLookup: [powerModes.standby, powerModes.on, powerModes.storage, powerModes.reset]
        readonly property var muteModeLookup: [muteModes.live, muteModes.mute]
        readonly property var powerModeSettableLookup: [
            { mode: powerModes.standby.mode, display: powerModes.standby.display, toolTip: "UHF off" },
            { mode: powerModes.on.mode, display: powerModes.on.display, toolTip: "UHF on" },
            { mode: powerModes.storage.mode, display: powerModes.storage.display, toolTip: "Unit is off" }
        ]
        readonly property var productIdLookup: [
            { display: productIds.hv310.display },
            { display: productIds.hv320.display },
            { display: productIds.hvm16.display },
            { display: productIds.hvb14.display },
            { display: productIds.hvkv70.display }
        ]
        readonly property var compandingModesLookup: [
            compandingModes.orvo1, compandingModes.orvo2, compandingModes.lectro, compandingModes.shure,
            compandingModes.sennheiser, compandingModes.sennheiserHdx, compandingModes.wisycomEns
        ]
        readonly property var lowFreqRolloffModesLookup: [lowFreqRolloffModes.normal, lowFreqRolloffModes.low]
        readonly property var onOffButtonModesLookup: [onOffButtonModes.disabled, onOffButtonModes.pressAndHold]
        readonly property var heartbeatLedEnabledModesLookup: [heartbeatLedEnabledModes.disabled,
                                                               heartbeatLedEnabledModes.enabled]
        readonly property var statLedBrightnessModesLookup: [statLedBrightnessModes.dim, statLedBrightnessModes.bright]
        readonly property var audiLedsModesLookup: [audiLedsModes.disabled, audiLedsModes.enabled,
                                                    audiLedsModes.muteOnly, audiLedsModes.liveOnly]
        readonly property var refMicAuxButtonModesLookup: [
            refMicAuxButtonModes.disabled, refMicAuxButtonModes.muteStandard, refMicAuxButtonModes.muteReversed,
            refMicAuxButtonModes.talkbackStandard, refMicAuxButtonModes.talkbackReversed
        ]
        readonly property var pushMicAuxButtonModesLookup: [
            pushMicAuxButtonModes.disabled, pushMicAuxButtonModes.pushToMute, pushMicAuxButtonModes.pushToTalk,
            pushMicAuxButtonModes.pushToChange, pushMicAuxButtonModes.talkbackMomentary,
            pushMicAuxButtonModes.talkbackLatched
        ]
        readonly property var rezizeInputPadModesLookup: [rezizeInputPadModes.off, rezizeInputPadModes.on]
        readonly property var rezizePolarityModesLookup: [rezizePolarityModes.positive, rezizePolarityModes.negative]
        readonly property var rezizePaPowerSelectedModesLookup: [
            rezizePaPowerSelectedModes.low, rezizePaPowerSelectedModes.normal, rezizePaPowerSelectedModes.high
        ]
        readonly property var rezizePowerModeSettableLookup: [
            { mode: powerModes.rfMute.mode, display: powerModes.rfMute.display, toolTip: "UHF off" },
            { mode: powerModes.on.mode, display: powerModes.on.display, toolTip: "UHF on" }
        ]

        // The display text of the lookup's record at the position `value`; undefined for a value
        // that is not a whole number inside the lookup.
        function displayAt(lookup, value) {
            if (!Utils.isValueValid(value) || typeof value !== "number" || !Number.isInteger(value))
                return undefined
            if (value < 0 || value >= lookup.length)
                return undefined
            return lookup[value].display
        }

        // The display text of a power mode: "STBY", "ON", "STG", "RESET"; undefined for any other.
        function getPowerModeDisplay(mode) {
            return displayAt(powerModeLookup, mode)
        }

        // "LIVE" or "MUTE"; undefined for any other mode.
        function getMuteModeDisplay(mode) {
            return displayAt(muteModeLookup, mode)
        }

        // The group numbers (1 to 16, ascending) whose bits the mask sets; [0] when none of the
        // 16 bits is set; undefined without a mask. Bits above bit 15 are ignored.
        function extractZeltGroups(ZeltTxGroup) {
            if (!Utils.isValueValid(ZeltTxGroup))
                return undefined
            const groups = []
            for (let g = 0; g < zeltGroupCount; ++g) {
                if (((ZeltTxGroup >> g) & 1) === 1)
                    groups.push(g + 1)
            }
            if (groups.length === 0)
                groups.push(0)
            return groups
        }

        // The mask of one group (1 to 16); 0 for any other group or none.
        function createZeltGroup(group) {
            if (!Utils.isValueValid(group) || !(group >= 1 && group <= zeltGroupCount))
                return 0
            return 1 << (group - 1)
        }

        // Whether the radio is on: only the number 1.
        function isUhfOn(powerMode) {
            return powerMode === powerModes.on.mode
        }

        // Whether the audio is live: only the number 0.
        function isAudioLive(muteMode) {
            return muteMode === muteModes.live.mode
        }

        // The device id of a group (1 to 16): 0xFF00 + group - 1; undefined for any other group.
        function getZeltGroupAddress(group) {
            if (!Utils.isValueValid(group) || !(group >= 1 && group <= zeltGroupCount))
                return undefined
            return 0xFF00 + group - 1
        }

        // Whether a slot status is one of the linked states, in which the showlink controls apply.
        function isRezizeShowLinkEnabled(showlinkStatus) {
            if (!Utils.isValueValid(showlinkStatus))
                return false
            return showlinkStatus === rezizeSlotStatusModes.active.mode
                    || showlinkStatus === rezizeSlotStatusModes.inActive.mode
        }
    }

    component GatewayMembers: QtObject {
        readonly property var deviceIdKey: "id"
        readonly property var nameKey: "name"
        readonly property var firmwareKey: "firmwareVersion"
        readonly property var rfChannelKey: "rfChannel"
        readonly property var connectorProtocolKey: "connectorProtocol"
        readonly property var ethernetIpAddressKey: "ethernetIpAddress"
    }

    component AntennaMembers: QtObject {
        readonly property var rssiKey: "rssi"
        readonly property var rssiLedBitmapKey: "rssiLedBitmap"
    }

    component ReceiverChannelMembers: QtObject {
        readonly property var idKey: "id"
        readonly property var nameKey: "channelName"
        readonly property var frequencyKey: "frequency"
        readonly property var audioGainKey: "audioGain"
        readonly property var flashKey: "flash"
        readonly property var squelchValueKey: "squelchValue"
        readonly property var squelchValueIndexKey: "squelchValueIndex"
        readonly property var audioMuteKey: "audioMute"
        readonly property var uuidKey: "channelUuid"
        readonly property var numberKey: "channelNumber"
        readonly property var inventoryUuidKey: "inventoryUuid"
        readonly property var deviceIdKey: "deviceId"
        readonly property var deviceUuidKey: "deviceUuid"
        readonly property var squelchAvailableKey: "squelchAvailable"
        readonly property var audioLedBitmapKey: "audioLedBitmap"
        readonly property var audioLevelRmsKey: "audioLevelRms"
        readonly property var antennaStatusKey: "antennaStatus"
        readonly property var channelQualityKey: "channelQuality"
        readonly property var activeKey: "active"
        readonly property var antennaDiversityKey: "antennaDiversity"
        readonly property var commandStatusAfKey: "commandStatusAf"
        readonly property var commandStatusComKey: "commandStatusCom"
        readonly property var peakWarningKey: "peakWarning"
        readonly property var audioOutLvlSwitchKey: "audioOutLvlSwitch"
        readonly property var antennasKey: "antennas"
        readonly property AntennaMembers antenna: AntennaMembers {}
    }

    component ReceiverMembers: QtObject {
        readonly property var flashKey: "flash"
        readonly property var deviceIdKey: "deviceId"
        readonly property var deviceUuidKey: "deviceUuid"
        readonly property var firmwareKey: "firmwareVersion"
        readonly property var deviceModelKey: "deviceModel"
        readonly property var encryptionModeKey: "encryptionMode"
        readonly property var quadversityModeKey: "quadversityMode"
        readonly property var rfBandKey: "rfBand"
        readonly property var transmissionModeKey: "transmissionMode"
        readonly property var lockStatusKey: "lockStatus"
        readonly property var connectedKey: "connected"
        readonly property var inInventoryKey: "inInventory"
        readonly property var channelsKey: "channels"
        readonly property ReceiverChannelMembers channel: ReceiverChannelMembers {}

        readonly property var rezizeFlashStates: ({ on: "ON", off: "OFF" })
        readonly property var rezizeQuadversityMode: ({ on: "ON", off: "OFF" })
        readonly property var antennaIds: ({ a: "A", b: "B" })
    }

    readonly property var familyKey: "family"
    readonly property var idKey: "id"

    // The 2.4 GHz control channels: position = channel index (0 to 15), display = index + 11.
    readonly property var zeltChannelLookup: [
        { display: "11" }, { display: "12" }, { display: "13" }, { display: "14" },
        { display: "15" }, { display: "16" }, { display: "17" }, { display: "18" },
        { display: "19" }, { display: "20" }, { display: "21" }, { display: "22" },
        { display: "23" }, { display: "24" }, { display: "25" }, { display: "26" }
    ]
    // The transmitter groups: position = group number, 0 meaning no group.
    readonly property var zeltGroupLookup: [
        { display: "None" }, { display: "1" }, { display: "2" }, { display: "3" }, { display: "4" },
        { display: "5" }, { display: "6" }, { display: "7" }, { display: "8" }, { display: "9" },
        { display: "10" }, { display: "11" }, { display: "12" }, { display: "13" }, { display: "14" },
        { display: "15" }, { display: "16" }
    ]

    readonly property ConnectionTypes connectionType: ConnectionTypes {}
    readonly property TransmitterMembers tx: TransmitterMembers {}
    readonly property GatewayMembers gateway: GatewayMembers {}
    readonly property ReceiverMembers rx: ReceiverMembers {}

    // The 2.4 GHz channel number ("11" to "26") of a control channel index.
    function getZeltChannelDisplay(rfChannel) {
        return tx.displayAt(zeltChannelLookup, rfChannel)
    }

    function convertKHzToMHz(freqKHz) {
        if (!Utils.isValueValid(freqKHz))
            return undefined
        return freqKHz / 1000
    }

    // Device frequency attributes are whole kHz: the product is rounded to the nearest integer, so
    // that a requested 512.002 MHz is 512002 kHz (not 512001.99999999994) and equals what the
    // device reports back.
    function convertMHzToKHz(freqMHz) {
        if (!Utils.isValueValid(freqMHz))
            return undefined
        return Math.round(freqMHz * 1000)
    }

    // The device id as the actions carry it: group and broadcast addresses arrive as numbers.
    function deviceIdText(deviceId) {
        return Utils.isValueValid(deviceId) ? String(deviceId) : deviceId
    }

    function setConfigRequest(family, deviceId, key, value) {
        setNestedConfigRequest(family, deviceId, ({}), key, value)
    }

    function sendCommandRequest(family, deviceId, command, payload) {
        sendNestedCommandRequest(family, deviceId, ({}), command, payload)
    }

    function setNestedConfigRequest(family, deviceId, nestedItems, key, value) {
        AppActions.SetDeviceConfigRequest(family, deviceIdText(deviceId), nestedItems, key, value)
    }

    function sendNestedCommandRequest(family, deviceId, nestedItems, command, payload) {
        AppActions.SendDeviceCommandRequest(family, deviceIdText(deviceId), nestedItems, command, payload)
    }
}
