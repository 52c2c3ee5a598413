import QtQuick
import QtQuick.Window
import QtTest
import Qt.labs.settings
import Sonavik
import "../middleware"

// The main window: the start-up states and the quick start of a first start, the title, the
// window table, the layout's header buttons and toast, the side bar's menu, and the fifteen
// commands with their application-wide shortcuts.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    property var mainWindow: null
    readonly property var windowKeys: ["connectedTransmitters", "connectedReceivers", "gateway", "groupControl",
                                       "channel", "zeltRssiMonitor", "sceneConfig", "quickStart"]

    MainWindowFixture {
        id: fixture
        testCase: testCase
    }

    Settings {
        id: startupStates
        category: "windowStartupStates"
    }

    Settings {
        id: mainWindowGeometry
        category: "MainWindow"
    }

    Component {
        id: plainMain
        Main {}
    }

    function storedState(key) {
        return startupStates.value(key, undefined)
    }

    // A start, a look at it, and its exit; the states are written when the window is destroyed.
    function startAndExit(check) {
        const window = plainMain.createObject(null)
        tryVerify(function () { return window.visible })
        check(window)
        window.destroy()
        tryVerify(function () { return String(storedState("quickStart")) === AppStore.VersionFull })
        wait(0)
    }

    // Runs first, while the settings are empty as on a first start.
    function initTestCase() {
        compare(storedState("firstInstance"), undefined)
        compare(storedState("quickStart"), undefined)
        startAndExit(function (window) {
            compare(window.visibility, Window.Maximized)
            compare(window.minimumWidth, 660)
            compare(window.minimumHeight, 785)
            verify(window.windows.quickStart.window !== null)
            tryVerify(function () { return window.windows.quickStart.window.visible })
            // Every window is open at exit, the quick start among them.
            window.showWindow(window.windows.gateway)
        })
        compare(String(storedState("firstInstance")), "false")
        for (const key of windowKeys.filter(function (k) { return k !== "quickStart" }))
            compare(String(storedState(key)), "false", key)
        compare(String(storedState("quickStart")), AppStore.VersionFull)
        // The base window keeps the geometry in the main window's own group.
        for (const key of ["width", "height", "x", "y"])
            verify(mainWindowGeometry.value(key, undefined) !== undefined, key)

        // A second start of the same version: no quick start, not maximised.
        startAndExit(function (window) {
            verify(window.visibility !== Window.Maximized)
            compare(window.windows.quickStart.window, null)
            compare(window.windows.gateway.window, null)
        })

        // A start after a version change, with a window stored as open.
        startupStates.setValue("quickStart", "0.0.0-older")
        startupStates.setValue("gateway", "true")
        startAndExit(function (window) {
            verify(window.windows.quickStart.window !== null)
            verify(window.windows.gateway.window !== null)
            compare(window.windows.channel.window, null)
        })
        compare(String(storedState("gateway")), "false")

        mainWindow = fixture.start()
    }

    function cleanupTestCase() {
        fixture.stop()
    }

    function init() {
        fixture.resetSession()
        for (const key of windowKeys)
            mainWindow.closeWindow(mainWindow.windows[key])
        tryVerify(function () { return windowKeys.every(function (k) { return mainWindow.windows[k].window === null }) })
        ActionRecorder.clear()
    }

    function test_title() {
        compare(mainWindow.title, "Untitled")
        compare(mainWindow.getSessionName(), "Untitled")
        fixture.makeOutOfDate()
        compare(mainWindow.title, "Untitled*")
        AppActions.SaveAsSession("")
        fixture.chooseFile(fixture.mainWindow.applicationMiddleware.homeFolder + "/Show 2026.final.svs")
        tryCompare(mainWindow, "title", "Show 2026.final.svs")
        fixture.makeOutOfDate()
        compare(mainWindow.title, "Show 2026.final.svs*")
        compare(mainWindow.getSessionName(), "Show 2026.final.svs")
    }

    function test_windowTable_data() {
        return windowKeys.map(function (key) { return { tag: key, key: key } })
    }

    // Each tool window exists at most once: shown again it is the same window, closed it is gone,
    // and the next show makes a new one.
    function test_windowTable(data) {
        const entry = mainWindow.windows[data.key]
        compare(entry.saveOnClose, false)
        compare(entry.window, null)
        mainWindow.showWindow(entry)
        const first = entry.window
        verify(first !== null)
        tryVerify(function () { return first.visible })
        mainWindow.showWindow(entry)
        verify(entry.window === first)
        first.close()
        tryCompare(entry, "window", null)
        mainWindow.showWindow(entry)
        const second = entry.window
        verify(second !== null && second !== first)
        mainWindow.closeWindow(entry)
        tryCompare(entry, "window", null)
        // Closing a window that is not open does nothing.
        mainWindow.closeWindow(entry)
        compare(entry.window, null)
    }

    function test_windowTableSources() {
        const expected = {
            connectedTransmitters: "Views/ConnectedTransmitterList", connectedReceivers: "Views/ConnectedReceiversList",
            gateway: "Views/GatewayList", groupControl: "Views/GroupControlWindow", channel: "Views/ChannelList",
            zeltRssiMonitor: "Views/TransmitterZeltRssiMonitor", sceneConfig: "Views/SceneConfigurationWindow",
            quickStart: "Views/QuickStartWindow"
        }
        for (const key of windowKeys)
            compare(mainWindow.windows[key].source, expected[key], key)
        compare(mainWindow.windows.windowKey, "window")
        compare(mainWindow.windows.sourceKey, "source")
        compare(mainWindow.windows.saveOnCloseKey, "saveOnClose")
        compare(mainWindow.windows.quickStartWindowKey, "quickStart")
    }

    // A minimised window is restored; a window behind others is raised and activated.
    function test_showWindowRestoresAndRaises() {
        const entry = mainWindow.windows.groupControl
        mainWindow.showWindow(entry)
        const window = entry.window
        tryVerify(function () { return window.visible })
        window.showMinimized()
        tryCompare(window, "visibility", Window.Minimized)
        mainWindow.showWindow(entry)
        tryVerify(function () { return window.visibility !== Window.Minimized })
        mainWindow.requestActivate()
        tryVerify(function () { return mainWindow.active })
        mainWindow.showWindow(entry)
        tryVerify(function () { return window.active })
        verify(entry.window === window)
    }

    function test_windowsTakeTheirData() {
        const monitor = findChild(mainWindow.contentItem, "mainGridView")
        monitor.showZeltRssiMonitorWindow("4711")
        compare(mainWindow.windows.zeltRssiMonitor.window.txId, "4711")
        mainWindow.showWindow(mainWindow.windows.sceneConfig)
        mainWindow.windows.sceneConfig.window.sceneId = "scene-3"
        compare(mainWindow.windows.sceneConfig.window.sceneId, "scene-3")
    }

    function test_confirmationPopup() {
        const popup = mainWindow.createConfirmationPopup()
        verify(popup)
        const screen = mainWindow.screen
        fuzzyCompare(popup.x, screen.width / 2 - popup.width / 2 + screen.virtualX, 1)
        fuzzyCompare(popup.y, screen.height / 2 - popup.height / 2 + screen.virtualY, 1)
        popup.objectName = "mainWindowTestPopup"
        popup.show()
        fixture.answer("mainWindowTestPopup", "reject")
        // A closed dialog destroys itself.
        tryVerify(function () { return findChild(mainWindow.contentItem, "mainWindowTestPopup") === null })
    }

    function test_receiverPanelButton() {
        const button = findChild(mainWindow.contentItem, "receiverPanelButton")
        const first = Stores.channel.hideReceiverPanel
        compare(button.toolTip, first ? "Show Receiver Panels" : "Hide Receiver Panels")
        mouseClick(button)
        tryCompare(Stores.channel, "hideReceiverPanel", !first)
        compare(button.toolTip, !first ? "Show Receiver Panels" : "Hide Receiver Panels")
        mouseClick(button)
        tryCompare(Stores.channel, "hideReceiverPanel", first)
        compare(ActionRecorder.countOf("SetStoreConfigRequest"), 2)
    }

    function test_sortButtonWhilePanelOpen() {
        const button = findChild(mainWindow.contentItem, "sortButton")
        const panel = button.sortPanel
        compare(panel.visible, false)
        verify(button.enabled)
        mouseClick(button)
        tryCompare(panel, "opened", true)
        compare(button.enabled, false)
        panel.close()
        tryCompare(button, "enabled", true)
    }

    function scaleFactor() {
        return AppStore.storeAttributeModel["scaleFactor"].value
    }

    function test_zoomToast() {
        const label = findChild(mainWindow.contentItem, "orvoToastLabel")
        const before = scaleFactor()
        AppActions.IncreaseScaleFactor()
        tryVerify(function () { return /^Zoom: \d+%$/.test(label.text) }, 3000, label.text)
        const zoomed = label.text
        AppActions.DecreaseScaleFactor()
        tryVerify(function () { return label.text !== zoomed })
        compare(label.text, "Zoom: " + Math.round(before * 100) + "%")
    }

    // The menu of the side bar: the seven commands, with the shortcut texts of the four session
    // commands only.
    function test_sideBarMenu() {
        const menu = findChild(mainWindow.contentItem, "sideBar").menu
        verify(menu)
        mouseClick(findChild(mainWindow.contentItem, "sideBarMenuButton"))
        tryCompare(menu, "opened", true)
        const expected = [
            { text: "New", shortcut: mainWindow.newSessionShortcut.nativeText },
            { text: "Open", shortcut: mainWindow.loadSessionShortcut.nativeText },
            { text: "Save", shortcut: mainWindow.saveSessionShortcut.nativeText },
            { text: "Save As", shortcut: "Ctrl+Shift+S" },
            { separator: true },
            { text: "Import All", shortcut: "" },
            { text: "Export All", shortcut: "" },
            { separator: true },
            { text: "Quit", shortcut: "" }
        ]
        compare(menu.count, expected.length)
        compare(mainWindow.newSessionShortcut.nativeText, "Ctrl+N")
        compare(mainWindow.loadSessionShortcut.nativeText, "Ctrl+O")
        compare(mainWindow.saveSessionShortcut.nativeText, "Ctrl+S")
        for (let i = 0; i < expected.length; ++i) {
            const item = menu.itemAt(i)
            if (expected[i].separator) {
                compare(item.text, undefined, "separator " + i)
                continue
            }
            compare(item.text, expected[i].text)
            compare(item.shortcutText, expected[i].shortcut, expected[i].text)
        }
        // Quit sends CloseApplication once; with an up-to-date session it reaches the stores.
        mouseClick(menu.itemAt(8))
        compare(ActionRecorder.types(), ["CloseApplication"])
        tryCompare(menu, "opened", false)
    }

    // Every shortcut, pressed while a tool window is the active window.
    function test_shortcuts_data() {
        return [
            { tag: "Ctrl+1", keys: "Ctrl+1", type: "ChannelConfigSetRequestAll", item: "uiTabIndex", value: 0 },
            { tag: "Ctrl+2", keys: "Ctrl+2", type: "ChannelConfigSetRequestAll", item: "uiTabIndex", value: 1 },
            { tag: "Ctrl+3", keys: "Ctrl+3", type: "ChannelConfigSetRequestAll", item: "uiTabIndex", value: 2 },
            { tag: "Ctrl+4", keys: "Ctrl+4", type: "ChannelConfigSetRequestAll", item: "uiTabIndex", value: 3 },
            { tag: "Ctrl+L", keys: "Ctrl+L", type: "ChannelConfigSetRequestAll", item: "settingsLock", value: true },
            { tag: "Ctrl+U", keys: "Ctrl+U", type: "ChannelConfigSetRequestAll", item: "settingsLock", value: false },
            { tag: "Ctrl+=", keys: "Ctrl+=", type: "IncreaseScaleFactor" },
            { tag: "standard zoom in", keys: StandardKey.ZoomIn, type: "IncreaseScaleFactor" },
            { tag: "standard zoom out", keys: StandardKey.ZoomOut, type: "DecreaseScaleFactor" },
            { tag: "Ctrl+N", keys: StandardKey.New, type: "NewSession" },
            { tag: "Ctrl+O", keys: StandardKey.Open, dialog: "Load: Select Session File" },
            { tag: "Ctrl+S", keys: StandardKey.Save, dialog: "Save: Select Session File Name" },
            { tag: "Ctrl+Shift+S", keys: "Ctrl+Shift+S", dialog: "Save: Select Session File Name" }
        ]
    }

    function test_shortcuts(data) {
        mainWindow.showWindow(mainWindow.windows.channel)
        const tool = mainWindow.windows.channel.window
        tool.requestActivate()
        tryVerify(function () { return tool.active })
        const dialogs = fixture.dialogs.length
        const zoom = scaleFactor()
        keySequence(data.keys)
        if (data.dialog) {
            compare(fixture.dialogs.length, dialogs + 1)
            compare(fixture.lastDialog().title, data.dialog)
            fixture.chooseFile("")
            compare(ActionRecorder.count, 0)
            return
        }
        compare(ActionRecorder.types(), [data.type])
        if (data.item !== undefined) {
            compare(ActionRecorder.lastMessage().szItem, data.item)
            compare(ActionRecorder.lastMessage().value, data.value)
        }
        // Back to the zoom before.
        AppActions.SetStoreConfigRequest("appStore", {}, "scaleFactor", zoom)
        tryCompare(AppStore.storeAttributeModel["scaleFactor"], "value", zoom)
    }

    function test_commands_data() {
        return [
            { tag: "newSessionAction", text: "New", type: "NewSession" },
            { tag: "importAllAction", text: "Import All", dialog: "Import: Select Import File Name" },
            { tag: "exportAllAction", text: "Export All", dialog: "Export: Select Export File Name" },
            { tag: "applicationQuitAction", text: "Quit", type: "CloseApplication" },
            { tag: "openHomeTab", type: "ChannelConfigSetRequestAll" },
            { tag: "lockAll", type: "ChannelConfigSetRequestAll" }
        ]
    }

    function test_commands(data) {
        const action = mainWindow[data.tag]
        if (data.text !== undefined)
            compare(action.text, data.text)
        action.trigger()
        if (data.dialog) {
            compare(fixture.lastDialog().title, data.dialog)
            fixture.chooseFile("")
            compare(ActionRecorder.count, 0)
        } else {
            compare(ActionRecorder.types(), [data.type])
        }
    }
}
