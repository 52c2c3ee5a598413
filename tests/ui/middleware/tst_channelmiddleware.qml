import QtQuick
import QtTest
import Sonavik

// The channel, frequency and receiver middlewares in the real main window: the name-length
// question (a cut never splits a character), the clear, remove and scene-delete questions with
// their texts, the "Do not ask again" flag of the removal, and the receiver middleware passing
// everything on.
TestCase {
    id: testCase
    name: "ChannelMiddleware"
    when: windowShown

    property var mainWindow: null

    readonly property string clearChannelsText: "All channels will be removed from the inventory. Are you sure you want to continue?"
    readonly property string removeChannelText: "This channel will be removed from the inventory. Are you sure you want to continue?"
    readonly property string removeSceneText: "Deleting a scene is permanent. Are you sure you want to continue?"
    readonly property string clearFrequenciesText: "All frequencies will be removed from the inventory. Are you sure you want to continue?"

    MainWindowFixture {
        id: fixture
        testCase: testCase
    }

    function initTestCase() {
        mainWindow = fixture.start()
        compare(ChannelStore.storeAttributeModel["nameMaximumLength"].value, 15)
    }

    function cleanupTestCase() {
        fixture.stop()
    }

    function init() {
        mainWindow.channelMiddleware.rememberFlags = { "removeChannelFromInventory": false }
        ActionRecorder.clear()
    }

    function checkQuestion(name, text, askAgain) {
        const popup = fixture.popup(name)
        compare(popup.width, 450)
        compare(popup.title.text, "")
        compare(popup.message.text, text)
        compare(popup.message.textFormat, Text.PlainText)
        compare(popup.acceptButtonText, "Yes")
        compare(popup.rejectButtonText, "No")
        compare(popup.cancelShown, false)
        compare(popup.showAskAgain, askAgain)
        return popup
    }

    function nameQuestion(requested, shortened) {
        return "The requested channel name '" + requested + "' is longer than the allowed 15 characters.\n\n"
                + "Would you like to use the truncated name '" + shortened + "?"
    }

    function test_nameLength_data() {
        const emoji = "\uD83D\uDE00"
        return [
            { tag: "15 characters pass", name: "ABCDEFGHIJKLMNO", asked: false, sent: "ABCDEFGHIJKLMNO" },
            { tag: "short name passes", name: "Lead", asked: false, sent: "Lead" },
            { tag: "16 characters, Yes", name: "ABCDEFGHIJKLMNOP", asked: true, how: "accept",
              shortened: "ABCDEFGHIJKLMNO", sent: "ABCDEFGHIJKLMNO" },
            { tag: "16 characters, No", name: "ABCDEFGHIJKLMNOP", asked: true, how: "reject", shortened: "ABCDEFGHIJKLMNO" },
            { tag: "16 characters, closed", name: "ABCDEFGHIJKLMNOP", asked: true, how: "close", shortened: "ABCDEFGHIJKLMNO" },
            { tag: "16 characters, Escape", name: "ABCDEFGHIJKLMNOP", asked: true, how: "Escape", shortened: "ABCDEFGHIJKLMNO" },
            { tag: "an emoji across the limit is cut whole", name: "ABCDEFGHIJKLMN" + emoji, asked: true, how: "accept",
              shortened: "ABCDEFGHIJKLMN", sent: "ABCDEFGHIJKLMN" },
            { tag: "an emoji before the limit is kept", name: "ABCDEFGHIJKLM" + emoji + "XY", asked: true, how: "accept",
              shortened: "ABCDEFGHIJKLM" + emoji, sent: "ABCDEFGHIJKLM" + emoji },
            { tag: "markup is shown as typed", name: "<b>Bold</b> lead vocal", asked: true, how: "accept",
              shortened: "<b>Bold</b> lea", sent: "<b>Bold</b> lea" }
        ]
    }

    function test_nameLength(data) {
        AppActions.ChannelConfigSetRequest("channel-1", "name", data.name)
        if (data.asked) {
            compare(ActionRecorder.count, 0)
            checkQuestion("channelNameConfirmationPopup", nameQuestion(data.name, data.shortened), false)
            fixture.answer("channelNameConfirmationPopup", data.how)
        } else {
            verify(fixture.noPopupOpen("channelNameConfirmationPopup"))
        }
        if (data.sent === undefined) {
            compare(ActionRecorder.count, 0)
        } else {
            compare(ActionRecorder.types(), ["ChannelConfigSetRequest"])
            const message = ActionRecorder.lastMessage()
            compare(message.szUuid, "channel-1")
            compare(message.szItem, "name")
            compare(message.value, data.sent)
        }
        compare(mainWindow.channelMiddleware.rememberFlags["removeChannelFromInventory"], false)
    }

    function test_otherChannelItemsPass() {
        AppActions.ChannelConfigSetRequest("channel-1", "txId", "12345678901234567890")
        compare(ActionRecorder.types(), ["ChannelConfigSetRequest"])
    }

    function test_clearQuestions_data() {
        return [
            { tag: "channels, Yes", send: function () { AppActions.ClearChannelInventory() }, type: "ClearChannelInventory",
              popup: "clearChannelsConfirmationPopup", text: clearChannelsText, how: "accept", sent: 1 },
            { tag: "channels, No", send: function () { AppActions.ClearChannelInventory() }, type: "ClearChannelInventory",
              popup: "clearChannelsConfirmationPopup", text: clearChannelsText, how: "reject", sent: 0 },
            { tag: "channels, closed", send: function () { AppActions.ClearChannelInventory() }, type: "ClearChannelInventory",
              popup: "clearChannelsConfirmationPopup", text: clearChannelsText, how: "close", sent: 0 },
            { tag: "frequencies, Yes", send: function () { AppActions.ClearFreqInventory() }, type: "ClearFreqInventory",
              popup: "clearFrequenciesConfirmationPopup", text: clearFrequenciesText, how: "accept", sent: 1 },
            { tag: "frequencies, No", send: function () { AppActions.ClearFreqInventory() }, type: "ClearFreqInventory",
              popup: "clearFrequenciesConfirmationPopup", text: clearFrequenciesText, how: "reject", sent: 0 },
            { tag: "frequencies, Escape", send: function () { AppActions.ClearFreqInventory() }, type: "ClearFreqInventory",
              popup: "clearFrequenciesConfirmationPopup", text: clearFrequenciesText, how: "Escape", sent: 0 }
        ]
    }

    function test_clearQuestions(data) {
        data.send()
        compare(ActionRecorder.count, 0)
        checkQuestion(data.popup, data.text, false)
        fixture.answer(data.popup, data.how)
        compare(ActionRecorder.countOf(data.type), data.sent)
        compare(ActionRecorder.count, data.sent)
        compare(mainWindow.channelMiddleware.rememberFlags["removeChannelFromInventory"], false)
    }

    // The removal question offers "Do not ask again"; only Yes with the box ticked turns it off,
    // for the rest of the run.
    function test_removeChannel_data() {
        return [
            { tag: "Yes with the box ticked", how: "accept", remember: true, sent: 1, askedAgain: false },
            { tag: "Yes with the box unticked", how: "accept", remember: false, sent: 1, askedAgain: true },
            { tag: "No", how: "reject", sent: 0, askedAgain: true },
            { tag: "closed", how: "close", sent: 0, askedAgain: true }
        ]
    }

    function test_removeChannel(data) {
        AppActions.RemoveChannelFromInventory("channel-7")
        compare(ActionRecorder.count, 0)
        const popup = checkQuestion("removeChannelConfirmationPopup", removeChannelText, true)
        compare(popup.askAgain, false)
        fixture.answer("removeChannelConfirmationPopup", data.how, data.remember)
        compare(ActionRecorder.countOf("RemoveChannelFromInventory"), data.sent)
        if (data.sent)
            compare(ActionRecorder.lastMessage().szUuid, "channel-7")
        // A scene deletion in between changes nothing of the flag.
        AppActions.RemoveSceneFromInventory("scene-x")
        fixture.answer("removeSceneConfirmationPopup", "reject")
        ActionRecorder.clear()
        AppActions.RemoveChannelFromInventory("channel-8")
        if (data.askedAgain) {
            compare(ActionRecorder.count, 0)
            fixture.answer("removeChannelConfirmationPopup", "reject")
        } else {
            verify(fixture.noPopupOpen("removeChannelConfirmationPopup"))
            compare(ActionRecorder.types(), ["RemoveChannelFromInventory"])
        }
    }

    // Yes closes the scene's configuration window, deletes the scene and selects All Channels.
    function test_removeScene_data() {
        return [
            { tag: "Yes", how: "accept", sent: true },
            { tag: "No", how: "reject", sent: false },
            { tag: "closed", how: "close", sent: false }
        ]
    }

    function test_removeScene(data) {
        mainWindow.showWindow(mainWindow.windows.sceneConfig)
        const sceneWindow = mainWindow.windows.sceneConfig.window
        verify(sceneWindow)
        ActionRecorder.clear()
        AppActions.RemoveSceneFromInventory("scene-1")
        compare(ActionRecorder.count, 0)
        checkQuestion("removeSceneConfirmationPopup", removeSceneText, false)
        fixture.answer("removeSceneConfirmationPopup", data.how)
        if (data.sent) {
            compare(ActionRecorder.types(), ["RemoveSceneFromInventory", "SetStoreConfigRequest"])
            compare(ActionRecorder.messageAt(0).szUuid, "scene-1")
            const select = ActionRecorder.messageAt(1)
            compare(select.szStoreId, "channelStore")
            compare(select.szItem, "selectedScene")
            compare(select.value, "allChannels")
            tryCompare(mainWindow.windows.sceneConfig, "window", null)
        } else {
            compare(ActionRecorder.count, 0)
            verify(mainWindow.windows.sceneConfig.window === sceneWindow)
            mainWindow.closeWindow(mainWindow.windows.sceneConfig)
            tryCompare(mainWindow.windows.sceneConfig, "window", null)
        }
    }

    // A new question replaces the held action: only the answered one is sent.
    function test_newQuestionReplacesHeld() {
        AppActions.ClearChannelInventory()
        const first = fixture.popup("clearChannelsConfirmationPopup")
        AppActions.RemoveSceneFromInventory("scene-2")
        fixture.popup("removeSceneConfirmationPopup")
        fixture.answer("removeSceneConfirmationPopup", "accept")
        compare(ActionRecorder.countOf("ClearChannelInventory"), 0)
        compare(ActionRecorder.countOf("RemoveSceneFromInventory"), 1)
        // The older question no longer holds anything.
        fixture.answer("clearChannelsConfirmationPopup", "accept")
        compare(ActionRecorder.countOf("ClearChannelInventory"), 0)
        verify(first !== null)
    }

    function test_receiverActionsPassUnchanged_data() {
        return [
            { tag: "receiver setting", send: function () { AppActions.SetDeviceConfigRequest("rezizeReceiver", "rx1", { "channels": "2" }, "flash", "ON") },
              type: "SetDeviceConfigRequest", key: "szItemKey", value: "flash" },
            { tag: "receiver command", send: function () { AppActions.SendDeviceCommandRequest("em3732Receiver", "rx2", {}, "identify", {}) },
              type: "SendDeviceCommandRequest", key: "szCommandKey", value: "identify" },
            { tag: "receiver store setting", send: function () { AppActions.SetStoreConfigRequest("receiverStore", {}, "rezizeMeteringRate", 300) },
              type: "SetStoreConfigRequest", key: "value", value: 300 },
            { tag: "frequency added", send: function () { AppActions.AddFreqToInventory({ frequency: 600.25 }) },
              type: "AddFreqToInventory", key: "frequencyData", value: undefined }
        ]
    }

    function test_receiverActionsPassUnchanged(data) {
        data.send()
        compare(ActionRecorder.types(), [data.type])
        if (data.value !== undefined)
            compare(ActionRecorder.lastMessage()[data.key], data.value)
    }
}
