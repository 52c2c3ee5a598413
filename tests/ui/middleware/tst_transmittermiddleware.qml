import QtQuick
import QtQuick.Dialogs
import QtTest
import Qt.labs.settings
import Sonavik

// The transmitter middleware in the real main window: the storage, group and broadcast
// confirmations of Zelt commands with their texts, one held action at a time, and the heartbeat
// log's file dialog with its proposed name and remembered folder.
TestCase {
    id: testCase
    name: "TransmitterMiddleware"
    when: windowShown

    property var mainWindow: null
    readonly property string home: mainWindow ? mainWindow.transmitterMiddleware.homeFolder : ""

    readonly property string storageWarning: "NOTE: Transmitters in STORAGE mode cannot be turned back on\n"
        + "without direct physical access to the device - by connecting to a\n"
        + "charge source or pressing the power button, if applicable."
    readonly property string rangeWarning: "NOTE: This command will not work on transmitters that are not in\n"
        + "range of a Orvo Gateway. Be sure to double check that all desired\n"
        + "transmitters have changed state."
    readonly property string singleStorageMessage: "Once in STORAGE mode you will no longer have remote control of this transmitter.\n\n"
        + "To exit storage mode, connect the charger, or if available press and hold the On/Off button\n\n"
        + "Would you like to continue?"

    MainWindowFixture {
        id: fixture
        testCase: testCase
    }

    Settings {
        id: transmitterSettings
        category: "TransmitterSettings"
    }

    function hl(text) {
        return "<font color=\"#00AFEF\">" + text + "</font>"
    }

    function initTestCase() {
        mainWindow = fixture.start()
    }

    function cleanupTestCase() {
        fixture.stop()
    }

    function init() {
        VolatileSettings.showConfirmationBoxGroupCommand = true
        ActionRecorder.clear()
    }

    function send(deviceId, item, value, family) {
        AppActions.SetDeviceConfigRequest(family === undefined ? "zeltTransmitter" : family, deviceId, {}, item, value)
    }

    function checkPopup(name, expected) {
        const popup = fixture.popup(name)
        compare(popup.width, 450)
        compare(popup.showAskAgain, false)
        compare(popup.cancelShown, false)
        compare(popup.title.text, expected.title)
        compare(popup.message.text, expected.message)
        compare(popup.acceptButtonText, expected.accept)
        compare(popup.rejectButtonText, expected.reject)
        if (expected.richTitle)
            compare(popup.title.textFormat, Text.RichText)
        return popup
    }

    function groupStorageFirst(group) {
        return { title: "Group Command Confirmation<br><br>Group " + hl(group) + " transmitters " + hl("STRG") + "?",
                 message: storageWarning + "\n\n" + rangeWarning, accept: "Confirm", reject: "Cancel", richTitle: true }
    }

    function groupStorageSecond(group) {
        return { title: "Are you sure?<br><br>Group " + hl(group) + " transmitters " + hl("STRG") + "?<br><br>Cannot be undone!",
                 message: storageWarning, accept: "Confirm", reject: "Cancel", richTitle: true }
    }

    // Storage for a group asks twice; only two confirmations send the request, once.
    function test_groupStorage_data() {
        return [
            { tag: "confirmed twice", first: "accept", second: "accept", sent: 1 },
            { tag: "cancelled first", first: "reject", sent: 0 },
            { tag: "first closed", first: "close", sent: 0 },
            { tag: "cancelled second", first: "accept", second: "reject", sent: 0 },
            { tag: "second closed", first: "accept", second: "close", sent: 0 },
            { tag: "Escape in the second", first: "accept", second: "Escape", sent: 0 }
        ]
    }

    function test_groupStorage(data) {
        send("65282", "powerMode", 2)
        compare(ActionRecorder.count, 0)
        checkPopup("groupStorageConfirmationPopup", groupStorageFirst(3))
        fixture.answer("groupStorageConfirmationPopup", data.first)
        if (data.second !== undefined) {
            const second = checkPopup("groupStorageSecondConfirmationPopup", groupStorageSecond(3))
            compare(second.showSpacer, false)
            fixture.answer("groupStorageSecondConfirmationPopup", data.second)
        } else {
            verify(fixture.noPopupOpen("groupStorageSecondConfirmationPopup"))
        }
        compare(ActionRecorder.countOf("SetDeviceConfigRequest"), data.sent)
        if (data.sent) {
            const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
            compare(message.szDeviceId, "65282")
            compare(message.szItemKey, "powerMode")
            compare(message.value, 2)
        }
        compare(mainWindow.transmitterMiddleware.type, "")
    }

    function test_singleQuestions_data() {
        return [
            { tag: "storage of one transmitter, Yes", id: "1234", item: "powerMode", value: 2, popup: "storageConfirmationPopup",
              expected: { title: "", message: singleStorageMessage, accept: "Yes", reject: "No" }, how: "accept", sent: 1 },
            { tag: "storage of one transmitter, No", id: "1234", item: "powerMode", value: 2, popup: "storageConfirmationPopup",
              expected: { title: "", message: singleStorageMessage, accept: "Yes", reject: "No" }, how: "reject", sent: 0 },
            { tag: "storage of one transmitter, closed", id: "1234", item: "powerMode", value: 2, popup: "storageConfirmationPopup",
              expected: { title: "", message: singleStorageMessage, accept: "Yes", reject: "No" }, how: "close", sent: 0 },
            { tag: "storage of all transmitters asks once", id: "65535", item: "powerMode", value: 2, popup: "groupCommandConfirmationPopup",
              expected: { title: "Group Command Confirmation<br><br>" + hl("ALL") + " transmitters " + hl("STG") + "?",
                          message: rangeWarning, accept: "Confirm", reject: "Cancel" }, how: "accept", sent: 1 },
            { tag: "broadcast mute, cancelled", id: "65535", item: "muteMode", value: 1, popup: "groupCommandConfirmationPopup",
              expected: { title: "Group Command Confirmation<br><br>" + hl("ALL") + " transmitters " + hl("MUTE") + "?",
                          message: rangeWarning, accept: "Confirm", reject: "Cancel" }, how: "reject", sent: 0 },
            { tag: "mute group 16", id: "65295", item: "muteMode", value: 1, popup: "groupCommandConfirmationPopup",
              expected: { title: "Group Command Confirmation<br><br>Group " + hl(16) + " transmitters " + hl("MUTE") + "?",
                          message: rangeWarning, accept: "Confirm", reject: "Cancel" }, how: "accept", sent: 1 },
            { tag: "other item for group 1 has no label", id: "65280", item: "rfModemChannel", value: 4, popup: "groupCommandConfirmationPopup",
              expected: { title: "Group Command Confirmation<br><br>Group " + hl(1) + " transmitters " + hl("") + "?",
                          message: rangeWarning, accept: "Confirm", reject: "Cancel" }, how: "accept", sent: 1 },
            { tag: "storage as text for a group is a group command", id: "65282", item: "powerMode", value: "2", popup: "groupCommandConfirmationPopup",
              expected: { title: "Group Command Confirmation<br><br>Group " + hl(3) + " transmitters " + hl("STG") + "?",
                          message: rangeWarning, accept: "Confirm", reject: "Cancel" }, how: "close", sent: 0 }
        ]
    }

    function test_singleQuestions(data) {
        send(data.id, data.item, data.value)
        compare(ActionRecorder.count, 0)
        checkPopup(data.popup, data.expected)
        fixture.answer(data.popup, data.how)
        compare(ActionRecorder.countOf("SetDeviceConfigRequest"), data.sent)
        if (data.sent)
            compare(ActionRecorder.lastMessage().szDeviceId, data.id)
    }

    function test_passesWithoutQuestion_data() {
        return [
            { tag: "power on for one transmitter", id: "1234", item: "powerMode", value: 1 },
            { tag: "storage as text for one transmitter", id: "1234", item: "powerMode", value: "2" },
            { tag: "stop of a broadcast", id: "65535", item: "stopBroadcast", value: true },
            { tag: "stop of a group broadcast", id: "65290", item: "stopBroadcast", value: true },
            { tag: "Rezize transmitter, storage", id: "65282", item: "powerMode", value: 2, family: "rezizeTransmitter" },
            { tag: "Rezize transmitter, broadcast address", id: "65535", item: "muteMode", value: 1, family: "rezizeTransmitter" },
            { tag: "no group below the range", id: "65279", item: "muteMode", value: 1 },
            { tag: "no group above the range", id: "65296", item: "muteMode", value: 1 },
            { tag: "group command while not confirmed", id: "65283", item: "muteMode", value: 1, noConfirmation: true },
            { tag: "broadcast while not confirmed", id: "65535", item: "powerMode", value: 0, noConfirmation: true }
        ]
    }

    function test_passesWithoutQuestion(data) {
        if (data.noConfirmation)
            VolatileSettings.showConfirmationBoxGroupCommand = false
        send(data.id, data.item, data.value, data.family)
        compare(ActionRecorder.types(), ["SetDeviceConfigRequest"])
        const message = ActionRecorder.lastMessage()
        compare(message.szDeviceId, data.id)
        compare(message.value, data.value)
        verify(fixture.noPopupOpen("groupCommandConfirmationPopup"))
        verify(fixture.noPopupOpen("storageConfirmationPopup"))
    }

    // Storage stays confirmed even while group commands are not.
    function test_storageAskedWithoutGroupConfirmation() {
        VolatileSettings.showConfirmationBoxGroupCommand = false
        send("65284", "powerMode", 2)
        fixture.popup("groupStorageConfirmationPopup")
        fixture.answer("groupStorageConfirmationPopup", "reject")
        compare(ActionRecorder.count, 0)
    }

    // While one action waits for its answer, every further one that would be held is dropped.
    function test_oneHeldAtATime() {
        send("65282", "muteMode", 1)
        fixture.popup("groupCommandConfirmationPopup")
        send("65283", "muteMode", 0)
        send("1234", "powerMode", 2)
        AppActions.StartTransmitterHeartbeatLogRequest("1234", "")
        const dialogs = fixture.dialogs.length
        // Other actions still pass.
        send("1234", "powerMode", 1)
        compare(ActionRecorder.types(), ["SetDeviceConfigRequest"])
        compare(fixture.dialogs.length, dialogs)
        verify(fixture.noPopupOpen("storageConfirmationPopup"))
        fixture.answer("groupCommandConfirmationPopup", "accept")
        compare(ActionRecorder.count, 2)
        compare(ActionRecorder.lastMessage().szDeviceId, "65282")
    }

    function test_heartbeatLog_data() {
        return [
            { tag: "accepted", file: "/logs/1234 - log.csv", sent: 1 },
            { tag: "rejected", file: "", sent: 0 }
        ]
    }

    function test_heartbeatLog(data) {
        const folder = String(transmitterSettings.value("heartbeatLogFolder", home))
        const before = Qt.formatDateTime(new Date(), "yyyy.MM.dd-hhmm")
        AppActions.StartTransmitterHeartbeatLogRequest("1234", "")
        const after = Qt.formatDateTime(new Date(), "yyyy.MM.dd-hhmm")
        compare(ActionRecorder.count, 0)
        const dialog = fixture.lastDialog()
        compare(dialog.title, "1234 Heartbeat Log: Select File Name")
        compare(dialog.nameFilters, ["CSV (*.csv)"])
        compare(dialog.fileMode, FileDialog.SaveFile)
        compare(String(dialog.currentFolder), folder)
        // The proposal: the folder, the id and the local time to the minute, without extension.
        const proposal = String(dialog.selectedFile)
        verify(proposal === folder + "/1234 - " + before || proposal === folder + "/1234 - " + after, proposal)
        const file = data.file === "" ? "" : home + data.file
        fixture.chooseFile(file)
        compare(ActionRecorder.countOf("StartTransmitterHeartbeatLogRequest"), data.sent)
        compare(mainWindow.transmitterMiddleware.type, "")
        if (data.sent) {
            const message = ActionRecorder.lastMessage()
            compare(message.szDeviceId, "1234")
            compare(message.szfileUrlString, file)
            tryVerify(function () { return transmitterSettings.value("heartbeatLogFolder", "") === home + "/logs" })
            AppActions.StartTransmitterHeartbeatLogRequest("1234", "")
            compare(String(fixture.lastDialog().currentFolder), home + "/logs")
            fixture.chooseFile("")
        }
    }
}
