import QtQuick

// The PA power levels that a Zelt transmitter offers, as list entries { value, mode }: entry i is
// level i + 1 (the mode the transmitter's "paPowerSelected" takes), its value the output power in
// milliwatts. The list is rebuilt when `count` changes and patched entry by entry when only a
// level changes; at most five entries.
QtObject {
    id: levels

    property int count: 0
    property int level1: 1
    property int level2: 2
    property int level3: 3
    property int level4: 4
    property int level5: 5
    property ListModel model: ListModel {}

    readonly property int levelsMax: 5

    function levelOf(mode) {
        switch (mode) {
        case 1: return level1
        case 2: return level2
        case 3: return level3
        case 4: return level4
        case 5: return level5
        }
        return undefined
    }

    function createListElement(mode) {
        const value = levelOf(mode)
        if (value === undefined)
            return undefined
        return { value: value, mode: mode }
    }

    function getValue(mode) {
        if (mode === undefined || mode === null)
            return undefined
        for (let i = 0; i < model.count; ++i) {
            const entry = model.get(i)
            if (entry.mode === mode)
                return entry.value
        }
        return undefined
    }

    function rebuildModel() {
        model.clear()
        if (count === undefined || count === null)
            return
        for (let mode = 1; mode <= levelsMax; ++mode) {
            if (count > mode - 1 && levelOf(mode) !== undefined)
                model.append(createListElement(mode))
        }
    }

    function patchLevel(mode) {
        if (model.count > mode - 1)
            model.set(mode - 1, createListElement(mode))
    }

    onCountChanged: rebuildModel()
    onLevel1Changed: patchLevel(1)
    onLevel2Changed: patchLevel(2)
    onLevel3Changed: patchLevel(3)
    onLevel4Changed: patchLevel(4)
    onLevel5Changed: patchLevel(5)
}
