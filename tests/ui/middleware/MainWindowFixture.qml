import QtQuick
import QtTest
import Sonavik

// The real main window with its middleware chain, for the middleware tests: file dialogs replaced
// by fakes that the test answers, and helpers that find, check and answer the real confirmation
// dialogs the middlewares show.
QtObject {
    id: fixture

    required property TestCase testCase
    property var mainWindow: null
    // Every fake file dialog made, the newest last.
    property var dialogs: []

    readonly property Component mainComponent: Component {
        Main {}
    }

    readonly property Component fakeFileDialog: Component {
        QtObject {
            property string title
            property var nameFilters
            property int fileMode
            property url currentFolder
            property url selectedFile
            property var parentWindow
            property bool opened: false
            signal accepted()
            signal rejected()
            function open() {
                opened = true
            }
            Component.onCompleted: fixture.dialogs.push(this)
        }
    }

    function start() {
        mainWindow = mainComponent.createObject(null)
        mainWindow.applicationMiddleware.fileDialogComponent = fakeFileDialog
        mainWindow.transmitterMiddleware.fileDialogComponent = fakeFileDialog
        testCase.tryVerify(function () { return mainWindow.visible })
        // The quick start window of a first start is not what these tests look at.
        mainWindow.closeWindow(mainWindow.windows.quickStart)
        closeLinkIdPopup()
        return mainWindow
    }

    function stop() {
        if (mainWindow)
            mainWindow.destroy()
        mainWindow = null
    }

    // The open dialog of that name, or null.
    function findPopup(name) {
        const popup = testCase.findChild(mainWindow.contentItem, name)
        return popup && popup.visible ? popup : null
    }

    function noPopupOpen(name) {
        return findPopup(name) === null
    }

    function popup(name) {
        testCase.tryVerify(function () { return findPopup(name) !== null }, 3000, "no dialog " + name)
        return findPopup(name)
    }

    // Answers the open dialog of that name: "accept", "reject", "cancel", "close" (the window
    // system) or "Escape"; then waits until it has gone.
    function answer(name, how, remember) {
        const dialog = popup(name)
        if (how === "accept") {
            if (remember !== undefined)
                dialog.askAgain = remember
            dialog.accept()
        } else if (how === "reject") {
            dialog.reject()
        } else if (how === "cancel") {
            dialog.cancel()
        } else if (how === "close") {
            dialog.close()
        } else if (how === "Escape") {
            dialog.requestActivate()
            testCase.tryVerify(function () { return dialog.active })
            testCase.keyClick(Qt.Key_Escape)
        }
        testCase.tryVerify(function () { return noPopupOpen(name) }, 3000, name + " still open")
    }

    function lastDialog() {
        testCase.verify(dialogs.length > 0, "no file dialog")
        return dialogs[dialogs.length - 1]
    }

    // Answers the newest fake file dialog with that file URL, or rejects it for an empty one.
    function chooseFile(fileUrl) {
        const dialog = lastDialog()
        testCase.verify(dialog.opened, "the file dialog was not opened")
        if (fileUrl === "") {
            dialog.rejected()
        } else {
            dialog.selectedFile = fileUrl
            dialog.accepted()
        }
    }

    property int changes: 0

    // A change to the session, so that it is out of date: a frequency the session does not hold.
    function makeOutOfDate() {
        changes += 1
        AppActions.AddFreqToInventory({ frequency: 500 + changes * 0.025 })
        testCase.tryCompare(AppStore, "isSessionOutOfDate", true)
    }

    // A new, empty and up-to-date session without a file, whatever the session was.
    function resetSession() {
        AppActions.NewSession()
        if (findPopup("saveConfirmationPopup"))
            answer("saveConfirmationPopup", "reject")
        testCase.tryCompare(AppStore, "isSessionOutOfDate", false)
        closeLinkIdPopup()
        ActionRecorder.clear()
    }

    // A session without a link id opens the top bar's link-id popup, modal, which takes every
    // press in the main window; these tests look at other things, so it is closed (a link id
    // would put the session out of date).
    function closeLinkIdPopup() {
        const topBar = testCase.findChild(mainWindow.contentItem, "topBar")
        testCase.verify(topBar, "no top bar")
        const popup = topBar.linkIdPanel
        popup.close()
        testCase.tryCompare(popup, "visible", false)
    }
}
