pragma Singleton
import QtQuick

// The keys of a transmitter note of the note store and the id of its note inventory.
QtObject {
    readonly property string idKey: Stores.modelIdKey
    readonly property string textKey: "text"
    readonly property string pinnedKey: "pinned"
    readonly property string lastUpdateKey: "lastUpdate"
    readonly property string txInventoryIdKey: "transmiterNoteInventory"
}
