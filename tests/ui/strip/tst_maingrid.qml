import QtQuick
import QtTest
import OrvoStyle
import Views
import Sonavik

// The channel grid over the real channel store: the active scene's channels in sort order, the
// cell sizes by scale factor and receiver panels, the stacking of the strips, the zoom toast and
// the RSSI monitor window, with a stand-in for the main window's toast and window table.
TestCase {
    id: testCase
    name: "MainGridView"
    width: 800
    height: 700
    visible: true
    when: windowShown

    // The main window's part that the grid uses: the toast and the window table, whose monitor
    // entry makes the real RSSI monitor window.
    QtObject {
        id: fakeRoot

        property var toasts: []
        property int shows: 0
        readonly property var windows: QtObject {
            readonly property string windowKey: "window"
            readonly property var zeltRssiMonitor: QtObject {
                property var window: null
                readonly property bool saveOnClose: false
                property string source: "Views/TransmitterZeltRssiMonitor"
            }
        }
        readonly property Component monitorComponent: Component {
            TransmitterZeltRssiMonitor {}
        }

        function showToastMessage(message, period) {
            toasts = toasts.concat([message])
        }
        function showWindow(entry) {
            shows += 1
            if (!entry.window) {
                entry.window = monitorComponent.createObject(null)
                entry.window.show()
            }
        }
    }

    Component {
        id: gridComponent
        MainGridView {
            width: 800
            height: 700
            rootWindow: fakeRoot
        }
    }

    function setScale(factor) {
        AppActions.SetStoreConfigRequest("appStore", {}, "scaleFactor", factor)
    }

    function addChannel(name, scenes) {
        AppActions.AddChannelToInventory({ name: name }, scenes || [])
        const channels = ChannelStore.channelInventory
        for (let i = 0; i < channels.count; ++i) {
            if (channels.get(i).name.value === name)
                return channels.get(i).modelUuid
        }
        return ""
    }

    function stripIds(grid) {
        const ids = []
        for (let i = 0; i < grid.count; ++i)
            ids.push(grid.itemAtIndex(i).channelId)
        return ids
    }

    function init() {
        // A cell's height follows its strip, and the view removes cells while it lays them out.
        failOnWarning(/Binding loop detected/)
        setScale(1.4)
        fakeRoot.toasts = []
        fakeRoot.shows = 0
    }

    function cleanup() {
        const channels = ChannelStore.channelInventory
        while (channels.count > 0)
            AppActions.RemoveChannelFromInventory(channels.get(0).modelUuid)
        const scenes = ChannelStore.sceneInventory
        for (let i = scenes.count - 1; i >= 0; --i) {
            if (scenes.get(i).modelUuid !== Scenes.allChannelsUuid)
                AppActions.RemoveSceneFromInventory(scenes.get(i).modelUuid)
        }
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", Scenes.allChannelsUuid)
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", false)
        StoreRows.removeTransmitter("grid-tx-1")
        StoreRows.removeTransmitter("grid-tx-2")
        if (fakeRoot.windows.zeltRssiMonitor.window)
            fakeRoot.windows.zeltRssiMonitor.window.destroy()
        fakeRoot.windows.zeltRssiMonitor.window = null
        setScale(1.4)
    }

    function test_cellSizes() {
        addChannel("a")
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        compare(view.stripScaleFactor, 1.4)
        fuzzyCompare(grid.cellWidth, 158.2, 1e-9)
        fuzzyCompare(grid.cellHeight, 523.6, 1e-9)
        fuzzyCompare(grid.x, 7 * 1.4, 1e-9)
        compare(grid.width, 800 - 7 * 1.4 - 6)
        compare(grid.y, 3)
        fuzzyCompare(grid.topMargin, 6 * 1.4, 1e-9)
        fuzzyCompare(grid.bottomMargin, 6 * 1.4, 1e-9)
        compare(grid.rightMargin, 10)
        compare(grid.clip, true)
        compare(grid.boundsBehavior, Flickable.StopAtBounds)
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", true)
        fuzzyCompare(grid.cellHeight, 234 * 1.4, 1e-9)
        compare(view.stripHeight, 220)
        AppActions.SetStoreConfigRequest("channelStore", {}, "hideReceiverPanel", false)
        fuzzyCompare(grid.cellHeight, 374 * 1.4, 1e-9)
        compare(findChild(view, "mainGridBackground").color, Qt.color(Style.colors.applicationBackground))
    }

    // Strips keep their layout and are scaled about their top-left corner; the first is on top.
    function test_strips() {
        addChannel("a")
        addChannel("b")
        addChannel("c")
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(grid, "count", 3)
        for (let k = 0; k < 3; ++k) {
            const strip = grid.itemAtIndex(k)
            compare(strip.width, 94)
            compare(strip.scale, 1.4)
            compare(strip.transformOrigin, Item.TopLeft)
            compare(strip.orvoComboBoxPopupFollowScale, true)
            compare(strip.z, 3 - k)
        }
        setScale(1.6)
        compare(grid.itemAtIndex(0).scale, 1.6)
        fuzzyCompare(grid.cellWidth, 113 * 1.6, 1e-9)
    }

    // The grid's first strips are built at once. After them the grid takes its channels at once:
    // each cell shows a card in its strip's place and builds the strip over the next frames,
    // showing it once it is whole. A cell whose channel goes while its strip is being built
    // leaves nothing behind.
    function test_cellsBuildTheirStrips() {
        const a = addChannel("a")
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        compare(grid.count, 1)
        const first = grid.itemAtIndex(0)
        verify(first.strip !== null)
        compare(first.strip.channelId, a)
        compare(findChild(first, "channelCellPlaceholder").visible, false)
        tryCompare(view, "stripsBuiltAsynchronously", true)

        const b = addChannel("b")
        const c = addChannel("c")
        grid.forceLayout()
        compare(grid.count, 3)
        const cells = [grid.itemAtIndex(0), grid.itemAtIndex(1)]
        compare(cells.map(function (cell) { return cell.channelId }), [c, b])
        for (const cell of cells) {
            verify(cell.visible)
            compare(cell.strip, null)
            const placeholder = findChild(cell, "channelCellPlaceholder")
            verify(placeholder.visible)
            compare(placeholder.width, 94)
            compare(placeholder.height, 344)
            compare(findChild(cell, "channelStripLoader").visible, false)
        }
        tryVerify(function () { return cells[0].strip !== null && cells[1].strip !== null }, 5000,
                  "both strips complete")
        for (const cell of cells) {
            compare(cell.strip.channelId, cell.channelId)
            compare(cell.strip.channelLiveData.deviceAttributes.name.value, cell === cells[0] ? "c" : "b")
            verify(cell.strip.visible)
            compare(findChild(cell, "channelCellPlaceholder").visible, false)
            compare(cell.height, cell.strip.height)
            compare(cell.strip.width, 94)
            // The panels hold their widgets once the strip shows.
            verify(findChild(cell.strip, "txPanel").widget !== null)
            verify(findChild(cell.strip, "rxPanel").widget !== null)
        }

        // A new channel's cell, which goes again before its strip is whole.
        const d = addChannel("d")
        grid.forceLayout()
        const fresh = grid.itemAtIndex(0)
        compare(fresh.channelId, d)
        compare(fresh.strip, null)
        AppActions.RemoveChannelFromInventory(d)
        tryCompare(grid, "count", 3)
        wait(100)
        compare(stripIds(grid), [c, b, a])
        verify(grid.itemAtIndex(0).strip !== null)
    }

    // A cell whose channel goes hands its shown strip to the demolition while the cell is still in
    // the window: the strip waits there shown but transparent, and is destroyed soon after.
    function test_removedStripWaitsTransparent() {
        const a = addChannel("a")
        const b = addChannel("b")
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(grid, "count", 2)
        tryVerify(function () { return grid.itemAtIndex(0).strip !== null && grid.itemAtIndex(1).strip !== null },
                  5000, "both strips complete")
        const demolition = view.stripDemolition
        compare(demolition.opacity, 0)
        const seen = []
        function record() {
            if (demolition.count === 0)
                return
            const holder = demolition.holders[demolition.count - 1]
            seen.push({ channelId: holder.channelId, inDemolition: holder.parent === demolition,
                        visible: holder.visible })
        }
        demolition.countChanged.connect(record)
        AppActions.RemoveChannelFromInventory(b)
        tryVerify(function () { return seen.length === 1 && demolition.count === 0 }, 5000,
                  "the strip handed over and destroyed")
        demolition.countChanged.disconnect(record)
        compare(seen[0].channelId, b)
        verify(seen[0].inDemolition)
        verify(seen[0].visible)
        compare(stripIds(grid), [a])
    }

    // At a scene switch the cells of the new scene start their strips only once the strips of the
    // cells that went are destroyed, so that the two grids' strips are never alive together; every
    // new cell then ends with its strip.
    function test_stripsWaitForTheDemolition() {
        AppActions.AddSceneToInventory({ name: "Front" })
        AppActions.AddSceneToInventory({ name: "Back" })
        const front = ChannelStore.FindScene("name", "Front")
        const back = ChannelStore.FindScene("name", "Back")
        for (let i = 0; i < 6; ++i) {
            addChannel("f" + i, [front])
            addChannel("b" + i, [back])
        }
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", front)
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(grid, "count", 6)
        function allBuilt() {
            for (let k = 0; k < grid.count; ++k) {
                const cell = grid.itemAtIndex(k)
                if (!cell || cell.strip === null)
                    return false
            }
            return true
        }
        tryVerify(allBuilt, 10000, "the first scene's strips are complete")
        tryCompare(view, "stripsBuiltAsynchronously", true)
        const demolition = view.stripDemolition
        const seen = { demolished: 0, builtWhileDemolishing: 0, builds: 0 }
        function check() {
            seen.demolished = Math.max(seen.demolished, demolition.count)
            if (view.stripBuildsPending > 0) {
                ++seen.builds
                if (demolition.count > 0)
                    ++seen.builtWhileDemolishing
            }
        }
        demolition.countChanged.connect(check)
        view.stripBuildsPendingChanged.connect(check)
        const before = stripIds(grid)
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", back)
        tryVerify(function () {
            return grid.count === 6 && stripIds(grid).every(id => !before.includes(id)) && allBuilt()
                    && demolition.count === 0
        }, 10000, "the second scene's strips are complete, the first scene's destroyed")
        demolition.countChanged.disconnect(check)
        view.stripBuildsPendingChanged.disconnect(check)
        compare(demolition.count, 0)
        verify(seen.demolished > 0, "the first scene's strips went to the demolition")
        verify(seen.builds > 0, "the second scene's strips were built asynchronously")
        compare(seen.builtWhileDemolishing, 0)
        for (let n = 0; n < 6; ++n)
            verify(grid.itemAtIndex(n).channelId !== "" && grid.itemAtIndex(n).strip.channelId === grid.itemAtIndex(n).channelId)
    }

    // Newest first unless a sorter says otherwise; only the active scene's channels.
    function test_orderAndScene() {
        AppActions.AddSceneToInventory({ name: "Band" })
        const sceneId = ChannelStore.FindScene("name", "Band")
        verify(sceneId !== "")
        const a = addChannel("a", [sceneId])
        const b = addChannel("b")
        const c = addChannel("c", [sceneId])
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(grid, "count", 3)
        compare(stripIds(grid), [c, b, a])
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", sceneId)
        tryCompare(grid, "count", 2)
        compare(stripIds(grid), [c, a])
        const sorter = ChannelStore.SorterInventory.get(0).modelUuid
        AppActions.SorterConfigSetRequest(sorter, "roleName", "name")
        AppActions.SorterConfigSetRequest(sorter, "enabled", true)
        tryVerify(function () { return grid.itemAtIndex(0) && grid.itemAtIndex(0).channelId === a })
        compare(stripIds(grid), [a, c])
        AppActions.SorterConfigSetRequest(sorter, "enabled", false)
        AppActions.SorterConfigSetRequest(sorter, "roleName", "-")
    }

    // All Channels after a scene only adds rows, which move the scene's cells on: whether the view
    // lets a moved cell go or keeps it, at the top or scrolled down, every cell in view ends with its
    // strip, and the scene's channels come back in their order.
    function test_allChannelsAfterAScene_data() {
        return [ { tag: "at the top", scrolled: false }, { tag: "scrolled down", scrolled: true } ]
    }
    function test_allChannelsAfterAScene(data) {
        setScale(1.0)
        AppActions.AddSceneToInventory({ name: "Band" })
        const sceneId = ChannelStore.FindScene("name", "Band")
        for (let i = 0; i < 18; ++i)
            addChannel("s" + (i < 10 ? "0" : "") + i, [sceneId])
        for (let j = 0; j < 30; ++j)
            addChannel("o" + (j < 10 ? "0" : "") + j)
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", sceneId)
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(grid, "count", 18)
        function shownComplete() {
            let shown = 0
            for (let k = 0; k < grid.count; ++k) {
                const cell = grid.itemAtIndex(k)
                if (!cell || !cell.visible)
                    continue
                if (cell.strip === null)
                    return false
                ++shown
            }
            return shown > 0
        }
        tryVerify(shownComplete, 10000, "the scene's cells in view hold their strips")
        tryVerify(function () { return grid.itemAtIndex(17) !== null })
        const inScene = stripIds(grid)
        if (data.scrolled) {
            grid.positionViewAtEnd()
            tryVerify(shownComplete, 10000, "the scene's last cells hold their strips")
        }
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", Scenes.allChannelsUuid)
        tryCompare(grid, "count", 48)
        tryVerify(shownComplete, 10000, "every cell in view holds its strip")
        wait(50)
        verify(shownComplete(), "and keeps it")
        tryCompare(view.stripDemolition, "count", 0, 5000)
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", sceneId)
        tryCompare(grid, "count", 18)
        tryVerify(shownComplete, 10000, "the scene's cells hold their strips again")
        grid.positionViewAtBeginning()
        tryVerify(function () { return grid.itemAtIndex(0) !== null && grid.itemAtIndex(17) !== null })
        compare(stripIds(grid), inScene)
        tryVerify(shownComplete, 10000, "the first cells hold their strips")
    }

    // Strips that the view keeps ready below (or above) the visible rows are not shown, so that they
    // take no part in drawing; a row partly in view is shown; scrolling brings them in and out.
    function test_stripsOutsideTheViewAreHidden() {
        setScale(1.0)
        for (let i = 0; i < 18; ++i)
            addChannel("c" + (i < 10 ? "0" : "") + i)
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(grid, "count", 18)
        // Six strips a row of 374 pixels: row 0 whole, row 1 partly in the 694 pixels, row 2
        // made (within the view's cache, some of it as the view finds time) but out of view.
        compare(Math.floor((grid.width - grid.rightMargin) / grid.cellWidth), 6)
        tryVerify(function () { return grid.itemAtIndex(17) !== null })
        for (let k = 0; k < 18; ++k)
            compare(grid.itemAtIndex(k).visible, k < 12, "strip " + k)
        grid.positionViewAtEnd()
        tryVerify(function () { return grid.itemAtIndex(17) !== null && grid.itemAtIndex(17).visible })
        for (let m = 12; m < 18; ++m)
            verify(grid.itemAtIndex(m).visible, "strip " + m + " after scrolling")
        const first = grid.itemAtIndex(0)
        verify(first === null || !first.visible, "the first row out of view after scrolling")
        // Back up until only the foot of the first row is in view: its strips show again, though a
        // hidden strip lays out none of its items (its height then is that of an empty card).
        grid.contentY = grid.originY + 200
        tryVerify(function () { return grid.itemAtIndex(0) !== null && grid.itemAtIndex(0).visible }, 5000,
                  "the first row, its foot in view")
        for (let n = 0; n < 6; ++n)
            tryVerify(function () { return grid.itemAtIndex(n).visible }, 1000, "strip " + n + " with its foot in view")
        grid.positionViewAtBeginning()
        tryVerify(function () { return grid.itemAtIndex(0) !== null && grid.itemAtIndex(0).visible })
        compare(grid.itemAtIndex(17).visible, false)

        // A strip whose name is being edited stays shown, with its focus, while it is scrolled
        // out of view (within the view's cache); its neighbour leaves.
        const strip = grid.itemAtIndex(0)
        tryVerify(function () { return strip.strip !== null }, 5000, "the first cell's strip is complete")
        const editor = findChild(strip, "stripNameEditor")
        function editing() {
            for (let item = testCase.Window.activeFocusItem; item; item = item.parent) {
                if (item === editor)
                    return true
            }
            return false
        }
        editor.state = "editable"
        tryVerify(editing, 5000, "the name editor has the focus")
        grid.contentY = grid.cellHeight + 100
        tryCompare(grid.itemAtIndex(1), "visible", false)
        verify(grid.itemAtIndex(0) === strip)
        verify(strip.visible)
        verify(editing(), "the name editor keeps the focus")
        compare(editor.state, "editable")
        testCase.forceActiveFocus()
        tryCompare(strip, "visible", false)
    }

    // The cells in view build their strips first; the cells the view keeps ready out of view
    // build theirs after them, one at a time, and every cell ends with its strip.
    function test_stripsInViewFirst() {
        setScale(1.0)
        addChannel("c00")
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(view, "stripsBuiltAsynchronously", true)
        const seen = { shown: 0, hidden: 0, mixed: 0 }
        function check() {
            let shown = 0
            let hidden = 0
            for (let k = 0; k < grid.count; ++k) {
                const cell = grid.itemAtIndex(k)
                if (!cell || !cell.stripHolder || cell.stripHolder.status !== Loader.Loading)
                    continue
                if (cell.visible)
                    ++shown
                else
                    ++hidden
            }
            seen.shown = Math.max(seen.shown, shown)
            seen.hidden = Math.max(seen.hidden, hidden)
            if (shown > 0 && hidden > 0)
                ++seen.mixed
        }
        view.stripBuildsPendingChanged.connect(check)
        for (let i = 1; i < 18; ++i)
            addChannel("c" + (i < 10 ? "0" : "") + i)
        tryCompare(grid, "count", 18)
        function allBuilt() {
            for (let k = 0; k < 18; ++k) {
                const cell = grid.itemAtIndex(k)
                if (!cell || cell.strip === null)
                    return false
            }
            return true
        }
        tryVerify(allBuilt, 10000, "every cell holds its strip")
        view.stripBuildsPendingChanged.disconnect(check)
        compare(view.stripBuildsPending, 0)
        verify(seen.shown > 1, "the cells in view build together")
        compare(seen.hidden, 1)
        compare(seen.mixed, 0)
        for (let m = 0; m < 18; ++m)
            compare(grid.itemAtIndex(m).visible, m < 12, "strip " + m)
    }

    function test_emptyGrid() {
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(grid, "count", 0)
        compare(findChild(view, "mainGridScrollBar").visible, false)
        for (let i = 0; i < 12; ++i)
            addChannel("many-" + i)
        tryVerify(function () { return grid.contentHeight > grid.height })
        compare(findChild(view, "mainGridScrollBar").visible, true)
        compare(findChild(view, "mainGridScrollBar").width, 10)
    }

    function test_zoomToast_data() {
        return [
            { tag: "160", factor: 1.6, text: "Zoom: 160%" },
            { tag: "20", factor: 0.2, text: "Zoom: 20%" },
            { tag: "180", factor: 1.8, text: "Zoom: 180%" }
        ]
    }

    // Nothing when the grid starts; one message per change of the factor.
    function test_zoomToast(data) {
        const view = createTemporaryObject(gridComponent, testCase)
        compare(fakeRoot.toasts, [])
        setScale(data.factor)
        compare(fakeRoot.toasts, [data.text])
        // The percentage is printed with six significant digits at most.
        compare(view.zoomText(1.7999999999999998), "Zoom: 180%")
    }

    // One monitor window, retargeted by the next strip's request.
    function test_rssiMonitor() {
        verify(StoreRows.setTransmitter("grid-tx-1", { id: "grid-tx-1" }))
        verify(StoreRows.setTransmitter("grid-tx-2", { id: "grid-tx-2" }))
        const first = addChannel("first")
        const second = addChannel("second")
        verify(StoreRows.setRow(ChannelStore.channelInventory, first, { txUuid: "grid-tx-1" }))
        verify(StoreRows.setRow(ChannelStore.channelInventory, second, { txUuid: "grid-tx-2" }))
        const view = createTemporaryObject(gridComponent, testCase)
        const grid = findChild(view, "mainGrid")
        tryCompare(grid, "count", 2)
        const strips = {}
        for (let i = 0; i < grid.count; ++i) {
            const cell = grid.itemAtIndex(i)
            tryVerify(function () { return cell.strip !== null }, 5000, "cell " + i + " holds its strip")
            strips[cell.channelId] = cell.strip
        }
        strips[first].txLiveData.loadRssiMonitorWindow()
        const window = fakeRoot.windows.zeltRssiMonitor.window
        verify(window)
        compare(window.txId, "grid-tx-1")
        strips[second].txLiveData.loadRssiMonitorWindow()
        compare(fakeRoot.windows.zeltRssiMonitor.window, window)
        compare(window.txId, "grid-tx-2")
        compare(fakeRoot.shows, 2)
    }

    // A window table that cannot make the window leaves nothing to retarget.
    function test_rssiMonitorNotCreated() {
        const view = createTemporaryObject(gridComponent, testCase)
        const entry = fakeRoot.windows.zeltRssiMonitor
        const failing = Qt.createQmlObject("import QtQml; QtObject { property var window: null; "
                                           + "function show() {} }", testCase)
        verify(failing)
        view.rootWindow = { windows: { windowKey: "window", zeltRssiMonitor: failing },
                            showWindow: function (e) {}, showToastMessage: function (m) {} }
        view.showZeltRssiMonitorWindow("x")
        compare(failing.window, null)
        failing.destroy()
        compare(entry.window, null)
    }
}
