import QtQuick
import QtTest
import Sonavik

// The transmitter and receiver sides of a channel: status precedence, display texts and their
// parsing, the guarded requests and the sorted models over the stores' rows.
TestCase {
    name: "TransmittersAndReceiverChannels"

    // Attribute maps as the stores' rows hold them: a plain value becomes a status item's "value",
    // a map is taken as it is.
    function attributes(values) {
        const maps = {}
        for (const key in values) {
            const value = values[key]
            maps[key] = (value !== null && typeof value === "object" && !Array.isArray(value))
                    ? value : { attributeType: "status", value: value }
        }
        return maps
    }

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
        compare(Stores.transmitter.attributes.linkId.value, linkId)
    }

    function init() {
        ActionRecorder.clear()
    }

    function test_status_data() {
        return [
            { tag: "out of range", tx: { inMonitorRange: false, inControlRange: false, powerMode: 1 },
              text: "Out of range", color: "#808080" },
            { tag: "missing range", tx: { powerMode: 1 }, text: "Out of range", color: "#808080" },
            { tag: "unauthorized", tx: { inControlRange: true, linkId: 5, powerMode: 1 },
              text: "Unauthorized", color: "#DD3131" },
            { tag: "unauthorized out of range", tx: { inMonitorRange: false, inControlRange: false, linkId: 5 },
              text: "Out of range", color: "#808080" },
            { tag: "same link id", tx: { inControlRange: true, linkId: 7, powerMode: 1 },
              text: "UHF on", color: "#00AFEF" },
            { tag: "not linked, off", tx: { inControlRange: true, linkId: 0, powerMode: 0 },
              text: "Standby", color: "#FFFFFF" },
            { tag: "requested on, reported off", tx: { inControlRange: true, linkId: 0,
              powerMode: { attributeType: "config", value: 0, requestedValue: 1 } },
              text: "Standby", color: "#FFFFFF" },
            { tag: "monitor only, on", tx: { inMonitorRange: true, powerMode: 1 }, text: "UHF on", color: "#00AFEF" },
            { tag: "rezize in monitor range", tx: { family: "rezizeTransmitter", inMonitorRange: true, powerMode: 0 },
              text: "UHF on", color: "#00AFEF" },
            { tag: "power text 1", tx: { inControlRange: true, powerMode: "1" }, text: "Standby", color: "#FFFFFF" }
        ]
    }

    function test_status(data) {
        setSessionLinkId(7)
        const tx = attributes(data.tx)
        compare(Transmitters.getStatusText(tx), data.text)
        compare(String(Transmitters.getStatusColor(tx)).toUpperCase(), data.color)
    }

    function test_identifyEnabled_data() {
        return [
            { tag: "in range, no link id", tx: { inControlRange: true }, enabled: true },
            { tag: "in range, unlinked", tx: { inControlRange: true, linkId: 0 }, enabled: true },
            { tag: "in range, same link id", tx: { inControlRange: true, linkId: 7 }, enabled: true },
            { tag: "in range, other link id", tx: { inControlRange: true, linkId: 5 }, enabled: false },
            { tag: "monitor range only", tx: { inMonitorRange: true, inControlRange: false }, enabled: false },
            { tag: "nothing", tx: undefined, enabled: false }
        ]
    }

    function test_identifyEnabled(data) {
        setSessionLinkId(7)
        compare(Transmitters.isIdentifyMeEnabled(data.tx === undefined ? undefined : attributes(data.tx)),
                data.enabled)
    }

    // Without a session link id every transmitter counts as matching.
    function test_noSessionLinkId() {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", null)
        verify(Transmitters.hasSessionLinkIdMatch(attributes({ linkId: 5 })))
        setSessionLinkId(7)
        verify(!Transmitters.hasSessionLinkIdMatch(attributes({ linkId: 5 })))
        verify(Transmitters.hasSessionLinkIdMatch(attributes({ linkId: 7 })))
        verify(Transmitters.hasSessionLinkIdMatch(attributes({})))
    }

    function test_rezizeDisplayText_data() {
        return [
            { tag: "all", pieces: ["gw1", "2", "3"], text: "gw1:2:3" },
            { tag: "missing channel", pieces: ["gw1", "", "3"], text: "gw13" },
            { tag: "none", pieces: ["", "", ""], text: "" },
            { tag: "undefined", pieces: [undefined, undefined, "3"], text: "3" }
        ]
    }

    function test_rezizeDisplayText(data) {
        compare(Transmitters.formatRezizeGatewayChannelDisplayText(data.pieces[0], data.pieces[1], data.pieces[2]),
                data.text)
    }

    function test_transmitterTexts() {
        const zelt = attributes({ id: "1001", family: "zeltTransmitter", name: "Vox" })
        const rezize = attributes({ id: "r1", family: "rezizeTransmitter", name: "Gtr",
                                    rezizeGatewayName: "AD4D", txChannelNo: 2, txSlotNo: 1 })
        compare(Transmitters.getDisplayText(zelt), "1001")
        compare(Transmitters.getDisplayText(rezize), "Gtr")
        compare(Transmitters.getRezizeDisplayIdText(rezize), "AD4D:2:1")
        verify(Transmitters.isRezizeFromAttributes(rezize))
        verify(!Transmitters.isRezizeFromAttributes(zelt))
        verify(Transmitters.isRezizeFromLiveData({ deviceAttributes: rezize }))
        compare(Transmitters.getDisplayTextFromChannel(attributes({ txId: { attributeType: "config", value: "1002" } })),
                "1002")
        compare(Transmitters.getDisplayTextFromLiveData({ deviceAttributes: attributes({}) }), "")
        verify(Transmitters.isRezizeShowLinkEnabledFromAttributes(attributes({ slotStatus: "LINKED.ACTIVE" })))
    }

    function test_transmitterRequests() {
        verify(Transmitters.validateInputText("ch-1", "1003"))
        compare(ActionRecorder.count, 1)
        compare(ActionRecorder.typeAt(0), "ChannelConfigSetRequest")
        compare(ActionRecorder.messageAt(0).szUuid, "ch-1")
        compare(ActionRecorder.messageAt(0).szItem, "txId")
        compare(ActionRecorder.messageAt(0).value, "1003")

        ActionRecorder.clear()
        ignoreWarning(/Invalid transmitter id format: undefined/)
        verify(!Transmitters.validateInputText("ch-1", undefined))
        compare(ActionRecorder.count, 0)

        Transmitters.identifyMe(attributes({ id: "1001", family: "zeltTransmitter" }))
        compare(ActionRecorder.count, 1)
        compare(ActionRecorder.typeAt(0), "SendDeviceCommandRequest")
        compare(ActionRecorder.messageAt(0).szDeviceId, "1001")
        compare(ActionRecorder.messageAt(0).szCommandKey, "identifyMe")

        // A live-data object sends through its own guarded request.
        const sent = []
        const liveData = {
            deviceAttributes: attributes({}),
            sendCommandRequest: function (command, payload) { sent.push(command) }
        }
        ActionRecorder.clear()
        Transmitters.identifyMe(liveData)
        compare(sent, ["identifyMe"])
        compare(ActionRecorder.count, 0)
    }

    function test_receiverDisplayText_data() {
        return [
            { tag: "both", device: "rx1", channel: "2", text: "rx1:2", parts: ["rx1", "2"] },
            { tag: "none", device: "", channel: "", text: "", parts: ["", ""] },
            { tag: "device only", device: "rx1", channel: "", text: "rx1", parts: null },
            { tag: "number channel", device: "rx1", channel: 3, text: "rx1:3", parts: ["rx1", "3"] }
        ]
    }

    function test_receiverDisplayText(data) {
        const text = ReceiverChannels.formatDisplayText(data.device, data.channel)
        compare(text, data.text)
        if (data.parts === null)
            ignoreWarning(/Cannot parse receiver id display text/)
        compare(ReceiverChannels.parseDisplayText(text), data.parts)
    }

    function test_receiverRequests() {
        verify(ReceiverChannels.validateInputText("ch-1", "rx1:2"))
        compare(ActionRecorder.types(), ["ChannelConfigSetRequest", "ChannelConfigSetRequest"])
        compare(ActionRecorder.messageAt(0).szItem, "rxId")
        compare(ActionRecorder.messageAt(0).value, "rx1")
        compare(ActionRecorder.messageAt(1).szItem, "rxChannelNumber")
        compare(ActionRecorder.messageAt(1).value, "2")

        // Typing nothing clears the channel's receiver.
        ActionRecorder.clear()
        verify(ReceiverChannels.validateInputText("ch-1", ""))
        compare(ActionRecorder.count, 2)
        compare(ActionRecorder.messageAt(0).value, "")
        compare(ActionRecorder.messageAt(1).value, "")

        ActionRecorder.clear()
        ignoreWarning(/Cannot parse receiver id display text/)
        ignoreWarning(/Invalid receiver id format: a:b:c/)
        verify(!ReceiverChannels.validateInputText("ch-1", "a:b:c"))
        compare(ActionRecorder.count, 0)

        ReceiverChannels.identifyMe(attributes({ family: "rezizeReceiver", deviceUuid: "rx-unit", id: "2" }))
        compare(ActionRecorder.count, 1)
        const message = ActionRecorder.messageAt(0)
        compare(ActionRecorder.typeAt(0), "SetDeviceConfigRequest")
        compare(message.szDeviceId, "rx-unit")
        compare(message.nestedItems.channels, "2")
        compare(message.szItemKey, "flash")
        compare(message.value, "ON")

        verify(ReceiverChannels.isIdentifyMeEnabled(attributes({ active: true })))
        verify(!ReceiverChannels.isIdentifyMeEnabled(attributes({})))
        verify(!ReceiverChannels.isIdentifyMeEnabled(undefined))
    }

    // The connected transmitters in numeric order of their ids; the active receiver channels.
    function test_models() {
        const ids = ["10", "2", "1001", "ch10", "ch2"]
        for (let i = 0; i < ids.length; ++i)
            verify(StoreRows.setTransmitter(ids[i], { id: ids[i], name: "tx" + ids[i] }))
        tryCompare(Transmitters.model, "count", ids.length)
        const ordered = []
        for (let j = 0; j < Transmitters.model.count; ++j)
            ordered.push(Transmitters.model.get(j).modelUuid)
        compare(ordered, ["2", "10", "1001", "ch2", "ch10"])
        for (let k = 0; k < ids.length; ++k)
            StoreRows.removeTransmitter(ids[k])

        verify(StoreRows.setReceiverChannel("rx-b", "1", { deviceId: { value: "B" }, active: true }))
        verify(StoreRows.setReceiverChannel("rx-a", "2", { deviceId: { value: "A" }, active: true }))
        verify(StoreRows.setReceiverChannel("rx-a", "1", { deviceId: { value: "A" }, active: false }))
        tryCompare(ReceiverChannels.model, "count", 2)
        verify(StoreRows.setReceiverChannel("rx-a", "1", { active: true }))
        tryCompare(ReceiverChannels.model, "count", 3)
        const channels = []
        for (let m = 0; m < ReceiverChannels.model.count; ++m) {
            const row = ReceiverChannels.model.get(m)
            channels.push(row.deviceId.value + ":" + row.id.value)
        }
        compare(channels, ["A:1", "A:2", "B:1"])
        verify(StoreRows.setReceiverChannel("rx-a", "2", { active: false }))
        tryCompare(ReceiverChannels.model, "count", 2)
        StoreRows.removeReceiverUnit("rx-a")
        StoreRows.removeReceiverUnit("rx-b")
    }
}
