import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtQuick.Layouts
import Qt.labs.settings
import QuickFlux 1.1
import OrvoShared
import OrvoStyle
import Components
import Views
import Middleware

// The application's main window: the top bar, the scene tabs with the header buttons, the side bar
// and the channel grid; the table of tool windows, created on demand and destroyed when they
// close; the confirmation dialogs of the middlewares and the toast; the application's commands
// with their application-wide shortcuts; and the middleware chain on the action creator. Its own
// close request ends in the CloseApplication action (the application middleware), so it closes
// only when the application ends. At start it reopens what the start-up states ask for and shows
// the quick start once per version; at exit it writes them back.
OrvoWindow {
    id: rootWindow
    objectName: "mainWindow"

    readonly property string untitledSessionFileName: "Untitled"
    readonly property string sessionOutOfDateIndicator: "*"

    // One tool window: its document, relative to the main document, and the live window while it
    // exists (a destroyed window reads as null).
    component WindowEntry: QtObject {
        property var window: null
        readonly property bool saveOnClose: false
        property string source
    }

    component WindowTable: QtObject {
        readonly property string windowKey: "window"
        readonly property string sourceKey: "source"
        readonly property string saveOnCloseKey: "saveOnClose"
        readonly property string quickStartWindowKey: "quickStart"

        // The entries in the order in which start-up reopens them.
        readonly property var keys: ["connectedTransmitters", "connectedReceivers", "gateway", "groupControl",
                                     "channel", "zeltRssiMonitor", "sceneConfig", "quickStart"]

        readonly property WindowEntry connectedTransmitters: WindowEntry { source: "Views/ConnectedTransmitterList" }
        readonly property WindowEntry connectedReceivers: WindowEntry { source: "Views/ConnectedReceiversList" }
        readonly property WindowEntry gateway: WindowEntry { source: "Views/GatewayList" }
        readonly property WindowEntry groupControl: WindowEntry { source: "Views/GroupControlWindow" }
        readonly property WindowEntry channel: WindowEntry { source: "Views/ChannelList" }
        readonly property WindowEntry zeltRssiMonitor: WindowEntry { source: "Views/TransmitterZeltRssiMonitor" }
        readonly property WindowEntry sceneConfig: WindowEntry { source: "Views/SceneConfigurationWindow" }
        readonly property WindowEntry quickStart: WindowEntry { source: "Views/QuickStartWindow" }
    }
    readonly property WindowTable windows: WindowTable {}

    // The middlewares of the chain, in their order.
    readonly property alias applicationMiddleware: applicationMiddleware
    readonly property alias transmitterMiddleware: transmitterMiddleware
    readonly property alias channelMiddleware: channelMiddleware
    readonly property alias frequencyMiddleware: frequencyMiddleware
    readonly property alias receiverMiddleware: receiverMiddleware

    // The documents of the window table are named relative to the main document, which lives in
    // the folder beside theirs.
    readonly property url documentRoot: Qt.resolvedUrl("../")
    readonly property Component confirmationPopup: Component {
        ConfirmationPopup {}
    }

    // The commands. Each sends one action; the key bindings are the Shortcut objects below, which
    // work in every window of the application. The four session commands hold their Shortcut in
    // their own `shortcut`, so that a menu can print its native text.
    readonly property string homeTabShortcutString: "Ctrl+1"
    readonly property string settingsTabShortcutString: "Ctrl+2"
    readonly property string infoTabShortcutString: "Ctrl+3"
    readonly property string notesTabShortcutString: "Ctrl+4"
    readonly property string saveAsShortcutString: "Ctrl+Shift+S"
    readonly property string altZoomInShortcutString: "Ctrl+="

    property Action newSessionAction: Action {
        text: "New"
        shortcut: newSessionShortcut
        onTriggered: AppActions.NewSession()
    }
    property Action loadSessionAction: Action {
        text: "Open"
        shortcut: loadSessionShortcut
        onTriggered: AppActions.LoadSession("")
    }
    property Action saveSessionAction: Action {
        text: "Save"
        shortcut: saveSessionShortcut
        onTriggered: AppActions.SaveSession()
    }
    property Action saveAsSessionAction: Action {
        text: "Save As"
        shortcut: saveAsSessionShortcut
        onTriggered: AppActions.SaveAsSession("")
    }
    property Action importAllAction: Action {
        text: "Import All"
        shortcut: ""
        onTriggered: AppActions.ImportInventory("", [])
    }
    property Action exportAllAction: Action {
        text: "Export All"
        shortcut: ""
        onTriggered: AppActions.ExportInventory("", [])
    }
    property Action applicationQuitAction: Action {
        text: "Quit"
        shortcut: ""
        onTriggered: AppActions.CloseApplication()
    }
    property Action increaseScaleFactorAction: Action {
        onTriggered: AppActions.IncreaseScaleFactor()
    }
    property Action decreaseScaleFactorAction: Action {
        onTriggered: AppActions.DecreaseScaleFactor()
    }
    property Action openHomeTab: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.homeTabIndex)
    }
    property Action openSettingsTab: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.settingsTabIndex)
    }
    property Action openInfoTab: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.infoTabIndex)
    }
    property Action openNotesTab: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.notesTabIndex)
    }
    property Action lockAll: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.settingsLockKey, Channels.settingsTabLocked)
    }
    property Action unlockAll: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.settingsLockKey, Channels.settingsTabUnlocked)
    }

    property Shortcut newSessionShortcut: Shortcut {
        objectName: "newSessionShortcut"
        sequence: StandardKey.New
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.newSessionAction.trigger(rootWindow.newSessionShortcut)
    }
    property Shortcut loadSessionShortcut: Shortcut {
        objectName: "loadSessionShortcut"
        sequence: StandardKey.Open
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.loadSessionAction.trigger(rootWindow.loadSessionShortcut)
    }
    property Shortcut saveSessionShortcut: Shortcut {
        objectName: "saveSessionShortcut"
        sequence: StandardKey.Save
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.saveSessionAction.trigger(rootWindow.saveSessionShortcut)
    }
    property Shortcut saveAsSessionShortcut: Shortcut {
        objectName: "saveAsSessionShortcut"
        sequence: rootWindow.saveAsShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.saveAsSessionAction.trigger(rootWindow.saveAsSessionShortcut)
    }
    property Shortcut increaseScaleFactorShortcut: Shortcut {
        objectName: "increaseScaleFactorShortcut"
        sequences: [StandardKey.ZoomIn, rootWindow.altZoomInShortcutString]
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.increaseScaleFactorAction.trigger(rootWindow.increaseScaleFactorShortcut)
    }
    property Shortcut decreaseScaleFactorShortcut: Shortcut {
        objectName: "decreaseScaleFactorShortcut"
        sequence: StandardKey.ZoomOut
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.decreaseScaleFactorAction.trigger(rootWindow.decreaseScaleFactorShortcut)
    }
    property Shortcut homeTabShortcut: Shortcut {
        objectName: "homeTabShortcut"
        sequence: rootWindow.homeTabShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.openHomeTab.trigger(rootWindow.homeTabShortcut)
    }
    property Shortcut settingsTabShortcut: Shortcut {
        objectName: "settingsTabShortcut"
        sequence: rootWindow.settingsTabShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.openSettingsTab.trigger(rootWindow.settingsTabShortcut)
    }
    property Shortcut infoTabShortcut: Shortcut {
        objectName: "infoTabShortcut"
        sequence: rootWindow.infoTabShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.openInfoTab.trigger(rootWindow.infoTabShortcut)
    }
    property Shortcut notesTabShortcut: Shortcut {
        objectName: "notesTabShortcut"
        sequence: rootWindow.notesTabShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.openNotesTab.trigger(rootWindow.notesTabShortcut)
    }
    property Shortcut lockAllShortcut: Shortcut {
        objectName: "lockAllShortcut"
        sequence: "Ctrl+L"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.lockAll.trigger(rootWindow.lockAllShortcut)
    }
    property Shortcut unlockAllShortcut: Shortcut {
        objectName: "unlockAllShortcut"
        sequence: "Ctrl+U"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.unlockAll.trigger(rootWindow.unlockAllShortcut)
    }

    // Shows a tool window: creates it from its document when it does not exist (a top-level window,
    // destroyed when it closes), otherwise restores or raises it.
    function showWindow(windowData) {
        if (!windowData)
            return
        if (windowData.window === undefined || windowData.window === null) {
            const url = documentRoot + windowData.source + ".qml"
            const component = Qt.createComponent(url)
            if (component.status !== Component.Ready) {
                console.warn("Cannot create the window " + url + ": " + component.errorString())
                return
            }
            const window = component.createObject(null)
            if (!window) {
                console.warn("Cannot create the window " + url)
                return
            }
            windowData.window = window
            window.closing.connect(function () { window.destroy() })
            window.show()
        } else {
            raiseWindow(windowData.window)
        }
    }

    function closeWindow(windowData) {
        if (windowData && windowData.window)
            windowData.window.destroy()
    }

    function raiseWindow(window) {
        if (window.visibility === Window.Minimized) {
            window.showNormal()
        } else {
            window.raise()
            window.requestActivate()
        }
    }

    // A question dialog in the middle of the main window's screen that destroys itself when it
    // closes; the caller configures it and shows it.
    function createConfirmationPopup() {
        const popup = confirmationPopup.createObject(rootWindow.contentItem)
        if (!popup) {
            console.warn("Cannot create a confirmation dialog: " + confirmationPopup.errorString())
            return null
        }
        const screen = rootWindow.screen
        popup.x = screen.width / 2 - popup.width / 2 + screen.virtualX
        popup.y = screen.height / 2 - popup.height / 2 + screen.virtualY
        popup.closing.connect(function () { popup.destroy() })
        return popup
    }

    function getSessionName() {
        const attributes = Stores.application.attributes
        const fileName = attributes ? Attributes.getValue(attributes[Stores.application.sessionFileKey]) : undefined
        if (!Utils.isValueValid(fileName) || String(fileName) === "")
            return untitledSessionFileName
        const text = String(fileName)
        return text.substring(text.lastIndexOf("/") + 1)
    }

    function showToastMessage(message, period) {
        toastMessage.show(message, period)
    }

    settingsCategory: "MainWindow"
    minimumWidth: 660
    minimumHeight: 785
    defaultWidth: 1280
    defaultHeight: 800
    visible: true
    title: getSessionName() + (AppStore.isSessionOutOfDate ? sessionOutOfDateIndicator : "")

    Component.onCompleted: {
        for (const key of windows.keys) {
            if (String(startupStates.value(key, false)) === "true")
                showWindow(windows[key])
        }
        if (startupStates.firstInstance) {
            rootWindow.visibility = Window.Maximized
            startupStates.firstInstance = false
        }
        if (String(startupStates.value(windows.quickStartWindowKey, "")) !== AppStore.VersionFull)
            showWindow(windows.quickStart)
        toastMessage.setEnabled(true)
    }

    Component.onDestruction: {
        for (const key of windows.keys) {
            const entry = windows[key]
            startupStates.setValue(key, entry.saveOnClose && entry.window !== null && entry.window !== undefined)
        }
        startupStates.setValue(windows.quickStartWindowKey, AppStore.VersionFull)
        // Tool windows have no parent: they go with the main window.
        for (const key of windows.keys)
            closeWindow(windows[key])
    }

    Settings {
        id: startupStates
        category: "windowStartupStates"
        property bool firstInstance: true
    }

    OrvoToast {
        id: toastMessage
        objectName: "toastMessage"
    }

    MiddlewareList {
        id: middlewares
        applyTarget: AppActions

        ApplicationMiddleware {
            id: applicationMiddleware
            objectName: "applicationMiddleware"
            mainWindow: rootWindow
        }
        TransmitterMiddleware {
            id: transmitterMiddleware
            objectName: "transmitterMiddleware"
            mainWindow: rootWindow
        }
        ChannelMiddleware {
            id: channelMiddleware
            objectName: "channelMiddleware"
            mainWindow: rootWindow
        }
        FrequencyMiddleware {
            id: frequencyMiddleware
            objectName: "frequencyMiddleware"
            mainWindow: rootWindow
        }
        ReceiverMiddleware {
            id: receiverMiddleware
            objectName: "receiverMiddleware"
            mainWindow: rootWindow
        }
    }

    TopBar {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52
        rootWindow: rootWindow
    }

    Rectangle {
        id: header
        objectName: "header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        height: sceneSelector.implicitHeight
        color: Style.colors.backgroudColor

        SceneSelectionTabBar {
            id: sceneSelector
            anchors.fill: parent
            leftTabMargin: sidebar.width + 10
            rightTabMargin: controlRow.width
            tabWidth: 150
            selectedTabWidth: 160
            tabHeight: 37
            selectedTabHeight: 45
            tabSpacing: 5
            scrollBarThickness: 8
            separatorHeight: 8
            rootWindow: rootWindow
        }

        RowLayout {
            id: controlRow
            objectName: "headerControlRow"

            readonly property real buttonHeight: sceneSelector.implicitHeight - sceneSelector.separatorHeight
                                                 - (sceneSelector.scrollBar.visible ? sceneSelector.scrollBar.scrollbarWidth : 0)

            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: sceneSelector.separatorHeight
            anchors.bottom: parent.bottom
            spacing: 0

            ChannelStripGlobalTabBar {
                radiusAlignment: Qt.AlignBottom
                radius: 0
                tabButtonWidth: 78
                tabButtonHeight: controlRow.buttonHeight
                tabButtonIconSize: 23
                tabButtonRadius: 12
                tabButtonColor: Style.colors.tabButtonColor
                borderWidth: 10
                Layout.alignment: Qt.AlignTop
            }

            OrvoTabButton {
                id: receiverPanelButton
                objectName: "receiverPanelButton"
                Layout.preferredWidth: 70
                Layout.preferredHeight: controlRow.buttonHeight
                Layout.alignment: Qt.AlignTop
                tabBackground.radiusAlignment: Qt.AlignBottom
                tabBackground.radius: 15
                tabBackground.color: Style.colors.applicationBackground
                font.family: Style.orvoIconFont
                font.pixelSize: 42
                text: Stores.channel.hideReceiverPanel ? Style.icons.showRx : Style.icons.hideRx
                toolTip: Stores.channel.hideReceiverPanel ? "Show Receiver Panels" : "Hide Receiver Panels"
                onClicked: Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey,
                                                           !Stores.channel.hideReceiverPanel)
            }

            OrvoTabButton {
                id: sortButton
                objectName: "sortButton"

                readonly property alias sortPanel: sortPanel

                Layout.preferredWidth: 70
                Layout.preferredHeight: controlRow.buttonHeight
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: Style.mediumMargin
                Layout.rightMargin: Style.mediumMargin
                tabBackground.radiusAlignment: Qt.AlignBottom
                tabBackground.radius: 15
                tabBackground.color: Style.colors.tabButtonColor
                font.family: Style.orvoIconFont
                font.pixelSize: 42
                text: Style.icons.panelSort
                toolTip: "Sort Channel Grid"
                disabledColor: Style.colors.iconColor
                enabled: !sortPanel.opened
                onClicked: sortPanel.visible = true

                ChannelStripsSortPanel {
                    id: sortPanel
                    x: sortButton.width - width
                    y: sortButton.height + 2 * Style.mediumMargin
                    visible: false
                }
            }
        }
    }

    SideBar {
        id: sidebar
        width: 73
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.top: topBar.bottom
        anchors.topMargin: sceneSelector.separatorHeight
        radius: 10
        rootWindow: rootWindow
    }

    MainGridView {
        anchors.left: sidebar.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        backgroundRadius: 15
        rootWindow: rootWindow
    }
}
