import QtQuick
import QtTest
import OrvoStyle
import Views

// The connected gateways window over gateway rows written into the transmitter store: the default
// order, the cells, the connection icon, and the requests that the name and channel cells send.
TestCase {
    id: testCase
    name: "GatewayList"
    when: windowShown

    readonly property var rows: TransmitterStore.connectedGateways
    property var window: null

    Component {
        id: windowComponent
        GatewayList {}
    }

    function clearRows() {
        while (rows.count > 0)
            verify(StoreRows.removeGateway(rows.get(0).modelUuid))
    }

    function gateway(id, attributes) {
        attributes.id = id
        attributes.family = "zeltGateway"
        verify(StoreRows.setGateway(id, attributes))
    }

    function init() {
        clearRows()
        gateway("300", { "name": "Stage", "rfChannel": 0, "firmwareVersion": "1.2",
                                             "connectorProtocol": "usb" })
        gateway("100", { "name": "Foh", "rfChannel": 15, "firmwareVersion": null,
                                             "connectorProtocol": "tcp", "ethernetIpAddress": "10.0.0.7" })
        gateway("200", { "name": "Alpha", "rfChannel": 16, "firmwareVersion": "2.0",
                                             "connectorProtocol": "tcp", "ethernetIpAddress": "10.0.0.8" })
        window = windowComponent.createObject(null)
        verify(window)
        window.width = 1000
        window.height = 600
        window.show()
        tryVerify(() => window.active || window.visible)
        ActionRecorder.clear()
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        clearRows()
    }

    function list() {
        return findChild(window.contentItem, "gatewayListView")
    }

    // The row of a gateway, once the list is in its default order (rows are rebound when it sorts).
    function row(id) {
        if (list().proxyModel.count !== 3 || !list().proxyModel.canSort || rowOrder() !== "100,200,300")
            return null
        return findChild(list(), "gatewayRow_" + id)
    }

    function rowOrder() {
        const proxy = list().proxyModel
        const ids = []
        for (let i = 0; i < proxy.count; ++i)
            ids.push(proxy.get(i).id.value)
        return ids.join(",")
    }

    function test_window() {
        compare(window.title, "Connected Gateways")
        compare(window.minimumHeight, 300)
        verify(window.minimumWidth >= 900)
        compare(window.settingsCategory, "GatewayList")
    }

    function test_order_and_clear_sort() {
        waitOrder("100,200,300")
        const header = findChild(list(), "nameHead")
        tryVerify(() => list().proxyModel.canSort)
        mouseClick(header)
        // By name ascending: Alpha, Foh, Stage.
        tryVerify(() => header.isActive)
        waitOrder("200,100,300")
        mouseClick(findChild(list(), "clearSortButton"))
        waitOrder("100,200,300")
        verify(!header.isActive)
    }

    function waitOrder(expected) {
        tryVerify(() => rowOrder() === expected, 5000, "row order " + rowOrder() + ", expected " + expected)
    }

    function test_cells_data() {
        return [
            { tag: "usb", id: "300", name: "Stage", channel: "11", firmware: "1.2", glyph: Style.icons.usb,
              font: Style.brandFont, tip: "USB" },
            { tag: "ethernet", id: "100", name: "Foh", channel: "26", firmware: "-", glyph: Style.icons.ethernet,
              font: Style.iconFont, tip: "IP: 10.0.0.7" },
            { tag: "out of range", id: "200", name: "Alpha", channel: "-", firmware: "2.0", glyph: Style.icons.ethernet,
              font: Style.iconFont, tip: "IP: 10.0.0.8" },
        ]
    }

    function test_cells(data) {
        tryVerify(() => row(data.id) !== null)
        const r = row(data.id)
        compare(findChild(r, "serialNumText").text, data.id)
        compare(findChild(r, "nameDelegate").displayText, data.name)
        compare(findChild(r, "chanDelegate").displayText, data.channel)
        compare(findChild(r, "firmwareText").text, data.firmware)
        const connection = findChild(r, "connection")
        compare(connection.text, data.glyph)
        compare(connection.font.family, data.font)
        compare(connection.toolTip, data.tip)
    }

    function test_channel_request_data() {
        return [
            { tag: "same channel", index: 0, sent: false },
            { tag: "first", index: 1, sent: true },
            { tag: "last", index: 15, sent: true },
            { tag: "none", index: -1, sent: false },
        ]
    }

    function test_channel_request(data) {
        tryVerify(() => row("300") !== null)
        const combo = findChild(row("300"), "chanDelegate")
        combo.activated(data.index)
        if (!data.sent) {
            compare(ActionRecorder.countOf("SetDeviceConfigRequest"), 0)
            return
        }
        tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
        const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
        compare(message.szFamily, "zeltGateway")
        compare(message.szDeviceId, "300")
        compare(message.szItemKey, "rfChannel")
        compare(message.value, data.index)
        compare(JSON.stringify(message.nestedItems), "{}")
    }

    function test_name_request() {
        tryVerify(() => row("100") !== null)
        const editor = findChild(row("100"), "nameDelegate")
        compare(editor.maximumLength, 29)
        editor.accepted("Foh")
        tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
        const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
        compare(message.szItemKey, "name")
        compare(message.value, "Foh")
        compare(message.szDeviceId, "100")
    }

    function test_pending_shows_requested_value() {
        verify(StoreRows.setGateway("300", { "rfChannel": { "value": 0, "requestedValue": 4 },
                                             "name": { "value": "Stage", "requestedValue": "Side" } }))
        tryVerify(() => row("300") !== null)
        const r = row("300")
        const combo = findChild(r, "chanDelegate")
        const editor = findChild(r, "nameDelegate")
        tryCompare(combo, "displayText", "15")
        verify(!combo.enabled)
        compare(editor.displayText, "Side")
        verify(!editor.enabled)
        tryVerify(() => row("100") !== null)
        verify(findChild(row("100"), "chanDelegate").enabled)
    }
}
