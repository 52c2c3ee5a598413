import QtQuick
import QtTest
import OrvoStyle
import OrvoShared
import Sonavik
import Views

// The grid element over the real stores: the tab that the channel's "uiTabIndex" names, created
// anew on each change, the tab buttons, the pinned note that keeps the cell on the notes tab (at
// once, after 5 s, at completion), the slot bar's colour, the header, the name editor and the sync
// monitor.
TestCase {
    id: testCase
    name: "GridElement"
    width: 400
    height: 800
    visible: true
    when: windowShown

    Component {
        id: elementComponent
        GridElement {
            width: 160
            height: 360
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function clearAll() {
        AppActions.ClearChannelInventory()
        tryCompare(ChannelStore.channelInventory, "count", 0)
        AppActions.ClearNoteInventory()
        for (const id of ["gt-1", "gt-2"])
            StoreRows.removeTransmitter(id)
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", 0)
    }

    function init() {
        clearAll()
        ActionRecorder.clear()
    }

    function cleanup() {
        clearAll()
    }

    // A new channel with the given values; its id.
    function addChannel(data) {
        const before = ChannelStore.channelInventory.count
        AppActions.AddChannelToInventory(data, [])
        tryCompare(ChannelStore.channelInventory, "count", before + 1)
        const model = ChannelStore.channelInventory
        for (let i = 0; i < model.count; ++i) {
            const row = model.get(i)
            if (row.name.value === data.name)
                return row.modelUuid
        }
        fail("no channel named " + data.name)
        return ""
    }

    function createElement(channelId) {
        const element = createTemporaryObject(elementComponent, testCase, { channelId: channelId })
        verify(element)
        // The first tab comes with the completion step, once the live data are checked out.
        tryCompare(element, "completed", true)
        waitForRendering(element)
        return element
    }

    function tabName(element) {
        return element.currentTabItem ? element.currentTabItem.objectName : ""
    }

    function setTab(channelId, tabIndex) {
        AppActions.ChannelConfigSetRequest(channelId, "uiTabIndex", tabIndex)
    }

    function pin(txId, pinned) {
        AppActions.NoteConfigSetRequest("transmiterNoteInventory", txId, "pinned", pinned)
    }

    function tabRequests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const message = ActionRecorder.messageAt(i)
            if (ActionRecorder.typeAt(i) === "ChannelConfigSetRequest" && message.szItem === "uiTabIndex")
                list.push(message.szUuid + "=" + message.value)
        }
        return list
    }

    function find(element, name) {
        const item = findChild(element, name)
        verify(item, name)
        return item
    }

    // A cell without a channel shows the defaults and the home tab; its requests name its id.
    function test_noChannel() {
        const element = createElement("")
        compare(element.currentTab, 0)
        compare(tabName(element), "gridElementHomeTab")
        compare(find(element, "slotNumberText").text, "")
        compare(find(element, "txIdText").text, "TX S/N")
        const nameEditor = find(element, "channelNameText")
        compare(nameEditor.displayText, "")
        compare(find(nameEditor, "editableTextDisplay").text, "Name")
        compare(find(element, "slotNumberPanel").color, Qt.color(Style.colors.groupColorDefault))
        verify(!Utils.isValueValid(find(element, "heartbeatIndicator").trigger))
        // The fixed heights of the cell's parts, the tab area 81 % of the content panel.
        compare(find(element, "slotNumberPanel").height, 16.23)
        compare(find(element, "contentPanel").height, 337)
        compare(find(element, "tabLoader").height, 337 * 0.81)
        compare(find(element, "contentPanel").y + 337, find(element, "innerArea").height)
        // The channel store refuses the request for a channel it does not have.
        ignoreWarning(new RegExp("Inventory ID not found"))
        mouseClick(find(element, "infoTabButton"))
        compare(tabRequests(), ["=2"])
        compare(element.currentTab, 0)
        compare(tabName(element), "gridElementHomeTab")
        compare(find(element, "contentPanelTabBar").currentIndex, 0)
    }

    // The tab shown is the one that "uiTabIndex" names; an index that is not valid shows home.
    function test_tabOfTheChannel_data() {
        return [
            { tag: "not valid", index: null, tab: "gridElementHomeTab", current: 0 },
            { tag: "home", index: 0, tab: "gridElementHomeTab", current: 0 },
            { tag: "settings", index: 1, tab: "gridElementSettingsTab", current: 1 },
            { tag: "information", index: 2, tab: "gridElementInfoTab", current: 2 },
            { tag: "notes", index: 3, tab: "gridElementEditTab", current: 3 }
        ]
    }

    function test_tabOfTheChannel(data) {
        const id = addChannel({ name: "Lead" })
        if (data.index === null)
            verify(StoreRows.setRow(ChannelStore.channelInventory, id, { uiTabIndex: { value: undefined } }))
        else
            setTab(id, data.index)
        ActionRecorder.clear()
        const element = createElement(id)
        compare(element.currentTab, data.current)
        compare(tabName(element), data.tab)
        compare(find(element, "contentPanelTabBar").currentIndex, data.current)
        // The tab fills the tab area and gets the cell's own live-data objects.
        const tab = element.currentTabItem
        compare(tab.width, find(element, "tabLoader").width)
        compare(tab.height, find(element, "tabLoader").height)
        verify(tab.channelLiveData === element.channelLiveData)
        compare(tabRequests(), [])
    }

    // Every change of tab destroys the tab shown and creates the next one anew; an index outside
    // 0 to 3 keeps what is shown.
    function test_tabChanges() {
        const id = addChannel({ name: "Lead" })
        const element = createElement(id)
        const firstHome = element.currentTabItem
        compare(firstHome.objectName, "gridElementHomeTab")
        setTab(id, 1)
        compare(tabName(element), "gridElementSettingsTab")
        const settings = element.currentTabItem
        compare(firstHome.visible, false)
        tryVerify(function () { return firstHome === null || firstHome.parent === null || !firstHome.visible })
        setTab(id, 7)
        compare(element.currentTab, 7)
        verify(element.currentTabItem === settings)
        compare(settings.visible, true)
        setTab(id, 0)
        compare(tabName(element), "gridElementHomeTab")
        verify(element.currentTabItem !== firstHome)
        // Only the current tab is a child of the tab area.
        tryVerify(function () {
            const children = find(element, "tabLoader").children
            return children.length === 1 && children[0] === element.currentTabItem
        })
    }

    // Cells created in one pass (as a grid makes them) each show their channel's tab.
    function test_cellsCreatedTogether() {
        const ids = [addChannel({ name: "One" }), addChannel({ name: "Two" }), addChannel({ name: "Three" })]
        setTab(ids[1], 2)
        setTab(ids[2], 1)
        const elements = []
        for (const id of ids)
            elements.push(createTemporaryObject(elementComponent, testCase, { channelId: id }))
        const tabs = []
        for (const element of elements) {
            tryCompare(element, "completed", true)
            tabs.push(tabName(element))
        }
        compare(tabs, ["gridElementHomeTab", "gridElementInfoTab", "gridElementSettingsTab"])
    }

    // A button click asks the channel store; the same button again sends again and recreates nothing.
    function test_tabButtons() {
        const id = addChannel({ name: "Lead" })
        const element = createElement(id)
        const buttons = ["homeTabButton", "settingsTabButton", "infoTabButton", "notesTabButton"]
        const tabs = ["gridElementHomeTab", "gridElementSettingsTab", "gridElementInfoTab", "gridElementEditTab"]
        for (let i = buttons.length - 1; i >= 0; --i) {
            mouseClick(find(element, buttons[i]))
            compare(element.currentTab, i)
            compare(tabName(element), tabs[i])
            compare(find(element, "contentPanelTabBar").currentIndex, i)
        }
        const home = element.currentTabItem
        mouseClick(find(element, "homeTabButton"))
        compare(tabRequests(), [id + "=3", id + "=2", id + "=1", id + "=0", id + "=0"])
        verify(element.currentTabItem === home)
        // The current tab's button has the lighter background.
        compare(find(find(element, "homeTabButton"), "tabButtonBackground").color,
                Qt.color(Style.colors.secondaryBackgroundColor))
        compare(find(find(element, "infoTabButton"), "tabButtonBackground").color,
                Qt.color(Style.colors.tertiaryBackgroundColor))
    }

    // Pinning while another tab is shown asks for the notes tab at once; pinning on it sends nothing.
    function test_pinning_data() {
        return [
            { tag: "on settings", tab: 1, requests: ["=3"] },
            { tag: "on notes", tab: 3, requests: [] }
        ]
    }

    function test_pinning(data) {
        const id = addChannel({ name: "Lead", txId: "gt-1" })
        setTab(id, data.tab)
        const element = createElement(id)
        ActionRecorder.clear()
        pin("gt-1", true)
        compare(element.notesTabPinned, true)
        compare(tabRequests(), data.requests.map(function (r) { return id + r }))
        compare(tabName(element), "gridElementEditTab")
        compare(find(element, "switchToNotesTabTimer").running, false)
    }

    // While pinned, another tab stays 5 s after the last change and the cell then asks for the
    // notes tab again; each change starts the 5 s anew; unpinning cancels the return.
    function test_pinnedReturn() {
        const id = addChannel({ name: "Lead", txId: "gt-1" })
        pin("gt-1", true)
        setTab(id, 3)
        const element = createElement(id)
        const timer = find(element, "switchToNotesTabTimer")
        compare(timer.interval, 5000)
        compare(timer.running, false)
        ActionRecorder.clear()
        mouseClick(find(element, "infoTabButton"))
        compare(tabName(element), "gridElementInfoTab")
        compare(timer.running, true)
        // Another change restarts it.
        timer.stop()
        mouseClick(find(element, "homeTabButton"))
        compare(timer.running, true)
        compare(tabRequests(), [id + "=2", id + "=0"])
        tryCompare(element, "currentTab", 3, 15000)
        compare(tabName(element), "gridElementEditTab")
        compare(tabRequests(), [id + "=2", id + "=0", id + "=3"])
        compare(timer.running, false)

        // The main window's "all channels home" while pinned: back on notes after the pause.
        AppActions.ChannelConfigSetRequestAll("uiTabIndex", 0)
        compare(tabName(element), "gridElementHomeTab")
        compare(timer.running, true)
        pin("gt-1", false)
        compare(timer.running, false)
        wait(200)
        compare(element.currentTab, 0)
    }

    // At completion a pinned note puts the cell on the notes tab, whatever the channel's tab was;
    // a channel already on the notes tab gets no request and its notes tab is loaded at once.
    function test_completionWhilePinned_data() {
        return [
            { tag: "home", tab: 0, requests: ["=3"] },
            { tag: "info", tab: 2, requests: ["=3"] },
            { tag: "notes already", tab: 3, requests: [] }
        ]
    }

    function test_completionWhilePinned(data) {
        const id = addChannel({ name: "Lead", txId: "gt-1" })
        setTab(id, data.tab)
        pin("gt-1", true)
        ActionRecorder.clear()
        const element = createElement(id)
        compare(tabRequests(), data.requests.map(function (r) { return id + r }))
        compare(element.currentTab, 3)
        compare(tabName(element), "gridElementEditTab")
        compare(find(element, "tabLoader").children.length, 1)
        compare(find(element, "switchToNotesTabTimer").running, false)
    }

    // Two channels that name one transmitter share its note: pinning it from one cell's notes tab
    // switches both.
    function test_sharedPin() {
        const first = addChannel({ name: "Lead", txId: "gt-1" })
        const second = addChannel({ name: "Spare", txId: "gt-1" })
        const other = addChannel({ name: "Bass", txId: "gt-2" })
        setTab(first, 3)
        const a = createElement(first)
        const b = createElement(second)
        const c = createElement(other)
        compare(tabName(b), "gridElementHomeTab")
        const pinButton = find(a.currentTabItem, "pinButton")
        verify(pinButton.enabled)
        mouseClick(pinButton)
        compare(a.notesTabPinned, true)
        compare(b.notesTabPinned, true)
        compare(tabName(b), "gridElementEditTab")
        compare(c.notesTabPinned, false)
        compare(tabName(c), "gridElementHomeTab")
        verify(a.txNoteLiveData.deviceAttributes === b.txNoteLiveData.deviceAttributes)
    }

    function noteRequests() {
        const list = []
        for (let i = 0; i < ActionRecorder.count; ++i) {
            const m = ActionRecorder.messageAt(i)
            if (ActionRecorder.typeAt(i) === "NoteConfigSetRequest")
                list.push(m.noteId + " " + m.szItem + "=" + m.value)
        }
        return list
    }

    function typeNote(element, keys) {
        const editor = find(element.currentTabItem, "notesTextArea")
        editor.forceActiveFocus()
        for (const key of keys)
            keyClick(key)
    }

    // Text typed less than 1 s before the user leaves the notes tab, or before the cell goes, is
    // still sent, once.
    function test_unsentNoteOnLeaving_data() {
        return [
            { tag: "other tab", leave: "tab" },
            { tag: "cell destroyed", leave: "cell" }
        ]
    }

    function test_unsentNoteOnLeaving(data) {
        const id = addChannel({ name: "Lead", txId: "gt-1" })
        setTab(id, 3)
        const element = createElement(id)
        ActionRecorder.clear()
        typeNote(element, [Qt.Key_O, Qt.Key_K])
        if (data.leave === "tab")
            mouseClick(find(element, "homeTabButton"))
        else
            element.destroy()
        tryVerify(function () { return noteRequests().length > 0 }, 3000)
        wait(1500)
        compare(noteRequests(), ["gt-1 text=ok"])
    }

    // The slot bar: the slot index on the group's colour, the default colour for a group that has
    // none or does not exist.
    function test_slotPanel_data() {
        return [
            { tag: "group colour", group: 3, colour: "#123456", expected: "#123456" },
            { tag: "empty colour", group: 4, colour: "", expected: Style.colors.groupColorDefault },
            { tag: "no colour", group: 5, colour: undefined, expected: Style.colors.groupColorDefault },
            { tag: "no such group", group: 40, colour: "#123456", expected: Style.colors.groupColorDefault },
            { tag: "no group", group: 0, colour: undefined, expected: Style.colors.groupColorDefault }
        ]
    }

    function test_slotPanel(data) {
        if (data.group > 16)
            ignoreWarning(new RegExp("Inventory ID not found"))
        AppActions.GroupConfigSetRequest(String(data.group), {}, "color", data.colour)
        const id = addChannel({ name: "Lead", group: data.group })
        const element = createElement(id)
        compare(find(element, "slotNumberPanel").color, Qt.color(data.expected))
        compare(find(element, "slotNumberText").text, String(ChannelStore.channelInventory.get(0).slotIndex.value))
        if (data.group > 16)
            ignoreWarning(new RegExp("Inventory ID not found"))
        AppActions.GroupConfigSetRequest(String(data.group), {}, "color", undefined)
    }

    // The header: the transmitter id and a light that each heartbeat turns green and that fades
    // to black over 10 s; a transmitter that goes away puts it out at once.
    function test_header() {
        const id = addChannel({ name: "Lead", txId: "gt-1" })
        const element = createElement(id)
        compare(find(element, "txIdText").text, "gt-1")
        const light = find(element, "heartbeatIndicator")
        compare(light.offTime, 10000)
        const lamp = find(light, "onIcon")
        const fade = find(light, "anim")
        verify(StoreRows.setTransmitter("gt-1", { heartbeatCounter: 1 }))
        tryCompare(light, "trigger", 1)
        verify(fade.running)
        verify(StoreRows.setTransmitter("gt-1", { heartbeatCounter: 2 }))
        tryCompare(light, "trigger", 2)
        verify(fade.running)
        verify(StoreRows.removeTransmitter("gt-1"))
        tryVerify(function () { return !Utils.isValueValid(light.trigger) })
        verify(!fade.running)
        compare(lamp.color, Qt.color("#000000"))
    }

    // An accepted name goes to the transmitter first and to the channel last; a transmitter out of
    // range gets nothing; a pending name request disables the editor.
    function test_nameAccepted_data() {
        return [
            { tag: "in range", inRange: true, types: ["SetDeviceConfigRequest", "ChannelConfigSetRequest"] },
            { tag: "out of range", inRange: false, types: ["ChannelConfigSetRequest"] }
        ]
    }

    function test_nameAccepted(data) {
        verify(StoreRows.setTransmitter("gt-1", { inControlRange: data.inRange, name: "Lead" }))
        const id = addChannel({ name: "Lead", txId: "gt-1" })
        const element = createElement(id)
        const editor = find(element, "channelNameText")
        compare(editor.displayText, "Lead")
        compare(editor.maximumLength, 15)
        verify(editor.enabled)
        ActionRecorder.clear()
        mouseDoubleClickSequence(editor)
        tryCompare(editor, "state", "editable")
        const input = find(editor, "editableTextInput")
        input.text = "Vox"
        keyClick(Qt.Key_Return)
        compare(ActionRecorder.types(), data.types)
        if (data.inRange) {
            compare(ActionRecorder.messageAt(0).szItemKey, "name")
            compare(ActionRecorder.messageAt(0).value, "Vox")
            compare(ActionRecorder.messageAt(0).szDeviceId, "gt-1")
        }
        const last = ActionRecorder.lastMessage("ChannelConfigSetRequest")
        compare([last.szUuid, last.szItem, last.value], [id, "name", "Vox"])
        compare(editor.state, "selected")
        compare(editor.displayText, "Vox")
        // The channel's transmitter id is left alone.
        compare(Attributes.getValue(element.channelLiveData.deviceAttributes.txId), "gt-1")

        verify(StoreRows.setTransmitter("gt-1", { name: { requestedValue: "Other", attributeType: "config" } }))
        tryCompare(editor, "enabled", false)
        compare(editor.opacity, 0.5)
    }

    // The name editor stops at the channel store's maximum length.
    function test_nameMaximumLength() {
        const id = addChannel({ name: "Lead" })
        const element = createElement(id)
        const editor = find(element, "channelNameText")
        mouseDoubleClickSequence(editor)
        tryCompare(editor, "state", "editable")
        const input = find(editor, "editableTextInput")
        input.selectAll()
        keyClick(Qt.Key_Delete)
        for (let i = 0; i < 20; ++i)
            keyClick(Qt.Key_A)
        compare(input.text.length, 15)
    }

    // The cell answers its transmitter object's call for the RSSI monitor with the transmitter id.
    function test_rssiMonitorRequest_data() {
        return [
            { tag: "transmitter", txId: "gt-1", expected: "gt-1" },
            { tag: "none", txId: "", expected: "" }
        ]
    }

    function test_rssiMonitorRequest(data) {
        const id = addChannel({ name: "Lead", txId: data.txId })
        const element = createElement(id)
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: element, signalName: "zeltRssiMonitorRequested" })
        mouseClick(find(element, "gatewayPanel"))
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], data.expected)
        setTab(id, 2)
        waitForRendering(element)
        mouseClick(find(element, "rssiMonitorButton"))
        compare(spy.count, 2)
        compare(spy.signalArguments[1][0], data.expected)
    }

    // The sync monitor watches the channel and its transmitter: it shows while their names differ.
    function test_syncMonitor() {
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "linkId", 7)
        verify(StoreRows.setTransmitter("gt-1", { inControlRange: true, inMonitorRange: true, name: "Lead",
                                                  linkId: 7, frequency: 500000, groupMask: 0 }))
        const id = addChannel({ name: "Lead", txId: "gt-1", frequency: 500 })
        const element = createElement(id)
        const monitor = find(element, "channelDeviceSyncMonitor")
        compare(monitor.uuid, id)
        verify(monitor.txLiveData === element.txLiveData)
        verify(monitor.rxChannelLiveData === element.rxChannelLiveData)
        compare(monitor.signShown, false)
        AppActions.ChannelConfigSetRequest(id, "name", "Other")
        tryCompare(monitor, "signShown", true)
        compare(monitor.syncable.name.inSync, false)
    }
}
