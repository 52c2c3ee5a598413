import QtQuick
import QtTest
import OrvoStyle
import Components
import Views
import Sonavik

// The channel strip over the real stores: the widget of each tab, side and family, when a panel
// reloads and when it keeps its widget, the tab bar, the writes of the name and the frequency in
// their order, the receiver panel's visibility, the footer and colour, the menu button, the card
// drawn as one picture with the widgets over it.
TestCase {
    id: testCase
    name: "ChannelStrip"
    width: 300
    height: 500
    visible: true
    when: windowShown

    Component {
        id: stripComponent
        ChannelStrip {}
    }

    // Weak references: null once the vault has deleted the object.
    property var seenChannel: null
    property var seenTx: null
    property var seenRxChannel: null
    property var seenRxUnit: null
    property var seenGroup: null

    readonly property string txKey: "strip-tx-1"
    readonly property string txKey2: "strip-tx-2"
    readonly property string unitKey: "strip-rx-1"

    function addChannel(attributes) {
        const name = "strip-" + Math.random()
        AppActions.AddChannelToInventory(Object.assign({ name: name }, attributes || {}), [])
        const channels = ChannelStore.channelInventory
        for (let i = 0; i < channels.count; ++i) {
            if (channels.get(i).name.value === name)
                return channels.get(i).modelUuid
        }
        return ""
    }

    // Writes the channel's association with the devices, as the channel store does when they come.
    function associate(channelId, txUuid, rxUuid) {
        const row = {}
        if (txUuid !== undefined)
            row.txUuid = txUuid
        if (rxUuid !== undefined)
            row.rxUuid = rxUuid
        verify(StoreRows.setRow(ChannelStore.channelInventory, channelId, row))
    }

    function makeStrip(channelId) {
        const strip = createTemporaryObject(stripComponent, testCase, { channelId: channelId })
        verify(strip)
        return strip
    }

    function source(strip, panelName) {
        return String(findChild(strip, panelName).source)
    }

    function document(name) {
        return "qrc:/Views/" + name + ".qml"
    }

    function setTab(channelId, tab) {
        AppActions.ChannelConfigSetRequest(channelId, "uiTabIndex", tab)
    }

    function removeAllChannels() {
        const channels = ChannelStore.channelInventory
        while (channels.count > 0)
            AppActions.RemoveChannelFromInventory(channels.get(0).modelUuid)
    }

    function init() {
        ActionRecorder.clear()
    }

    function cleanup() {
        removeAllChannels()
        StoreRows.removeTransmitter(txKey)
        StoreRows.removeTransmitter(txKey2)
        StoreRows.removeReceiverUnit(unitKey)
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", false)
    }

    // A channel named for a transmitter and a receiver channel of the given families, both
    // associated; txAttributes go into the transmitter's row.
    function deviceChannel(txFamily, rxFamily, txAttributes, tab) {
        const channelId = addChannel({ txId: "1001", rxId: "RX", rxChannelNumber: 1 })
        verify(StoreRows.setTransmitter(txKey, Object.assign({ family: txFamily }, txAttributes || {}), txFamily))
        verify(StoreRows.setReceiverUnit(unitKey, { family: rxFamily, connected: true }))
        verify(StoreRows.setReceiverChannel(unitKey, "1", { id: "1", family: rxFamily, active: true }))
        associate(channelId, txKey, unitKey)
        if (tab !== undefined)
            setTab(channelId, tab)
        return channelId
    }

    function test_widgetTable_data() {
        const linked = { slotStatus: "LINKED.ACTIVE", inControlRange: true, inMonitorRange: true }
        return [
            { tag: "zelt home", tx: "zeltTransmitter", rx: "rezizeReceiver", tab: 0,
              txWidget: "ZeltTransmitterCommandWidget", rxWidget: "RezizeReceiverMonitorWidget" },
            { tag: "zelt settings", tx: "zeltTransmitter", rx: "rezizeReceiver", tab: 1,
              txWidget: "ZeltTransmitterSettingsWidget", rxWidget: "RezizeReceiverSettingsWidget" },
            { tag: "zelt info", tx: "zeltTransmitter", rx: "rezizeReceiver", tab: 2,
              txWidget: "ZeltTransmitterInfoWidget", rxWidget: "RezizeReceiverInfoWidget" },
            { tag: "rezize showlink", tx: "rezizeTransmitter", attributes: linked, rx: "rezizeReceiver", tab: 0,
              txWidget: "RezizeTransmitterCommandWidget", rxWidget: "RezizeReceiverMonitorWidget" },
            { tag: "rezize out of range", tx: "rezizeTransmitter", rx: "rezizeReceiver", tab: 0,
              attributes: { slotStatus: "LINKED.ACTIVE", inControlRange: false },
              txWidget: "RezizeTransmitterCommandWidgetNoShowlink", rxWidget: "RezizeReceiverMonitorWidget" },
            { tag: "rezize not linked", tx: "rezizeTransmitter", rx: "rezizeReceiver", tab: 0,
              attributes: { slotStatus: "AVAILABLE", inControlRange: true },
              txWidget: "RezizeTransmitterCommandWidgetNoShowlink", rxWidget: "RezizeReceiverMonitorWidget" },
            { tag: "rezize settings", tx: "rezizeTransmitter", attributes: linked, rx: "rezizeReceiver", tab: 1,
              txWidget: "RezizeTransmitterSettingsWidget", rxWidget: "RezizeReceiverSettingsWidget" },
            { tag: "rezize info", tx: "rezizeTransmitter", attributes: linked, rx: "rezizeReceiver", tab: 2,
              txWidget: "RezizeTransmitterInfoWidget", rxWidget: "RezizeReceiverInfoWidget" },
            { tag: "kv70 home", tx: "zeltTransmitter", rx: "kv70SlxdReceiver", tab: 0,
              txWidget: "ZeltTransmitterCommandWidget", rxWidget: "Kv70SlxdReceiverMonitorWidget" },
            { tag: "kv70 settings", tx: "zeltTransmitter", rx: "kv70SlxdReceiver", tab: 1,
              txWidget: "ZeltTransmitterSettingsWidget", rxWidget: "RezizeReceiverSettingsWidget" },
            { tag: "kv70 info", tx: "zeltTransmitter", rx: "kv70SlxdReceiver", tab: 2,
              txWidget: "ZeltTransmitterInfoWidget", rxWidget: "Kv70SlxdReceiverInfoWidget" },
            { tag: "em home", tx: "zeltTransmitter", rx: "em373xReceiver", tab: 0,
              txWidget: "ZeltTransmitterCommandWidget", rxWidget: "SennheiserReceiverMonitorWidget" },
            { tag: "em settings", tx: "zeltTransmitter", rx: "em373xReceiver", tab: 1,
              txWidget: "ZeltTransmitterSettingsWidget", rxWidget: "SennheiserReceiverSettingsWidget" },
            { tag: "em info", tx: "zeltTransmitter", rx: "em373xReceiver", tab: 2,
              txWidget: "ZeltTransmitterInfoWidget", rxWidget: "SennheiserReceiverInfoWidget" },
            { tag: "simulated and generic", tx: "zeltSimulatedTransmitter", rx: "genericDevice", tab: 1,
              txWidget: "ZeltTransmitterSettingsWidget", rxWidget: "RezizeReceiverSettingsWidget" }
        ]
    }

    function test_widgetTable(data) {
        const channelId = deviceChannel(data.tx, data.rx, data.attributes, data.tab)
        const strip = makeStrip(channelId)
        compare(strip.currentTab, data.tab)
        compare(source(strip, "txPanel"), document(data.txWidget))
        compare(source(strip, "rxPanel"), document(data.rxWidget))
        // The widgets hold the strip's own live-data objects.
        const txWidget = findChild(strip, "txPanel").widget
        const rxWidget = findChild(strip, "rxPanel").widget
        compare(txWidget.txLiveData, strip.txLiveData)
        compare(rxWidget.rxChannelLiveData, strip.rxChannelLiveData)
        compare(rxWidget.rxUnitLiveData, strip.rxUnitLiveData)
        if (data.tab === 1)
            compare(txWidget.channelLiveData, strip.channelLiveData)
    }

    // A new channel names no devices: both not-set widgets. A transmitter id without a connected
    // transmitter gives the tab's Zelt widget over an empty transmitter object.
    function test_notSetWidgets() {
        const channelId = addChannel({})
        const strip = makeStrip(channelId)
        compare(source(strip, "txPanel"), document("TransmitterNotSetWidget"))
        compare(source(strip, "rxPanel"), document("ReceiverNotSetWidget"))
        compare(findChild(strip, "rxPanel").widget.channelLiveData, strip.channelLiveData)

        AppActions.ChannelConfigSetRequest(channelId, "txId", "4242")
        tryCompare(strip, "txId", "4242")
        compare(source(strip, "txPanel"), document("ZeltTransmitterCommandWidget"))
        compare(strip.txLiveData.uuid, "")
        AppActions.ChannelConfigSetRequest(channelId, "txId", "")
        compare(source(strip, "txPanel"), document("TransmitterNotSetWidget"))

        AppActions.ChannelConfigSetRequest(channelId, "rxId", "RX")
        compare(source(strip, "rxPanel"), document("RezizeReceiverMonitorWidget"))
    }

    // Only tab 0 follows the show-link state and the control range of a Rezize transmitter.
    function test_rezizeShowlinkFollowsRange() {
        const channelId = deviceChannel("rezizeTransmitter", "rezizeReceiver",
                                        { slotStatus: "LINKED.ACTIVE", inControlRange: true })
        const strip = makeStrip(channelId)
        compare(source(strip, "txPanel"), document("RezizeTransmitterCommandWidget"))
        verify(StoreRows.setTransmitter(txKey, { inControlRange: false }, "rezizeTransmitter"))
        compare(source(strip, "txPanel"), document("RezizeTransmitterCommandWidgetNoShowlink"))
        verify(StoreRows.setTransmitter(txKey, { inControlRange: true }, "rezizeTransmitter"))
        compare(source(strip, "txPanel"), document("RezizeTransmitterCommandWidget"))

        setTab(channelId, 1)
        const settings = findChild(strip, "txPanel").widget
        compare(source(strip, "txPanel"), document("RezizeTransmitterSettingsWidget"))
        verify(StoreRows.setTransmitter(txKey, { inControlRange: false, slotStatus: "AVAILABLE" }, "rezizeTransmitter"))
        compare(findChild(strip, "txPanel").widget, settings)
    }

    // Another transmitter of the same family keeps the widget, which follows the new key; one of
    // another family loads that family's widget once its family is reported.
    function test_swapKeepsTheWidget() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver", { inControlRange: true })
        const strip = makeStrip(channelId)
        const panel = findChild(strip, "txPanel")
        const widget = panel.widget
        verify(StoreRows.setTransmitter(txKey2, { family: "zeltTransmitter" }))
        associate(channelId, txKey2)
        compare(strip.txLiveData.uuid, txKey2)
        compare(panel.widget, widget)
        compare(widget.txLiveData.uuid, txKey2)

        // Gone and back: the widget stays.
        StoreRows.removeTransmitter(txKey2)
        compare(panel.widget, widget)

        verify(StoreRows.setTransmitter(txKey, { family: "rezizeTransmitter", slotStatus: "LINKED.ACTIVE",
                                                 inControlRange: true }, "rezizeTransmitter"))
        associate(channelId, txKey)
        compare(source(strip, "txPanel"), document("RezizeTransmitterCommandWidget"))
        verify(panel.widget !== widget)

        // A receiver that goes keeps its family's widget.
        StoreRows.removeReceiverUnit(unitKey)
        associate(channelId, undefined, null)
        compare(source(strip, "rxPanel"), document("RezizeReceiverMonitorWidget"))
    }

    function test_receiverFamilyFollowsTheUnit() {
        const channelId = deviceChannel("zeltTransmitter", "em373xReceiver")
        const strip = makeStrip(channelId)
        compare(source(strip, "rxPanel"), document("SennheiserReceiverMonitorWidget"))
        const widget = findChild(strip, "rxPanel").widget
        // The unit goes: its last family stays.
        StoreRows.removeReceiverUnit(unitKey)
        compare(findChild(strip, "rxPanel").widget, widget)
        // Another receiver id keeps the last family until one is reported; no id at all clears it.
        AppActions.ChannelConfigSetRequest(channelId, "rxId", "OTHER")
        compare(source(strip, "rxPanel"), document("SennheiserReceiverMonitorWidget"))
        AppActions.ChannelConfigSetRequest(channelId, "rxId", "")
        compare(strip.rxLastValidFamily, null)
        compare(source(strip, "rxPanel"), document("ReceiverNotSetWidget"))
        AppActions.ChannelConfigSetRequest(channelId, "rxId", "OTHER")
        compare(source(strip, "rxPanel"), document("RezizeReceiverMonitorWidget"))
    }

    function test_invalidTabKeepsThePanels() {
        const channelId = deviceChannel("zeltTransmitter", "kv70SlxdReceiver", {}, 2)
        const strip = makeStrip(channelId)
        const txWidget = findChild(strip, "txPanel").widget
        const rxWidget = findChild(strip, "rxPanel").widget
        ignoreWarning("Invalid tab Index: 3")
        ignoreWarning("Invalid tab Index: 3")
        setTab(channelId, 3)
        compare(strip.currentTab, 3)
        compare(findChild(strip, "txPanel").widget, txWidget)
        compare(findChild(strip, "rxPanel").widget, rxWidget)
        compare(source(strip, "rxPanel"), document("Kv70SlxdReceiverInfoWidget"))
    }

    // A click asks for the tab; the panels follow the channel's attribute.
    function test_tabBar() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver")
        const strip = makeStrip(channelId)
        const bar = findChild(strip, "stripTabBar")
        compare(bar.height, 20)
        const icons = [Style.icons.home, Style.icons.gear, Style.icons.infoCircle]
        for (let i = 0; i < 3; ++i) {
            const button = findChild(strip, "stripTabButton" + i)
            compare(button.text, icons[i])
            compare(button.font.family, Style.iconFont)
            compare(button.font.pixelSize, 9)
            fuzzyCompare(button.width, bar.width / 3, 0.01)
            compare(button.current, i === 0)
        }
        const home = findChild(strip, "stripTabButton0")
        compare(findChild(home, "stripTabBackground").color, Qt.color("#949394"))
        compare(findChild(home, "stripTabBackground").height, 30)
        ActionRecorder.clear()
        mouseClick(findChild(strip, "stripTabButton2"))
        compare(ActionRecorder.types(), ["ChannelConfigSetRequest"])
        const sent = ActionRecorder.messageAt(0)
        compare([sent.szUuid, sent.szItem, sent.value], [channelId, "uiTabIndex", 2])
        compare(bar.currentIndex, 2)
        compare(source(strip, "txPanel"), document("ZeltTransmitterInfoWidget"))
        compare(source(strip, "rxPanel"), document("RezizeReceiverInfoWidget"))
        compare(findChild(home, "stripTabBackground").color, Qt.color("transparent"))
    }

    function test_nameWrites_data() {
        return [
            { tag: "rezize in range", family: "rezizeTransmitter", inRange: true,
              expected: [["SetDeviceConfigRequest", "name"], ["ChannelConfigSetRequest", "name"],
                         ["ChannelConfigSetRequest", "txId"]] },
            { tag: "zelt in range", family: "zeltTransmitter", inRange: true,
              expected: [["SetDeviceConfigRequest", "name"], ["ChannelConfigSetRequest", "name"]] },
            { tag: "out of range", family: "rezizeTransmitter", inRange: false,
              expected: [["ChannelConfigSetRequest", "name"]] }
        ]
    }

    function test_nameWrites(data) {
        const channelId = deviceChannel(data.family, "rezizeReceiver", { inControlRange: data.inRange })
        const strip = makeStrip(channelId)
        const editor = findChild(strip, "stripNameEditor")
        compare(editor.maximumLength, 15)
        compare(editor.pixelSize, 10)
        compare(editor.bold, false)
        ActionRecorder.clear()
        editor.accepted("Vox 1")
        const sent = []
        for (let i = 0; i < ActionRecorder.types().length; ++i) {
            const message = ActionRecorder.messageAt(i)
            sent.push([ActionRecorder.typeAt(i), message.szItem !== undefined ? message.szItem : message.szItemKey])
            compare(message.value, "Vox 1")
        }
        compare(sent, data.expected)
        if (data.inRange)
            compare(ActionRecorder.messageAt(0).szDeviceId, txKey)
        compare(editor.state, "display")
    }

    function test_nameEditorWaitsForTheTransmitter() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver",
                                        { name: { value: "A", requestedValue: "B", attributeType: "config" } })
        const strip = makeStrip(channelId)
        compare(findChild(strip, "stripNameEditor").enabled, false)
        verify(StoreRows.setTransmitter(txKey, { name: { value: "B" } }))
        compare(findChild(strip, "stripNameEditor").enabled, true)
    }

    function test_frequencyWrites_data() {
        return [
            { tag: "same frequency", requested: 470.0, rxActive: true, expected: [] },
            { tag: "inactive receiver", requested: 470.125, rxActive: false,
              expected: [["SetDeviceConfigRequest", txKey, 470125], ["ChannelConfigSetRequest", "frequency", 470.125]] },
            { tag: "active receiver", requested: 470.125, rxActive: true,
              expected: [["SetDeviceConfigRequest", txKey, 470125], ["SetDeviceConfigRequest", unitKey, 470125],
                         ["ChannelConfigSetRequest", "frequency", 470.125]] }
        ]
    }

    function test_frequencyWrites(data) {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver", { inControlRange: true })
        verify(StoreRows.setReceiverChannel(unitKey, "1", { active: data.rxActive }))
        AppActions.ChannelConfigSetRequest(channelId, "frequency", 470.0)
        const strip = makeStrip(channelId)
        const box = findChild(strip, "stripFrequencyBox")
        compare(box.currentFrequency, 470.0)
        compare(box.font.pixelSize, 10)
        ActionRecorder.clear()
        box.frequencyRequested(data.requested)
        const sent = []
        for (let i = 0; i < ActionRecorder.types().length; ++i) {
            const message = ActionRecorder.messageAt(i)
            const type = ActionRecorder.typeAt(i)
            sent.push(type === "SetDeviceConfigRequest" ? [type, message.szDeviceId, message.value]
                                                        : [type, message.szItem, message.value])
            if (type === "SetDeviceConfigRequest")
                compare(message.szItemKey, "frequency")
        }
        compare(sent, data.expected)
        if (data.expected.length === 3)
            compare(ActionRecorder.messageAt(1).nestedItems, { channels: "1" })
    }

    function test_frequencyBoxWaitsForTheDevices_data() {
        const pending = { value: 470000, requestedValue: 480000, attributeType: "config" }
        return [
            { tag: "transmitter", tx: { frequency: pending }, rx: {} },
            { tag: "receiver", tx: {}, rx: { frequency: pending } }
        ]
    }

    function test_frequencyBoxWaitsForTheDevices(data) {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver", data.tx)
        verify(StoreRows.setReceiverChannel(unitKey, "1", data.rx))
        const strip = makeStrip(channelId)
        const box = findChild(strip, "stripFrequencyBox")
        compare(box.enabled, false)
        verify(StoreRows.setTransmitter(txKey, { frequency: { value: 480000 } }))
        verify(StoreRows.setReceiverChannel(unitKey, "1", { frequency: { value: 480000 } }))
        compare(box.enabled, true)
    }

    function test_receiverPanelVisibility_data() {
        return [
            { tag: "shown", hideAll: false, visible: undefined, panel: true, expander: false },
            { tag: "shown by the channel", hideAll: false, visible: true, panel: true, expander: false },
            { tag: "hidden by the channel", hideAll: false, visible: false, panel: false, expander: true },
            { tag: "hidden globally", hideAll: true, visible: true, panel: false, expander: false },
            { tag: "hidden twice", hideAll: true, visible: false, panel: false, expander: false }
        ]
    }

    function test_receiverPanelVisibility(data) {
        const channelId = addChannel({})
        if (data.visible !== undefined)
            AppActions.ChannelConfigSetRequest(channelId, "rxPanelVisible", data.visible)
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", data.hideAll)
        const strip = makeStrip(channelId)
        const panel = findChild(strip, "rxPanel")
        const expander = findChild(strip, "rxPanelExpander")
        compare(panel.visible, data.panel)
        compare(expander.visible, data.expander)
        // The strip is as high as what it shows.
        const content = findChild(strip, "stripTabContent")
        tryCompare(content, "height", 2 + 135 + (data.panel ? 7 + 135 : 0) + (data.expander ? expander.height : 2))
        if (!data.expander)
            return
        compare(expander.lineColor, "#090909")
        compare(expander.textColor, "#0069C2")
        compare(expander.text, Style.icons.caretDown)
        ActionRecorder.clear()
        mouseClick(findChild(strip, "rxPanelExpanderArea"))
        compare(ActionRecorder.types(), ["ChannelConfigSetRequest"])
        const sent = ActionRecorder.messageAt(0)
        compare([sent.szUuid, sent.szItem, sent.value], [channelId, "rxPanelVisible", true])
        compare(panel.visible, true)
        compare(expander.visible, false)
        tryCompare(content, "height", 2 + 135 + 7 + 135 + 2)
    }

    function test_footerAndColour_data() {
        return [
            { tag: "no group value", group: null, text: "None", color: Style.colors.groupColorDefault },
            { tag: "group 0", group: 0, groupRow: { color: "#123456" }, text: "None", color: "#123456" },
            { tag: "empty colour", group: 2, groupRow: { name: "Horns", color: "" }, text: "Horns",
              color: Style.colors.groupColorDefault },
            { tag: "no name", group: 3, groupRow: { name: "", color: "#E98F09" }, text: "Group 3", color: "#E98F09" }
        ]
    }

    function test_footerAndColour(data) {
        if (data.groupRow)
            verify(StoreRows.setRow(GroupStore.groupInventory, String(data.group), data.groupRow))
        const channelId = addChannel({})
        verify(StoreRows.setRow(ChannelStore.channelInventory, channelId, { group: data.group }))
        const strip = makeStrip(channelId)
        const footer = findChild(strip, "stripGroupText")
        compare(footer.text, data.text)
        compare(footer.textFormat, Text.PlainText)
        compare(footer.font.family, Style.headingFont)
        compare(footer.font.pixelSize, 10)
        compare(strip.background.color, Qt.color(data.color))
        compare(strip.background.radius, 5)
    }

    // Colours as drawn, within the rounding of the renderer.
    function near(actual, expected) {
        const a = Qt.color(actual)
        const b = Qt.color(expected)
        const tolerance = 2.5 / 255
        return Math.abs(a.r - b.r) < tolerance && Math.abs(a.g - b.g) < tolerance && Math.abs(a.b - b.b) < tolerance
    }

    // The group's colour shows around the content: above it (the 2-pixel offset) and beside the
    // footer.
    function test_groupColourOnScreen() {
        verify(StoreRows.setRow(GroupStore.groupInventory, "4", { name: "Drums", color: "#36D936" }))
        const channelId = addChannel({ group: 4 })
        const strip = makeStrip(channelId)
        waitForRendering(strip)
        const image = grabImage(strip)
        verify(near(image.pixel(47, 1), "#36D936"), image.pixel(47, 1))
        verify(near(image.pixel(2, strip.height - 6), "#36D936"), image.pixel(2, strip.height - 6))
        verify(near(image.pixel(2, 30), "#3D3D3D"), image.pixel(2, 30))
    }

    // The card bounds the hover delivery: its controls are hovered while the pointer is on them,
    // and no longer once it leaves the card.
    function test_hoverInsideTheCard() {
        const strip = makeStrip(addChannel())
        waitForRendering(strip)
        const button = findChild(strip, "stripMenuButton")
        const tab = findChild(strip, "stripTabButton1")
        mouseMove(button, button.width / 2, button.height / 2)
        tryCompare(button, "hovered", true)
        mouseMove(tab, tab.width / 2, tab.height / 2)
        tryCompare(tab, "hovered", true)
        compare(button.hovered, false)
        mouseMove(testCase, strip.width + 20, strip.height / 2)
        tryCompare(tab, "hovered", false)
    }

    function test_layout() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver")
        const strip = makeStrip(channelId)
        compare(strip.width, 94)
        const header = findChild(strip, "stripHeader")
        compare(header.height, 39)
        compare(header.mapToItem(strip, 0, 0).y, 2)
        compare(findChild(strip, "stripNameBar").height, 18)
        const box = findChild(strip, "stripFrequencyBox")
        fuzzyCompare(box.width, 94 * 0.9, 0.01)
        compare(box.height, 13)
        compare(findChild(strip, "stripTabBar").mapToItem(strip, 0, 0).y, 2 + 39 + 4)
        const tx = findChild(strip, "txPanel")
        const rx = findChild(strip, "rxPanel")
        compare(tx.height, 135)
        compare(rx.height, 135)
        compare(tx.width, 90)
        compare(tx.radius, 3)
        compare(rx.mapToItem(strip, 0, 0).y - tx.mapToItem(strip, 0, 0).y, 135 + 7)
        // The column's parts end to end; the strip stays within its cell (360 or 220 pixels and the
        // grid's 14-pixel spacing).
        const footer = findChild(strip, "stripGroupText")
        compare(footer.bottomPadding, 3)
        tryCompare(strip, "height", 2 + 39 + 4 + 20 + (2 + 135 + 7 + 135 + 2) + footer.height)
        verify(strip.height < 360 + 14, strip.height)
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", true)
        tryCompare(strip, "height", 2 + 39 + 4 + 20 + (2 + 135 + 2) + footer.height)
        verify(strip.height < 220 + 14, strip.height)
        // The sign sits on the top-right corner, a third of it outside.
        const monitor = findChild(strip, "stripSyncMonitor")
        const corner = monitor.mapToItem(strip, 0, 0)
        fuzzyCompare(corner.x, 94 - monitor.width * 2 / 3, 0.01)
        fuzzyCompare(corner.y, -monitor.height / 3, 0.01)
        compare(monitor.uuid, channelId)
        compare(monitor.txLiveData, strip.txLiveData)
        compare(monitor.rxChannelLiveData, strip.rxChannelLiveData)
        compare(monitor.nameAttribute, strip.channelLiveData.deviceAttributes.name)
    }

    // Whether `item` lies under `ancestor` in the window (its visual parents, not its object ones).
    function drawnUnder(item, ancestor) {
        for (let up = item.parent; up; up = up.parent) {
            if (up === ancestor)
                return true
        }
        return false
    }

    function test_widgetsOverTheCard_data() {
        return [
            { tag: "home, both panels", rx: "kv70SlxdReceiver", tab: 0, rxShown: true, meters: ["rssiSignalBars", "kv70RfLeds"] },
            { tag: "home, receiver panel hidden", rx: "rezizeReceiver", tab: 0, rxShown: false, meters: ["rssiSignalBars"] },
            { tag: "settings", rx: "rezizeReceiver", tab: 1, rxShown: true, meters: [] }
        ]
    }

    // The card (background, header, tab bar, the panels' frames and the sign on its corner) is one
    // picture; each panel's widget lies over it in the strip's live layer, in the panel's place,
    // shown while the panel is, with its live meters; its unchanging part stays in the picture.
    function test_widgetsOverTheCard(data) {
        const channelId = deviceChannel("zeltTransmitter", data.rx, { inMonitorRange: true, inControlRange: true }, data.tab)
        if (!data.rxShown)
            AppActions.ChannelConfigSetRequest(channelId, "rxPanelVisible", false)
        const strip = makeStrip(channelId)
        const card = findChild(strip, "stripBackground").parent
        verify(card.DrawingCache.active)
        const liveLayer = findChild(strip, "stripLiveLayer")
        verify(!drawnUnder(liveLayer, card))
        for (const name of ["stripHeader", "stripTabBarArea", "widgetPanelFrame", "stripSyncMonitor", "stripGroupText"])
            verify(drawnUnder(findChild(strip, name), card), name)
        for (const panelName of ["txPanel", "rxPanel"]) {
            const panel = findChild(strip, panelName)
            compare(panel.visible, panelName === "txPanel" || data.rxShown)
            tryVerify(function () { return panel.widget !== null }, 5000, panelName)
            const widget = panel.widget
            verify(drawnUnder(widget, liveLayer), panelName)
            compare(widget.visible, panel.visible, panelName)
            if (!panel.visible)
                continue
            const place = panel.mapToItem(strip, 0, panel.widgetTop)
            const shown = widget.mapToItem(strip, 0, 0)
            fuzzyCompare(shown.x, place.x, 0.01)
            fuzzyCompare(shown.y, place.y, 0.01)
            compare(widget.width, panel.width)
        }
        for (const meter of data.meters)
            verify(drawnUnder(findChild(strip, meter), liveLayer), meter)
        // The home widgets' unchanging parts (switches, captions) lie in the card's picture.
        if (data.tab === 0)
            verify(drawnUnder(findChild(strip, "powerSwitch"), card))
    }

    function test_panelBodies() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver", { inMonitorRange: false,
                                                                               inControlRange: false })
        verify(StoreRows.setReceiverChannel(unitKey, "1", { active: false }))
        const strip = makeStrip(channelId)
        compare(findChild(strip, "txPanel").color, Qt.color("#252525"))
        compare(findChild(strip, "rxPanel").color, Qt.color("#252525"))
        verify(StoreRows.setTransmitter(txKey, { inMonitorRange: true }))
        verify(StoreRows.setReceiverChannel(unitKey, "1", { active: true }))
        compare(findChild(strip, "txPanel").color, Qt.color("#3D3D3D"))
        compare(findChild(strip, "rxPanel").color, Qt.color("#3D3D3D"))
        // The receiver box is read-only while the transmitter is a Rezize one.
        compare(findChild(strip, "stripRxComboBox").readOnly, false)
        verify(StoreRows.setTransmitter(txKey, { family: "rezizeTransmitter" }, "rezizeTransmitter"))
        compare(findChild(strip, "stripRxComboBox").readOnly, true)
    }

    // The combo boxes write what is typed or picked as the channel's device ids.
    function test_comboBoxesWriteTheChannel() {
        const channelId = addChannel({})
        const strip = makeStrip(channelId)
        const txBox = findChild(strip, "stripTxComboBox")
        compare(txBox.liveData, strip.txLiveData)
        txBox.itemSelected("1002")
        tryCompare(strip, "txId", "1002")
        compare(txBox.displayText, "1002")
        const rxBox = findChild(strip, "stripRxComboBox")
        compare(rxBox.liveData, strip.rxChannelLiveData)
        rxBox.itemSelected("RX9:2")
        tryCompare(strip, "rxId", "RX9")
        compare(rxBox.displayText, "RX9:2")
    }

    function test_menuButtonPulse() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver", { heartbeatLogEnabled: false })
        const strip = makeStrip(channelId)
        const button = findChild(strip, "stripMenuButton")
        compare(button.text, Style.icons.ellipsisV)
        compare(button.font.pixelSize, 10)
        compare(button.opacity, 1.0)
        // The card is kept as a picture except while the button pulses, which would paint it
        // again on every frame.
        const card = findChild(strip, "stripBackground").parent
        verify(card.DrawingCache.active)
        verify(StoreRows.setTransmitter(txKey, { heartbeatLogEnabled: true }))
        tryVerify(function () { return button.opacity < 1.0 })
        verify(!card.DrawingCache.active)
        verify(StoreRows.setTransmitter(txKey, { heartbeatLogEnabled: false }))
        compare(button.opacity, 1.0)
        verify(card.DrawingCache.active)
    }

    // Each click makes a menu of its own that goes when it closes.
    function test_menuButtonOpensTheMenu() {
        const channelId = addChannel({})
        const strip = makeStrip(channelId)
        const button = findChild(strip, "stripMenuButton")
        mouseClick(button)
        const menu = strip.stripMenu
        verify(menu)
        tryCompare(menu, "opened", true)
        compare(menu.parent, button)
        compare(menu.x, button.width)
        compare(menu.channelLiveData, strip.channelLiveData)
        menu.close()
        tryCompare(strip, "stripMenu", null)
    }

    // The strip's five objects are the only users of these keys: once it goes, the vaults let go.
    function test_destructionChecksIn() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver")
        AppActions.ChannelConfigSetRequest(channelId, "group", 5)
        const strip = stripComponent.createObject(testCase, { channelId: channelId })
        verify(strip)
        seenChannel = strip.channelLiveData.deviceAttributes
        seenTx = strip.txLiveData.deviceAttributes
        seenRxChannel = strip.rxChannelLiveData.deviceAttributes
        seenRxUnit = strip.rxUnitLiveData.deviceAttributes
        seenGroup = strip.groupLiveData.deviceAttributes
        compare(seenTx.dataVaultId, txKey)
        compare(seenRxChannel.dataVaultId, unitKey + "|1")
        compare(seenGroup.dataVaultId, "5")
        strip.destroy()
        for (const key of ["seenChannel", "seenTx", "seenRxChannel", "seenRxUnit", "seenGroup"])
            tryCompare(testCase, key, null)
    }

    // A widget's request for the RSSI monitor leaves the strip with its transmitter's key.
    function test_rssiMonitorRequest() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver")
        const strip = makeStrip(channelId)
        const requests = []
        strip.zeltRssiMonitorRequested.connect(function (uuid) { requests.push(uuid) })
        findChild(strip, "txPanel").widget.txLiveData.loadRssiMonitorWindow()
        compare(requests, [txKey])
    }

    // The combo boxes under an item (a drop-down of the style has a popupList).
    function comboBoxes(item, found) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.popupList !== undefined && child.delayedModel !== undefined)
                found.push(child)
            comboBoxes(child, found)
        }
        return found
    }

    function test_comboPopupsWaitForTheFirstOpen_data() {
        const linked = { slotStatus: "LINKED.ACTIVE", inControlRange: true, inMonitorRange: true }
        return [
            { tag: "zelt home", tx: "zeltTransmitter", rx: "rezizeReceiver", tab: 0, boxes: 3 },
            { tag: "zelt settings", tx: "zeltTransmitter", rx: "rezizeReceiver", tab: 1, boxes: 13 },
            { tag: "rezize settings", tx: "rezizeTransmitter", attributes: linked, rx: "rezizeReceiver", tab: 1,
              boxes: 5 },
            { tag: "rezize home", tx: "rezizeTransmitter", attributes: linked, rx: "rezizeReceiver", tab: 0,
              boxes: 4 },
            { tag: "em settings", tx: "zeltTransmitter", rx: "em373xReceiver", tab: 1, boxes: 14 }
        ]
    }

    // A strip builds no drop-down list until that list first opens; each then opens and lists.
    function test_comboPopupsWaitForTheFirstOpen(data) {
        const channelId = deviceChannel(data.tx, data.rx, data.attributes, data.tab)
        const strip = makeStrip(channelId)
        waitForRendering(strip)
        const boxes = comboBoxes(strip, [])
        compare(boxes.length, data.boxes)
        for (const box of boxes)
            compare(box.popupList, null, box.objectName)
        for (const box of boxes) {
            if (!box.visible || !box.enabled)
                continue
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            verify(box.popupList !== null, box.objectName)
            compare(box.popupList.model, box.readOnly ? null : box.delegateModel)
            box.popup.close()
            tryCompare(box.popup, "visible", false)
        }
    }

    function test_stripTransmitterBoxOpensOnAClick() {
        const channelId = deviceChannel("zeltTransmitter", "rezizeReceiver", {}, 0)
        verify(StoreRows.setTransmitter(txKey2, { family: "zeltTransmitter", id: "1002" }, "zeltTransmitter"))
        const strip = makeStrip(channelId)
        const box = findChild(strip, "stripTxComboBox")
        waitForRendering(strip)
        compare(box.popupList, null)
        mouseClick(findChild(box, "comboCaret"))
        tryCompare(box.popup, "opened", true)
        verify(box.popupList !== null)
        tryVerify(function () { return box.popupList.count >= 2 })
        verify(findChild(box.popupList, "txComboItem0") !== null)
        keyClick(Qt.Key_Escape)
        tryCompare(box.popup, "visible", false)
    }
}
