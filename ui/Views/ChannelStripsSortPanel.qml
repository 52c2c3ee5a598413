import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Components
import OrvoShared
import OrvoStyle
import Sonavik

// The popup in which the user arranges the channel grid: one row per sorter of the channel store
// (the first decides first), each with a sort role and a direction, and "Clear Sort". A row is
// switched off by choosing "No Role" and on by choosing a role; the panel never adds, removes or
// reorders sorters and keeps no state of its own: it shows the store's rows and sends sorter
// config actions. Every group of actions is bracketed by the grid proxy's externalSortStart and
// externalSortEnd, so that its canSort is false while the grid sorts again; meanwhile the arrows
// are inert and the wait cursor shows.
Popup {
    id: root
    objectName: "channelStripsSortPanel"

    property OrvoSortFilterProxyModel proxyModel: Channels.channelGridProxyModel

    readonly property alias page: page
    readonly property alias sorterList: sorterList

    // Sends the actions that `send` makes, bracketed for the grid proxy.
    function sendSortActions(send) {
        proxyModel.externalSortStart()
        send()
        proxyModel.externalSortEnd()
    }

    function clearSort() {
        sendSortActions(function () {
            AppActions.SorterConfigSetRequestAll(Channels.sortEnabledKey, false)
            AppActions.SorterConfigSetRequestAll(Channels.sortOrderKey, Qt.AscendingOrder)
            AppActions.SorterConfigSetRequestAll(Channels.sortRoleKey, Channels.noRoleValue)
        })
    }

    // The index of a role name in the role table, -1 when the table has none.
    function roleIndexOf(roleName) {
        const roles = Channels.sortRoles
        for (let i = 0; i < roles.length; ++i) {
            if (roles[i].value === roleName)
                return i
        }
        return -1
    }

    // The role table as a list model, for the role lists' text and value roles.
    readonly property ListModel sortRoleModel: ListModel {
        Component.onCompleted: {
            for (const role of Channels.sortRoles)
                append({ text: role.text, value: role.value })
        }
    }

    width: 430
    height: 116 + sorterList.view.contentHeight + page.footerHeight
    padding: 3
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        objectName: "channelStripsSortPanelBackground"
        radius: 10
        color: Style.colors.secondaryBackgroundColor
    }

    // The children fill the popup's content item.
    SearchablePage {
        id: page
        objectName: "channelStripsSortPage"
        anchors.fill: parent
        title: qsTr("Arrange Channels")
        searchBoxVisible: false
        footerSideMargins: Style.mediumMargin

        footerControls: OrvoButton {
            objectName: "clearSortButton"
            y: 5
            width: 100
            height: page.controlsHeight
            raised: true
            text: qsTr("Clear Sort")
            onClicked: root.clearSort()
        }

        StoreListView {
            id: sorterList
            objectName: "sorterList"
            anchors.fill: parent
            model: ChannelStore.SorterInventory
            filterable: false
            headerHeight: 0
            spacing: 10

            delegate: Item {
                id: row

                required property var model
                required property int index

                readonly property string roleId: model[Channels.idKey]
                readonly property string sortRoleKey: Channels.sortRoleKey
                readonly property string sortOrderKey: Channels.sortOrderKey
                readonly property string sortEnabledKey: Channels.sortEnabledKey
                readonly property string sortRole: {
                    const value = Attributes.getValue(model[sortRoleKey])
                    return Utils.isValueValid(value) ? String(value) : Channels.noRoleValue
                }
                readonly property int sortOrder: {
                    const value = Attributes.getValue(model[sortOrderKey])
                    return Utils.isValueValid(value) ? Number(value) : Qt.AscendingOrder
                }
                readonly property bool sortEnabled: {
                    const value = Attributes.getValue(model[sortEnabledKey])
                    return Utils.isValueValid(value) ? value === true : true
                }
                readonly property alias comboBox: comboBox

                function toggleSortOrder() {
                    if (!root.proxyModel.canSort || !sortEnabled)
                        return
                    const order = sortOrder === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder
                    root.sendSortActions(function () {
                        AppActions.SorterConfigSetRequest(roleId, sortOrderKey, order)
                    })
                }

                objectName: "sorterRow" + index
                width: sorterList.availableDelegateWidth
                height: sorterList.delegateHeight

                Rectangle {
                    anchors.fill: parent
                    radius: sorterList.delegateCornerRadius
                    color: Style.colors.tertiaryBackgroundColor
                }

                RowLayout {
                    id: rowLayout

                    // The width the three items share: the row's inner width less the spacing.
                    readonly property real share: width - 2 * spacing

                    anchors.fill: parent
                    anchors.leftMargin: sorterList.listMargins.left
                    anchors.rightMargin: sorterList.listMargins.right
                    spacing: 5

                    Text {
                        objectName: "sorterLabel"
                        Layout.preferredWidth: rowLayout.share * 0.32
                        Layout.minimumWidth: Layout.preferredWidth
                        Layout.alignment: Qt.AlignVCenter
                        leftPadding: 5
                        text: row.index === 0 ? qsTr("First sort by:") : qsTr("Then by:")
                        textFormat: Text.PlainText
                        font.family: Style.paragraphFont
                        font.pixelSize: 18
                        font.bold: false
                        color: Style.colors.textColor
                        elide: Text.ElideRight
                    }

                    OrvoComboBox {
                        id: comboBox
                        objectName: "comboBox"

                        function getSortRoleIndex() {
                            if (!row.sortEnabled)
                                return Channels.noRoleIndex
                            return root.roleIndexOf(row.sortRole)
                        }

                        function getDisplayText() {
                            const index = getSortRoleIndex()
                            return index !== -1 ? Channels.sortRoles[index].text : "-"
                        }

                        function updateBackend(index) {
                            if (index < 0 || index >= Channels.sortRoles.length)
                                return
                            if (row.sortEnabled && index === root.roleIndexOf(row.sortRole))
                                return
                            const roleName = Channels.sortRoles[index].value
                            if (index === Channels.noRoleIndex) {
                                root.sendSortActions(function () {
                                    AppActions.SorterConfigSetRequest(row.roleId, row.sortEnabledKey, false)
                                    AppActions.SorterConfigSetRequest(row.roleId, row.sortOrderKey, Qt.AscendingOrder)
                                    AppActions.SorterConfigSetRequest(row.roleId, row.sortRoleKey, roleName)
                                })
                                return
                            }
                            const wasEnabled = row.sortEnabled
                            root.sendSortActions(function () {
                                AppActions.SorterConfigSetRequest(row.roleId, row.sortRoleKey, roleName)
                                if (!wasEnabled)
                                    AppActions.SorterConfigSetRequest(row.roleId, row.sortEnabledKey, true)
                            })
                        }

                        Layout.preferredWidth: rowLayout.share * 0.58
                        Layout.minimumWidth: Layout.preferredWidth
                        Layout.preferredHeight: row.height - Style.largeMargin
                        Layout.alignment: Qt.AlignVCenter
                        font.family: Style.paragraphFont
                        font.pixelSize: 15
                        font.bold: false
                        delayedModel: root.sortRoleModel
                        textRole: "text"
                        valueRole: "value"

                        // A choice made while the list is open is taken when it closes.
                        onActivated: function (index) {
                            if (!popup.visible)
                                updateBackend(index)
                        }

                        onPopupAboutToShow: {
                            comboBox.currentIndex = comboBox.getSortRoleIndex()
                        }
                        onPopupAboutToHide: {
                            const callLater = Qt.callLater
                            callLater(function () { comboBox.updateBackend(comboBox.currentIndex) })
                        }

                        Component.onCompleted: displayText = Qt.binding(getDisplayText)
                    }

                    MouseArea {
                        id: sortOrderArrows
                        objectName: "sortOrderArrows"
                        Layout.preferredWidth: rowLayout.share * 0.1
                        Layout.minimumWidth: Layout.preferredWidth
                        Layout.fillHeight: true
                        enabled: root.proxyModel.canSort
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.toggleSortOrder()

                        Text {
                            objectName: "sortAscendingArrow"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.verticalCenter
                            anchors.bottomMargin: 1.5
                            text: Style.icons.triangleUp
                            textFormat: Text.PlainText
                            font.family: Style.orvoIconFont
                            font.pixelSize: 10
                            color: row.sortEnabled && row.sortOrder === Qt.AscendingOrder ? Style.orvoLightBlue
                                                                                          : Style.orvoDarkBlue
                        }
                        Text {
                            objectName: "sortDescendingArrow"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.top: parent.verticalCenter
                            anchors.topMargin: 1.5
                            text: Style.icons.triangleDown
                            textFormat: Text.PlainText
                            font.family: Style.orvoIconFont
                            font.pixelSize: 10
                            color: row.sortEnabled && row.sortOrder === Qt.DescendingOrder ? Style.orvoLightBlue
                                                                                           : Style.orvoDarkBlue
                        }
                    }
                }
            }
        }
    }

    // Only the cursor: the wait cursor while the grid sorts again.
    MouseArea {
        objectName: "sortCursorArea"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: root.proxyModel.canSort ? Qt.ArrowCursor : Qt.WaitCursor
    }
}
