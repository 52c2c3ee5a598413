import QtQuick
import QtQuick.Controls
import SortFilterProxyModel
import OrvoStyle
import OrvoShared as Shared
import Components
import Sonavik

// The channel inventory as an editable table: one row per channel (slot, name, transmitter id,
// receiver channel, frequency, group, remove button), a search over six columns, header sorts over
// a default descending slot order, import and export of the inventories, and an entry row at the
// foot that creates one channel, or one per transmitter id of a typed range.
//
// The window changes nothing locally: every edit is an action, and the table follows the store.
// Device requests of a row go first and its channel request last, because the channel request can
// re-sort the table and replace the row that sent it.
OrvoWindow {
    id: window
    objectName: "channelListWindow"

    settingsCategory: "ChannelList"
    title: "Show Configuration"
    minimumWidth: Math.max(1250, page.minimumWidth)
    minimumHeight: 330

    readonly property int nameMaximumLength: {
        const value = Shared.Attributes.getValue(Stores.channel.attributes[Stores.channel.nameMaximumLengthKey])
        return Utils.isValueValid(value) ? value : 15
    }
    readonly property int nColumnCount: 7
    readonly property QtObject properties: QtObject {
        readonly property string delegateTextColor: Style.colors.textColor
    }

    // Exposed for the tests and the screenshots.
    readonly property alias page: page
    readonly property alias listView: listView

    // The decimal number of a slot text, or NaN when it is not a whole number of at least 1.
    function slotNumberOf(text) {
        const trimmed = String(text).trim()
        if (!/^[0-9]+$/.test(trimmed))
            return NaN
        const number = Number(trimmed)
        return number >= 1 ? number : NaN
    }

    SearchablePage {
        id: page
        objectName: "channelListPage"
        anchors.fill: parent
        title: "Show Configuration"
        headerFont: Qt.font({ family: Style.headingFont, pixelSize: 20, bold: true })

        readonly property ChannelListColumns columns: ChannelListColumns {
            rowWidth: listView.availableDelegateWidth
            headerButtonsWidth: headerButtons.width
        }

        headerControls: Row {
            spacing: 10
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            OrvoButton {
                objectName: "importButton"
                width: 100
                height: 30
                raised: true
                text: "Import"
                onClicked: AppActions.ImportInventory("", [Stores.channel.channelInventoryKey, Stores.frequency.frequencyInventoryKey])
            }
            OrvoButton {
                objectName: "exportButton"
                width: 100
                height: 30
                raised: true
                text: "Export"
                onClicked: AppActions.ExportInventory("", [Stores.channel.channelInventoryKey, Stores.frequency.frequencyInventoryKey])
            }
        }

        footerControls: OrvoButton {
            objectName: "closeButton"
            anchors.right: parent ? parent.right : undefined
            width: 100
            height: 30
            raised: true
            text: "Close"
            onClicked: window.close()
        }

        StoreListView {
            id: listView
            objectName: "channelListView"
            anchors.fill: parent
            model: ChannelStore.channelInventory
            delayed: true

            RoleSorter {
                id: defaultSorter
                roleName: Channels.slotIndexKey
                subKey: Shared.Attributes.valueSubKey
                sortOrder: Qt.DescendingOrder
            }
            Component.onCompleted: setDefaultSorters([defaultSorter])

            filters: AnyOf {
                RegExpFilter { roleName: Channels.slotIndexKey; subKey: "value"; pattern: page.searchString; caseSensitivity: Qt.CaseInsensitive }
                RegExpFilter { roleName: Channels.nameKey; subKey: "value"; pattern: page.searchString; caseSensitivity: Qt.CaseInsensitive }
                RegExpFilter { roleName: Channels.txIdKey; subKey: "value"; pattern: page.searchString; caseSensitivity: Qt.CaseInsensitive }
                RegExpFilter { roleName: Channels.rxIdKey; subKey: "value"; pattern: page.searchString; caseSensitivity: Qt.CaseInsensitive }
                RegExpFilter { roleName: Channels.freqKey; subKey: "value"; pattern: page.searchString; caseSensitivity: Qt.CaseInsensitive }
                RegExpFilter { roleName: Channels.groupKey; subKey: "value"; pattern: page.searchString; caseSensitivity: Qt.CaseInsensitive }
            }

            // Header row.
            Row {
                objectName: "headerRow"
                x: listView.listMargins.left
                height: parent ? parent.height : 50
                spacing: page.columns.rowSpacing

                OrvoRoleSortHeader {
                    objectName: "slotHeader"
                    width: page.columns.slotNoWidth
                    height: parent.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Channels.slotIndexKey
                    header.text: page.columns.slotNoHeader
                }
                OrvoStringSortHeader {
                    objectName: "nameHeader"
                    width: page.columns.nameWidth
                    height: parent.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Channels.nameKey
                    header.text: page.columns.nameHeader
                }
                OrvoStringSortHeader {
                    objectName: "txHeader"
                    width: page.columns.txSnWidth
                    height: parent.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Channels.txIdKey
                    header.text: page.columns.txSnHeader
                }
                OrvoSortHeader {
                    id: rxHeader
                    objectName: "rxHeader"
                    width: page.columns.rxIdChWidth
                    height: parent.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    header.text: page.columns.rxIdChHeader
                    sorters: [rxIdSorter, rxChannelSorter]
                    StringSorter { id: rxIdSorter; roleName: Channels.rxIdKey; subKey: "value"; numericMode: true; sortOrder: rxHeader.sortOrder }
                    RoleSorter { id: rxChannelSorter; roleName: Channels.rxChannelNumberKey; subKey: "value"; sortOrder: rxHeader.sortOrder }
                }
                OrvoRoleSortHeader {
                    objectName: "frequencyHeader"
                    width: page.columns.frequencyWidth
                    height: parent.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Channels.freqKey
                    header.text: page.columns.frequencyHeader
                }
                OrvoRoleSortHeader {
                    objectName: "groupHeader"
                    width: page.columns.groupWidth
                    height: parent.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Channels.groupKey
                    header.text: page.columns.groupHeader
                }
                Item {
                    width: Math.max(0, page.columns.headerBlankSpaceWidth - window.nColumnCount * page.columns.rowSpacing - 2 * Style.mediumMargin)
                    height: 1
                }
                Row {
                    id: headerButtons
                    spacing: 10
                    anchors.verticalCenter: parent.verticalCenter
                    OrvoButton {
                        objectName: "clearSortButton"
                        width: 100
                        height: 30
                        raised: true
                        text: "Clear Sort"
                        toolTip: "Clear channels inventory sort"
                        onClicked: {
                            listView.proxyModel.clearSorters()
                            listView.sortOrderTracker.clearSorters()
                        }
                    }
                    OrvoButton {
                        objectName: "removeAllButton"
                        height: 30
                        raised: true
                        buttonType: Style.buttonTypes.circularBg
                        text: Style.icons.trashAlt
                        font.family: Style.iconFont
                        font.pixelSize: 14
                        toolTip: "Remove all channels from inventory"
                        onClicked: AppActions.ClearChannelInventory()
                    }
                }
            }

            delegate: ChannelListRow {
                columns: page.columns
                table: listView
                nameMaximumLength: window.nameMaximumLength
                textColor: window.properties.delegateTextColor
                nColumnCount: window.nColumnCount
            }

            footer: ChannelListEntryRow {
                columns: page.columns
                table: listView
                nameMaximumLength: window.nameMaximumLength
                nColumnCount: window.nColumnCount
            }
        }
    }
}
