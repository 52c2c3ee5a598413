import QtQuick
import QtQuick.Dialogs
import Qt.labs.settings
import Qt.labs.platform as Platform
import QuickFlux 1.1

// The first middleware of the main window's chain. It turns the session and inventory actions into
// file dialogs, asks whether to save an out-of-date session before it is replaced or the program
// closes and then replays the action it held, turns every attempt to close the main window into
// the CloseApplication action, and offers an update when the application store reports one.
//
// A held action is replayed after a save only when the save brought the session up to date: a
// save that failed (the application store has logged why) keeps the session open and out of date.
//
// The file dialogs come from `fileDialogComponent` (the platform's file dialog; tests put a fake in
// its place). Each request makes a dialog of its own, destroyed once it is answered.
Middleware {
    id: middleware

    property var mainWindow: null

    // Makes the file dialogs: an object with title, nameFilters, fileMode, currentFolder,
    // selectedFile and parentWindow, the signals accepted and rejected, and open().
    property Component fileDialogComponent: platformFileDialog

    // The dialogs while they are open, null otherwise.
    property var saveFileDialog: null
    property var loadFileDialog: null
    property var importFileDialog: null
    property var exportFileDialog: null

    // Held actions, the newest first.
    property var dispatchStack: []

    readonly property string s_szType: "type"
    readonly property string s_szMessageKey: "message"
    readonly property string s_szLoadMessageKey: "fileUrlString"
    readonly property string s_szSaveAsMessageKey: "fileUrlString"
    readonly property string s_szImportFileNameKey: "szFileUrlString"
    readonly property string s_szExportFileNameKey: "szFileUrlString"

    readonly property string homeFolder: String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation))
    readonly property string sessionNameFilter: "Session Files (*." + AppStore.GetSessionFileExtension() + ")"
    readonly property string inventoryExportNameFilter: "Excel Export Files (*.xlsx)"
    readonly property string inventoryImportNameFilter: "Excel Import Files (*.xlsx)"

    function dispatch(type, message) {
        switch (type) {
        case ActionTypes.SaveSession:
            if (!AppStore.HasActiveSessionFile()) {
                sessionSaveAsFileDialog(false)
                return
            }
            break
        case ActionTypes.SaveAsSession:
            sessionSaveAsFileDialog(false)
            return
        case ActionTypes.LoadSession:
            clearDispatchStack()
            sessionLoadFileDialog()
            return
        case ActionTypes.NewSession:
        case ActionTypes.CloseApplication:
            if (AppStore.isSessionOutOfDate) {
                clearDispatchStack()
                addDispatch(makeDispatch(type, {}))
                showSaveConfirmationDialog()
                return
            }
            break
        case ActionTypes.ImportInventory:
            clearDispatchStack()
            addDispatch(makeDispatch(type, message))
            inventoryImportFileDialog()
            return
        case ActionTypes.ExportInventory:
            clearDispatchStack()
            addDispatch(makeDispatch(type, message))
            inventoryExportFileDialog()
            return
        }
        next(type, message)
    }

    function makeDispatch(type, message) {
        const dispatchObject = {}
        dispatchObject[s_szType] = type
        dispatchObject[s_szMessageKey] = message
        return dispatchObject
    }

    function clearDispatchStack() {
        dispatchStack = []
    }

    function addDispatch(dispatchObject) {
        const stack = [dispatchObject]
        for (let i = 0; i < dispatchStack.length; ++i)
            stack.push(dispatchStack[i])
        dispatchStack = stack
    }

    function processDispatchStack() {
        const held = dispatchStack
        for (let i = 0; i < held.length; ++i)
            next(held[i][s_szType], held[i][s_szMessageKey])
    }

    function getDispatchFromStack(type) {
        for (let i = 0; i < dispatchStack.length; ++i) {
            if (dispatchStack[i][s_szType] === type)
                return dispatchStack[i]
        }
        return undefined
    }

    // The replay that follows a save: only when the save left the session up to date.
    function processDispatchStackAfterSave() {
        if (AppStore.isSessionOutOfDate) {
            console.warn("The session was not saved; the held action is not carried out")
            return
        }
        processDispatchStack()
    }

    // A chosen file as a URL text. Qt's own file dialog (where no native one exists) reports a
    // file name typed into its name field as a bare absolute path, without the "file:" scheme;
    // that path names a local file, so it becomes the file URL it stands for. The URL's text has
    // "%" escaped already; "#" and "?" are escaped too, so that they stay part of the path.
    function fileUrlText(fileUrl) {
        const text = String(fileUrl)
        if (!text.startsWith("/"))
            return text
        return "file://" + text.replace(/#/g, "%23").replace(/\?/g, "%3F")
    }

    // The folder of a chosen file, as a URL text.
    function folderOf(fileUrl) {
        const text = String(fileUrl)
        const slash = text.lastIndexOf("/")
        return slash > 0 ? text.substring(0, slash) : text
    }

    function createFileDialog(title, nameFilter, saving, folder) {
        const dialog = fileDialogComponent.createObject(middleware, {
            title: title,
            nameFilters: [nameFilter],
            fileMode: saving ? FileDialog.SaveFile : FileDialog.OpenFile,
            currentFolder: folder,
            parentWindow: middleware.mainWindow
        })
        if (!dialog)
            console.warn("Cannot create the file dialog '" + title + "'")
        return dialog
    }

    function sessionSaveAsFileDialog(fProcessStack) {
        const dialog = createFileDialog("Save: Select Session File Name", sessionNameFilter, true,
                                        settings.sessionSaveFolder)
        if (!dialog)
            return
        saveFileDialog = dialog
        dialog.accepted.connect(function () {
            onSaveAsDialogAccepted(dialog, fProcessStack)
            finishDialog(dialog)
        })
        dialog.rejected.connect(function () { finishDialog(dialog) })
        dialog.open()
    }

    function onSaveAsDialogAccepted(dialog, fProcessStack) {
        const file = fileUrlText(dialog.selectedFile)
        settings.sessionSaveFolder = folderOf(file)
        const message = {}
        message[s_szSaveAsMessageKey] = file
        next(ActionTypes.SaveAsSession, message)
        if (fProcessStack)
            processDispatchStackAfterSave()
    }

    function sessionLoadFileDialog() {
        const dialog = createFileDialog("Load: Select Session File", sessionNameFilter, false,
                                        settings.sessionLoadFolder)
        if (!dialog)
            return
        loadFileDialog = dialog
        dialog.accepted.connect(function () {
            onLoadDialogAccepted(dialog)
            finishDialog(dialog)
        })
        dialog.rejected.connect(function () { finishDialog(dialog) })
        dialog.open()
    }

    function onLoadDialogAccepted(dialog) {
        const file = fileUrlText(dialog.selectedFile)
        settings.sessionLoadFolder = folderOf(file)
        const message = {}
        message[s_szLoadMessageKey] = file
        if (AppStore.isSessionOutOfDate) {
            addDispatch(makeDispatch(ActionTypes.LoadSession, message))
            showSaveConfirmationDialog()
        } else {
            next(ActionTypes.LoadSession, message)
        }
    }

    function inventoryImportFileDialog() {
        const dialog = createFileDialog("Import: Select Import File Name", inventoryImportNameFilter, false,
                                        settings.inventoryImportFolder)
        if (!dialog)
            return
        importFileDialog = dialog
        dialog.accepted.connect(function () {
            onImportDialogAccepted(dialog)
            finishDialog(dialog)
        })
        dialog.rejected.connect(function () { finishDialog(dialog) })
        dialog.open()
    }

    function onImportDialogAccepted(dialog) {
        const file = fileUrlText(dialog.selectedFile)
        settings.inventoryImportFolder = folderOf(file)
        const held = getDispatchFromStack(ActionTypes.ImportInventory)
        if (held === undefined)
            return
        held[s_szMessageKey][s_szImportFileNameKey] = file
        processDispatchStack()
    }

    function inventoryExportFileDialog() {
        const dialog = createFileDialog("Export: Select Export File Name", inventoryExportNameFilter, true,
                                        settings.inventoryExportFolder)
        if (!dialog)
            return
        exportFileDialog = dialog
        dialog.accepted.connect(function () {
            onExportDialogAccepted(dialog)
            finishDialog(dialog)
        })
        dialog.rejected.connect(function () { finishDialog(dialog) })
        dialog.open()
    }

    function onExportDialogAccepted(dialog) {
        const file = fileUrlText(dialog.selectedFile)
        settings.inventoryExportFolder = folderOf(file)
        const held = getDispatchFromStack(ActionTypes.ExportInventory)
        if (held === undefined)
            return
        held[s_szMessageKey][s_szExportFileNameKey] = file
        processDispatchStack()
    }

    // Forgets an answered dialog and destroys it.
    function finishDialog(dialog) {
        if (saveFileDialog === dialog)
            saveFileDialog = null
        if (loadFileDialog === dialog)
            loadFileDialog = null
        if (importFileDialog === dialog)
            importFileDialog = null
        if (exportFileDialog === dialog)
            exportFileDialog = null
        dialog.destroy()
    }

    function showSaveConfirmationDialog() {
        const popup = mainWindow.createConfirmationPopup()
        if (!popup)
            return
        popup.objectName = "saveConfirmationPopup"
        popup.width = 500
        popup.showAskAgain = false
        popup.title.text = ""
        popup.message.text = "Do you want to save changes to session: '" + mainWindow.getSessionName() + "'?"
        popup.message.textFormat = Text.PlainText
        popup.acceptButtonText = "Save"
        popup.rejectButtonText = "Discard"
        popup.cancelButtonText = "Cancel"
        popup.accepted.connect(onSaveConfirmationAccepted)
        popup.rejected.connect(onSaveConfirmationRejected)
        popup.show()
        popup.requestActivate()
    }

    function onSaveConfirmationAccepted() {
        if (AppStore.HasActiveSessionFile()) {
            next(ActionTypes.SaveSession, {})
            processDispatchStackAfterSave()
        } else {
            sessionSaveAsFileDialog(true)
        }
    }

    function onSaveConfirmationRejected() {
        processDispatchStack()
    }

    function startAppUpdate() {
        if (AppStore.StartAppUpdate())
            mainWindow.close()
    }

    function onIsAppUpdateAvailableChanged() {
        if (!AppStore.isAppUpdateAvailble)
            return
        const popup = mainWindow.createConfirmationPopup()
        if (!popup)
            return
        popup.objectName = "updateConfirmationPopup"
        popup.width = 450
        popup.showAskAgain = false
        popup.title.text = ""
        popup.message.text = "A Sonavik update is available." + "Would you like to download and install the " + "update now?"
        popup.acceptButtonText = "Yes"
        popup.rejectButtonText = "No"
        popup.cancelButtonText = ""
        popup.accepted.connect(startAppUpdate)
        popup.show()
        popup.requestActivate()
    }

    function onClosing(close) {
        close.accepted = false
        AppActions.CloseApplication()
    }

    Component.onCompleted: {
        // The remembered folders are kept from the first run on, the home folder until a dialog
        // has been accepted.
        for (const key of ["sessionSaveFolder", "sessionLoadFolder", "inventoryImportFolder", "inventoryExportFolder"])
            settings.setValue(key, settings[key])
    }

    Settings {
        id: settings
        objectName: "appSettings"
        category: "AppSettings"

        property string sessionSaveFolder: middleware.homeFolder
        property string sessionLoadFolder: middleware.homeFolder
        property string inventoryImportFolder: middleware.homeFolder
        property string inventoryExportFolder: middleware.homeFolder
    }

    Component {
        id: platformFileDialog
        FileDialog {}
    }

    Connections {
        target: middleware.mainWindow
        function onClosing(close) {
            middleware.onClosing(close)
        }
    }

    Connections {
        target: AppStore
        function onIsAppUpdateAvailableChanged() {
            middleware.onIsAppUpdateAvailableChanged()
        }
    }
}
