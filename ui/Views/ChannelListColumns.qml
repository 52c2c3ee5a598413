import QtQml

// The column geometry of the channel list, shared by its header row, its rows and its entry row:
// every width an integer (fractions truncated), the cells `rowSpacing` apart.
QtObject {
    property int rowWidth: 0
    property int headerButtonsWidth: 140
    readonly property string placeholderText: "-"
    readonly property int rowSpacing: 5
    readonly property int slotNoWidth: Math.floor(rowWidth * 0.15)
    readonly property int nameWidth: Math.floor(rowWidth * 0.15)
    readonly property int txSnWidth: Math.floor(Math.max(rowWidth * 0.1, 125))
    readonly property int rxIdChWidth: Math.floor(Math.max(rowWidth * 0.1, 125))
    readonly property int frequencyWidth: 140
    readonly property int groupWidth: 140
    readonly property int notificationWidth: 90
    readonly property int columnsWidth: slotNoWidth + nameWidth + txSnWidth + rxIdChWidth + frequencyWidth + groupWidth
    readonly property int blankSpaceWidth: rowWidth - (columnsWidth + notificationWidth)
    readonly property int headerBlankSpaceWidth: rowWidth - (columnsWidth + headerButtonsWidth)
    readonly property string slotNoHeader: "Slot"
    readonly property string nameHeader: "Name"
    readonly property string txSnHeader: "TX S/N"
    readonly property string rxIdChHeader: "RX ID:CH"
    readonly property string frequencyHeader: "Frequency"
    readonly property string groupHeader: "Group"
}
