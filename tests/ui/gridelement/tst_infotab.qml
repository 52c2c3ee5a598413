import QtQuick
import QtTest
import Components
import OrvoStyle
import Views

// The grid element's information tab over the real stores: the transmitter and receiver lines,
// the control channel, the link button by link state, storage, the receiver channel's name and
// flash, and the way to the RSSI monitor.
TestCase {
    id: testCase
    name: "GridElementInfoTab"
    width: 400
    height: 600
    visible: true
    when: windowShown

    property string channelId: ""

    Component {
        id: channelLiveDataComponent
        UiModelLiveData {
            vault: ChannelStore.channelLiveDataVault
        }
    }
    Component {
        id: txLiveDataComponent
        TxLiveData {
            property var monitorCalls: []
            function loadRssiMonitorWindow() {
                monitorCalls = monitorCalls.concat([uuid])
            }
        }
    }
    Component {
        id: rxLiveDataComponent
        RxChannelLiveData {}
    }
    Component {
        id: tabComponent
        GridElementInfoTab {
            width: 160
            height: 273
        }
    }

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
    }

    function clearAll() {
        AppActions.ClearChannelInventory()
        tryCompare(ChannelStore.channelInventory, "count", 0)
        StoreRows.removeTransmitter("it-1")
        StoreRows.removeReceiverUnit("ir-1")
        setSessionLinkId(0)
    }

    function init() {
        clearAll()
        AppActions.AddChannelToInventory({ name: "Lead", txId: "it-1", rxId: "ir-1", rxChannelNumber: "3" }, [])
        tryCompare(ChannelStore.channelInventory, "count", 1)
        channelId = ChannelStore.channelInventory.get(0).modelUuid
        ActionRecorder.clear()
    }

    function cleanup() {
        clearAll()
    }

    function transmitter(extra) {
        const row = { inControlRange: true, linkId: 0, family: "zeltTransmitter", productId: 1,
                      firmwareVersion: "2.1.0", rfModemChannel: 4, powerMode: 1 }
        for (const key in extra)
            row[key] = extra[key]
        verify(StoreRows.setTransmitter("it-1", row))
    }

    function receiver(row) {
        verify(StoreRows.setReceiverUnit("ir-1", { family: "rezizeReceiver" }))
        verify(StoreRows.setReceiverChannel("ir-1", "3", row))
    }

    function createTab(txId) {
        const tab = createTemporaryObject(tabComponent, testCase, {
            channelLiveData: createTemporaryObject(channelLiveDataComponent, testCase, { uuid: channelId }),
            txLiveData: createTemporaryObject(txLiveDataComponent, testCase, { uuid: txId === undefined ? "it-1" : txId }),
            rxChannelLiveData: createTemporaryObject(rxLiveDataComponent, testCase, { unitUuid: "ir-1", channel: "3" })
        })
        verify(tab)
        waitForRendering(tab)
        ActionRecorder.clear()
        return tab
    }

    function find(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item
    }

    function lineValue(tab, line) {
        return find(find(tab, line), "infoLineValue").text
    }

    function requests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const m = ActionRecorder.messageAt(i)
            if (ActionRecorder.typeAt(i) === "SetDeviceConfigRequest")
                list.push(m.szFamily + " " + m.szDeviceId + " " + JSON.stringify(m.nestedItems) + " "
                          + m.szItemKey + "=" + m.value)
        }
        return list
    }

    // A transmitter that is not connected: "-" lines, disabled controls, the RSSI button enabled.
    function test_noTransmitter_data() {
        return [
            { tag: "not connected", txId: "it-1", monitor: "it-1" },
            { tag: "no transmitter id", txId: "", monitor: "" }
        ]
    }

    function test_noTransmitter(data) {
        const tab = createTab(data.txId)
        compare(lineValue(tab, "seriesLine"), "-")
        compare(lineValue(tab, "firmwareLine"), "-")
        compare(find(tab, "controlChannelBox").displayText, "-")
        compare(find(tab, "controlChannelBox").enabled, false)
        compare(find(tab, "linkButton").enabled, false)
        compare(find(tab, "storageButton").enabled, false)
        const rssi = find(tab, "rssiMonitorButton")
        verify(rssi.enabled)
        compare(rssi.toolTip, "Open RSSI Monitor Window")
        mouseClick(rssi)
        compare(tab.txLiveData.monitorCalls, [data.monitor])
        // The receiver lines come from the channel.
        compare(lineValue(tab, "deviceIdLine"), "ir-1")
        compare(lineValue(tab, "channelNumberLine"), "3")
    }

    function test_transmitterLines_data() {
        return [
            { tag: "HV-320", tx: { productId: 1, firmwareVersion: "2.1.0" }, series: "HV-320", firmware: "2.1.0" },
            { tag: "HV-KV70", tx: { productId: 4 }, series: "HV-KV70", firmware: "2.1.0" },
            { tag: "unknown product", tx: { productId: 5 }, series: "-", firmware: "2.1.0" },
            { tag: "negative product", tx: { productId: -1 }, series: "-", firmware: "2.1.0" }
        ]
    }

    function test_transmitterLines(data) {
        transmitter(data.tx)
        const tab = createTab()
        compare(lineValue(tab, "seriesLine"), data.series)
        compare(lineValue(tab, "firmwareLine"), data.firmware)
    }

    // A Rezize transmitter gets the same lines and controls; what it does not report shows "-".
    function test_rezizeTransmitter() {
        verify(StoreRows.setTransmitter("it-1", { inControlRange: true, family: "rezizeTransmitter",
                                                  firmwareVersion: "1.4" }, "rezizeTransmitter"))
        const tab = createTab()
        compare(lineValue(tab, "seriesLine"), "-")
        compare(lineValue(tab, "firmwareLine"), "1.4")
        compare(find(tab, "controlChannelBox").displayText, "-")
        verify(find(tab, "linkButton").enabled)
        verify(find(tab, "storageButton").enabled)
    }

    // The control channel: channel index 0 to 15 shows "11" to "26"; anything else "-".
    function test_controlChannelDisplay_data() {
        return [
            { tag: "0", channel: 0, text: "11" },
            { tag: "15", channel: 15, text: "26" },
            { tag: "16", channel: 16, text: "-" },
            { tag: "negative", channel: -1, text: "-" }
        ]
    }

    function test_controlChannelDisplay(data) {
        transmitter({ rfModemChannel: data.channel })
        const tab = createTab()
        compare(find(tab, "controlChannelBox").displayText, data.text)
    }

    // Choosing the control channel already set sends nothing; another one is requested.
    function test_controlChannelChoice() {
        transmitter({})
        const tab = createTab()
        const box = find(tab, "controlChannelBox")
        verify(box.enabled)
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        compare(box.currentIndex, 4)
        compare(box.count, 16)
        box.popupList.forceLayout()
        const entry = box.popupList.itemAtIndex(15)
        verify(entry)
        compare(find(entry, "comboItemText").text, "26")
        box.popup.close()
        box.activated(4)
        box.activated(-1)
        compare(requests(), [])
        box.activated(15)
        compare(requests(), ["zeltTransmitter it-1 {} rfModemChannel=15"])
        transmitter({ rfModemChannel: { requestedValue: 15 } })
        tryCompare(box, "enabled", false)
    }

    // The link button by link state: colours, tool tip and what a click sends.
    function test_linkButton_data() {
        return [
            { tag: "not linked", session: 7, linkId: 0, glyph: Style.colors.yellowLEDColor,
              border: Style.colors.brandColor, tip: "Click to link", sent: ["zeltTransmitter it-1 {} linkId=7"] },
            { tag: "linked here", session: 7, linkId: 7, glyph: Style.colors.greenLEDColor,
              border: Style.colors.brandColor, tip: "Click to unlink", sent: ["zeltTransmitter it-1 {} linkId=0"] },
            { tag: "mismatch", session: 7, linkId: 9, glyph: Style.colors.errorColor,
              border: Style.colors.componentDisabledColor, tip: "Link ID mismatch", sent: [] },
            // Without a session link id every transmitter matches.
            { tag: "linked, no session id", session: null, linkId: 9, glyph: Style.colors.greenLEDColor,
              border: Style.colors.brandColor, tip: "Click to unlink", sent: ["zeltTransmitter it-1 {} linkId=0"] },
            { tag: "not linked, no session id", session: null, linkId: 0, glyph: Style.colors.yellowLEDColor,
              border: Style.colors.brandColor, tip: "Click to link", sent: [] }
        ]
    }

    function test_linkButton(data) {
        setSessionLinkId(data.session)
        transmitter({ linkId: data.linkId })
        const tab = createTab()
        const button = find(tab, "linkButton")
        verify(button.enabled)
        compare(Qt.color(button.textColor), Qt.color(data.glyph))
        compare(button.borderColor, Qt.color(data.border))
        compare(button.toolTip, data.tip)
        mouseClick(button)
        compare(requests(), data.sent)
        // A transmitter of another session cannot be changed from here.
        const mismatch = data.tag === "mismatch"
        compare(find(tab, "controlChannelBox").enabled, !mismatch)
        compare(find(tab, "storageButton").enabled, !mismatch)
    }

    function test_storage() {
        transmitter({})
        const tab = createTab()
        const button = find(tab, "storageButton")
        verify(button.enabled)
        mouseClick(button)
        compare(requests(), ["zeltTransmitter it-1 {} powerMode=2"])
        transmitter({ powerMode: { requestedValue: 2 } })
        tryCompare(button, "enabled", false)
    }

    // The receiver channel's name: at most 8 characters; an accepted name is requested, nested
    // under the channel; the flash button only for an active channel.
    function test_receiverChannel_data() {
        return [
            { tag: "active", rx: { family: "rezizeReceiver", active: true, channelName: "VOX" }, name: "VOX",
              flash: true },
            { tag: "inactive", rx: { family: "rezizeReceiver", active: false, channelName: "VOX" }, name: "VOX",
              flash: false },
            { tag: "no receiver channel", rx: null, name: "-", flash: false }
        ]
    }

    function test_receiverChannel(data) {
        if (data.rx !== null)
            receiver(data.rx)
        const tab = createTab()
        const editor = find(tab, "rxChannelNameText")
        compare(editor.displayText, data.name)
        compare(editor.maximumLength, 8)
        verify(editor.enabled)
        const flash = find(tab, "flashButton")
        compare(flash.enabled, data.flash)
        if (data.flash) {
            mouseClick(flash)
            compare(requests(), ['rezizeReceiver ir-1 {"channels":"3"} flash=ON'])
            ActionRecorder.clear()
        }
        mouseDoubleClickSequence(editor)
        tryCompare(editor, "state", "editable")
        const input = find(editor, "editableTextInput")
        input.selectAll()
        keyClick(Qt.Key_Delete)
        for (const key of [Qt.Key_A, Qt.Key_B, Qt.Key_C, Qt.Key_D, Qt.Key_E, Qt.Key_F, Qt.Key_G, Qt.Key_H, Qt.Key_I,
                           Qt.Key_J])
            keyClick(key)
        compare(input.text.length, 8)
        keyClick(Qt.Key_Return)
        // Without a receiver channel the request names no family, so no store takes it.
        const family = data.rx !== null ? "rezizeReceiver" : ""
        compare(requests(), [family + ' ir-1 {"channels":"3"} channelName=' + input.text])
    }

    function test_pendingName() {
        receiver({ family: "rezizeReceiver", active: true, channelName: { value: "VOX", requestedValue: "LEAD", attributeType: "config" } })
        const tab = createTab()
        const editor = find(tab, "rxChannelNameText")
        compare(editor.displayText, "LEAD")
        compare(editor.enabled, false)
    }
}
