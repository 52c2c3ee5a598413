import QtQuick
import QtQuick.Controls
import QtTest
import OrvoStyle
import Components
import Sonavik

// The scene tab bar over the real channel store's scenes: the tabs and their order, captions,
// the selection by a click and what it sends, the edit and add buttons with the scene window, the
// separator's colour and the scroll bar.
TestCase {
    id: testCase
    name: "SceneSelectionTabBar"
    width: 1000
    height: 200
    visible: true
    when: windowShown

    property var bar: null

    readonly property var scenes: ChannelStore.sceneInventory

    // The main window's part that the bar uses: the scene window's entry and showWindow.
    QtObject {
        id: fakeRoot
        property int shown: 0
        readonly property var windows: QtObject {
            readonly property string windowKey: "window"
            readonly property QtObject sceneConfig: QtObject {
                property var window: null
                property string source: "Views/SceneConfigurationWindow"
            }
        }
        function showWindow(entry) {
            ++shown
            if (!entry.window)
                entry.window = fakeWindow.createObject(fakeRoot)
        }
    }

    Component {
        id: fakeWindow
        QtObject {
            property string sceneId: ""
        }
    }

    Component {
        id: barComponent
        SceneSelectionTabBar {
            width: testCase.width
            height: implicitHeight
            rootWindow: fakeRoot
        }
    }

    function sceneIds() {
        const ids = []
        for (let i = 0; i < scenes.count; ++i) {
            if (scenes.get(i).modelUuid !== Scenes.allChannelsUuid)
                ids.push(scenes.get(i).modelUuid)
        }
        return ids
    }

    function sceneAt(position) {
        return ChannelStore.FindScene("sceneIndex", position)
    }

    function addScenes(count) {
        const before = sceneIds().length
        for (let i = 0; i < count; ++i)
            AppActions.AddSceneToInventory({})
        compare(sceneIds().length, before + count)
    }

    function select(id) {
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", id)
        tryCompare(Stores.channel, "activeScene", id)
    }

    // The tab of a scene, once the list has made it.
    function tab(id) {
        tryVerify(function () { return findChild(bar.tabList, "sceneTab_" + id) !== null }, 3000, "tab " + id)
        return findChild(bar.tabList, "sceneTab_" + id)
    }

    function caption(id) {
        return findChild(tab(id), "tabCaption")
    }

    // The tab captions from left to right: All Channels, then the scenes.
    function captions() {
        const view = bar.tabList
        const list = [findChild(view.headerItem, "tabCaption").text]
        tryVerify(function () {
            for (let i = 0; i < view.count; ++i) {
                if (view.itemAtIndex(i) === null)
                    return false
            }
            return true
        })
        for (let i = 0; i < view.count; ++i) {
            const item = view.itemAtIndex(i)
            list.push(findChild(item, "tabCaption").text)
        }
        return list
    }

    function separatorColor() {
        return findChild(bar, "separator").color
    }

    function init() {
        for (const id of sceneIds())
            AppActions.RemoveSceneFromInventory(id)
        compare(sceneIds().length, 0)
        select(Scenes.allChannelsUuid)
        fakeRoot.shown = 0
        fakeRoot.windows.sceneConfig.window = null
        bar = createTemporaryObject(barComponent, testCase)
        verify(bar)
        ActionRecorder.clear()
    }

    function cleanup() {
        bar = null
    }

    function test_noScenes() {
        compare(bar.tabList.count, 0)
        compare(captions(), ["All Channels"])
        const all = tab(Scenes.allChannelsUuid)
        compare(all.width, bar.selectedTabWidth)
        compare(all.height, bar.separatorHeight + bar.selectedTabHeight)
        compare(caption(Scenes.allChannelsUuid).horizontalAlignment, Text.AlignHCenter)
        compare(caption(Scenes.allChannelsUuid).leftPadding, 0)
        verify(!findChild(all, "editButton").visible)
        compare(separatorColor(), Qt.color(Style.colors.highlightColor))
        compare(findChild(all, "tab").color, Qt.color(Style.colors.highlightColor))
    }

    // The sizes the main window gives the bar: 58 px high, 66 px with the scroll bar.
    function test_mainWindowSizes() {
        bar.tabWidth = 150
        bar.selectedTabWidth = 160
        bar.tabHeight = 37
        bar.selectedTabHeight = 45
        bar.tabSpacing = 5
        bar.scrollBarThickness = 8
        bar.separatorHeight = 8
        bar.leftTabMargin = 83
        bar.rightTabMargin = 300
        compare(bar.implicitHeight, 58)
        verify(!bar.scrollBar.visible)
        addScenes(6)
        tryVerify(function () { return bar.scrollBar.visible })
        compare(bar.scrollBar.policy, ScrollBar.AlwaysOn)
        compare(bar.implicitHeight, 66)
        // The add button stays at the right end of the list, above the tabs.
        const area = findChild(bar.tabList, "addTabArea")
        const right = area.mapToItem(bar.tabList, area.width, 0).x
        fuzzyCompare(right, bar.tabList.width, 1)
        verify(area.z > bar.tabList.headerItem.z)
        for (let i = 0; i < bar.tabList.count; ++i) {
            const item = bar.tabList.itemAtIndex(i)
            if (item)
                verify(area.z > item.z, "tab " + i)
        }
    }

    function test_sceneOrder() {
        addScenes(3)
        tryCompare(bar.tabList, "count", 3)
        compare(captions(), ["All Channels", "Scene 0", "Scene 1", "Scene 2"])
        const last = sceneAt(2)
        AppActions.SceneConfigSetRequest(last, {}, "name", "Drums")
        tryCompare(caption(last), "text", "Drums")
        AppActions.SceneConfigSetRequest(last, {}, "sceneIndex", 0)
        tryVerify(function () { return captions()[1] === "Drums" }, 3000, String(captions()))
        compare(captions(), ["All Channels", "Drums", "Scene 1", "Scene 2"])
    }

    // A scene named with the empty text shows an empty caption, not "Scene N".
    function test_emptyName() {
        addScenes(1)
        const id = sceneAt(0)
        AppActions.SceneConfigSetRequest(id, {}, "name", "")
        tryCompare(caption(id), "text", "")
    }

    function test_selectByClick() {
        addScenes(2)
        const id = sceneAt(1)
        AppActions.SceneConfigSetRequest(id, {}, "color", "#0069B1")
        tryCompare(findChild(tab(id), "tab"), "color", Qt.color("#0069B1"))
        ActionRecorder.clear()
        mouseClick(findChild(tab(id), "tabCaptionArea"))
        compare(ActionRecorder.types(), ["SetStoreConfigRequest"])
        const message = ActionRecorder.lastMessage()
        compare(message.szStoreId, "channelStore")
        compare(message.szItem, "selectedScene")
        compare(message.value, id)
        tryCompare(Stores.channel, "activeScene", id)
        compare(tab(id).width, bar.selectedTabWidth)
        // The selected tab lies above every other.
        for (const other of [Scenes.allChannelsUuid, sceneAt(0)])
            verify(tab(id).z > tab(other).z)
        compare(tab(Scenes.allChannelsUuid).width, bar.tabWidth)
        compare(tab(Scenes.allChannelsUuid).height, bar.separatorHeight + bar.tabHeight)
        verify(findChild(tab(id), "editButton").visible)
        verify(!findChild(tab(sceneAt(0)), "editButton").visible)
        compare(caption(id).horizontalAlignment, Text.AlignLeft)
        compare(caption(id).leftPadding, 13)
        compare(separatorColor(), Qt.color("#0069B1"))
        // A scene without a colour: tab and separator in the default tab colour.
        select(sceneAt(0))
        compare(findChild(tab(sceneAt(0)), "tab").color, Qt.color(Style.colors.tabColorDefault))
        compare(separatorColor(), Qt.color(Style.colors.tabColorDefault))
    }

    function test_editButton() {
        addScenes(1)
        const id = sceneAt(0)
        select(id)
        mouseClick(findChild(tab(id), "editButton"))
        compare(fakeRoot.shown, 1)
        compare(fakeRoot.windows.sceneConfig.window.sceneId, id)
    }

    function test_addScene() {
        addScenes(2)
        ActionRecorder.clear()
        mouseClick(findChild(bar, "addTabButton"))
        compare(sceneIds().length, 3)
        const id = sceneAt(2)
        verify(id !== "")
        compare(ActionRecorder.types(), ["AddSceneToInventory", "SetStoreConfigRequest"])
        compare(Object.keys(ActionRecorder.messageAt(0).sceneData).length, 0)
        compare(ActionRecorder.lastMessage().value, id)
        tryCompare(Stores.channel, "activeScene", id)
        compare(fakeRoot.shown, 1)
        compare(fakeRoot.windows.sceneConfig.window.sceneId, id)
        tryCompare(caption(id), "text", "Scene 2")
        compare(separatorColor(), Qt.color(Style.colors.tabColorDefault))
        // The first scene of an empty inventory is Scene 0.
        for (const other of sceneIds())
            AppActions.RemoveSceneFromInventory(other)
        select(Scenes.allChannelsUuid)
        mouseClick(findChild(bar, "addTabButton"))
        const first = sceneAt(0)
        verify(first !== "")
        tryCompare(Stores.channel, "activeScene", first)
        tryCompare(caption(first), "text", "Scene 0")
        compare(fakeRoot.windows.sceneConfig.window.sceneId, first)
    }

    // A selected id that no row has: no tab is drawn selected.
    function test_staleSelection() {
        addScenes(2)
        select("no-such-scene")
        for (const id of [Scenes.allChannelsUuid].concat(sceneIds())) {
            compare(tab(id).width, bar.tabWidth, id)
            verify(!findChild(tab(id), "editButton").visible)
        }
        compare(separatorColor(), Qt.color(Style.colors.tabColorDefault))
    }
}
