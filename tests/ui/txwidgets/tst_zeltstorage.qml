import QtQuick
import QtTest
import Components
import Sonavik
import Views

// The settings widget's Storage button in the real main window: the transmitter middleware holds
// the request until the user confirms it.
TestCase {
    id: testCase
    name: "ZeltStorage"
    width: 300
    height: 700
    visible: true
    when: windowShown

    property var mainWindow: null

    Component {
        id: mainComponent
        Main {}
    }
    Component {
        id: txLiveDataComponent
        TxLiveData {}
    }
    Component {
        id: channelLiveDataComponent
        UiModelLiveData {
            vault: ChannelStore.channelLiveDataVault
        }
    }
    Component {
        id: widgetComponent
        ZeltTransmitterSettingsWidget {}
    }

    function initTestCase() {
        mainWindow = mainComponent.createObject(null)
        verify(mainWindow)
        tryVerify(function() { return mainWindow.visible })
        mainWindow.closeWindow(mainWindow.windows.quickStart)
    }

    function cleanupTestCase() {
        if (mainWindow)
            mainWindow.destroy()
        mainWindow = null
    }

    function cleanup() {
        StoreRows.removeTransmitter("tx-stg")
    }

    function openPopup(name) {
        const popup = findChild(mainWindow.contentItem, name)
        return popup && popup.visible ? popup : null
    }

    function test_storageIsConfirmed_data() {
        return [
            { tag: "Yes", how: "accept", sent: 1 },
            { tag: "No", how: "reject", sent: 0 }
        ]
    }

    function test_storageIsConfirmed(data) {
        verify(StoreRows.setTransmitter("tx-stg", { family: "zeltTransmitter", inControlRange: true, powerMode: 1 }))
        const tx = createTemporaryObject(txLiveDataComponent, testCase, { uuid: "tx-stg" })
        const channel = createTemporaryObject(channelLiveDataComponent, testCase)
        const widget = createTemporaryObject(widgetComponent, testCase,
                                             { txLiveData: tx, channelLiveData: channel, width: 180, height: 600 })
        waitForRendering(widget)
        ActionRecorder.clear()
        mouseClick(findChild(widget, "storageButton"))
        tryVerify(function() { return openPopup("storageConfirmationPopup") !== null }, 3000)
        compare(ActionRecorder.countOf("SetDeviceConfigRequest"), 0)
        const popup = openPopup("storageConfirmationPopup")
        compare(popup.acceptButtonText, "Yes")
        compare(popup.rejectButtonText, "No")
        if (data.how === "accept")
            popup.accept()
        else
            popup.reject()
        tryVerify(function() { return openPopup("storageConfirmationPopup") === null }, 3000)
        compare(ActionRecorder.countOf("SetDeviceConfigRequest"), data.sent)
        if (data.sent) {
            const message = ActionRecorder.lastMessage("SetDeviceConfigRequest")
            compare(message.szDeviceId, "tx-stg")
            compare(message.szItemKey, "powerMode")
            compare(message.value, 2)
        }
    }
}
