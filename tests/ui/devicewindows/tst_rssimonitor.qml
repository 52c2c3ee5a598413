import QtQuick
import QtTest
import OrvoShared
import Views

// The RSSI monitor over gateway and transmitter rows written into the transmitter store: the
// titles, the rows refreshed on heartbeats, the lights, and retargeting.
TestCase {
    id: testCase
    name: "TransmitterZeltRssiMonitor"
    when: windowShown

    property var window: null

    Component {
        id: windowComponent
        TransmitterZeltRssiMonitor {}
    }

    function clearRows() {
        const gateways = TransmitterStore.connectedGateways
        while (gateways.count > 0)
            verify(StoreRows.removeGateway(gateways.get(0).modelUuid))
        const transmitters = TransmitterStore.connectedTransmitters
        while (transmitters.count > 0)
            verify(StoreRows.removeTransmitter(transmitters.get(0).modelUuid))
    }

    function entry(gatewayId, rssi, time) {
        return { "id": { "value": gatewayId, "attributeType": "property" },
                 "rssi": { "value": rssi, "attributeType": "status" },
                 "timestamp": { "value": time, "attributeType": "status" } }
    }

    function heartbeat(txId, counter, entries) {
        verify(StoreRows.setTransmitter(txId, { "heartbeatCounter": counter, "rssiList": entries }))
    }

    function init() {
        clearRows()
        verify(StoreRows.setGateway("g1", { "id": "g1", "name": "Stage" }))
        verify(StoreRows.setGateway("g2", { "id": "g2", "name": "Foh" }))
        verify(StoreRows.setTransmitter("t1", { "id": "t1", "name": "Lead" }))
        verify(StoreRows.setTransmitter("t2", { "id": "t2", "name": "Bass" }))
        window = windowComponent.createObject(null)
        verify(window)
        window.show()
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        clearRows()
    }

    function row(id) {
        const list = findChild(window.contentItem, "rssiListView")
        if (list.proxyModel.count !== 2 || list.proxyModel.get(0).id.value !== "g2")
            return null
        return findChild(list, "rssiRow_" + id)
    }

    function waitRow(id) {
        tryVerify(() => row(id) !== null, 5000, "row " + id)
        return row(id)
    }

    function headerLight() {
        return findChild(window.contentItem, "txHeartbeat")
    }

    function test_titles_data() {
        return [
            { tag: "none", txId: "", title: "TX: unknown", page: ": Control RSSI" },
            { tag: "known", txId: "t1", title: "t1: Lead", page: "t1: Control RSSI" },
            { tag: "unknown id", txId: "t9", title: "t9: ", page: "t9: Control RSSI" },
        ]
    }

    function test_titles(data) {
        window.txId = data.txId
        tryCompare(window, "title", data.title)
        compare(findChild(window.contentItem, "rssiSearchablePage").title, data.page)
        compare(window.settingsCategory, "TxZeltRssiMonitor")
    }

    function test_rows_follow_heartbeats() {
        window.txId = "t1"
        const r1 = waitRow("g1")
        const r2 = row("g2")
        compare(findChild(r1, "gatewayNameDelegate").text, "g1: Stage")
        compare(findChild(r1, "rssiDelegate").text, "-")
        compare(findChild(r1, "timestampDelegate").text, "-")

        const time = new Date(2026, 0, 10, 14, 5, 9)
        const timeText = time.toLocaleTimeString(Qt.locale(), "h:mm:ss ap")
        verify(timeText.indexOf("2:05:09") === 0, timeText)
        // The first count only primes the header light.
        heartbeat("t1", 1, [entry("g1", -61, time)])
        tryCompare(findChild(r1, "rssiDelegate"), "text", "-61")
        compare(findChild(r1, "timestampDelegate").text, timeText)
        compare(findChild(r1, "delegateHeartbeat").trigger, 1)
        compare(findChild(r2, "rssiDelegate").text, "-")
        verify(!headerLight().trigger)
        compare(headerLight().txHeartbeatCache, 1)

        // A report in the same second updates the RSSI but does not pulse the row light.
        heartbeat("t1", 2, [entry("g1", -70, time)])
        tryCompare(findChild(r1, "rssiDelegate"), "text", "-70")
        compare(findChild(r1, "delegateHeartbeat").trigger, 1)
        compare(headerLight().trigger, 2)

        // A gateway without an entry keeps what it showed.
        const later = new Date(2026, 0, 10, 14, 5, 12)
        heartbeat("t1", 3, [entry("g2", -50, later)])
        tryCompare(findChild(r2, "rssiDelegate"), "text", "-50")
        compare(findChild(r1, "rssiDelegate").text, "-70")
        compare(findChild(r2, "delegateHeartbeat").trigger, 3)

        // Retargeting resets every row and the header light.
        window.txId = "t2"
        tryCompare(findChild(r1, "rssiDelegate"), "text", "-")
        compare(findChild(r2, "timestampDelegate").text, "-")
        verify(!Utils.isValueValid(findChild(r1, "delegateHeartbeat").trigger))
        verify(!Utils.isValueValid(headerLight().trigger))
        heartbeat("t2", 40, [entry("g1", -40, later)])
        tryCompare(findChild(r1, "rssiDelegate"), "text", "-40")
        verify(!Utils.isValueValid(headerLight().trigger))
        compare(headerLight().txHeartbeatCache, 40)
        // The old transmitter's heartbeats no longer reach the rows: the next one of the new
        // transmitter is the first thing the row shows after them.
        heartbeat("t1", 4, [entry("g1", -99, later)])
        verify(findChild(r1, "rssiDelegate").text !== "-99")
        heartbeat("t2", 41, [entry("g1", -41, later)])
        tryCompare(findChild(r1, "rssiDelegate"), "text", "-41")
        compare(headerLight().trigger, 41)
    }

    // A gateway that goes right after the row's update: the view drops the row's context at once
    // and the row itself later, and the refresh that the row put off until the whole update is in
    // has nothing left to show.
    function test_rowGoneBeforeItsRefresh_data() {
        return [
            { tag: "heartbeat", retarget: false },
            { tag: "retargeted", retarget: true }
        ]
    }

    function test_rowGoneBeforeItsRefresh(data) {
        failOnWarning(/TypeError|ReferenceError|Cannot read property/)
        window.txId = "t1"
        waitRow("g1")
        if (data.retarget)
            window.txId = "t2"
        else
            heartbeat("t1", 7, [entry("g1", -61, new Date())])
        verify(StoreRows.removeGateway("g1"))
        verify(StoreRows.removeGateway("g2"))
        wait(50)
        compare(findChild(window.contentItem, "rssiListView").proxyModel.count, 0)
    }
}
