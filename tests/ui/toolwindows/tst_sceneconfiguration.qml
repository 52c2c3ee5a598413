import QtQuick
import QtTest
import Sonavik
import Views

// The scene window over the real channel store: the name shown and sent, the colour swatches, the
// tab moves (none below position 0), the member count, and the membership boxes and buttons of
// the channel lists.
TestCase {
    id: testCase
    name: "SceneConfiguration"
    when: windowShown

    property var window: null

    Component {
        id: windowComponent
        SceneConfigurationWindow {}
    }

    readonly property var scenes: ChannelStore.sceneInventory

    function sceneIds() {
        const ids = []
        for (let i = 0; i < scenes.count; ++i) {
            if (scenes.get(i).modelUuid !== Scenes.allChannelsUuid)
                ids.push(scenes.get(i).modelUuid)
        }
        return ids
    }

    // The saved scenes (the model also holds the built-in view of all channels).
    function savedCount() {
        return sceneIds().length
    }

    function sceneRow(id) {
        for (let i = 0; i < scenes.count; ++i) {
            if (scenes.get(i).modelUuid === id)
                return scenes.get(i)
        }
        return null
    }

    function clearAll() {
        const ids = sceneIds()
        for (let i = 0; i < ids.length; ++i)
            AppActions.RemoveSceneFromInventory(ids[i])
        tryVerify(function () { return savedCount() === 0 })
        AppActions.ClearChannelInventory()
        tryCompare(ChannelStore.channelInventory, "count", 0)
    }

    function addScenes(count) {
        for (let i = 0; i < count; ++i)
            AppActions.AddSceneToInventory({})
        tryVerify(function () { return savedCount() === count })
    }

    function sceneAt(position) {
        for (let i = 0; i < scenes.count; ++i) {
            if (scenes.get(i).modelUuid !== Scenes.allChannelsUuid && scenes.get(i).sceneIndex.value === position)
                return scenes.get(i).modelUuid
        }
        return ""
    }

    function find(name, root) {
        const item = findChild(root || window.contentItem, name)
        verify(item, name)
        return item
    }

    function init() {
        clearAll()
        window = createTemporaryObject(windowComponent, null)
        verify(window)
        window.show()
        tryCompare(window, "visible", true)
        ActionRecorder.clear()
    }

    function cleanup() {
        window = null
        clearAll()
    }

    function test_frameAndUnnamedScene() {
        compare(window.title, "Scene Configuration")
        compare(window.settingsCategory, "SceneConfigu")
        compare(window.minimumWidth, 1200)
        compare(window.minimumHeight, 500)
        compare(window.sceneId, "")
        compare(find("sceneNameInput").displayText, "")
        addScenes(3)
        window.sceneId = sceneAt(2)
        tryCompare(find("sceneNameInput"), "displayText", "Scene 2")
        find("sceneNameInput").accepted("Drums")
        const message = ActionRecorder.lastMessage("SceneConfigSetRequest")
        compare(message.szId, window.sceneId)
        compare(message.szItem, "name")
        compare(message.value, "Drums")
        tryCompare(find("sceneNameInput"), "displayText", "Drums")
    }

    function test_colourSwatches_data() {
        return [
            { tag: "blue", swatch: 1, stored: "#0069B1", shown: "#0069b1" },
            { tag: "blankClears", swatch: 15, stored: undefined, shown: "#989798" }
        ]
    }

    function test_colourSwatches(data) {
        addScenes(1)
        window.sceneId = sceneAt(0)
        AppActions.SceneConfigSetRequest(window.sceneId, {}, "color", "teal")
        tryCompare(find("sceneColor"), "color", Qt.color("teal"))
        mouseClick(find("sceneColorSelector"))
        const picker = find("colorPicker", window)
        tryCompare(picker, "opened", true)
        // Upper half of the window: the picker opens below the selector.
        verify(picker.y > find("sceneColorSelector").mapToItem(window.contentItem, 0, 0).y)
        const swatch = findChild(picker.contentItem, "swatch" + data.swatch)
        verify(swatch)
        mouseClick(swatch)
        const message = ActionRecorder.lastMessage("SceneConfigSetRequest")
        compare(message.szItem, "color")
        compare(message.value, data.stored)
        tryCompare(find("sceneColor"), "color", Qt.color(data.shown))
        tryCompare(picker, "visible", false)
    }

    function test_tabMoves_data() {
        return [
            { tag: "rightFromOne", position: 1, button: "rightButton", moved: true },
            { tag: "leftFromZeroSendsNothing", position: 0, button: "leftButton", moved: false },
            { tag: "rightOnLastIgnored", position: 3, button: "rightButton", moved: false }
        ]
    }

    function test_tabMoves(data) {
        addScenes(4)
        const before = [sceneAt(0), sceneAt(1), sceneAt(2), sceneAt(3)]
        window.sceneId = before[data.position]
        tryVerify(function () { return window.sceneIndex === data.position })
        if (data.button === "leftButton")
            ignoreWarning("Scene position cannot be moved: 0")
        mouseClick(find(data.button))
        if (data.moved) {
            tryCompare(sceneRow(before[1]).sceneIndex, "value", 2)
            compare(sceneRow(before[2]).sceneIndex.value, 1)
        } else {
            if (data.button === "leftButton")
                compare(ActionRecorder.countOf("SceneConfigSetRequest"), 0)
            for (let i = 0; i < 4; ++i)
                compare(sceneAt(i), before[i])
        }
    }

    function test_membershipAndCount() {
        addScenes(1)
        window.sceneId = sceneAt(0)
        for (let i = 0; i < 3; ++i)
            AppActions.AddChannelToInventory({ "name": "ch" + i, "group": i === 2 ? 0 : 3 }, [])
        tryCompare(ChannelStore.channelInventory, "count", 3)
        const lists = find("sceneChannelLists")
        tryCompare(lists.channelListView, "count", 3)
        tryVerify(function () { return lists.channelListView.view.itemAtIndex(2) !== null })
        compare(lists.selectAllBox.checkState, Qt.Unchecked)
        // The header box adds every channel.
        mouseClick(lists.selectAllBox)
        compare(ActionRecorder.lastMessage("AddSceneChannels").channelIds, [])
        tryCompare(find("channelCountText"), "text", "3")
        tryCompare(lists.selectAllBox, "checkState", Qt.Checked)
        // A checked row's box removes that channel alone.
        const row = lists.channelListView.view.itemAtIndex(0)
        mouseClick(find("memberBox", row))
        compare(ActionRecorder.lastMessage("RemoveSceneChannels").channelIds, [row.channelId])
        tryCompare(find("memberBox", row), "checked", false)
        tryCompare(lists.selectAllBox, "checkState", Qt.PartiallyChecked)
        tryCompare(find("channelCountText"), "text", "2")
        // A group without a name: "Group 3".
        compare(find("groupText", lists.channelListView.view.itemAtIndex(1)).text, "Group 3")
        // The fully checked header box removes every member.
        mouseClick(find("memberBox", row))
        tryCompare(lists.selectAllBox, "checkState", Qt.Checked)
        mouseClick(lists.selectAllBox)
        compare(ActionRecorder.lastMessage("RemoveSceneChannels").channelIds, [])
        tryCompare(find("channelCountText"), "text", "0")
        // "Add to Tab" on group 0: the channels without a group.
        tryVerify(function () { return lists.groupListView.view.itemAtIndex(0) !== null })
        ActionRecorder.clear()
        const groupRow = lists.groupListView.view.itemAtIndex(0)
        const addButton = find("addButton", groupRow)
        mouseClick(addButton)
        compare(ActionRecorder.lastMessage("AddSceneChannels").channelIds.length, 1)
        tryCompare(find("channelCountText"), "text", "1")
    }

    function test_deleteScene() {
        addScenes(1)
        window.sceneId = sceneAt(0)
        mouseClick(find("deleteSceneButton"))
        compare(ActionRecorder.lastMessage("RemoveSceneFromInventory").szUuid, window.sceneId)
        // The vanished scene: placeholder, default colour, no members.
        tryVerify(function () { return savedCount() === 0 })
        tryCompare(find("sceneNameInput"), "displayText", "")
        compare(find("sceneColor").color, Qt.color("#989798"))
        compare(find("channelCountText").text, "0")
    }
}
