import QtQuick
import QtTest
import OrvoStyle
import Components
import Sonavik

// The global strip tab bar over the real channel store: its three buttons, its geometry, and that
// a click sets the tab of every channel, also of those the selected scene hides.
TestCase {
    id: testCase
    name: "ChannelStripGlobalTabBar"
    width: 600
    height: 200
    visible: true
    when: windowShown

    property var bar: null

    Component {
        id: barComponent
        ChannelStripGlobalTabBar {
            width: implicitWidth
            height: implicitHeight
        }
    }

    readonly property var channels: ChannelStore.channelInventory

    function tabIndices() {
        const list = []
        for (let i = 0; i < channels.count; ++i)
            list.push(channels.get(i).uiTabIndex.value)
        return list
    }

    function button(name) {
        const item = findChild(bar, name)
        verify(item, name)
        return item
    }

    function init() {
        AppActions.ClearChannelInventory()
        tryCompare(channels, "count", 0)
        const scenes = ChannelStore.sceneInventory
        const ids = []
        for (let i = 0; i < scenes.count; ++i) {
            if (scenes.get(i).modelUuid !== Scenes.allChannelsUuid)
                ids.push(scenes.get(i).modelUuid)
        }
        for (const id of ids)
            AppActions.RemoveSceneFromInventory(id)
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", Scenes.allChannelsUuid)
        bar = createTemporaryObject(barComponent, testCase)
        verify(bar)
        ActionRecorder.clear()
    }

    function cleanup() {
        bar = null
        AppActions.ClearChannelInventory()
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", Scenes.allChannelsUuid)
    }

    function test_buttons() {
        const expected = [
            { name: "homeTabButton", icon: Style.icons.home, toolTip: "Set all Channel Views to Home Tab" },
            { name: "settingsTabButton", icon: Style.icons.gear, toolTip: "Set all Channel Views to Settings Tab" },
            { name: "infoTabButton", icon: Style.icons.infoCircle, toolTip: "Set all Channel Views to Info Tab" }
        ]
        compare(bar.model.length, 3)
        for (let i = 0; i < expected.length; ++i) {
            compare(bar.model[i].icon, expected[i].icon)
            compare(bar.model[i].toolTip, expected[i].toolTip)
            const b = button(expected[i].name)
            compare(b.text, expected[i].icon)
            compare(b.toolTip, expected[i].toolTip)
            compare(b.font.family, Style.iconFont)
            compare(b.font.pixelSize, 28)
            compare(b.width, 86)
            compare(b.height, 55)
            compare(b.tabBackground.radius, 15)
        }
        // The notes tab has no button.
        compare(findChild(bar, "notesTabButton"), null)
    }

    function test_geometry_data() {
        return [
            { tag: "defaults", alignment: Qt.AlignTop, border: 13, rowY: 13 },
            { tag: "rounded at the bottom", alignment: Qt.AlignBottom, border: 10, rowY: 0 }
        ]
    }

    function test_geometry(data) {
        bar.radiusAlignment = data.alignment
        bar.borderWidth = data.border
        compare(bar.implicitWidth, 3 * 86 + 2 * 5 + 2 * data.border)
        compare(bar.implicitHeight, 55 + data.border)
        compare(bar.radius, 15 + data.border)
        const row = findChild(bar, "globalTabButtonRow")
        compare(row.x, data.border)
        compare(row.y, data.rowY)
        // The buttons take the side of the row at which the bar is not rounded.
        const home = button("homeTabButton")
        compare(home.mapToItem(bar, 0, 0).y, data.alignment === Qt.AlignBottom ? 0 : data.border)
        compare(home.tabBackground.radiusAlignment, data.alignment)
    }

    function addChannel(tabIndex, scenes) {
        AppActions.AddChannelToInventory({ uiTabIndex: tabIndex }, scenes)
    }

    // Every channel takes the tab, those the selected scene hides too.
    function test_setsEveryChannel_data() {
        return [
            { tag: "home", name: "homeTabButton", index: 0 },
            { tag: "settings", name: "settingsTabButton", index: 1 },
            { tag: "info", name: "infoTabButton", index: 2 }
        ]
    }

    function test_setsEveryChannel(data) {
        AppActions.AddSceneToInventory({})
        const scene = ChannelStore.FindScene("sceneIndex", 0)
        verify(scene !== "")
        addChannel(1, [scene])
        addChannel(2, [])
        addChannel(3, [])
        addChannel(0, [scene])
        tryCompare(channels, "count", 4)
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", scene)
        tryCompare(Stores.channel, "activeScene", scene)
        ActionRecorder.clear()
        mouseClick(button(data.name))
        compare(ActionRecorder.types(), ["ChannelConfigSetRequestAll"])
        compare(ActionRecorder.lastMessage().szItem, "uiTabIndex")
        compare(ActionRecorder.lastMessage().value, data.index)
        const expected = [data.index, data.index, data.index, data.index].join(",")
        tryVerify(function () { return tabIndices().join(",") === expected }, 3000, String(tabIndices()))
        // Again: the request goes out again and changes nothing.
        mouseClick(button(data.name))
        compare(ActionRecorder.countOf("ChannelConfigSetRequestAll"), 2)
        compare(tabIndices(), [data.index, data.index, data.index, data.index])
    }

    function test_emptyInventory() {
        mouseClick(button("infoTabButton"))
        compare(ActionRecorder.types(), ["ChannelConfigSetRequestAll"])
        compare(channels.count, 0)
    }
}
