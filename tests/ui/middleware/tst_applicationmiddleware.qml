import QtQuick
import QtQuick.Dialogs
import QtTest
import Qt.labs.settings

// The application middleware in the real main window: the session and inventory file dialogs, the
// save question before an out-of-date session is replaced or the program closes, the replay of
// the held action (never after a save that failed), the close request and the remembered folders.
TestCase {
    id: testCase
    name: "ApplicationMiddleware"
    when: windowShown

    property var mainWindow: null
    readonly property string home: mainWindow ? mainWindow.applicationMiddleware.homeFolder : ""
    // A folder below a regular file: nothing can be written there, not even by root.
    readonly property string unwritableFile: "file:///etc/passwd/session.svs"

    MainWindowFixture {
        id: fixture
        testCase: testCase
    }

    Settings {
        id: appSettings
        category: "AppSettings"
    }

    function initTestCase() {
        mainWindow = fixture.start()
    }

    function cleanupTestCase() {
        fixture.stop()
    }

    function init() {
        fixture.resetSession()
    }

    // Gives the session a file through Save As; the session is up to date afterwards.
    function saveAs(fileUrl) {
        AppActions.SaveAsSession("")
        fixture.chooseFile(fileUrl)
        tryCompare(AppStore, "isSessionOutOfDate", false)
        verify(AppStore.HasActiveSessionFile())
        ActionRecorder.clear()
    }

    function test_saveWithoutFileBecomesSaveAs_data() {
        return [
            { tag: "rejected", file: "", types: [] },
            { tag: "accepted", file: "saved.svs", types: ["SaveAsSession"] }
        ]
    }

    function test_saveWithoutFileBecomesSaveAs(data) {
        verify(!AppStore.HasActiveSessionFile())
        const before = fixture.dialogs.length
        AppActions.SaveSession()
        compare(fixture.dialogs.length, before + 1)
        const dialog = fixture.lastDialog()
        compare(dialog.title, "Save: Select Session File Name")
        compare(dialog.nameFilters, ["Session Files (*.svs)"])
        compare(dialog.fileMode, FileDialog.SaveFile)
        const file = data.file === "" ? "" : home + "/" + data.file
        fixture.chooseFile(file)
        compare(ActionRecorder.types(), data.types)
        if (data.file !== "") {
            compare(ActionRecorder.lastMessage("SaveAsSession").fileUrlString, file)
            verify(AppStore.HasActiveSessionFile())
        }
    }

    function test_saveWithFilePassesOn() {
        saveAs(home + "/passes.svs")
        fixture.makeOutOfDate()
        ActionRecorder.clear()
        const before = fixture.dialogs.length
        AppActions.SaveSession()
        compare(fixture.dialogs.length, before)
        compare(ActionRecorder.types(), ["SaveSession"])
        compare(AppStore.isSessionOutOfDate, false)
    }

    // Save As always asks for the file; a file given with the request is not used.
    function test_saveAsAlwaysAsks() {
        AppActions.SaveAsSession(home + "/given.svs")
        compare(ActionRecorder.count, 0)
        const dialog = fixture.lastDialog()
        compare(dialog.title, "Save: Select Session File Name")
        fixture.chooseFile(home + "/chosen.svs")
        compare(ActionRecorder.types(), ["SaveAsSession"])
        compare(ActionRecorder.lastMessage().fileUrlString, home + "/chosen.svs")
    }

    function test_openUpToDate() {
        AppActions.LoadSession(home + "/ignored.svs")
        compare(ActionRecorder.count, 0)
        const dialog = fixture.lastDialog()
        compare(dialog.title, "Load: Select Session File")
        compare(dialog.nameFilters, ["Session Files (*.svs)"])
        compare(dialog.fileMode, FileDialog.OpenFile)
        fixture.chooseFile(home + "/open.svs")
        compare(ActionRecorder.types(), ["LoadSession"])
        compare(ActionRecorder.lastMessage().fileUrlString, home + "/open.svs")
        verify(fixture.noPopupOpen("saveConfirmationPopup"))
    }

    function test_openRejected() {
        AppActions.LoadSession("")
        fixture.chooseFile("")
        compare(ActionRecorder.count, 0)
    }

    function test_upToDatePassesOn_data() {
        return [
            { tag: "NewSession", send: function () { AppActions.NewSession() }, type: "NewSession" },
            { tag: "CloseApplication", send: function () { AppActions.CloseApplication() }, type: "CloseApplication" }
        ]
    }

    function test_upToDatePassesOn(data) {
        data.send()
        verify(fixture.noPopupOpen("saveConfirmationPopup"))
        compare(ActionRecorder.types(), [data.type])
    }

    // The save question for each action it guards, with each answer.
    function test_saveQuestion_data() {
        const rows = []
        const held = ["NewSession", "CloseApplication", "LoadSession"]
        const answers = [
            { name: "Save with a session file", file: true, how: "accept", expect: ["SaveSession", "*"] },
            { name: "Save without a file, Save As accepted", file: false, how: "accept", saveAs: "new.svs", expect: ["SaveAsSession", "*"] },
            { name: "Save without a file, Save As rejected", file: false, how: "accept", saveAs: "", expect: [] },
            { name: "Discard", file: false, how: "reject", expect: ["*"] },
            { name: "Discard with a session file", file: true, how: "reject", expect: ["*"] },
            { name: "Cancel", file: false, how: "cancel", expect: [] },
            { name: "closed by the window system", file: true, how: "close", expect: [] },
            { name: "Escape", file: false, how: "Escape", expect: [] }
        ]
        for (const type of held) {
            for (const a of answers) {
                rows.push({ tag: type + ", " + a.name, type: type, file: a.file, how: a.how, saveAs: a.saveAs,
                            expect: a.expect.map(function (t) { return t === "*" ? type : t }) })
            }
        }
        return rows
    }

    function test_saveQuestion(data) {
        if (data.file)
            saveAs(home + "/current.svs")
        fixture.makeOutOfDate()
        ActionRecorder.clear()
        if (data.type === "NewSession") {
            AppActions.NewSession()
        } else if (data.type === "CloseApplication") {
            AppActions.CloseApplication()
        } else {
            AppActions.LoadSession("")
            // The file is chosen first, then the question comes.
            verify(fixture.noPopupOpen("saveConfirmationPopup"))
            fixture.chooseFile(home + "/other.svs")
        }
        compare(ActionRecorder.count, 0)
        const question = fixture.popup("saveConfirmationPopup")
        compare(question.width, 500)
        compare(question.message.text, "Do you want to save changes to session: '"
                + (data.file ? "current.svs" : "Untitled") + "'?")
        compare(question.acceptButtonText, "Save")
        compare(question.rejectButtonText, "Discard")
        compare(question.cancelButtonText, "Cancel")
        compare(question.showAskAgain, false)
        fixture.answer("saveConfirmationPopup", data.how)
        if (data.saveAs !== undefined) {
            compare(fixture.lastDialog().title, "Save: Select Session File Name")
            fixture.chooseFile(data.saveAs === "" ? "" : home + "/" + data.saveAs)
        }
        compare(ActionRecorder.types(), data.expect)
        if (data.type === "LoadSession" && data.expect.indexOf("LoadSession") >= 0)
            compare(ActionRecorder.lastMessage("LoadSession").fileUrlString, home + "/other.svs")
        if (data.expect.length === 0)
            compare(AppStore.isSessionOutOfDate, true)
    }

    // A save that fails is not followed by the action it was asked for: the session stays open
    // and out of date.
    function test_failedSaveKeepsTheSession_data() {
        return [
            { tag: "NewSession, Save to the session file", type: "NewSession", viaFile: true },
            { tag: "CloseApplication, Save to the session file", type: "CloseApplication", viaFile: true },
            { tag: "LoadSession, Save to the session file", type: "LoadSession", viaFile: true },
            { tag: "NewSession, Save As", type: "NewSession", viaFile: false },
            { tag: "CloseApplication, Save As", type: "CloseApplication", viaFile: false },
            { tag: "LoadSession, Save As", type: "LoadSession", viaFile: false }
        ]
    }

    function test_failedSaveKeepsTheSession(data) {
        if (data.viaFile) {
            // Save As into the unwritable place makes it the session file, and fails.
            AppActions.SaveAsSession("")
            fixture.chooseFile(unwritableFile)
            verify(AppStore.HasActiveSessionFile())
        }
        fixture.makeOutOfDate()
        const frequencies = FrequencyStore.frequencyInventory.count
        ActionRecorder.clear()
        if (data.type === "NewSession") {
            AppActions.NewSession()
        } else if (data.type === "CloseApplication") {
            AppActions.CloseApplication()
        } else {
            AppActions.LoadSession("")
            fixture.chooseFile(home + "/other.svs")
        }
        fixture.answer("saveConfirmationPopup", "accept")
        if (!data.viaFile)
            fixture.chooseFile(unwritableFile)
        compare(ActionRecorder.types(), [data.viaFile ? "SaveSession" : "SaveAsSession"])
        compare(AppStore.isSessionOutOfDate, true)
        compare(FrequencyStore.frequencyInventory.count, frequencies)
    }

    function test_inventoryFiles_data() {
        return [
            { tag: "import, accepted", type: "ImportInventory", ids: ["channelInventory"], file: "in.xlsx",
              title: "Import: Select Import File Name", filter: "Excel Import Files (*.xlsx)", mode: FileDialog.OpenFile },
            { tag: "import, all inventories", type: "ImportInventory", ids: [], file: "all.xlsx",
              title: "Import: Select Import File Name", filter: "Excel Import Files (*.xlsx)", mode: FileDialog.OpenFile },
            { tag: "import, rejected", type: "ImportInventory", ids: [], file: "",
              title: "Import: Select Import File Name", filter: "Excel Import Files (*.xlsx)", mode: FileDialog.OpenFile },
            { tag: "export, accepted", type: "ExportInventory", ids: ["frequencyInventory", "channelInventory"], file: "out.xlsx",
              title: "Export: Select Export File Name", filter: "Excel Export Files (*.xlsx)", mode: FileDialog.SaveFile },
            { tag: "export, rejected", type: "ExportInventory", ids: ["channelInventory"], file: "",
              title: "Export: Select Export File Name", filter: "Excel Export Files (*.xlsx)", mode: FileDialog.SaveFile }
        ]
    }

    function test_inventoryFiles(data) {
        if (data.type === "ImportInventory")
            AppActions.ImportInventory("", data.ids)
        else
            AppActions.ExportInventory("", data.ids)
        compare(ActionRecorder.count, 0)
        const dialog = fixture.lastDialog()
        compare(dialog.title, data.title)
        compare(dialog.nameFilters, [data.filter])
        compare(dialog.fileMode, data.mode)
        const file = data.file === "" ? "" : home + "/sheets/" + data.file
        fixture.chooseFile(file)
        if (data.file === "") {
            compare(ActionRecorder.count, 0)
            return
        }
        compare(ActionRecorder.types(), [data.type])
        const message = ActionRecorder.lastMessage()
        compare(message.szFileUrlString, file)
        compare(message.inventoryIds, data.ids)
    }

    // Qt's own file dialog reports a typed file name as a bare absolute path: each dialog passes
    // on the file URL of that path, and a session saved through it lands in the file of that
    // name, whatever characters the name holds.
    function test_barePathsBecomeFileUrls_data() {
        const save = function () { AppActions.SaveAsSession("") }
        const load = function () { AppActions.LoadSession("") }
        const importAll = function () { AppActions.ImportInventory("", []) }
        const exportAll = function () { AppActions.ExportInventory("", []) }
        return [
            { tag: "save", send: save, type: "SaveAsSession", key: "fileUrlString", name: "day.svs", saved: true },
            { tag: "save, a name with URL characters", send: save, type: "SaveAsSession", key: "fileUrlString",
              name: "show #2 100% ok?.svs", saved: true },
            { tag: "load", send: load, type: "LoadSession", key: "fileUrlString", name: "day.svs", saved: false },
            { tag: "import", send: importAll, type: "ImportInventory", key: "szFileUrlString", name: "in.xlsx", saved: false },
            { tag: "export", send: exportAll, type: "ExportInventory", key: "szFileUrlString", name: "out.xlsx", saved: false }
        ]
    }

    function test_barePathsBecomeFileUrls(data) {
        const folder = String(home).replace(/^file:\/\//, "")
        verify(folder.startsWith("/"), folder)
        data.send()
        const dialog = fixture.lastDialog()
        dialog.selectedFile = folder + "/" + data.name
        verify(!String(dialog.selectedFile).startsWith("file:"), String(dialog.selectedFile))
        dialog.accepted()
        compare(ActionRecorder.types(), [data.type])
        verify(String(ActionRecorder.lastMessage()[data.key]).startsWith("file://" + folder + "/"))
        if (data.saved) {
            tryCompare(AppStore, "isSessionOutOfDate", false)
            compare(AppStore.GetSessionFileName(), folder + "/" + data.name)
        }
    }

    // The main window's close request (its close button, close()) becomes CloseApplication.
    function test_closeRequestBecomesCloseApplication() {
        mainWindow.close()
        verify(mainWindow.visible)
        compare(ActionRecorder.types(), ["CloseApplication"])
        fixture.makeOutOfDate()
        ActionRecorder.clear()
        mainWindow.close()
        verify(mainWindow.visible)
        fixture.answer("saveConfirmationPopup", "cancel")
        compare(ActionRecorder.count, 0)
    }

    // Each accepted dialog remembers the folder of its file as the next one's starting folder.
    function test_rememberedFolders_data() {
        return [
            { tag: "save", key: "sessionSaveFolder", send: function () { AppActions.SaveAsSession("") } },
            { tag: "load", key: "sessionLoadFolder", send: function () { AppActions.LoadSession("") } },
            { tag: "import", key: "inventoryImportFolder", send: function () { AppActions.ImportInventory("", []) } },
            { tag: "export", key: "inventoryExportFolder", send: function () { AppActions.ExportInventory("", []) } }
        ]
    }

    function test_rememberedFolders(data) {
        // The key is kept from the start, the home folder until a dialog is accepted.
        tryVerify(function () { return appSettings.value(data.key, undefined) !== undefined })
        data.send()
        const folder = home + "/remembered-" + data.tag
        fixture.chooseFile(folder + "/file.name")
        tryVerify(function () { return appSettings.value(data.key, "") === folder }, 3000,
                  "stored " + appSettings.value(data.key, ""))
        fixture.resetSession()
        data.send()
        compare(String(fixture.lastDialog().currentFolder), folder)
        fixture.chooseFile("")
        // A rejected dialog keeps the folder.
        compare(appSettings.value(data.key, ""), folder)
    }
}
