import QtQuick

// The order in which the sort headers of one list were switched on: each header shows its
// group's place here as its rank. Groups (a header's array of sorters) are told apart by identity.
QtObject {
    id: tracker

    property var sorters: []

    function addSorters(group) {
        if (!group || sorters.indexOf(group) >= 0)
            return
        sorters.push(group)
        sortersChanged()
    }

    function removeSorters(group) {
        const at = sorters.indexOf(group)
        if (at < 0)
            return
        sorters.splice(at, 1)
        sortersChanged()
    }

    function indexOfSorters(group) {
        return sorters.indexOf(group)
    }

    // Empties the list without announcing it: the headers learn of it from the proxy, whose
    // clearing turns them inactive.
    function clearSorters() {
        sorters.splice(0, sorters.length)
    }
}
