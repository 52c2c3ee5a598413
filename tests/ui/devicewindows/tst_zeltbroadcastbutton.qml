import QtQuick
import QtTest
import QtQuick.Window
import OrvoStyle
import Views

// The broadcast cell over transmitter store attributes given by the test: which of its two buttons
// shows, when the command button is enabled, the countdown with or without the stop cross, and
// what each button sends when released.
TestCase {
    id: testCase
    name: "ZeltBroadcastButton"
    when: windowShown
    width: 200
    height: 100
    visible: true

    Component {
        id: cellComponent
        ZeltBroadcastButton {
            width: 100
            height: 30
        }
    }

    function init() {
        ActionRecorder.clear()
    }

    // Broadcast cell states: the store's attributes as the test gives them.
    function attributes(values) {
        const map = {}
        for (const key in values)
            map[key] = { "value": values[key], "attributeType": "status" }
        return map
    }

    function test_broadcast_cell_data() {
        const running = { "zeltBroadcastAvailable": true, "zeltBroadcastCountdown": 7, "zeltBroadcastCanStop": true,
                          "zeltActiveBroadcastAddress": "65280", "zeltActiveBroadcastItem": "powerMode",
                          "zeltActiveBroadcastValue": 1 }
        const cantStop = Object.assign({}, running, { "zeltBroadcastCanStop": false })
        return [
            { tag: "unavailable", store: {}, key: "powerMode", value: 1, address: 65280, own: false, enabled: false },
            { tag: "idle", store: { "zeltBroadcastAvailable": true }, key: "powerMode", value: 1, address: 65280,
              own: false, enabled: true },
            { tag: "own", store: running, key: "powerMode", value: 1, address: 65280, own: true, enabled: false,
              tip: "Sending command 'ON'. Click to Stop", cross: true },
            { tag: "other value", store: running, key: "powerMode", value: 0, address: 65280, own: false, enabled: false },
            { tag: "other key", store: running, key: "muteMode", value: 1, address: 65280, own: false, enabled: false },
            { tag: "other group", store: running, key: "powerMode", value: 1, address: 65281, own: false, enabled: false },
            { tag: "cannot stop", store: cantStop, key: "powerMode", value: 1, address: 65280, own: true, enabled: false,
              tip: "Sending command 'ON'", cross: false },
            { tag: "last gateway gone", store: Object.assign({}, running, { "zeltBroadcastAvailable": false }),
              key: "powerMode", value: 1, address: 65280, own: false, enabled: false },
        ]
    }

    function test_broadcast_cell(data) {
        const cell = createTemporaryObject(cellComponent, testCase, {
            "storeAttributes": attributes(data.store), "itemKey": data.key, "value": data.value,
            "groupAddress": data.address, "commandButtonText": "ON" })
        const countdown = findChild(cell, "activeBroadcastButton")
        const command = findChild(cell, "commandButton")
        compare(countdown.visible, data.own)
        compare(command.visible, !data.own)
        if (!data.own) {
            compare(command.enabled, data.enabled)
            return
        }
        compare(findChild(cell, "activeBroadcastButtonContent").text, "7")
        compare(findChild(cell, "stopCross").visible, data.cross)
        compare(countdown.toolTip, data.tip)
        compare(countdown.borderColor, data.cross ? cell.buttonBorderColor : Qt.color(Style.colors.componentDisabledColor))
        // Released, it asks the store to stop, also where the gateways cannot.
        mouseClick(countdown)
        const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
        compare(message.szFamily, "zeltTransmitter")
        compare(String(message.szDeviceId), "65280")
        compare(message.szItemKey, "stopBroadcast")
        compare(message.value, undefined)
    }

    function test_broadcast_command_release() {
        const cell = createTemporaryObject(cellComponent, testCase, {
            "storeAttributes": attributes({ "zeltBroadcastAvailable": true }), "itemKey": "muteMode", "value": 1,
            "groupAddress": 65284, "commandButtonText": "MUTE" })
        mouseClick(findChild(cell, "commandButton"))
        const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
        compare(message.szFamily, "zeltTransmitter")
        compare(String(message.szDeviceId), "65284")
        compare(message.szItemKey, "muteMode")
        compare(message.value, 1)
        verify("screen" in message.nestedItems)
    }

    Window {
        id: host
        width: 200
        height: 100
        ZeltBroadcastButton {
            id: hostedCell
            width: 100
            height: 30
            storeAttributes: testCase.attributes({ "zeltBroadcastAvailable": true })
            itemKey: "powerMode"
            value: 0
            groupAddress: 65295
            commandButtonText: "STBY"
        }
    }

    // The confirmations are centred on the screen of the window that holds the cell.
    function test_command_carries_the_window_screen() {
        host.show()
        tryVerify(() => host.visible)
        mouseClick(findChild(hostedCell, "commandButton"))
        const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
        compare(String(message.szDeviceId), "65295")
        verify(message.nestedItems.screen)
        compare(message.nestedItems.screen.name, host.screen.name)
        host.close()
    }
}
