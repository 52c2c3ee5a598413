import QtQuick
import QtTest
import Sonavik

// The device vocabulary: tables whose positions are their values, the group and channel arithmetic,
// the frequency conversions and the request functions, each of which ends in exactly one action.
TestCase {
    name: "Devices"

    function test_lookupPositionIsValue_data() {
        return [
            { tag: "powerModeLookup", lookup: Devices.tx.powerModeLookup, field: "mode" },
            { tag: "muteModeLookup", lookup: Devices.tx.muteModeLookup, field: "mode" },
            { tag: "compandingModesLookup", lookup: Devices.tx.compandingModesLookup, field: "mode" },
            { tag: "lowFreqRolloffModesLookup", lookup: Devices.tx.lowFreqRolloffModesLookup, field: "mode" }
        ]
    }

    function test_lookupPositionIsValue(data) {
        for (let i = 0; i < data.lookup.length; ++i)
            compare(data.lookup[i][data.field], i, data.tag + " " + i)
    }

    function test_tables_data() {
        return [
            { tag: "productIds", lookup: Devices.tx.productIdLookup,
              displays: ["HV-310", "HV-320", "HV-M16", "HV-B14", "HV-KV70"] },
            { tag: "zeltChannels", lookup: Devices.zeltChannelLookup,
              displays: ["11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26"] },
            { tag: "zeltGroups", lookup: Devices.zeltGroupLookup,
              displays: ["None", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"] },
            { tag: "powerModes", lookup: Devices.tx.powerModeLookup, displays: ["STBY", "ON", "STG", "RESET"] },
            { tag: "settable", lookup: Devices.tx.powerModeSettableLookup, displays: ["STBY", "ON", "STG"] },
            { tag: "rezizeSettable", lookup: Devices.tx.rezizePowerModeSettableLookup, displays: ["RF MUTE", "ON"] },
            { tag: "refMicAux", lookup: Devices.tx.refMicAuxButtonModesLookup,
              displays: ["Disabled", "Mute Standard", "Mute Reversed", "Talkback Standard", "Talkback Reversed"] },
            { tag: "pushMicAux", lookup: Devices.tx.pushMicAuxButtonModesLookup,
              displays: ["Disabled", "Push-to-Mute", "Push-to-Talk", "Push-to-Change", "Talkback Momentary",
                         "Talkback Latched"] },
            { tag: "audioLeds", lookup: Devices.tx.audiLedsModesLookup,
              displays: ["Disabled", "Enabled", "Mute Only", "Live Only"] },
            { tag: "rezizePaPower", lookup: Devices.tx.rezizePaPowerSelectedModesLookup,
              displays: ["Low", "Normal", "High"] },
            { tag: "rezizeInputPad", lookup: Devices.tx.rezizeInputPadModesLookup, displays: ["OFF", "ON"] }
        ]
    }

    function test_tables(data) {
        compare(data.lookup.map(function (record) { return record.display }), data.displays)
    }

    function test_tableValues() {
        compare(Devices.tx.refMicAuxButtonModesLookup.map(function (r) { return r.mode }), [0, 1, 2, 4, 5])
        compare(Devices.tx.pushMicAuxButtonModesLookup.map(function (r) { return r.mode }), [0, 1, 2, 3, 4, 6])
        compare(Devices.tx.powerModeSettableLookup.map(function (r) { return r.toolTip }),
                ["UHF off", "UHF on", "Unit is off"])
        compare(Devices.tx.rezizePowerModeSettableLookup.map(function (r) { return r.mode }), [0, 1])
        compare(Devices.tx.rezizeInputPadModes.on.mode, -12)
        compare(Devices.tx.compandingModesLookup[6].display, 7)
        compare(typeof Devices.tx.compandingModesLookup[6].display, "number")
        compare(Devices.tx.heartbeatLedEnabledModesLookup[1].mode, true)
        compare(Devices.tx.rezizePaPowerSelectedModesLookup[0].mode, 1)
        compare(Devices.tx.groupAddressMin, 65280)
        compare(Devices.tx.groupAddressMax, 65295)
        compare(Devices.tx.broadcastAddress, 65535)
        compare(Devices.tx.deviceIdKey, "id")
        compare(Devices.tx.groupKey, "groupMask")
        compare(Devices.tx.cntrlChnlKey, "rfModemChannel")
        compare(Devices.tx.statLedBrightnessKey, "statusLedBrightness")
        compare(Devices.tx.rssiMap.rssiKey, "rssi")
        compare(Devices.gateway.rfChannelKey, "rfChannel")
        compare(Devices.rx.channel.nameKey, "channelName")
        compare(Devices.rx.channel.antenna.rssiLedBitmapKey, "rssiLedBitmap")
        compare(Devices.connectionType.tcp, "tcp")
    }

    function test_functions_data() {
        return [
            { tag: "groups of 0", fn: "extractZeltGroups", arg: 0, result: [0] },
            { tag: "groups of 1", fn: "extractZeltGroups", arg: 1, result: [1] },
            { tag: "groups of 0x8001", fn: "extractZeltGroups", arg: 0x8001, result: [1, 16] },
            { tag: "groups of 0x10000", fn: "extractZeltGroups", arg: 0x10000, result: [0] },
            { tag: "groups of 0x1fffe", fn: "extractZeltGroups", arg: 0x1fffe,
              result: [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16] },
            { tag: "groups of undefined", fn: "extractZeltGroups", arg: undefined, result: undefined },
            { tag: "mask of 1", fn: "createZeltGroup", arg: 1, result: 1 },
            { tag: "mask of 16", fn: "createZeltGroup", arg: 16, result: 0x8000 },
            { tag: "mask of 0", fn: "createZeltGroup", arg: 0, result: 0 },
            { tag: "mask of 17", fn: "createZeltGroup", arg: 17, result: 0 },
            { tag: "mask of -1", fn: "createZeltGroup", arg: -1, result: 0 },
            { tag: "mask of null", fn: "createZeltGroup", arg: null, result: 0 },
            { tag: "address of 1", fn: "getZeltGroupAddress", arg: 1, result: 65280 },
            { tag: "address of 16", fn: "getZeltGroupAddress", arg: 16, result: 65295 },
            { tag: "address of 0", fn: "getZeltGroupAddress", arg: 0, result: undefined },
            { tag: "address of 17", fn: "getZeltGroupAddress", arg: 17, result: undefined },
            { tag: "power 0", fn: "getPowerModeDisplay", arg: 0, result: "STBY" },
            { tag: "power 3", fn: "getPowerModeDisplay", arg: 3, result: "RESET" },
            { tag: "power 4", fn: "getPowerModeDisplay", arg: 4, result: undefined },
            { tag: "power -1", fn: "getPowerModeDisplay", arg: -1, result: undefined },
            { tag: "power text", fn: "getPowerModeDisplay", arg: "1", result: undefined },
            { tag: "mute 0", fn: "getMuteModeDisplay", arg: 0, result: "LIVE" },
            { tag: "mute 1", fn: "getMuteModeDisplay", arg: 1, result: "MUTE" },
            { tag: "mute 2", fn: "getMuteModeDisplay", arg: 2, result: undefined },
            { tag: "uhf 1", fn: "isUhfOn", arg: 1, result: true },
            { tag: "uhf text 1", fn: "isUhfOn", arg: "1", result: false },
            { tag: "uhf undefined", fn: "isUhfOn", arg: undefined, result: false },
            { tag: "live 0", fn: "isAudioLive", arg: 0, result: true },
            { tag: "live null", fn: "isAudioLive", arg: null, result: false },
            { tag: "live false", fn: "isAudioLive", arg: false, result: false },
            { tag: "showlink inactive", fn: "isRezizeShowLinkEnabled", arg: "LINKED.INACTIVE", result: true },
            { tag: "showlink active", fn: "isRezizeShowLinkEnabled", arg: "LINKED.ACTIVE", result: true },
            { tag: "showlink standard", fn: "isRezizeShowLinkEnabled", arg: "STANDARD", result: false },
            { tag: "showlink undefined", fn: "isRezizeShowLinkEnabled", arg: undefined, result: false }
        ]
    }

    function test_functions(data) {
        compare(Devices.tx[data.fn](data.arg), data.result)
    }

    function test_channelDisplay_data() {
        return [
            { tag: "0", channel: 0, display: "11" },
            { tag: "15", channel: 15, display: "26" },
            { tag: "16", channel: 16, display: undefined },
            { tag: "-1", channel: -1, display: undefined },
            { tag: "null", channel: null, display: undefined },
            { tag: "1.5", channel: 1.5, display: undefined }
        ]
    }

    function test_channelDisplay(data) {
        compare(Devices.getZeltChannelDisplay(data.channel), data.display)
    }

    function test_frequencyConversion() {
        compare(Devices.convertKHzToMHz(0), 0)
        compare(Devices.convertKHzToMHz(512002), 512.002)
        compare(Devices.convertKHzToMHz(null), undefined)
        compare(Devices.convertKHzToMHz(undefined), undefined)
        compare(Devices.convertMHzToKHz(undefined), undefined)
        compare(Devices.convertMHzToKHz(0), 0)
    }

    // Device frequencies are whole kHz: every three-decimal MHz value converts to the integer the
    // device reports back, also those whose plain product is not whole (512.002 * 1000 is
    // 512001.99999999994).
    function test_frequencyRequestsAreWholeKHz_data() {
        return [
            { tag: "512.002", mhz: 512.002, khz: 512002 },
            { tag: "470.15", mhz: 470.15, khz: 470150 },
            { tag: "470.025", mhz: 470.025, khz: 470025 },
            { tag: "608.999", mhz: 608.999, khz: 608999 },
            { tag: "959.999", mhz: 959.999, khz: 959999 }
        ]
    }

    function test_frequencyRequestsAreWholeKHz(data) {
        const khz = Devices.convertMHzToKHz(data.mhz)
        compare(khz, data.khz)
        verify(Number.isInteger(khz))
    }

    function test_everyThreeDecimalValueConvertsWhole() {
        let unrounded = 0
        for (let khz = 470000; khz <= 960000; khz += 7) {
            const mhz = khz / 1000
            if (mhz * 1000 !== khz)
                ++unrounded
            compare(Devices.convertMHzToKHz(mhz), khz)
        }
        // The plain product really is off for some of them.
        verify(unrounded > 0)
    }

    function test_requests() {
        ActionRecorder.clear()
        Devices.setConfigRequest(Devices.tx.zeltTransmitterFamily, "1001", Devices.tx.powerModeKey, 1)
        compare(ActionRecorder.count, 1)
        compare(ActionRecorder.typeAt(0), "SetDeviceConfigRequest")
        let message = ActionRecorder.messageAt(0)
        compare(message.szFamily, "zeltTransmitter")
        compare(message.szDeviceId, "1001")
        compare(message.szItemKey, "powerMode")
        compare(message.value, 1)
        compare(Object.keys(message.nestedItems).length, 0)

        ActionRecorder.clear()
        Devices.sendCommandRequest(Devices.tx.zeltTransmitterFamily, "1001", Devices.tx.identifyMe, {})
        compare(ActionRecorder.count, 1)
        message = ActionRecorder.messageAt(0)
        compare(ActionRecorder.typeAt(0), "SendDeviceCommandRequest")
        compare(message.szCommandKey, "identifyMe")
        compare(Object.keys(message.payload).length, 0)

        // A group address travels as the decimal text of the number.
        ActionRecorder.clear()
        Devices.setConfigRequest(Devices.tx.zeltTransmitterFamily, Devices.tx.getZeltGroupAddress(1),
                                 Devices.tx.stopBroadcastKey, undefined)
        compare(ActionRecorder.count, 1)
        message = ActionRecorder.messageAt(0)
        compare(message.szDeviceId, "65280")
        compare(typeof message.szDeviceId, "string")
        compare(message.value, undefined)

        ActionRecorder.clear()
        Devices.setNestedConfigRequest("rezizeReceiver", "rx-1", { channels: "2", screen: "s" },
                                       Devices.rx.channel.nameKey, "Vox")
        compare(ActionRecorder.count, 1)
        message = ActionRecorder.messageAt(0)
        compare(message.nestedItems.channels, "2")
        compare(message.nestedItems.screen, "s")
        compare(message.szItemKey, "channelName")

        ActionRecorder.clear()
        Devices.sendNestedCommandRequest("rezizeReceiver", "rx-1", { channels: "1" }, "flash", {})
        compare(ActionRecorder.count, 1)
        compare(ActionRecorder.messageAt(0).nestedItems.channels, "1")
        ActionRecorder.clear()
    }
}
