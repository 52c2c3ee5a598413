import QtQuick
import QtTest
import Views

// The connected receivers window over receiver units written into the receiver store: the cells
// of the three families, which device ids can be edited, and the requests of a row.
TestCase {
    id: testCase
    name: "ConnectedReceiversList"
    when: windowShown

    readonly property var rows: ReceiverStore.unitModel
    property var window: null

    Component {
        id: windowComponent
        ConnectedReceiversList {}
    }

    function clearRows() {
        while (rows.count > 0)
            verify(StoreRows.removeReceiverUnit(rows.get(0).modelUuid))
    }

    function init() {
        clearRows()
        verify(StoreRows.setReceiverUnit("uA", { "family": { "value": "rezizeReceiver", "attributeType": "property" },
                                                  "deviceId": { "value": "REZ1", "attributeType": "config", "lengthMax": 8 },
                                                  "deviceModel": { "value": "RZ-4", "attributeType": "property" },
                                                  "firmwareVersion": { "value": "3.1", "attributeType": "property" } }))
        verify(StoreRows.setReceiverUnit("uB", { "family": { "value": "kv70SlxdReceiver", "attributeType": "property" },
                                                  "deviceId": { "value": "KV", "attributeType": "config", "lengthMax": 8 },
                                                  "deviceModel": { "value": null, "attributeType": "property" } }))
        verify(StoreRows.setReceiverUnit("uC", { "family": { "value": "em373xReceiver", "attributeType": "property" },
                                                  "deviceId": { "value": "EM9", "attributeType": "config" },
                                                  "deviceModel": { "value": "EM 3732", "attributeType": "property" },
                                                  "firmwareVersion": { "value": "1.0", "attributeType": "property" } }))
        window = windowComponent.createObject(null)
        verify(window)
        window.width = 1000
        window.height = 600
        window.show()
        ActionRecorder.clear()
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        clearRows()
    }

    function list() {
        return findChild(window.contentItem, "receiversListView")
    }

    // The row of a unit, once the list is in its default order (device id as text).
    function row(uuid) {
        const proxy = list().proxyModel
        if (proxy.count !== 3 || proxy.get(0).deviceId.value !== "EM9" || proxy.get(2).deviceId.value !== "REZ1")
            return null
        return findChild(list(), "receiverRow_" + uuid)
    }

    function test_window() {
        compare(window.title, "Connected Receivers")
        compare(window.settingsCategory, "ConnectedReceiver")
        compare(window.minimumHeight, 300)
    }

    function test_cells_data() {
        return [
            { tag: "rezize", uuid: "uA", deviceId: "REZ1", model: "RZ-4", firmware: "3.1", editable: true,
              family: "rezizeReceiver" },
            { tag: "kv70", uuid: "uB", deviceId: "KV", model: "-", firmware: "-", editable: true,
              family: "kv70SlxdReceiver" },
            { tag: "em3732", uuid: "uC", deviceId: "EM9", model: "EM 3732", firmware: "1.0", editable: false,
              family: "em373xReceiver" },
        ]
    }

    function test_cells(data) {
        tryVerify(() => row(data.uuid) !== null)
        const r = row(data.uuid)
        const editor = findChild(r, "deviceIdDelegate")
        compare(editor.displayText, data.deviceId)
        compare(editor.enabled, data.editable)
        compare(editor.opacity, 1.0)
        compare(editor.maximumLength, 8)
        compare(findChild(r, "modelText").text, data.model)
        compare(findChild(r, "firmwareText").text, data.firmware)

        // Identify: "flash" "ON" to the row key, for every family.
        waitForRendering(window.contentItem)
        mouseClick(findChild(r, "identifyButton"))
        tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
        const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
        compare(message.szFamily, data.family)
        compare(message.szDeviceId, data.uuid)
        compare(message.szItemKey, "flash")
        compare(message.value, "ON")
    }

    function test_device_id_request_uses_row_key() {
        tryVerify(() => row("uA") !== null)
        const editor = findChild(row("uA"), "deviceIdDelegate")
        editor.accepted("NEW1")
        tryVerify(() => ActionRecorder.countOf("SetDeviceConfigRequest") === 1)
        const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
        compare(message.szDeviceId, "uA")
        compare(message.szItemKey, "deviceId")
        compare(message.value, "NEW1")
    }

    function test_search_matches_device_id_only_data() {
        return [
            { tag: "all", text: "", count: 3 },
            { tag: "id, any case", text: "rez", count: 1 },
            { tag: "regular expression", text: "^(KV|EM)", count: 2 },
            { tag: "model is not searched", text: "3732", count: 0 },
        ]
    }

    function test_search_matches_device_id_only(data) {
        const page = findChild(window.contentItem, "receiversSearchablePage")
        page.searchString = data.text
        tryVerify(() => list().proxyModel.count === data.count, 5000, "rows " + list().proxyModel.count)
    }
}
