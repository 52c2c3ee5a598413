import QtQuick
import QtTest
import OrvoStyle
import Sonavik
import "../middleware"

// The bars in the real main window: where the main window places them, the side bar's buttons
// from top to bottom, the tool windows they open (one of each), the quick add of a channel into
// the selected scene, and the session menu's look.
TestCase {
    id: testCase
    name: "SideBar"
    when: windowShown

    property var mainWindow: null
    property var bar: null

    MainWindowFixture {
        id: fixture
        testCase: testCase
    }

    function initTestCase() {
        mainWindow = fixture.start()
        bar = findChild(mainWindow.contentItem, "sideBar")
        verify(bar)
    }

    function cleanupTestCase() {
        fixture.stop()
    }

    function init() {
        fixture.resetSession()
        for (const key of mainWindow.windows.keys)
            mainWindow.closeWindow(mainWindow.windows[key])
        ActionRecorder.clear()
    }

    function find(name) {
        const item = findChild(bar, name)
        verify(item, name)
        return item
    }

    // The sizes the main window gives the bars.
    function test_placement() {
        const at = function (name) {
            const item = findChild(mainWindow.contentItem, name)
            verify(item, name)
            return item.mapToItem(mainWindow.contentItem, 0, 0)
        }
        const topBar = findChild(mainWindow.contentItem, "topBar")
        compare(topBar.height, 52)
        compare(topBar.width, mainWindow.contentItem.width)
        const tabs = findChild(mainWindow.contentItem, "sceneSelectionTabBar")
        compare(tabs.implicitHeight, 58)
        compare(at("sceneSelectionTabBar").y, 52)
        compare(findChild(tabs, "separator").height, 8)
        compare(tabs.tabSpacing, 5)
        compare(at("sideBar").y, 60)
        compare(bar.height, mainWindow.contentItem.height - 60)
        // The global tab bar's buttons are as high as the header's other buttons and level with them.
        const home = findChild(mainWindow.contentItem, "homeTabButton")
        const sort = findChild(mainWindow.contentItem, "sortButton")
        compare(home.height, 50)
        compare(home.width, 78)
        compare(at("homeTabButton").y, 60)
        compare(at("sortButton").y, 60)
        compare(sort.height, 50)
        compare(home.font.pixelSize, 23)
        compare(home.tabBackground.radius, 12)
        compare(home.tabBackground.color, Qt.color(Style.colors.tabButtonColor))
        // The sort panel hangs 20 px below its button, right edges aligned.
        const panel = sort.sortPanel
        mouseClick(sort)
        tryCompare(panel, "opened", true)
        const corner = panel.contentItem.parent.mapToItem(sort, 0, 0)
        compare(corner.x + panel.width, sort.width)
        compare(corner.y, sort.height + 20)
        compare(panel.height, 306)
        verify(!sort.enabled)
        panel.close()
        tryCompare(panel, "visible", false)
    }

    function test_buttons() {
        compare(bar.width, 73)
        compare(bar.radius, 10)
        compare(bar.radiusAlignment, Qt.AlignRight)
        const expected = [
            { name: "sideBarMenuButton", height: 54, family: Style.iconFont, size: 38, text: Style.icons.navicon, toolTip: "" },
            { name: "gatewayListButton", height: 50, family: Style.titleFont, size: 32, text: "GW", toolTip: "Connected Gateways" },
            { name: "transmitterListButton", height: 50, family: Style.titleFont, size: 32, text: "TX", toolTip: "Connected Transmitters" },
            { name: "receiverListButton", height: 50, family: Style.titleFont, size: 32, text: "RX", toolTip: "Connected Receivers" },
            { name: "channelListButton", height: 76, family: Style.orvoIconFont, size: 45, text: Style.icons.showConfig, toolTip: "Show Configuration" },
            { name: "quickAddChannelButton", height: 76, family: Style.orvoIconFont, size: 62, text: Style.icons.quickAddPanel, toolTip: "Quick add channel" },
            { name: "groupControlWindowButton", height: 76, family: Style.orvoIconFont, size: 49, text: Style.icons.groupControl, toolTip: "Group Control" },
            { name: "infoButton", height: 76, family: Style.iconFont, size: 36, text: Style.icons.infoCircle, toolTip: "Quick Start" }
        ]
        let previousBottom = -1
        for (const e of expected) {
            const button = find(e.name)
            compare(button.height, e.height, e.name)
            compare(button.width, bar.width, e.name)
            compare(button.font.family, e.family, e.name)
            compare(button.font.pixelSize, e.size, e.name)
            compare(button.text, e.text, e.name)
            compare(button.toolTip, e.toolTip, e.name)
            const top = button.mapToItem(bar, 0, 0).y
            verify(top >= previousBottom, e.name)
            previousBottom = top + button.height
        }
        compare(find("sideBarMenuButton").mapToItem(bar, 0, 0).y, 7)
        compare(find("channelListButton").contentTextItem.renderType, Text.NativeRendering)
        // The quick start button sits at the bottom, 7 px above the bar's edge.
        compare(previousBottom, bar.height - 7)
        // Dividers: 2 px, 11 px in from each side.
        for (const name of ["sideBarMenuDivider", "sideBarDeviceDivider", "sideBarChannelDivider"]) {
            const divider = find(name)
            compare(divider.height, 2, name)
            compare(divider.mapToItem(bar, 0, 0).x, 11, name)
            compare(divider.width, bar.width - 22, name)
        }
        const channelDivider = find("sideBarChannelDivider")
        const quickAdd = find("quickAddChannelButton")
        compare(channelDivider.mapToItem(bar, 0, 0).y - (quickAdd.mapToItem(bar, 0, 0).y + quickAdd.height), 10)
    }

    // One window per button: a second click raises it, after closing a click makes a new one.
    function test_windowButtons_data() {
        return [
            { tag: "GW", name: "gatewayListButton", key: "gateway" },
            { tag: "TX", name: "transmitterListButton", key: "connectedTransmitters" },
            { tag: "RX", name: "receiverListButton", key: "connectedReceivers" },
            { tag: "channels", name: "channelListButton", key: "channel" },
            { tag: "groups", name: "groupControlWindowButton", key: "groupControl" },
            { tag: "quick start", name: "infoButton", key: "quickStart" }
        ]
    }

    function test_windowButtons(data) {
        const entry = mainWindow.windows[data.key]
        compare(entry.window, null)
        mouseClick(find(data.name))
        const first = entry.window
        verify(first !== null)
        tryVerify(function () { return first.visible })
        mainWindow.requestActivate()
        tryVerify(function () { return mainWindow.active })
        mouseClick(find(data.name))
        verify(entry.window === first)
        tryVerify(function () { return first.active })
        first.close()
        tryCompare(entry, "window", null)
        mouseClick(find(data.name))
        verify(entry.window !== null && entry.window !== first)
        mainWindow.closeWindow(entry)
        tryCompare(entry, "window", null)
    }

    function test_quickAdd_data() {
        return [
            { tag: "All Channels", scene: false },
            { tag: "a scene", scene: true }
        ]
    }

    function test_quickAdd(data) {
        let scene = Scenes.allChannelsUuid
        if (data.scene) {
            AppActions.AddSceneToInventory({})
            scene = ChannelStore.FindScene("sceneIndex", 0)
            AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", scene)
            tryCompare(Stores.channel, "activeScene", scene)
        }
        ActionRecorder.clear()
        mouseClick(find("quickAddChannelButton"))
        compare(ActionRecorder.types(), ["AddChannelToInventory"])
        const message = ActionRecorder.lastMessage()
        compare(Object.keys(message.channelData).length, 0)
        compare(message.scenes, data.scene ? [scene] : [])
        tryCompare(ChannelStore.channelInventory, "count", 1)
        // The channel shows under the selected tab: in the scene, or under All Channels.
        tryCompare(Channels.channelGridProxyModel, "count", 1)
        const raw = ChannelStore.channelInventory.get(0).scenes
        const scenes = raw && raw.value !== undefined ? raw.value : raw
        compare(scenes ? scenes.length : 0, data.scene ? 1 : 0)
    }

    function test_sessionMenu() {
        const menu = bar.menu
        const button = find("sideBarMenuButton")
        const glyph = button.contentTextItem
        compare(glyph.color, Qt.color(Style.colors.iconColor))
        mouseClick(button)
        tryCompare(menu, "opened", true)
        compare(menu.width, 200)
        compare(menu.radius, 10)
        compare(menu.x, bar.width)
        compare(menu.y, 0)
        // Disabled while the menu is open, without a change of colour.
        verify(!button.enabled)
        compare(glyph.color, Qt.color(Style.colors.iconColor))
        for (const index of [4, 7]) {
            const separator = menu.itemAt(index)
            compare(separator.width, 160, "separator " + index)
            compare(separator.height, 1, "separator " + index)
            compare(separator.x + separator.width / 2, menu.contentItem.width / 2, "separator " + index)
        }
        for (const index of [0, 5]) {
            compare(menu.itemAt(index).height, 41)
            compare(menu.itemAt(index).font.pixelSize, 17)
        }
        // A click on the button while the menu is open closes the menu and opens nothing.
        mouseClick(button)
        tryCompare(menu, "opened", false)
        wait(50)
        compare(menu.opened, false)
        compare(ActionRecorder.count, 0)
    }
}
