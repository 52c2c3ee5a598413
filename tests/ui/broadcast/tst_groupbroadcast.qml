import QtQuick
import QtTest
import Sonavik
import "../middleware"

// A crew's group command, from the group control window of the real main window to the simulated
// transmitters behind two gateways: confirmed, counted down on the button, obeyed by the group's
// transmitters and by no other.
TestCase {
    id: testCase
    name: "GroupBroadcast"
    when: windowShown

    // 1001 and 1002 are heard by the first gateway, 1003 and 1004 by the second.
    readonly property var members: ["1001", "1003"]
    readonly property var others: ["1002", "1004"]
    // Group 3: bit 2 of the mask, address 0xFF02.
    readonly property int groupMask: 4

    property var mainWindow: null

    MainWindowFixture {
        id: fixture
        testCase: testCase
    }

    function transmitterRow(id) {
        const model = Transmitters.model
        for (let i = 0; i < model.count; ++i) {
            const row = model.get(i)
            if (row.modelUuid === id || (row.id && row.id.value === id))
                return row
        }
        return null
    }

    function reportedValue(id, key) {
        const row = transmitterRow(id)
        return row && row[key] ? row[key].value : undefined
    }

    function initTestCase() {
        mainWindow = fixture.start()
        tryVerify(function () { return SimulatedRadio.ready }, 30000, "the simulated radio did not start")
        // Every simulated transmitter is heard through the gateways the application found.
        tryVerify(function () {
            for (const id of SimulatedRadio.transmitterIds()) {
                if (reportedValue(id, "groupMask") === undefined)
                    return false
            }
            return true
        }, 60000, "not every transmitter was heard")
    }

    function cleanupTestCase() {
        fixture.stop()
    }

    function test_groupBroadcastReachesTheGroupOnly() {
        // Two transmitters, one behind each gateway, join group 3 (each on its own, no question).
        for (const id of members)
            AppActions.SetDeviceConfigRequest("zeltTransmitter", id, {}, "groupMask", groupMask)
        for (const id of members)
            tryVerify(function () { return SimulatedRadio.transmitterValue(id, "groupMask") === groupMask }, 20000,
                      id + " did not join the group")
        AppActions.SetStoreConfigRequest("transmitterStore", {}, "zeltBroadcastExpireTime", 5)

        mainWindow.showWindow(mainWindow.windows.groupControl)
        const window = mainWindow.windows.groupControl[mainWindow.windows.windowKey]
        verify(window)
        tryVerify(function () { return findChild(window.contentItem, "groupRow_3") !== null })
        const cell = findChild(findChild(window.contentItem, "groupRow_3"), "command_MUTE")
        verify(cell, "the mute cell of group 3")
        const button = findChild(cell, "commandButton")
        tryCompare(button, "enabled", true, 10000)
        tryCompare(window, "visible", true)
        waitForRendering(window.contentItem)
        // Mute is a command of the advanced mode.
        mouseClick(findChild(window.contentItem, "modeButton"))
        tryCompare(window, "fAdvancedGroupControl", true)
        tryCompare(button, "visible", true)
        waitForRendering(window.contentItem)
        mouseClick(button)
        fixture.answer("groupCommandConfirmationPopup", "accept")

        // The button counts down from the expire time; the group's other cells wait meanwhile.
        const countdown = findChild(cell, "activeBroadcastButtonContent")
        tryVerify(function () { return countdown.visible && countdown.text === "5" }, 5000, "no countdown")
        verify(!findChild(findChild(findChild(window.contentItem, "groupRow_3"), "command_ON"), "commandButton").enabled)
        tryVerify(function () { return countdown.text !== "5" && countdown.text !== "" }, 5000, "not counting")

        for (const id of members) {
            tryVerify(function () { return SimulatedRadio.transmitterValue(id, "muteMode") === 1 }, 20000,
                      id + " did not obey")
            tryVerify(function () { return reportedValue(id, "muteMode") === 1 }, 20000, id + " not reported muted")
        }
        // The broadcast ends, and no transmitter outside the group was muted.
        tryVerify(function () { return button.visible && button.enabled }, 20000, "the broadcast did not end")
        for (const id of others)
            compare(SimulatedRadio.transmitterValue(id, "muteMode"), 0, id)
        mouseClick(findChild(window.contentItem, "modeButton"))
        tryCompare(window, "fAdvancedGroupControl", false)
    }
}
