import QtQuick
import QtTest
import Qt.labs.platform as Platform
import Sonavik
import Views

// The channel list window over the real channel store: descending slot order, the search over six
// columns, header sorts and "Clear Sort", cell edits as channel requests, and the entry row that
// creates one channel or one per transmitter id of a range (bounded by the range parser).
TestCase {
    id: testCase
    name: "ChannelList"
    when: windowShown

    property var window: null

    Component {
        id: windowComponent
        ChannelList {}
    }

    function clearChannels() {
        AppActions.ClearChannelInventory()
        tryCompare(ChannelStore.channelInventory, "count", 0)
    }

    function addChannel(data) {
        const before = ChannelStore.channelInventory.count
        AppActions.AddChannelToInventory(data, [])
        tryCompare(ChannelStore.channelInventory, "count", before + 1)
    }

    function find(name, root) {
        const item = findChild(root || window.contentItem, name)
        verify(item, name)
        return item
    }

    function proxy() {
        return window.listView.proxyModel
    }

    function column(role) {
        const values = []
        const model = proxy()
        for (let i = 0; i < model.count; ++i)
            values.push(model.get(i)[role].value)
        return values
    }

    // The row item of a proxy row, once the delayed proxy has shown it.
    function rowAt(index) {
        tryVerify(function () { return window.listView.view.itemAtIndex(index) !== null }, 5000, "row " + index)
        return window.listView.view.itemAtIndex(index)
    }

    function entryRow() {
        return window.listView.view.footerItem
    }

    function init() {
        clearChannels()
        window = createTemporaryObject(windowComponent, null)
        verify(window)
        window.show()
        tryCompare(window, "visible", true)
        waitForRendering(window.contentItem)
        ActionRecorder.clear()
    }

    function cleanup() {
        window = null
        clearChannels()
    }

    function test_windowFrame() {
        compare(window.title, "Show Configuration")
        compare(window.settingsCategory, "ChannelList")
        verify(window.minimumWidth >= 1250)
        compare(window.minimumHeight, 330)
        compare(find("importButton").text, "Import")
        compare(find("exportButton").text, "Export")
        compare(find("clearSortButton").text, "Clear Sort")
        // An empty inventory: the header row and the entry row only.
        compare(window.listView.count, 0)
        verify(entryRow())
    }

    function test_importExport_data() {
        return [
            { tag: "import", button: "importButton", type: "ImportInventory" },
            { tag: "export", button: "exportButton", type: "ExportInventory" }
        ]
    }

    function test_importExport(data) {
        mouseClick(find(data.button))
        const message = ActionRecorder.lastMessage(data.type)
        verify(message, data.type)
        compare(message.szFileUrlString, "")
        compare(message.inventoryIds, ["channelInventory", "frequencyInventory"])
    }

    function test_descendingSlotsAndSearch_data() {
        return [
            { tag: "empty", search: "", slots: [4, 3, 2, 1] },
            { tag: "12", search: "12", slots: [3, 2] },
            { tag: "caseInsensitive", search: "ab", slots: [1] },
            { tag: "anchored", search: "^9", slots: [4] },
            { tag: "rxChannelNumberNotSearched", search: "77", slots: [] }
        ]
    }

    function test_descendingSlotsAndSearch(data) {
        addChannel({ "name": "AB", "txId": "5", "frequency": 500 })
        addChannel({ "name": "x12", "frequency": 501 })
        addChannel({ "name": "y", "txId": "120", "frequency": 502 })
        addChannel({ "name": "z", "rxId": "9", "rxChannelNumber": "77", "frequency": 503 })
        window.page.searchString = data.search
        tryVerify(function () { return JSON.stringify(column("slotIndex")) === JSON.stringify(data.slots) },
                  5000, JSON.stringify(column("slotIndex")))
    }

    function test_headerSortCyclesAndClearSort() {
        addChannel({ "name": "b", "frequency": 500 })
        addChannel({ "name": "a", "frequency": 600 })
        addChannel({ "name": "c", "frequency": 500 })
        tryVerify(function () { return column("name").join() === "c,a,b" })
        const nameHeader = find("nameHeader")
        const steps = [["a,b,c"], ["c,b,a"], ["c,a,b"]]
        for (let i = 0; i < steps.length; ++i) {
            tryCompare(proxy(), "canSort", true)
            mouseClick(nameHeader)
            tryVerify(function () { return column("name").join() === steps[i][0] }, 5000, "click " + (i + 1) + ": " + column("name").join())
        }
        // Frequency then name: equal frequencies ordered by name.
        tryCompare(proxy(), "canSort", true)
        mouseClick(find("frequencyHeader"))
        tryCompare(proxy(), "canSort", true)
        mouseClick(nameHeader)
        tryVerify(function () { return column("name").join() === "b,c,a" }, 5000, column("name").join())
        compare(window.listView.sortOrderTracker.indexOfSorters(find("frequencyHeader").sorters), 0)
        tryCompare(proxy(), "canSort", true)
        mouseClick(find("clearSortButton"))
        tryVerify(function () { return column("name").join() === "c,a,b" }, 5000, column("name").join())
        compare(window.listView.sortOrderTracker.indexOfSorters(find("frequencyHeader").sorters), -1)
    }

    function test_slotCommit_data() {
        return [
            { tag: "zero", text: "0", sent: false },
            { tag: "empty", text: "", sent: false },
            { tag: "seven", text: "7", sent: true }
        ]
    }

    function test_slotCommit(data) {
        addChannel({ "name": "one" })
        tryCompare(window.listView, "count", 1)
        const row = rowAt(0)
        if (!data.sent)
            ignoreWarning("Invalid slot index requested: " + data.text)
        ActionRecorder.clear()
        find("slotCell", row).accepted(data.text)
        compare(ActionRecorder.countOf("ChannelConfigSetRequest"), data.sent ? 1 : 0)
        if (data.sent) {
            const message = ActionRecorder.lastMessage("ChannelConfigSetRequest")
            compare(message.szItem, "slotIndex")
            compare(message.value, 7)
        }
    }

    function test_receiverAndFrequencyEdits() {
        addChannel({ "name": "one", "frequency": 500 })
        tryCompare(window.listView, "count", 1)
        const row = rowAt(0)
        ActionRecorder.clear()
        find("rxCell", row).inputText.text = "12:3"
        find("rxCell", row).accepted()
        compare(ActionRecorder.countOf("ChannelConfigSetRequest"), 2)
        compare(ActionRecorder.messageAt(0).szItem, "rxId")
        compare(ActionRecorder.messageAt(0).value, "12")
        compare(ActionRecorder.messageAt(1).szItem, "rxChannelNumber")
        compare(ActionRecorder.messageAt(1).value, "3")
        ActionRecorder.clear()
        ignoreWarning(/Invalid receiver id format: .*/)
        find("rxCell", row).inputText.text = "12"
        find("rxCell", row).accepted()
        compare(ActionRecorder.count, 0)
        // The same frequency sends nothing; another one sends the channel request.
        const frequencyCell = find("frequencyCell", row)
        compare(frequencyCell.displayText, "500.000 MHz")
        frequencyCell.frequencyRequested(500)
        compare(ActionRecorder.count, 0)
        frequencyCell.frequencyRequested(512.5)
        compare(ActionRecorder.lastMessage("ChannelConfigSetRequest").szItem, "frequency")
        compare(ActionRecorder.lastMessage("ChannelConfigSetRequest").value, 512.5)
        compare(find("groupCell", row).displayText, "None")
        ActionRecorder.clear()
        mouseClick(find("removeButton", row))
        compare(ActionRecorder.lastMessage("RemoveChannelFromInventory").szUuid, row.channelId)
    }

    // Name, frequency and group edits: the transmitter's request first, the channel's last; none to
    // a transmitter out of control range.
    function test_deviceRequestsFirst_data() {
        return [
            { tag: "nameInRange", inRange: true, cell: "nameCell", edit: "Vox", item: "name", deviceItem: "name", deviceValue: "Vox" },
            { tag: "nameOutOfRange", inRange: false, cell: "nameCell", edit: "Vox", item: "name" },
            { tag: "frequencyInRange", inRange: true, cell: "frequencyCell", edit: 512.5, item: "frequency", deviceItem: "frequency", deviceValue: 512500 },
            { tag: "groupInRange", inRange: true, cell: "groupCell", edit: 3, item: "group", deviceItem: "groupMask", deviceValue: 4 }
        ]
    }

    function test_deviceRequestsFirst(data) {
        addChannel({ "name": "one", "frequency": 500 })
        const channelId = ChannelStore.channelInventory.get(0).modelUuid
        verify(StoreRows.setTransmitter("tx-list-1", { "inControlRange": data.inRange }))
        verify(StoreRows.setRow(ChannelStore.channelInventory, channelId, { "txUuid": "tx-list-1" }))
        const row = rowAt(0)
        tryCompare(row, "txInControlRange", data.inRange)
        ActionRecorder.clear()
        const cell = find(data.cell, row)
        if (data.cell === "nameCell")
            cell.accepted(data.edit)
        else if (data.cell === "frequencyCell")
            cell.frequencyRequested(data.edit)
        else
            cell.groupRequested(data.edit)
        const types = ActionRecorder.types()
        if (data.inRange) {
            compare(types, ["SetDeviceConfigRequest", "ChannelConfigSetRequest"])
            compare(ActionRecorder.messageAt(0).szItemKey, data.deviceItem)
            compare(ActionRecorder.messageAt(0).value, data.deviceValue)
        } else {
            compare(types, ["ChannelConfigSetRequest"])
        }
        compare(ActionRecorder.lastMessage("ChannelConfigSetRequest").szItem, data.item)
        // A pending request on the transmitter's attribute disables the cell.
        if (data.inRange && data.cell !== "frequencyCell") {
            verify(StoreRows.setTransmitter("tx-list-1", JSON.parse('{"' + data.deviceItem + '": {"requestedValue": ' + JSON.stringify(data.deviceValue) + ', "attributeType": "config"}}')))
            tryCompare(cell, "enabled", false)
        }
        StoreRows.removeTransmitter("tx-list-1")
    }

    function test_entryRowCreates_data() {
        return [
            { tag: "untouched", name: "", tx: "", txIds: [undefined] },
            { tag: "range", name: "Mic", tx: "11-13", txIds: ["11", "12", "13"] },
            { tag: "mixed", name: "Mic", tx: "5, 8-9, word", txIds: ["5", "8", "9"] },
            { tag: "word", name: "", tx: "word", txIds: [undefined] }
        ]
    }

    function test_entryRowCreates(data) {
        const row = entryRow()
        find("nameEntry", row).text = data.name
        find("transmitterEntry", row).text = data.tx
        mouseClick(find("addChannelButton", row))
        compare(ActionRecorder.countOf("AddChannelToInventory"), data.txIds.length)
        for (let i = 0; i < data.txIds.length; ++i) {
            const message = ActionRecorder.messageAt(i)
            compare(message.channelData.txId, data.txIds[i])
            compare(message.channelData.name, data.name)
            compare(message.channelData.group, 0)
            compare(message.channelData.frequency, 0)
            compare(message.channelData.rxId, "")
            compare(message.channelData.rxChannelNumber, "")
            verify(!message.channelData.hasOwnProperty("slotIndex"))
            compare(message.scenes, [])
        }
        tryCompare(ChannelStore.channelInventory, "count", data.txIds.length)
        compare(find("nameEntry", row).text, "")
        compare(find("transmitterEntry", row).text, "")
    }

    function test_entryRowRangeLimit() {
        const row = entryRow()
        find("transmitterEntry", row).text = "1-100000"
        ignoreWarning(/Requested invalid range: .*/)
        ignoreWarning("Too many transmitter ids requested: no channel created")
        mouseClick(find("addChannelButton", row))
        compare(ActionRecorder.countOf("AddChannelToInventory"), 0)
        compare(ChannelStore.channelInventory.count, 0)
    }

    function test_entryRowKeepsFrequencyAndFocusReturn() {
        const row = entryRow()
        const nameEntry = find("nameEntry", row)
        const slotEntry = find("slotEntry", row)
        row.currentFrequency = 520.25
        // A click on the name entry records it; Tab to the slot entry does not.
        mouseClick(nameEntry)
        compare(row.tabTrackVar, 2)
        slotEntry.forceActiveFocus(Qt.TabFocusReason)
        compare(row.tabTrackVar, 2)
        slotEntry.text = "5"
        keyClick(Qt.Key_Return)
        compare(ActionRecorder.countOf("AddChannelToInventory"), 1)
        compare(ActionRecorder.lastMessage("AddChannelToInventory").channelData.slotIndex, 5)
        compare(ActionRecorder.lastMessage("AddChannelToInventory").channelData.frequency, 520.25)
        tryCompare(nameEntry, "activeFocus", true)
        compare(row.currentFrequency, 520.25)
        compare(slotEntry.text, "")
    }

    function test_keyboardNavigation() {
        for (let i = 0; i < 3; ++i)
            addChannel({ "name": "n" + i })
        tryCompare(window.listView, "count", 3)
        tryVerify(function () { return window.listView.view.itemAtIndex(2) !== null })
        const first = window.listView.view.itemAtIndex(0)
        const last = window.listView.view.itemAtIndex(2)
        // Left on a slot cell does nothing; Right moves to the name cell.
        find("slotCell", first).forceActiveFocus()
        keyClick(Qt.Key_Left)
        verify(find("slotCell", first).activeFocus)
        keyClick(Qt.Key_Right)
        verify(find("nameCell", first).activeFocus)
        // Down moves to the row below; never into the entry row at the last row.
        keyClick(Qt.Key_Down)
        verify(find("nameCell", window.listView.view.itemAtIndex(1)).activeFocus)
        find("nameCell", last).forceActiveFocus()
        keyClick(Qt.Key_Down)
        verify(find("nameCell", last).activeFocus)
        // Up on the remove button of the third row: the remove button of the second row.
        find("removeButton", last).forceActiveFocus()
        keyClick(Qt.Key_Up)
        verify(find("removeButton", window.listView.view.itemAtIndex(1)).activeFocus)
        keyClick(Qt.Key_Right)
        verify(find("removeButton", window.listView.view.itemAtIndex(1)).activeFocus)
    }

    // The entry row's transmitter, receiver, frequency and group boxes: a picked transmitter's text
    // is copied into the entry, a typed frequency joins the inventory and stays, a picked group
    // stays, and the created channel carries them all.
    function test_entryRowComboBoxes() {
        AppActions.ClearFreqInventory()
        verify(StoreRows.setTransmitter("4321", { id: "4321", family: "zeltTransmitter", inControlRange: true,
                                                  inMonitorRange: true, powerMode: 1 }))
        tryCompare(Transmitters.model, "count", 1)
        const row = entryRow()
        const txEntry = find("transmitterEntry", row)
        txEntry.popup.open()
        tryCompare(txEntry.popup, "opened", true)
        tryCompare(txEntry.popupList, "count", 1)
        txEntry.popupList.forceLayout()
        mouseClick(txEntry.popupList.itemAtIndex(0))
        tryCompare(txEntry, "text", "4321")
        compare(txEntry.displayText, "4321")

        const rxEntry = find("receiverChannelEntry", row)
        rxEntry.forceActiveFocus()
        tryCompare(rxEntry, "editable", true)
        rxEntry.inputText.selectAll()
        keyClick(Qt.Key_R)
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Colon, Qt.ShiftModifier)
        keyClick(Qt.Key_2)
        compare(rxEntry.text, "rx:2")

        const freqEntry = find("frequencyEntry", row)
        freqEntry.forceActiveFocus()
        tryCompare(freqEntry, "editable", true)
        freqEntry.inputText.selectAll()
        freqEntry.inputText.text = "512.125"
        keyClick(Qt.Key_Return)
        tryCompare(row, "currentFrequency", 512.125)
        tryCompare(Frequencies.model, "count", 1)

        const groupEntry = find("groupEntry", row)
        groupEntry.activated(3)
        compare(groupEntry.groupNumber, 3)
        compare(row.group, 3)

        ActionRecorder.clear()
        mouseClick(find("addChannelButton", row))
        compare(ActionRecorder.countOf("AddChannelToInventory"), 1)
        const data = ActionRecorder.lastMessage("AddChannelToInventory").channelData
        compare(data.txId, "4321")
        compare(data.rxId, "rx")
        compare(data.rxChannelNumber, "2")
        compare(data.frequency, 512.125)
        compare(data.group, 3)
        // Transmitter and receiver are emptied; frequency and group stay for the next channel.
        compare(txEntry.text, "")
        compare(rxEntry.text, "")
        compare(row.currentFrequency, 512.125)
        compare(freqEntry.displayText.indexOf("512.125"), 0)
        compare(groupEntry.groupNumber, 3)
        StoreRows.removeTransmitter("4321")
        AppActions.ClearFreqInventory()
    }

    // A transmitter picked from the entry's list names the channel's transmitter as the list
    // shows it, a Rezize transmitter by its name (no number); the same text typed is a range that
    // names no id.
    function test_entryRowPickedRezizeTransmitter_data() {
        return [
            { tag: "picked", typed: false, txId: "Vox-Stage-D1" },
            { tag: "typed", typed: true, txId: undefined }
        ]
    }

    function test_entryRowPickedRezizeTransmitter(data) {
        verify(StoreRows.setTransmitter("rz-picked", { id: "rz-picked", name: "Vox-Stage-D1", family: "rezizeTransmitter",
                                                       inControlRange: true, inMonitorRange: true }))
        tryCompare(Transmitters.model, "count", 1)
        const row = entryRow()
        const txEntry = find("transmitterEntry", row)
        txEntry.popup.open()
        tryCompare(txEntry.popup, "opened", true)
        tryCompare(txEntry.popupList, "count", 1)
        txEntry.popupList.forceLayout()
        mouseClick(txEntry.popupList.itemAtIndex(0))
        tryCompare(txEntry, "text", "Vox-Stage-D1")
        if (data.typed) {
            // Typed over the pick: the entry's line reports an edit.
            txEntry.inputText.text = "Vox-Stage-D1"
            txEntry.inputText.textEdited()
        }
        mouseClick(find("addChannelButton", row))
        compare(ActionRecorder.countOf("AddChannelToInventory"), 1)
        compare(ActionRecorder.lastMessage("AddChannelToInventory").channelData.txId, data.txId)
        compare(txEntry.text, "")
        compare(row.pickedTransmitterText, "")
        StoreRows.removeTransmitter("rz-picked")
    }

    // Every row carries the sync monitor of its channel.
    function test_rowSyncMonitor() {
        addChannel({ name: "Vox", txId: "77" })
        const monitor = find("rowSyncMonitor", rowAt(0))
        compare(monitor.uuid, ChannelStore.channelInventory.get(0).modelUuid)
        verify(monitor.nameAttribute !== undefined)
    }

    // Channels made from a typed range survive a save and a load of the session.
    function test_entryRowRangeSavedInSession() {
        const row = entryRow()
        find("nameEntry", row).text = "Choir"
        find("transmitterEntry", row).text = "11-13"
        mouseClick(find("addChannelButton", row))
        tryCompare(ChannelStore.channelInventory, "count", 3)
        const home = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation))
        const file = home + "/range-session." + AppStore.GetSessionFileExtension()
        AppActions.SaveAsSession(file)
        tryCompare(AppStore, "isSessionOutOfDate", false)
        AppActions.NewSession()
        tryCompare(ChannelStore.channelInventory, "count", 0)
        AppActions.LoadSession(file)
        tryCompare(ChannelStore.channelInventory, "count", 3)
        const ids = []
        for (let i = 0; i < 3; ++i) {
            const channel = ChannelStore.channelInventory.get(i)
            ids.push(channel[Channels.txIdKey].value)
            compare(channel[Channels.nameKey].value, "Choir")
        }
        ids.sort()
        compare(ids, ["11", "12", "13"])
    }

    // Export the channels and frequencies to a real workbook and import it into a new session.
    function test_workbookRoundTrip() {
        AppActions.ClearFreqInventory()
        addChannel({ name: "Lead", txId: "101", frequency: 470.125, group: 2, slotIndex: 4 })
        addChannel({ name: "Bass", txId: "102", rxId: "rx-9", rxChannelNumber: "1", frequency: 512.5 })
        AppActions.AddFreqToInventory({ frequency: 606.25 })
        tryCompare(Frequencies.model, "count", 1)
        const home = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation))
        const file = home + "/channels-round-trip.xlsx"
        const inventories = [Stores.channel.channelInventoryKey, Stores.frequency.frequencyInventoryKey]
        AppActions.ExportInventory(file, inventories)
        AppActions.NewSession()
        tryCompare(ChannelStore.channelInventory, "count", 0)
        tryCompare(Frequencies.model, "count", 0)
        AppActions.ImportInventory(file, inventories)
        tryCompare(ChannelStore.channelInventory, "count", 2)
        tryCompare(Frequencies.model, "count", 1)
        const byName = {}
        for (let i = 0; i < 2; ++i) {
            const channel = ChannelStore.channelInventory.get(i)
            byName[channel[Channels.nameKey].value] = channel
        }
        compare(byName["Lead"][Channels.txIdKey].value, "101")
        compare(byName["Lead"][Channels.freqKey].value, 470.125)
        compare(byName["Lead"][Channels.groupKey].value, 2)
        compare(byName["Lead"][Channels.slotIndexKey].value, 4)
        compare(byName["Bass"][Channels.rxIdKey].value, "rx-9")
        compare(byName["Bass"][Channels.rxChannelNumberKey].value, "1")
        compare(byName["Bass"][Channels.freqKey].value, 512.5)
        compare(Frequencies.model.get(0)[Frequencies.freqKey].value, 606.25)
        AppActions.ClearFreqInventory()
    }
}
