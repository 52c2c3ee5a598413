import QtQuick
import QtTest
import SortFilterProxyModel 0.2
import SortFilterProxyModel.Test 1.0

// Expression filters, any-of groups and regular-expression filters.
TestCase {
    id: testCase
    name: "Filters"

    function values(proxy, role) {
        var result = []
        for (var i = 0; i < proxy.count; ++i)
            result.push(proxy.get(i, role))
        return result
    }

    function attribute(value) {
        return { "value": value, "attributeType": 2 }
    }

    QtObject {
        id: store
        property string activeScene: "allChannels"
        function isChannelInScene(scenes) {
            return scenes !== undefined && scenes.indexOf(activeScene) >= 0
        }
    }

    MapListModel {
        id: channels
        roles: ["modelUuid", "name", "txId", "scenes"]
    }

    SortFilterProxyModel {
        id: sceneProxy
        sourceModel: channels
        filters: ExpressionFilter {
            id: sceneFilter
            property string key: "scenes"
            enabled: store.activeScene !== "allChannels"
            expression: store.isChannelInScene(model[key])
        }
    }

    SortFilterProxyModel {
        id: listProxy
        sourceModel: channels
        delayed: true
        filters: ListValueFilter {
            id: listFilter
            roleName: "scenes"
            enabled: store.activeScene !== "allChannels"
            value: store.activeScene
        }
    }

    QtObject {
        id: counter
        property var log: []
        function record(row) {
            log.push(row)
            return true
        }
    }

    SortFilterProxyModel {
        id: countingProxy
        filters: ExpressionFilter {
            expression: counter.record(index) && store.activeScene !== ""
        }
    }

    SortFilterProxyModel {
        id: failingProxy
        filters: ExpressionFilter {
            id: failingFilter
            enabled: false
            expression: model.missing.value === 1
        }
    }

    SortFilterProxyModel {
        id: indexProxy
        sourceModel: channels
        filters: ExpressionFilter {
            id: indexFilter
            property int minimum: 1
            expression: index >= minimum && modelUuid !== "c"
        }
    }

    SortFilterProxyModel {
        id: searchProxy
        sourceModel: channels
        delayed: true
        filters: AnyOf {
            id: searchGroup
            RegExpFilter { id: nameSearch; roleName: "name"; subKey: "value"; pattern: testCase.searchString; caseSensitivity: Qt.CaseInsensitive }
            RegExpFilter { id: txSearch; roleName: "txId"; subKey: "value"; pattern: testCase.searchString; caseSensitivity: Qt.CaseInsensitive }
        }
    }

    property string searchString: ""

    function init() {
        store.activeScene = "allChannels"
        searchString = ""
        nameSearch.enabled = true
        txSearch.enabled = true
        indexFilter.minimum = 1
        channels.clear()
        channels.append({ "modelUuid": "a", "name": attribute("Lead Vox"), "txId": attribute("1001"), "scenes": ["s1"] })
        channels.append({ "modelUuid": "b", "name": attribute("Guitar"), "txId": attribute("2002"), "scenes": ["s1", "s2"] })
        channels.append({ "modelUuid": "c", "name": attribute("Keys"), "txId": attribute("3003"), "scenes": [] })
        channels.append({ "modelUuid": "d", "name": attribute("Bass"), "txId": attribute("4004") })
        wait(0)
    }

    function test_expressionFilterOffShowsEveryRow() {
        compare(sceneFilter.enabled, false)
        compare(sceneProxy.count, 4)
    }

    function test_expressionFilterFollowsTheScene() {
        store.activeScene = "s1"
        compare(values(sceneProxy, "modelUuid"), ["a", "b"])
        // The expression read the active scene, so changing it filters again on the next pass.
        // The last row has no scenes and never reads the active scene: the rows are watched
        // together, not only the last one evaluated.
        store.activeScene = "s2"
        wait(0)
        compare(values(sceneProxy, "modelUuid"), ["b"])
        store.activeScene = "s3"
        store.activeScene = "s1"
        store.activeScene = "s3"
        wait(0)
        compare(sceneProxy.count, 0)
        store.activeScene = "allChannels"
        compare(sceneProxy.count, 4)
    }

    function test_expressionFilterSeesItsOwnPropertiesAndTheRowIndex() {
        compare(values(indexProxy, "modelUuid"), ["b", "d"])
        indexFilter.minimum = 3
        wait(0)
        compare(values(indexProxy, "modelUuid"), ["d"])
        indexFilter.minimum = 0
        wait(0)
        compare(values(indexProxy, "modelUuid"), ["a", "b", "d"])
    }

    function test_expressionFilterFollowsRowData() {
        store.activeScene = "s2"
        compare(values(sceneProxy, "modelUuid"), ["b"])
        channels.setValue(0, "scenes", ["s2"])
        compare(values(sceneProxy, "modelUuid"), ["a", "b"])
    }

    function test_oneRefilterForManyWatchedRows() {
        countingProxy.sourceModel = channels
        compare(counter.log.length, 4)
        // Every row's evaluation read the active scene; two changes still give one pass.
        store.activeScene = "s2"
        store.activeScene = "none"
        wait(0)
        wait(0)
        compare(counter.log.length, 8)
        countingProxy.sourceModel = null
    }

    function test_failingExpressionKeepsNoRow() {
        failingFilter.enabled = true
        ignoreWarning(/ExpressionFilter: .*TypeError.*/)
        failingProxy.sourceModel = channels
        compare(failingProxy.count, 0)
        failingFilter.enabled = false
        compare(failingProxy.count, 4)
    }

    function test_newRowsAreWatchedToo() {
        store.activeScene = "s1"
        channels.append({ "modelUuid": "e", "scenes": ["s4"] })
        compare(values(sceneProxy, "modelUuid"), ["a", "b"])
        store.activeScene = "s4"
        wait(0)
        compare(values(sceneProxy, "modelUuid"), ["e"])
    }

    // The rows whose list holds the value, compared as texts; a row without the role, with an
    // empty list or with a text in it (no list) is not kept; off, every row shows. Each step is
    // one change of the scene, applied on the next pass.
    function test_listValueFilter_data() {
        return [
            { tag: "off", scene: "allChannels", rows: ["a", "b", "c", "d", "e", "f"] },
            { tag: "one scene", scene: "s1", rows: ["a", "b", "e"] },
            { tag: "another", scene: "s2", rows: ["b"] },
            { tag: "a number as text", scene: "7", rows: ["e"] },
            { tag: "none", scene: "s9", rows: [] },
            { tag: "a text is no list", scene: "s3", rows: [] }
        ]
    }

    function test_listValueFilter(data) {
        channels.append({ "modelUuid": "e", "scenes": ["s1", 7] })
        channels.append({ "modelUuid": "f", "scenes": "s3" })
        wait(0)
        store.activeScene = "s2"
        wait(0)
        store.activeScene = data.scene
        compare(values(listProxy, "modelUuid"), ["b"], "applied on the next pass")
        wait(0)
        compare(values(listProxy, "modelUuid"), data.rows)
    }

    // A row whose list changes is filtered again; an unset value keeps every row.
    function test_listValueFilterFollowsRowData() {
        store.activeScene = "s2"
        wait(0)
        compare(values(listProxy, "modelUuid"), ["b"])
        channels.setValue(0, "scenes", ["s2"])
        compare(values(listProxy, "modelUuid"), ["a", "b"])
        channels.setValue(1, "scenes", [])
        compare(values(listProxy, "modelUuid"), ["a"])
        listFilter.value = undefined
        wait(0)
        compare(listProxy.count, 4)
    }

    function test_anyOfKeepsRowsMatchingOneFilter() {
        searchString = "o"
        wait(0)
        compare(values(searchProxy, "modelUuid"), ["a"])
        searchString = "00"
        wait(0)
        compare(values(searchProxy, "modelUuid"), ["a", "b", "c", "d"])
        searchString = "^(guitar|3003)$"
        wait(0)
        compare(values(searchProxy, "modelUuid"), ["b", "c"])
    }

    function test_anyOfSkipsDisabledFilters() {
        searchString = "3003"
        wait(0)
        compare(values(searchProxy, "modelUuid"), ["c"])
        txSearch.enabled = false
        wait(0)
        compare(searchProxy.count, 0)
        nameSearch.enabled = false
        wait(0)
        // No filter left in the group: it keeps every row.
        compare(searchProxy.count, 4)
    }

    function test_emptyPatternKeepsEveryRow() {
        compare(searchProxy.count, 4)
    }

    function test_invalidPatternKeepsNoRow() {
        searchString = "(gu"
        wait(0)
        compare(searchProxy.count, 0)
        searchString = "(gu)"
        wait(0)
        compare(values(searchProxy, "modelUuid"), ["b"])
    }

    function test_patternIsCaseInsensitive() {
        searchString = "BASS"
        wait(0)
        compare(values(searchProxy, "modelUuid"), ["d"])
        nameSearch.caseSensitivity = Qt.CaseSensitive
        wait(0)
        compare(searchProxy.count, 0)
        nameSearch.caseSensitivity = Qt.CaseInsensitive
    }

    function test_helpers() {
        compare(indexProxy.mapToSource(0), 1)
        compare(indexProxy.mapFromSource(1), 0)
        compare(indexProxy.mapFromSource(2), -1)
        compare(indexProxy.mapToSource(7), -1)
        compare(indexProxy.roleForName("txId") >= 0, true)
        compare(indexProxy.roleForName("none"), -1)
        compare(indexProxy.get(0).modelUuid, "b")
        compare(indexProxy.get(0, "name").value, "Guitar")
    }
}
