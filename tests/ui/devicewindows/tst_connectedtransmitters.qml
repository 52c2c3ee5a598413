import QtQuick
import QtTest
import Sonavik
import Views

// The connected transmitters window over transmitter rows written into the transmitter store:
// the "Last Seen" texts from fed heartbeat times, the enabling of the row controls, the selection
// (which follows the requested state), select-all over hidden rows, "Add Channels" and the clean-up
// on closing.
TestCase {
    id: testCase
    name: "ConnectedTransmitterList"
    when: windowShown

    readonly property var rows: TransmitterStore.connectedTransmitters
    property var window: null

    Component {
        id: windowComponent
        ConnectedTransmitterList {}
    }

    function clearRows() {
        while (rows.count > 0)
            verify(StoreRows.removeTransmitter(rows.get(0).modelUuid))
    }

    function zelt(id, attributes) {
        attributes.id = id
        attributes.family = "zeltTransmitter"
        verify(StoreRows.setTransmitter(id, attributes))
    }

    function rezize(id, attributes) {
        attributes.id = id
        attributes.family = "rezizeTransmitter"
        verify(StoreRows.setTransmitter(id, attributes, "rezizeTransmitter"))
    }

    function init() {
        clearRows()
        zelt("1001", { "name": "Lead", "frequency": 470125, "groupMask": 36, "inControlRange": true, "linkId": 0,
                       "powerMode": 1, "firmwareVersion": "2.3" })
        zelt("1002", { "name": "Bass", "frequency": 520500, "groupMask": 0, "inControlRange": true, "linkId": 7,
                       "powerMode": 4 })
        rezize("r1", { "name": "Spare", "frequency": 606000, "inControlRange": true, "slotStatus": "LINKED.ACTIVE",
                       "rezizeGatewayName": "gw", "txChannelNo": "2", "txSlotNo": "3", "powerMode": 0 })
        window = windowComponent.createObject(null)
        verify(window)
        window.height = 600
        window.show()
        tryVerify(() => list().proxyModel.count === 3 && list().proxyModel.canSort)
        ActionRecorder.clear()
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        clearRows()
        ActionRecorder.clear()
    }

    function list() {
        return findChild(window.contentItem, "transmittersListView")
    }

    function row(id) {
        const proxy = list().proxyModel
        if (proxy.count !== 3 || proxy.get(0).id.value !== "1001" || proxy.get(2).id.value !== "r1")
            return null
        return findChild(list(), "transmitterRow_" + id)
    }

    function waitRow(id) {
        tryVerify(() => row(id) !== null, 5000, "row " + id)
        return row(id)
    }

    function test_last_seen_text_data() {
        const now = Date.UTC(2026, 0, 10, 12, 0, 0)
        return [
            { tag: "none", heartbeat: null, now: now, text: "-" },
            { tag: "59 s", heartbeat: new Date(now - 59000), now: now, text: "<1 min" },
            { tag: "60 s", heartbeat: new Date(now - 60000), now: now, text: "1 min" },
            { tag: "5 min", heartbeat: new Date(now - 5 * 60000), now: now, text: "5 mins" },
            { tag: "61 min", heartbeat: new Date(now - 61 * 60000), now: now, text: "1 hour" },
            { tag: "150 min", heartbeat: new Date(now - 150 * 60000), now: now, text: "2 hours" },
            { tag: "24 h", heartbeat: new Date(now - 24 * 3600000), now: now, text: "1 day" },
            { tag: "49 h", heartbeat: new Date(now - 49 * 3600000), now: now, text: "2 days" },
            { tag: "future", heartbeat: new Date(now + 3600000), now: now, text: "<1 min" },
        ]
    }

    function test_last_seen_text(data) {
        compare(window.lastSeenText(data.heartbeat, data.now), data.text)
    }

    function test_last_seen_cell_data() {
        return [
            { tag: "59 s", ago: 59000, text: "<1 min" },
            { tag: "150 min", ago: 150 * 60000, text: "2 hours" },
            { tag: "49 h", ago: 49 * 3600000, text: "2 days" },
        ]
    }

    function test_last_seen_cell(data) {
        const cell = findChild(waitRow("1001"), "lastSeenText")
        zelt("1001", { "lastHeartbeat": new Date(Date.now() - data.ago) })
        tryCompare(cell, "text", data.text)
    }

    function test_cells() {
        compare(findChild(waitRow("1001"), "deviceIdText").text, "1001")
        compare(findChild(row("r1"), "deviceIdText").text, "gw:2:3")
        compare(findChild(row("1001"), "freqDelegate").displayText, "470.125 MHz")
        // Linked to another session: the frequency is not shown.
        compare(findChild(row("1002"), "freqDelegate").displayText, "0.000 MHz")
        compare(findChild(row("1001"), "modeDelegate").displayText, "ON")
        compare(findChild(row("1002"), "modeDelegate").displayText, "-")
        compare(findChild(row("1001"), "groupDelegate").groupNumber, 3)
        compare(findChild(row("1002"), "groupDelegate").groupNumber, 0)
        compare(findChild(row("1001"), "firmwareText").text, "2.3")
        compare(findChild(row("1002"), "firmwareText").text, "-")
        tryCompare(findChild(row("1002"), "lastSeenText"), "text", "-")
        verify(findChild(row("1001"), "identifyButton").visible)
        verify(!findChild(row("r1"), "identifyButton").visible)
    }

    function test_enabling_data() {
        return [
            { tag: "authorized", id: "1001", change: {}, name: true, freq: true, mode: true, group: true, identify: true },
            { tag: "other session", id: "1002", change: {}, name: false, freq: false, mode: false, group: false,
              identify: false },
            { tag: "out of range", id: "1001", change: { "inControlRange": false }, name: false, freq: false,
              mode: false, group: false, identify: false },
            { tag: "name pending", id: "1001", change: { "name": { "value": "Lead", "requestedValue": "Solo" } },
              name: false, freq: true, mode: true, group: true, identify: true },
            { tag: "rezize show link", id: "r1", change: {}, name: true, freq: true, mode: true, group: false,
              identify: false },
            { tag: "rezize not linked", id: "r1", change: { "slotStatus": "EMPTY" }, name: false, freq: false,
              mode: false, group: false, identify: false },
        ]
    }

    function test_enabling(data) {
        if (Object.keys(data.change).length > 0)
            data.id === "r1" ? rezize(data.id, data.change) : zelt(data.id, data.change)
        const r = waitRow(data.id)
        tryCompare(findChild(r, "nameDelegate"), "enabled", data.name)
        compare(findChild(r, "freqDelegate").enabled, data.freq)
        compare(findChild(r, "modeDelegate").enabled, data.mode)
        compare(findChild(r, "groupDelegate").enabled, data.group)
        const identify = findChild(r, "identifyButton")
        compare(identify.visible && identify.enabled, data.identify)
    }

    function test_requests() {
        const r = waitRow("1001")
        // The mode that is current sends nothing; another is sent.
        findChild(r, "modeDelegate").requestEntry(1)
        findChild(r, "freqDelegate").frequencyRequested(470.125)
        findChild(r, "groupDelegate").activated(3)
        compare(ActionRecorder.count, 0)
        findChild(r, "modeDelegate").requestEntry(0)
        findChild(r, "freqDelegate").frequencyRequested(606.5)
        findChild(r, "groupDelegate").activated(16)
        findChild(r, "nameDelegate").accepted("")
        mouseClick(findChild(r, "identifyButton"))
        tryVerify(() => ActionRecorder.count === 5, 5000, ActionRecorder.types().join(","))
        const expected = [["powerMode", 0], ["frequency", 606500], ["groupMask", 32768], ["name", ""]]
        for (let i = 0; i < expected.length; ++i) {
            const message = ActionRecorder.messageAt(i)
            compare(ActionRecorder.typeAt(i), "SetDeviceConfigRequest")
            compare(message.szDeviceId, "1001")
            compare(message.szFamily, "zeltTransmitter")
            compare(message.szItemKey, expected[i][0])
            compare(message.value, expected[i][1])
        }
        compare(ActionRecorder.typeAt(4), "SendDeviceCommandRequest")
        compare(ActionRecorder.messageAt(4).szCommandKey, "identifyMe")
        compare(JSON.stringify(ActionRecorder.messageAt(4).payload), "{}")
    }

    function addButton() {
        return findChild(window.contentItem, "addChannelsButton")
    }

    function test_selection_follows_requested_state() {
        verify(!addButton().enabled)
        const box = findChild(waitRow("1001"), "rowSelectBox")
        mouseClick(box)
        tryVerify(() => rows.get(0).rowSelected === true || rows.get(1).rowSelected === true
                  || rows.get(2).rowSelected === true)
        compare(ActionRecorder.lastMessage("ToggleTransmitterSelection").szDeviceId, "1001")
        compare(ActionRecorder.lastMessage("ToggleTransmitterSelection").fNewValue, true)
        compare(window.selectedTx, ["1001"])
        verify(addButton().enabled)
        // A deselection of an id that the list does not hold leaves the list alone, and a second
        // selection of a held id does not add it twice.
        window.toggleSelected("1002", false)
        window.toggleSelected("1001", true)
        compare(window.selectedTx, ["1001"])
        tryVerify(() => box.checked)
        mouseClick(box)
        tryVerify(() => !box.checked)
        compare(window.selectedTx, [])
        verify(!addButton().enabled)
    }

    function selectedCount() {
        let selected = 0
        for (let i = 0; i < rows.count; ++i)
            if (rows.get(i).rowSelected === true)
                ++selected
        return selected
    }

    function test_select_all_includes_hidden_rows() {
        const page = findChild(window.contentItem, "transmittersSearchablePage")
        page.searchString = "lead"
        tryVerify(() => list().proxyModel.count === 1)
        const selectAll = findChild(window.contentItem, "selectAllBox")
        compare(selectAll.checkState, Qt.Unchecked)
        mouseClick(selectAll)
        tryVerify(() => selectedCount() === 3)
        compare(window.selectedTx.length, 3)
        tryCompare(selectAll, "checkState", Qt.Checked)
        // All listed rows selected: a release deselects every row.
        mouseClick(selectAll)
        tryVerify(() => selectedCount() === 0)
        compare(window.selectedTx.length, 0)
        page.searchString = ""
        tryVerify(() => list().proxyModel.count === 3)
        window.toggleSelected("1002", true)
        tryCompare(selectAll, "checkState", Qt.PartiallyChecked)
    }

    function test_add_channels() {
        compare(Stores.channel.activeScene, "allChannels")
        window.toggleSelected("r1", true)
        window.toggleSelected("1002", true)
        window.toggleSelected("1001", true)
        window.toggleSelected("gone", true)
        ignoreWarning(/gone is no longer connected/)
        ActionRecorder.clear()
        mouseClick(addButton())
        tryVerify(() => ActionRecorder.countOf("AddChannelToInventory") === 3)
        const adds = []
        for (let i = 0; i < ActionRecorder.count; ++i)
            if (ActionRecorder.typeAt(i) === "AddChannelToInventory")
                adds.push(ActionRecorder.messageAt(i))
        const expected = [
            { "txId": "Spare", "name": "Spare", "frequency": 606, "group": 0 },
            { "txId": "1002", "name": "Bass", "frequency": 0, "group": 0 },
            { "txId": "1001", "name": "Lead", "frequency": 470.125, "group": 3 },
        ]
        for (let i = 0; i < expected.length; ++i) {
            compare(adds[i].channelData.txId, expected[i].txId)
            compare(adds[i].channelData.name, expected[i].name)
            compare(adds[i].channelData.frequency, expected[i].frequency)
            compare(adds[i].channelData.group, expected[i].group)
            compare(adds[i].scenes, [])
        }
        compare(window.selectedTx, [])
        verify(!addButton().enabled)
        tryVerify(() => selectedCount() === 0)
    }

    function test_closing_clears_selection() {
        window.toggleSelected("1001", true)
        window.toggleSelected("r1", true)
        tryVerify(() => selectedCount() === 2)
        window.close()
        tryVerify(() => selectedCount() === 0)
    }
}
