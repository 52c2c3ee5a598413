import QtQuick
import QtQuick.Dialogs
import Qt.labs.settings
import Qt.labs.platform as Platform
import QuickFlux 1.1
import OrvoStyle
import Sonavik

// The second middleware of the main window's chain. It holds the Zelt commands that reach a group
// or every transmitter, and the storage mode, which cannot be undone remotely, until the user
// confirms them, and asks for the file of a heartbeat log before the log starts. It holds one
// action at a time: while it holds one, every further action that it would hold is dropped.
//
// The heartbeat log's file dialog comes from `fileDialogComponent` (the platform's file dialog;
// tests put a fake in its place).
Middleware {
    id: middleware

    property var mainWindow: null
    property Component fileDialogComponent: platformFileDialog

    readonly property string sNullType: ""
    property string type: sNullType
    property var message: null
    property var heartbeatLogFileDialog: null

    readonly property string sZeltFamilyString: "zeltTransmitter"
    readonly property string sStorageWarning: "NOTE: Transmitters in STORAGE mode cannot be turned back on\n"
                                              + "without direct physical access to the device - by connecting to a\n"
                                              + "charge source or pressing the power button, if applicable."
    readonly property string sRangeWarning: "NOTE: This command will not work on transmitters that are not in\n"
                                            + "range of a Orvo Gateway. Be sure to double check that all desired\n"
                                            + "transmitters have changed state."
    readonly property string homeFolder: String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation))

    readonly property string powerModeKey: Devices.tx.powerModeKey
    readonly property string muteModeKey: Devices.tx.muteModeKey
    readonly property string stopBroadcastKey: "stopBroadcast"

    function isHolding() {
        return type !== sNullType
    }

    function hold(heldType, heldMessage) {
        type = heldType
        message = heldMessage
    }

    function highlight(text) {
        return "<font color=\"" + Style.colors.highlightColor + "\">" + text + "</font>"
    }

    // The device id as a number; NaN for a text that is no number.
    function addressOf(deviceId) {
        const text = String(deviceId).trim()
        return text === "" ? NaN : Number(text)
    }

    function isGroupAddress(address) {
        return address >= Devices.tx.groupAddressMin && address <= Devices.tx.groupAddressMax
    }

    function groupNumberOf(address) {
        return address - Devices.tx.groupAddressMin + 1
    }

    function dispatch(actionType, actionMessage) {
        if (actionType === ActionTypes.SetDeviceConfigRequest && actionMessage
                && actionMessage.szFamily === sZeltFamilyString) {
            const address = addressOf(actionMessage.szDeviceId)
            const item = actionMessage.szItemKey
            const value = actionMessage.value
            const isStorage = item === powerModeKey && typeof value === "number"
                            && value === Devices.tx.powerModes.storage.mode
            const confirmGroupCommands = VolatileSettings.showConfirmationBoxGroupCommand
            let rule = 0
            if (isGroupAddress(address) && isStorage)
                rule = 1
            else if (address !== Devices.tx.broadcastAddress && isStorage)
                rule = 2
            else if (address === Devices.tx.broadcastAddress && item !== stopBroadcastKey && confirmGroupCommands)
                rule = 3
            else if (isGroupAddress(address) && item !== stopBroadcastKey && confirmGroupCommands)
                rule = 4
            if (rule !== 0) {
                if (isHolding())
                    return
                hold(actionType, actionMessage)
                if (rule === 1)
                    showGroupStorageConfirmation(groupNumberOf(address))
                else if (rule === 2)
                    showStorageConfirmation()
                else if (rule === 3)
                    showGroupCommandConfirmation(highlight("ALL"), item, value)
                else
                    showGroupCommandConfirmation("Group " + highlight(groupNumberOf(address)), item, value)
                return
            }
        } else if (actionType === ActionTypes.StartTransmitterHeartbeatLogRequest) {
            if (isHolding())
                return
            hold(actionType, actionMessage)
            openHeartbeatLogFileDialog()
            return
        }
        next(actionType, actionMessage)
    }

    function acceptDispatch() {
        const heldType = type
        const heldMessage = message
        clearDispatchCache()
        if (heldType !== sNullType)
            next(heldType, heldMessage)
    }

    function rejectDispatch() {
        clearDispatchCache()
    }

    function clearDispatchCache() {
        type = sNullType
        message = null
    }

    // A configured question: shown on the screen the request names (the group control window's),
    // or on its own, and activated.
    function createPopup(name) {
        const popup = mainWindow.createConfirmationPopup()
        if (!popup) {
            rejectDispatch()
            return null
        }
        popup.objectName = name
        popup.width = 450
        popup.showAskAgain = false
        popup.cancelButtonText = ""
        return popup
    }

    function showPopup(popup) {
        const nested = message ? message.nestedItems : undefined
        const screen = nested ? nested["screen"] : undefined
        popup.show()
        popup.center(screen)
        popup.requestActivate()
    }

    function groupStorageTitle(groupNumber) {
        return "Group " + highlight(groupNumber) + " transmitters " + highlight("STRG") + "?"
    }

    function showGroupStorageConfirmation(groupNumber) {
        const popup = createPopup("groupStorageConfirmationPopup")
        if (!popup)
            return
        popup.title.textFormat = Text.RichText
        popup.title.text = "Group Command Confirmation<br><br>" + groupStorageTitle(groupNumber)
        popup.message.text = sStorageWarning + "\n\n" + sRangeWarning
        popup.acceptButtonText = "Confirm"
        popup.rejectButtonText = "Cancel"
        popup.accepted.connect(function () { onGroupStorageAccepted(groupNumber) })
        popup.rejected.connect(rejectDispatch)
        showPopup(popup)
    }

    function onGroupStorageAccepted(groupNumber) {
        const popup = createPopup("groupStorageSecondConfirmationPopup")
        if (!popup)
            return
        popup.title.textFormat = Text.RichText
        popup.title.text = "Are you sure?<br><br>" + groupStorageTitle(groupNumber) + "<br><br>" + "Cannot be undone!"
        popup.message.text = sStorageWarning
        popup.acceptButtonText = "Confirm"
        popup.rejectButtonText = "Cancel"
        popup.showSpacer = false
        popup.accepted.connect(acceptDispatch)
        popup.rejected.connect(rejectDispatch)
        showPopup(popup)
    }

    function showStorageConfirmation() {
        const popup = createPopup("storageConfirmationPopup")
        if (!popup)
            return
        popup.title.text = ""
        popup.message.text = "Once in STORAGE mode you will no longer have remote control of this transmitter.\n\n"
                + "To exit storage mode, connect the charger, or if available press and hold the On/Off button\n\n"
                + "Would you like to continue?"
        popup.acceptButtonText = "Yes"
        popup.rejectButtonText = "No"
        popup.accepted.connect(acceptDispatch)
        popup.rejected.connect(rejectDispatch)
        showPopup(popup)
    }

    // The label of a group or broadcast command: the power or mute mode it sets, else nothing.
    // A mode sent as the text of a whole number is labelled like the number.
    function commandLabel(item, value) {
        const mode = typeof value === "string" && value.trim() !== "" && Number.isInteger(Number(value))
                   ? Number(value) : value
        let label
        if (item === powerModeKey)
            label = Devices.tx.getPowerModeDisplay(mode)
        else if (item === muteModeKey)
            label = Devices.tx.getMuteModeDisplay(mode)
        return label === undefined || label === null ? "" : String(label)
    }

    function showGroupCommandConfirmation(target, item, value) {
        const popup = createPopup("groupCommandConfirmationPopup")
        if (!popup)
            return
        popup.title.text = "Group Command Confirmation<br><br>" + target + " transmitters "
                + highlight(commandLabel(item, value)) + "?"
        popup.message.text = sRangeWarning
        popup.acceptButtonText = "Confirm"
        popup.rejectButtonText = "Cancel"
        popup.accepted.connect(acceptDispatch)
        popup.rejected.connect(rejectDispatch)
        showPopup(popup)
    }

    function folderOf(fileUrl) {
        const text = String(fileUrl)
        const slash = text.lastIndexOf("/")
        return slash > 0 ? text.substring(0, slash) : text
    }

    function openHeartbeatLogFileDialog() {
        const deviceId = message && message.szDeviceId !== undefined && message.szDeviceId !== null
                       ? String(message.szDeviceId) : ""
        const folder = settings.heartbeatLogFolder
        const dialog = fileDialogComponent.createObject(middleware, {
            title: deviceId + " Heartbeat Log: Select File Name",
            nameFilters: ["CSV (*.csv)"],
            fileMode: FileDialog.SaveFile,
            currentFolder: folder,
            selectedFile: folder + "/" + deviceId + " - " + Qt.formatDateTime(new Date(), "yyyy.MM.dd-hhmm"),
            parentWindow: middleware.mainWindow
        })
        if (!dialog) {
            console.warn("Cannot create the heartbeat log's file dialog")
            rejectDispatch()
            return
        }
        heartbeatLogFileDialog = dialog
        dialog.accepted.connect(function () {
            openHeartbeatLogFileDialogAccepted(dialog)
            finishDialog(dialog)
        })
        dialog.rejected.connect(function () {
            rejectDispatch()
            finishDialog(dialog)
        })
        dialog.open()
    }

    function openHeartbeatLogFileDialogAccepted(dialog) {
        const file = String(dialog.selectedFile)
        settings.heartbeatLogFolder = folderOf(file)
        if (message)
            message.szfileUrlString = file
        acceptDispatch()
    }

    function finishDialog(dialog) {
        if (heartbeatLogFileDialog === dialog)
            heartbeatLogFileDialog = null
        dialog.destroy()
    }

    Component.onCompleted: settings.setValue("heartbeatLogFolder", settings.heartbeatLogFolder)

    Settings {
        id: settings
        objectName: "transmitterSettings"
        category: "TransmitterSettings"
        property string heartbeatLogFolder: middleware.homeFolder
    }

    Component {
        id: platformFileDialog
        FileDialog {}
    }
}
