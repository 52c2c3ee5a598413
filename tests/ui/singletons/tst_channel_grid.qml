import QtQuick
import QtTest
import Sonavik

// The channel grid's model over the real channel store: the scene filter, the store's three sorter
// rows in priority order, and newest first when no sorter decides.
TestCase {
    name: "ChannelGrid"

    readonly property var grid: Channels.channelGridProxyModel

    function names() {
        const list = []
        for (let i = 0; i < grid.count; ++i)
            list.push(grid.get(i).name.value)
        return list
    }

    function sorterIds() {
        const ids = []
        const sorters = ChannelStore.SorterInventory
        for (let i = 0; i < sorters.count; ++i)
            ids.push(sorters.get(i).modelUuid)
        return ids
    }

    function setSorter(row, role, order, enabled) {
        const id = sorterIds()[row]
        AppActions.SorterConfigSetRequest(id, Channels.sortRoleKey, role)
        AppActions.SorterConfigSetRequest(id, Channels.sortOrderKey, order)
        AppActions.SorterConfigSetRequest(id, Channels.sortEnabledKey, enabled)
    }

    function addChannel(name, group, scenes) {
        AppActions.AddChannelToInventory({ name: name, group: group }, scenes || [])
    }

    function addScene(name) {
        const before = ChannelStore.sceneInventory.count
        AppActions.AddSceneToInventory({ name: name })
        compare(ChannelStore.sceneInventory.count, before + 1)
        for (let i = 0; i < ChannelStore.sceneInventory.count; ++i) {
            const row = ChannelStore.sceneInventory.get(i)
            if (row.name.value === name)
                return row.modelUuid
        }
        return ""
    }

    function selectScene(sceneId) {
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", sceneId)
    }

    function init() {
        AppActions.NewSession()
        selectScene(Scenes.allChannelsUuid)
        tryCompare(ChannelStore.SorterInventory, "count", 3)
        for (let i = 0; i < 3; ++i)
            setSorter(i, Channels.noRoleValue, Qt.AscendingOrder, false)
        tryCompare(grid, "count", 0)
    }

    function test_keys() {
        compare(Channels.idKey, "modelUuid")
        compare(Channels.txIdKey, "txId")
        compare(Channels.sortRoles.length, 8)
        compare(Channels.sortRoles[Channels.noRoleIndex].value, "-")
        compare(Channels.sortRoles[1].text, "Recently Added")
        compare(Channels.sortRoles[1].value, "slotIndex")
        compare(Channels.sortRoles[7].value, "group")
        compare(Channels.notesTabIndex, 3)
        verify(Channels.settingsTabLocked)
    }

    function test_sceneMembership() {
        verify(!Channels.isChannelInScene(undefined))
        verify(Channels.isChannelInScene([Scenes.allChannelsUuid]))
        verify(!Channels.isChannelInScene([]))
    }

    // No sorter decides: the most recently added channel comes first.
    function test_newestFirst() {
        addChannel("first", 0)
        addChannel("second", 0)
        addChannel("third", 0)
        tryCompare(grid, "count", 3)
        tryVerify(function () { return names().join() === "third,second,first" }, 5000, names().join() + " sorters " + grid.sorters.length)
    }

    // All Channels shows every channel, also one in no scene; a scene shows its members, and a
    // channel that joins the scene appears without anything else happening.
    function test_sceneFilter() {
        const drums = addScene("Drums")
        const empty = addScene("Empty")
        addChannel("kick", 0, [drums])
        addChannel("vox", 0, [])
        addChannel("snare", 0, [drums])
        tryCompare(grid, "count", 3)

        selectScene(drums)
        tryCompare(grid, "count", 2)
        tryVerify(function () { return names().join() === "snare,kick" })

        selectScene(empty)
        tryCompare(grid, "count", 0)
        const vox = ChannelStore.channelInventory.get(1).modelUuid
        AppActions.AddSceneChannels([vox], empty)
        tryCompare(grid, "count", 1)
        compare(names(), ["vox"])

        selectScene(Scenes.allChannelsUuid)
        tryCompare(grid, "count", 3)
    }

    // Row 0 decides first, then row 1, then newest first.
    function test_sorterPriority() {
        addChannel("b", 2)
        addChannel("a", 1)
        addChannel("b", 5)
        addChannel("a", 3)
        addChannel("ch10", 0)
        addChannel("ch2", 0)
        tryCompare(grid, "count", 6)
        setSorter(0, Channels.nameKey, Qt.AscendingOrder, true)
        setSorter(1, Channels.groupKey, Qt.DescendingOrder, true)
        const grouped = function () {
            const list = []
            for (let i = 0; i < grid.count; ++i)
                list.push(grid.get(i).name.value + "/" + grid.get(i).group.value)
            return list.join()
        }
        tryVerify(function () { return grouped() === "a/3,a/1,b/5,b/2,ch2/0,ch10/0" }, 5000, grouped())

        // Row 1 off: equal names fall back to newest first.
        setSorter(1, Channels.groupKey, Qt.DescendingOrder, false)
        tryVerify(function () { return grouped() === "a/3,a/1,b/5,b/2,ch2/0,ch10/0" }, 5000, grouped())
        setSorter(0, Channels.nameKey, Qt.DescendingOrder, true)
        tryVerify(function () { return grouped() === "ch10/0,ch2/0,b/5,b/2,a/3,a/1" }, 5000, grouped())

        // Everything off: newest first again.
        setSorter(0, Channels.nameKey, Qt.DescendingOrder, false)
        tryVerify(function () { return grouped() === "ch2/0,ch10/0,a/3,b/5,a/1,b/2" }, 5000, grouped())
    }
}
