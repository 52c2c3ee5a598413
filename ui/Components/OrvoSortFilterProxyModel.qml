import QtQuick
import SortFilterProxyModel

// The sorting and filtering proxy of every list, with a two-tier sorter list: the sorters that
// the user switched on, most significant first, ahead of default sorters that always decide last.
// `canSort` is false from the start of a change of the sorters until the event-loop pass after it,
// by which time the delayed proxy has sorted again; the sort headers wait for it.
SortFilterProxyModel {
    id: proxy

    component Bookkeeping: QtObject {
        // The sorter list, most significant first; the defaults at its end.
        property var sorters: []
        property var defaultSorters: []
        property bool sortingInProgress: false
    }

    // No change of the sorters is in progress.
    readonly property bool canSort: !internal.sortingInProgress
    // Bookkeeping of the component itself.
    readonly property Bookkeeping internal: Bookkeeping {}

    delayed: true
    sorters: internal.sorters

    function setDefaultSorters(sorters) {
        beginChange()
        const list = internal.sorters
        let changed = false
        const defaults = internal.defaultSorters
        if (defaults.length > 0) {
            for (let i = 0; i < defaults.length; ++i) {
                const at = list.indexOf(defaults[i])
                if (at >= 0)
                    list.splice(at, 1)
            }
            changed = true
        }
        const given = toArray(sorters)
        for (let j = 0; j < given.length; ++j) {
            if (list.indexOf(given[j]) < 0) {
                list.push(given[j])
                changed = true
            }
        }
        internal.defaultSorters = given
        if (changed)
            internal.sortersChanged()
        endChange()
    }

    function addSorters(sorters) {
        beginChange()
        const list = internal.sorters
        const defaultCount = internal.defaultSorters.length
        if (list.length < defaultCount) {
            console.warn("Proxymodel sorter length < Proxymodel default sorter length!")
            endChange()
            return
        }
        const given = toArray(sorters)
        let changed = false
        for (let i = 0; i < given.length; ++i) {
            if (list.indexOf(given[i]) >= 0)
                continue
            if (defaultCount > 0)
                list.splice(list.length - defaultCount, 0, given[i])
            else
                list.push(given[i])
            changed = true
        }
        if (changed)
            internal.sortersChanged()
        endChange()
    }

    function removeSorters(sorters) {
        beginChange()
        const list = internal.sorters
        const given = toArray(sorters)
        let changed = false
        for (let i = 0; i < given.length; ++i) {
            const at = list.indexOf(given[i])
            if (at >= 0) {
                list.splice(at, 1)
                changed = true
            }
        }
        if (changed)
            internal.sortersChanged()
        endChange()
    }

    // Every sorter given is in the list (true for none).
    function includesSorters(sorters) {
        const list = internal.sorters
        const given = toArray(sorters)
        for (let i = 0; i < given.length; ++i) {
            if (list.indexOf(given[i]) < 0)
                return false
        }
        return true
    }

    // Removes every sorter ahead of the defaults.
    function clearSorters() {
        beginChange()
        const list = internal.sorters
        list.splice(0, Math.max(0, list.length - internal.defaultSorters.length))
        internal.sortersChanged()
        endChange()
    }

    // Around a change made to the sorters themselves (role, direction, enabled state).
    function externalSortStart() {
        beginChange()
    }

    function externalSortEnd() {
        endChange()
    }

    function beginChange() {
        internal.sortingInProgress = true
    }

    // Queued behind the delayed proxy's own re-sort, which the change has queued already.
    function endChange() {
        // Read first, then called: qmllint of Qt 6.4 refuses a call of the QJSValue property.
        const callLater = Qt.callLater
        callLater(proxy.finishChange)
    }

    function finishChange() {
        internal.sortingInProgress = false
    }

    // A list of sorters, or one sorter alone.
    function toArray(sorters) {
        if (!sorters)
            return []
        if (sorters.length === undefined)
            return [sorters]
        const result = []
        for (let i = 0; i < sorters.length; ++i)
            result.push(sorters[i])
        return result
    }
}
