import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoShared
import Sonavik

// The domain combo boxes over the real stores: placeholders and texts, picking and typing a device,
// the refused texts, the list rows (identify buttons, status dots, delete buttons, group squares)
// and what each box emits or dispatches.
TestCase {
    id: testCase
    name: "ComboBoxes"
    width: 400
    height: 400
    visible: true
    when: windowShown

    // The strip's way of using the device boxes: the host writes what the box emits.
    Component {
        id: txHost
        FocusScope {
            property alias box: box
            property string channelId: "channel-1"
            width: 200
            height: 300
            TxComboBox {
                id: box
                width: 150
                height: 20
                onAccepted: validateItem(parent.channelId, inputText.text)
                onItemSelected: function(selectedDisplayText) { validateItem(parent.channelId, selectedDisplayText) }
            }
        }
    }
    Component {
        id: rxHost
        FocusScope {
            property alias box: box
            property string channelId: "channel-1"
            width: 200
            height: 300
            RxChannelComboBox {
                id: box
                width: 150
                height: 20
                onAccepted: validateItem(parent.channelId, inputText.text)
                onItemSelected: function(selectedDisplayText) { validateItem(parent.channelId, selectedDisplayText) }
            }
        }
    }
    Component {
        id: freqHost
        FocusScope {
            property alias box: box
            width: 200
            height: 300
            FreqComboBox {
                id: box
                width: 150
                height: 20
            }
        }
    }
    Component {
        id: groupHost
        FocusScope {
            property alias box: box
            width: 200
            height: 400
            GroupComboBox {
                id: box
                width: 150
                height: 20
            }
        }
    }
    Component {
        id: txLiveDataComponent
        TxLiveData {}
    }
    Component {
        id: rxLiveDataComponent
        RxChannelLiveData {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function setSessionLinkId(linkId) {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", linkId)
    }

    function init() {
        setSessionLinkId(0)
        AppActions.ClearFreqInventory()
        ActionRecorder.clear()
    }

    function cleanup() {
        StoreRows.removeTransmitter("1001")
        StoreRows.removeTransmitter("1002")
        StoreRows.removeTransmitter("r-1")
        StoreRows.removeReceiverUnit("rx-a")
        AppActions.ClearFreqInventory()
        setSessionLinkId(0)
    }

    function openList(box, count) {
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        tryCompare(box.popupList, "count", count)
        box.popupList.forceLayout()
    }

    function row(box, index) {
        const item = box.popupList.itemAtIndex(index)
        verify(item, "row " + index)
        return item
    }

    function messagesOf(type) {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            if (ActionRecorder.typeAt(i) === type)
                list.push(ActionRecorder.messageAt(i))
        }
        return list
    }

    function channelWrites() {
        return messagesOf("ChannelConfigSetRequest").map(function(m) { return m.szUuid + "/" + m.szItem + "=" + m.value })
    }

    function typeInto(box, text) {
        box.forceActiveFocus()
        tryCompare(box, "editable", true)
        verify(box.inputText.activeFocus)
        box.inputText.selectAll()
        if (text === "")
            keyClick(Qt.Key_Delete)
        else
            box.inputText.text = text
        keyClick(Qt.Key_Return)
    }

    function addTransmitters() {
        verify(StoreRows.setTransmitter("1002", { id: "1002", family: "zeltTransmitter", inControlRange: true,
                                                  inMonitorRange: true, powerMode: 1 }))
        verify(StoreRows.setTransmitter("1001", { id: "1001", family: "zeltTransmitter", inControlRange: false,
                                                  inMonitorRange: false, powerMode: 0 }))
        verify(StoreRows.setTransmitter("r-1", { id: "r-1", family: "rezizeTransmitter", name: "Gtr",
                                                 inMonitorRange: true }, "rezizeTransmitter"))
        tryCompare(Transmitters.model, "count", 3)
    }

    function test_placeholders_data() {
        return [
            { tag: "transmitter", host: txHost, placeholder: "TX S/N" },
            { tag: "receiver channel", host: rxHost, placeholder: "RX ID:CH" }
        ]
    }

    function test_placeholders(data) {
        const host = createTemporaryObject(data.host, testCase)
        const label = findChild(host.box, "comboLabel")
        compare(label.text, data.placeholder)
        compare(host.box.editable, false)
        compare(host.box.border.width, 0)
        host.box.displayText = "<b>1001</b>"
        compare(label.text, "<b>1001</b>")
        compare(label.textFormat, Text.PlainText)
        host.box.forceActiveFocus()
        compare(host.box.editable, true)
        compare(host.box.border.width, 1)
        compare(host.box.inputText.text, "<b>1001</b>")
        // The list model is loaded only when the list opens.
        compare(host.box.count, 0)
    }

    // Typed text is the channel's transmitter id, unchanged; the empty text clears it.
    function test_txTyped_data() {
        return [
            { tag: "id", text: "1001", value: "1001" },
            { tag: "blanks kept", text: " 10 01 ", value: " 10 01 " },
            { tag: "empty", text: "", value: "" }
        ]
    }

    function test_txTyped(data) {
        const host = createTemporaryObject(txHost, testCase)
        host.box.displayText = "999"
        typeInto(host.box, data.text)
        compare(channelWrites(), ["channel-1/txId=" + data.value])
        compare(host.box.activeFocus, false)
        compare(host.box.editable, false)
        verify(host.activeFocus)
    }

    // Picking writes the entry's text: the id, or a Rezize transmitter's name.
    function test_txPicked_data() {
        return [
            { tag: "zelt", index: 1, value: "1002" },
            { tag: "rezize", index: 2, value: "Gtr" }
        ]
    }

    function test_txPicked(data) {
        addTransmitters()
        const host = createTemporaryObject(txHost, testCase)
        openList(host.box, 3)
        const item = row(host.box, data.index)
        compare(findChild(item, "txRowText").text, data.value)
        mouseClick(item, item.width / 2, item.height / 2)
        tryCompare(host.box.popup, "visible", false)
        compare(channelWrites(), ["channel-1/txId=" + data.value])
    }

    // The rows in id order, each with its status and identify button.
    function test_txRows_data() {
        return [
            { tag: "out of range", index: 0, color: "#808080", status: "Out of range", identifyShown: true,
              identifyEnabled: false },
            { tag: "uhf on", index: 1, color: "#00afef", status: "UHF on", identifyShown: true, identifyEnabled: true },
            { tag: "rezize", index: 2, color: "#00afef", status: "UHF on", identifyShown: false, identifyEnabled: false }
        ]
    }

    function test_txRows(data) {
        addTransmitters()
        const host = createTemporaryObject(txHost, testCase)
        openList(host.box, 3)
        const item = row(host.box, data.index)
        const dot = findChild(item, "txRowStatusDot")
        compare(String(dot.color), data.color)
        compare(dot.ToolTip.text, data.status)
        const identify = findChild(item, "txRowIdentifyButton")
        compare(identify.opacity > 0, data.identifyShown)
        compare(identify.enabled, data.identifyEnabled)
        if (data.identifyEnabled) {
            ActionRecorder.clear()
            mouseClick(identify)
            compare(ActionRecorder.types(), ["SendDeviceCommandRequest"])
            compare(ActionRecorder.messageAt(0).szDeviceId, "1002")
            compare(ActionRecorder.messageAt(0).szFamily, "zeltTransmitter")
            compare(ActionRecorder.messageAt(0).szCommandKey, "identifyMe")
            // Identifying selects nothing.
            verify(host.box.popup.visible)
        }
    }

    function test_txStatusToolTipOnHover() {
        addTransmitters()
        const host = createTemporaryObject(txHost, testCase)
        openList(host.box, 3)
        const dot = findChild(row(host.box, 1), "txRowStatusDot")
        mouseMove(dot, dot.width / 2, dot.height / 2)
        tryCompare(dot.ToolTip.toolTip, "visible", true)
        compare(dot.ToolTip.toolTip.text, "UHF on")
    }

    // An unauthorised transmitter: a red dot, identify disabled in the row and in the box.
    function test_txUnauthorized() {
        setSessionLinkId(7)
        verify(StoreRows.setTransmitter("1001", { id: "1001", family: "zeltTransmitter", inControlRange: true,
                                                  linkId: 5 }))
        const host = createTemporaryObject(txHost, testCase)
        const liveData = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "1001" })
        host.box.liveData = liveData
        const identify = findChild(host.box, "txIdentifyButton")
        verify(identify.visible)
        compare(identify.enabled, false)
        openList(host.box, 1)
        const item = row(host.box, 0)
        compare(String(findChild(item, "txRowStatusDot").color), "#dd3131")
        compare(findChild(item, "txRowStatusDot").ToolTip.text, "Unauthorized")
        compare(findChild(item, "txRowIdentifyButton").enabled, false)
        ActionRecorder.clear()
        liveData.sendCommandRequest("identifyMe", {})
        compare(ActionRecorder.count, 0)
    }

    // The box's identify button by family, range and authorisation; the current row of the list.
    function test_txBoxIdentify_data() {
        return [
            { tag: "no live data", uuid: null, shown: false, enabled: false, current: -1 },
            { tag: "no device object", uuid: "", shown: true, enabled: false, current: -1 },
            { tag: "out of range", uuid: "1001", shown: true, enabled: false, current: 0 },
            { tag: "in range", uuid: "1002", shown: true, enabled: true, current: 1 },
            { tag: "rezize", uuid: "r-1", shown: false, enabled: false, current: 2 }
        ]
    }

    function test_txBoxIdentify(data) {
        addTransmitters()
        const host = createTemporaryObject(txHost, testCase)
        if (data.uuid !== null)
            host.box.liveData = createTemporaryObject(txLiveDataComponent, testCase, { uuid: data.uuid })
        const identify = findChild(host.box, "txIdentifyButton")
        compare(identify.visible, data.shown)
        compare(identify.enabled, data.enabled)
        openList(host.box, 3)
        // Without live data the toolkit's current row stays.
        if (data.uuid !== null)
            compare(host.box.currentIndex, data.current)
        host.box.popup.close()
        if (data.shown && data.enabled) {
            ActionRecorder.clear()
            mouseClick(identify)
            compare(ActionRecorder.types(), ["SendDeviceCommandRequest"])
            compare(ActionRecorder.messageAt(0).szDeviceId, data.uuid)
            compare(ActionRecorder.messageAt(0).nestedItems, {})
        }
    }

    // "RX:CH" writes the receiver id and then the channel number.
    function test_rxTyped_data() {
        return [
            { tag: "both", text: "RX7:2", writes: ["channel-1/rxId=RX7", "channel-1/rxChannelNumber=2"] },
            { tag: "empty", text: "", writes: ["channel-1/rxId=", "channel-1/rxChannelNumber="] },
            { tag: "no channel", text: "RX7:", writes: ["channel-1/rxId=RX7", "channel-1/rxChannelNumber="] },
            { tag: "no receiver", text: ":3", writes: ["channel-1/rxId=", "channel-1/rxChannelNumber=3"] }
        ]
    }

    function test_rxTyped(data) {
        const host = createTemporaryObject(rxHost, testCase)
        typeInto(host.box, data.text)
        compare(channelWrites(), data.writes)
        verify(host.activeFocus)
        verify(!host.box.activeFocus)
    }

    // A text that does not split in two at ":" is refused: two log lines, nothing sent, the text
    // and the focus stay.
    function test_rxMalformed_data() {
        return [
            { tag: "no colon", text: "RX7", parts: "RX7" },
            { tag: "two colons", text: "RX7:2:1", parts: "RX7,2,1" }
        ]
    }

    function test_rxMalformed(data) {
        const host = createTemporaryObject(rxHost, testCase)
        ignoreWarning("Cannot parse receiver id display text: " + data.parts)
        ignoreWarning(new RegExp("^Invalid receiver id format: "))
        typeInto(host.box, data.text)
        compare(ActionRecorder.count, 0)
        verify(host.box.activeFocus)
        compare(host.box.inputText.text, data.text)
    }

    function addReceiverChannels() {
        verify(StoreRows.setReceiverChannel("rx-a", "1", { id: "1", deviceId: "A", deviceUuid: "rx-a",
                                                           family: "rezizeReceiver", active: true }))
        verify(StoreRows.setReceiverChannel("rx-a", "2", { id: "2", deviceId: "A", deviceUuid: "rx-a",
                                                           family: "rezizeReceiver", active: true }))
        verify(StoreRows.setReceiverChannel("rx-a", "3", { id: "3", deviceId: "A", deviceUuid: "rx-a",
                                                           family: "rezizeReceiver", active: false }))
        tryCompare(ReceiverChannels.model, "count", 2)
    }

    function test_rxPickedAndIdentified() {
        addReceiverChannels()
        const host = createTemporaryObject(rxHost, testCase)
        const liveData = createTemporaryObject(rxLiveDataComponent, testCase, { unitUuid: "rx-a", channel: "2" })
        host.box.liveData = liveData
        const identify = findChild(host.box, "rxIdentifyButton")
        verify(identify.visible)
        verify(identify.enabled)
        mouseClick(identify)
        compare(ActionRecorder.types(), ["SetDeviceConfigRequest"])
        let message = ActionRecorder.messageAt(0)
        compare([message.szFamily, message.szDeviceId, message.szItemKey, message.value],
                ["rezizeReceiver", "rx-a", "flash", "ON"])
        compare(message.nestedItems, { channels: "2" })

        openList(host.box, 2)
        compare(host.box.currentIndex, 1)
        const first = row(host.box, 0)
        compare(findChild(first, "rxRowText").text, "A:1")
        ActionRecorder.clear()
        mouseClick(findChild(first, "rxRowIdentifyButton"))
        message = ActionRecorder.messageAt(0)
        compare([message.szFamily, message.szDeviceId, message.szItemKey, message.value],
                ["rezizeReceiver", "rx-a", "flash", "ON"])
        compare(message.nestedItems, { channels: "1" })
        verify(host.box.popup.visible)
        ActionRecorder.clear()
        mouseClick(first, first.width / 2, first.height / 2)
        tryCompare(host.box.popup, "visible", false)
        compare(channelWrites(), ["channel-1/rxId=A", "channel-1/rxChannelNumber=1"])

        // An inactive channel cannot flash.
        liveData.channel = "3"
        compare(identify.enabled, false)
    }

    function test_rxReadOnlyListIsEmpty() {
        addReceiverChannels()
        const host = createTemporaryObject(rxHost, testCase)
        host.box.readOnly = true
        host.box.popup.open()
        tryCompare(host.box.popup, "opened", true)
        compare(host.box.popupList.count, 0)
    }

    // Frequencies as "x.xxx MHz"; a negative one shows nothing.
    function test_freqDisplay_data() {
        return [
            { tag: "default", frequency: undefined, text: "0.000 MHz" },
            { tag: "three decimals", frequency: 540.125, text: "540.125 MHz" },
            { tag: "rounded", frequency: 540.12549, text: "540.125 MHz" },
            { tag: "negative", frequency: -1, text: "" }
        ]
    }

    function test_freqDisplay(data) {
        const host = createTemporaryObject(freqHost, testCase)
        if (data.frequency !== undefined)
            host.box.currentFrequency = data.frequency
        compare(host.box.displayText, data.text)
        compare(host.box.defaultFrequency, 0)
        compare(host.box.szUnit, "MHz")
    }

    function test_freqFocusEditsTheNumber() {
        const host = createTemporaryObject(freqHost, testCase)
        host.box.currentFrequency = 540.125
        host.box.forceActiveFocus()
        tryCompare(host.box.inputText, "text", "540.125")
        host.box.focus = false
        compare(host.box.inputText.text, "")
    }

    // Typed frequencies and ranges: what joins the list (in order) and what is requested.
    function test_freqTyped_data() {
        return [
            { tag: "single, list kept", text: "512.5", canUpdate: false, added: [], requested: 512.5 },
            { tag: "single, added", text: "512.5", canUpdate: true, added: [512.5], requested: 512.5 },
            { tag: "single, already listed", text: "470.1", canUpdate: true, added: [], requested: 470.1 },
            { tag: "range on the kHz grid", text: "470.1:4,0.05", canUpdate: true, added: [470.15, 470.2, 470.25],
              requested: 470.1 },
            { tag: "range, list kept", text: "470.1:4,0.05", canUpdate: false, added: [], requested: 470.1 },
            { tag: "small steps", text: "0.1:3,0.1", canUpdate: true, added: [0.1, 0.2, 0.3], requested: 0.1 }
        ]
    }

    function test_freqTyped(data) {
        AppActions.AddFreqToInventory({ frequency: 470.1 })
        tryCompare(Frequencies.model, "count", 1)
        const host = createTemporaryObject(freqHost, testCase)
        host.box.canUpdateModel = data.canUpdate
        const spy = createTemporaryObject(spyComponent, testCase, { target: host.box, signalName: "frequencyRequested" })
        ActionRecorder.clear()
        typeInto(host.box, data.text)
        compare(messagesOf("AddFreqToInventory").map(function(m) { return m.frequencyData.frequency }), data.added)
        tryCompare(spy, "count", 1)
        compare(spy.signalArguments[0][0], data.requested)
        verify(!host.box.activeFocus)
        // The store took each value once.
        compare(Frequencies.model.count, 1 + data.added.length)
    }

    // Refused texts change nothing and stay for correction.
    function test_freqRefused_data() {
        return [
            { tag: "upper limit", text: "9999.999", warning: /^Requested invalid frequency: '9999.999'/ },
            { tag: "below the lower limit", text: "0.0005", warning: /^Requested invalid frequency: '0.0005'/ },
            { tag: "not a number", text: "abc", warning: /^Requested invalid frequency: 'NaN'/ },
            { tag: "range too long", text: "470:100000000,0.025",
              warning: "Requested invalid frequency range: 470:100000000,0.025" },
            { tag: "range one over the limit", text: "470:2001,0.025",
              warning: "Requested invalid frequency range: 470:2001,0.025" },
            { tag: "range beyond the top", text: "9990:100,0.5",
              warning: "Requested invalid frequency range: 9990:100,0.5" },
            { tag: "range with a bad step", text: "470:3,0", warning: "Requested invalid frequency range: 470:3,0" }
        ]
    }

    function test_freqRefused(data) {
        const host = createTemporaryObject(freqHost, testCase)
        host.box.canUpdateModel = true
        const spy = createTemporaryObject(spyComponent, testCase, { target: host.box, signalName: "frequencyRequested" })
        ignoreWarning(data.warning)
        typeInto(host.box, data.text)
        wait(0)
        compare(ActionRecorder.count, 0)
        compare(spy.count, 0)
        verify(host.box.activeFocus)
        compare(host.box.inputText.text, data.text)
    }

    // The largest range the limit allows is taken whole.
    function test_freqRangeAtTheLimit() {
        const host = createTemporaryObject(freqHost, testCase)
        host.box.canUpdateModel = true
        typeInto(host.box, "470:" + Utils.rangeEntriesMax + ",0.025")
        compare(ActionRecorder.countOf("AddFreqToInventory"), Utils.rangeEntriesMax)
        tryCompare(Frequencies.model, "count", Utils.rangeEntriesMax)
        const last = messagesOf("AddFreqToInventory")[Utils.rangeEntriesMax - 1].frequencyData.frequency
        compare(last, 519.975)
    }

    function test_freqIndex_data() {
        return [
            { tag: "undefined", frequency: undefined, index: -1 },
            { tag: "negative", frequency: -470.1, index: -1 },
            { tag: "listed", frequency: 512.5, index: 1 },
            { tag: "listed text", frequency: "512.5", index: 1 },
            { tag: "not listed", frequency: 512.25, index: -1 },
            { tag: "bad text", frequency: "abc", index: -1,
              warning: "Unable to convert the requested search frequency 'abc' to a valid number" },
            { tag: "not a number", frequency: true, index: -1, warning: "The requested frequency 'true' is not a number" }
        ]
    }

    function test_freqIndex(data) {
        AppActions.AddFreqToInventory({ frequency: 470.1 })
        AppActions.AddFreqToInventory({ frequency: 512.5 })
        tryCompare(Frequencies.model, "count", 2)
        const host = createTemporaryObject(freqHost, testCase)
        if (data.warning)
            ignoreWarning(data.warning)
        compare(host.box.getIndexFromFrequency(data.frequency), data.index)
    }

    function test_freqList() {
        AppActions.AddFreqToInventory({ frequency: 512.5 })
        AppActions.AddFreqToInventory({ frequency: 470.1 })
        tryCompare(Frequencies.model, "count", 2)
        const host = createTemporaryObject(freqHost, testCase)
        host.box.currentFrequency = 512.5
        const spy = createTemporaryObject(spyComponent, testCase, { target: host.box, signalName: "frequencyRequested" })
        openList(host.box, 2)
        compare(host.box.currentIndex, 1)
        compare(findChild(row(host.box, 0), "freqRowText").text, "470.100 MHz")
        compare(findChild(row(host.box, 1), "freqRowText").text, "512.500 MHz")
        compare(findChild(row(host.box, 0), "freqRowDeleteButton").visible, false)
        host.box.popup.close()
        tryCompare(host.box.popup, "visible", false)

        // Deleting an entry keeps the list open and selects nothing.
        host.box.canUpdateModel = true
        openList(host.box, 2)
        ActionRecorder.clear()
        const removed = Frequencies.model.get(0).modelUuid
        const deleteButton = findChild(row(host.box, 0), "freqRowDeleteButton")
        verify(deleteButton.visible)
        mouseClick(deleteButton)
        compare(ActionRecorder.types(), ["RemoveFreqFromInventory"])
        compare(ActionRecorder.messageAt(0).szUuid, removed)
        tryCompare(host.box.popupList, "count", 1)
        verify(host.box.popup.visible)
        compare(spy.count, 0)

        // Choosing the shown frequency still requests it.
        tryVerify(function() {
            const shown = host.box.popupList.itemAtIndex(0)
            const text = shown ? findChild(shown, "freqRowText") : null
            return text !== null && text.text === "512.500 MHz"
        })
        const item = row(host.box, 0)
        mouseClick(item, 20, item.height / 2)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 512.5)
        tryCompare(host.box.popup, "visible", false)
        verify(!host.box.activeFocus)
    }

    function test_groupDisplay() {
        const host = createTemporaryObject(groupHost, testCase)
        compare(host.box.displayText, "None")
        compare(host.box.editable, false)
        host.box.groupNumber = 3
        compare(host.box.liveData.uuid, "3")
        verify(StoreRows.setRow(GroupStore.groupInventory, "3", { name: "<i>Drums</i>" }))
        tryCompare(host.box, "displayText", "<i>Drums</i>")
        verify(StoreRows.setRow(GroupStore.groupInventory, "3", { name: "" }))
        tryCompare(host.box, "displayText", "Group 3")
        host.box.groupNumber = 40
        compare(host.box.displayText, "None")
        compare(host.box.getGroupAtIndex(-1), 0)
        compare(host.box.getGroupAtIndex(4), 4)
    }

    function test_groupRows() {
        verify(StoreRows.setRow(GroupStore.groupInventory, "2", { name: "Horns", color: "#112233" }))
        verify(StoreRows.setRow(GroupStore.groupInventory, "5", { color: null }))
        const host = createTemporaryObject(groupHost, testCase)
        host.box.groupNumber = 2
        openList(host.box, 17)
        compare(host.box.currentIndex, 2)
        compare(findChild(row(host.box, 0), "groupRowText").text, "None")
        compare(findChild(row(host.box, 2), "groupRowText").text, "Horns")
        compare(findChild(row(host.box, 2), "groupRowNumber").text, "2")
        compare(String(findChild(row(host.box, 2), "groupRowSquare").color), "#112233")
        compare(String(findChild(row(host.box, 5), "groupRowSquare").color), "#989798")
        verify(StoreRows.setRow(GroupStore.groupInventory, "2", { name: "" }))
        tryCompare(findChild(row(host.box, 2), "groupRowText"), "text", "Group 2")
    }

    // Another group is requested, "None" as 0; the shown group requests nothing.
    function test_groupChosen_data() {
        return [
            { tag: "another group", shown: 2, index: 4, requested: [4] },
            { tag: "none", shown: 2, index: 0, requested: [0] },
            { tag: "the shown group", shown: 2, index: 2, requested: [] },
            { tag: "none again", shown: 0, index: 0, requested: [] }
        ]
    }

    function test_groupChosen(data) {
        const host = createTemporaryObject(groupHost, testCase)
        host.box.groupNumber = data.shown
        const spy = createTemporaryObject(spyComponent, testCase, { target: host.box, signalName: "groupRequested" })
        openList(host.box, 17)
        const item = row(host.box, data.index)
        mouseClick(item, item.width / 2, item.height / 2)
        tryCompare(host.box.popup, "visible", false)
        const requested = []
        for (let i = 0; i < spy.count; ++i)
            requested.push(spy.signalArguments[i][0])
        compare(requested, data.requested)
        compare(ActionRecorder.count, 0)
    }
}
