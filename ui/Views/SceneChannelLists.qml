import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import SortFilterProxyModel
import OrvoStyle
import OrvoShared as Shared
import Components
import Sonavik

// The two lists of the scene window: every channel of the inventory with a box telling whether
// it belongs to the scene (the header box acts on all of them, hidden ones included), and the
// channel groups, each with a button that adds the group's channels to the scene.
Item {
    id: lists

    property string sceneId: ""
    property string searchString: ""
    property font headerFont: Qt.font({ family: Style.headingFont, pixelSize: 20, bold: true })

    readonly property alias channelListView: channelListView
    readonly property alias groupListView: groupListView
    readonly property alias selectAllBox: selectAllBox

    readonly property var channelListProperties: QtObject {
        readonly property int rowHeight: channelListView.delegateHeight
        readonly property int rowWidth: channelListView.availableDelegateWidth
        readonly property int selectColumnWidth: rowHeight + Style.largeMargin
        readonly property int groupColorColumnWidth: rowHeight
        readonly property int variableRowWidth: rowWidth - (selectColumnWidth + groupColorColumnWidth)
        readonly property int slotColumnWidthMax: 200
        readonly property int serialNumberColumnWidthMax: 200
        readonly property int groupColumnWidthMax: 400
        readonly property int slotColumnWidth: Math.min(Math.floor(0.2 * variableRowWidth), slotColumnWidthMax)
        readonly property int serialNumberColumnWidth: Math.min(Math.floor(0.2 * variableRowWidth), serialNumberColumnWidthMax)
        readonly property int groupColumnWidth: Math.min(Math.floor(0.2 * variableRowWidth), groupColumnWidthMax)
        readonly property int nameColumnWidth: variableRowWidth - slotColumnWidth - serialNumberColumnWidth - groupColumnWidth
        readonly property int headerHeight: rowHeight
    }
    readonly property var groupListProperties: QtObject {
        readonly property real listViewWidthFactor: 0.3
        readonly property int rowHeight: 40
    }

    readonly property int groupListWidth: Math.floor(width * groupListProperties.listViewWidthFactor)

    // The combined state of the row boxes that the list has created.
    readonly property int selectState: {
        const boxes = selectGroup.buttons
        let checked = 0
        for (let i = 0; i < boxes.length; ++i) {
            if (boxes[i].checked)
                ++checked
        }
        if (boxes.length === 0 || checked === 0)
            return Qt.Unchecked
        return checked === boxes.length ? Qt.Checked : Qt.PartiallyChecked
    }

    function onSelectAllReleased() {
        if (selectState === Qt.Checked)
            AppActions.RemoveSceneChannels([], sceneId)
        else
            AppActions.AddSceneChannels([], sceneId)
    }

    function addGroup(number) {
        if (!Utils.isValueValid(number))
            return
        const ids = ChannelStore.FindChannels(Channels.groupKey, number)
        if (ids.length > 0)
            AppActions.AddSceneChannels(ids, sceneId)
    }

    ButtonGroup {
        id: selectGroup
        exclusive: false
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            spacing: 0
            Text {
                Layout.fillWidth: true
                leftPadding: Style.largeMargin
                text: "Select Channels"
                font: lists.headerFont
                color: Style.colors.foregroundColor
                verticalAlignment: Text.AlignVCenter
            }
            Text {
                Layout.preferredWidth: Math.floor(lists.width * lists.groupListProperties.listViewWidthFactor)
                leftPadding: 10
                text: "Add by Group"
                font: lists.headerFont
                color: Style.colors.foregroundColor
                verticalAlignment: Text.AlignVCenter
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            StoreListView {
                id: channelListView
                objectName: "sceneChannelListView"
                anchors.left: parent.left
                anchors.right: groupListView.left
                height: parent.height
                model: ChannelStore.channelInventory
                delayed: true
                headerHeight: lists.channelListProperties.headerHeight

                RoleSorter {
                    id: defaultSorter
                    roleName: Channels.slotIndexKey
                    subKey: Shared.Attributes.valueSubKey
                    enabled: true
                    sortOrder: Qt.AscendingOrder
                }
                Component.onCompleted: setDefaultSorters([defaultSorter])

                filters: AnyOf {
                    RegExpFilter { roleName: Channels.slotIndexKey; subKey: "value"; pattern: lists.searchString; caseSensitivity: Qt.CaseInsensitive }
                    RegExpFilter { roleName: Channels.nameKey; subKey: "value"; pattern: lists.searchString; caseSensitivity: Qt.CaseInsensitive }
                    RegExpFilter { roleName: Channels.txIdKey; subKey: "value"; pattern: lists.searchString; caseSensitivity: Qt.CaseInsensitive }
                    RegExpFilter { roleName: Channels.freqKey; subKey: "value"; pattern: lists.searchString; caseSensitivity: Qt.CaseInsensitive }
                    RegExpFilter { roleName: Channels.groupKey; subKey: "value"; pattern: lists.searchString; caseSensitivity: Qt.CaseInsensitive }
                }

                Row {
                    x: channelListView.listMargins.left
                    height: parent ? parent.height : 40
                    Item {
                        width: lists.channelListProperties.selectColumnWidth
                        height: parent.height
                        OrvoCheckBox {
                            id: selectAllBox
                            objectName: "selectAllBox"
                            anchors.centerIn: parent
                            width: lists.channelListProperties.headerHeight - 10
                            height: width
                            text: ""
                            checkable: false
                            tristate: true
                            checkState: lists.selectState
                            onReleased: lists.onSelectAllReleased()
                        }
                    }
                    OrvoRoleSortHeader {
                        id: slotHead
                        objectName: "slotHead"
                        width: lists.channelListProperties.slotColumnWidth
                        height: parent.height
                        proxyModel: channelListView.proxyModel
                        sortOrderTracker: channelListView.sortOrderTracker
                        roleName: Channels.slotIndexKey
                        header.text: "Slot"
                    }
                    OrvoStringSortHeader {
                        id: nameHead
                        objectName: "nameHead"
                        width: lists.channelListProperties.nameColumnWidth
                        height: parent.height
                        proxyModel: channelListView.proxyModel
                        sortOrderTracker: channelListView.sortOrderTracker
                        roleName: Channels.nameKey
                        header.text: "Name"
                    }
                    OrvoStringSortHeader {
                        id: txIdHead
                        objectName: "txIdHead"
                        width: lists.channelListProperties.serialNumberColumnWidth
                        height: parent.height
                        proxyModel: channelListView.proxyModel
                        sortOrderTracker: channelListView.sortOrderTracker
                        roleName: Channels.txIdKey
                        header.text: "TX S/N"
                    }
                    OrvoRoleSortHeader {
                        id: groupHead
                        objectName: "groupHead"
                        width: lists.channelListProperties.groupColumnWidth
                        height: parent.height
                        proxyModel: channelListView.proxyModel
                        sortOrderTracker: channelListView.sortOrderTracker
                        roleName: Channels.groupKey
                        header.text: "Group"
                    }
                    Item {
                        width: lists.channelListProperties.groupColorColumnWidth
                        height: parent.height
                        OrvoButton {
                            id: clearSortButton
                            objectName: "clearSortButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 100
                            height: 30
                            raised: true
                            text: "Clear Sort"
                            toolTip: "Clear channels list sort"
                            onClicked: {
                                channelListView.proxyModel.clearSorters()
                                channelListView.sortOrderTracker.clearSorters()
                            }
                        }
                    }
                }

                delegate: Rectangle {
                    id: channelListDelegate
                    required property var model
                    required property int index

                    readonly property string channelId: model[Channels.idKey]
                    readonly property bool isInScene: {
                        const scenes = model[Channels.scenesKey]
                        return Utils.isValueValid(scenes) && Array.from(scenes).indexOf(lists.sceneId) >= 0
                    }
                    readonly property var groupValue: Shared.Attributes.getValue(model[Channels.groupKey])
                    readonly property UiModelLiveData groupLiveData: UiModelLiveData {
                        vault: GroupStore.groupLiveDataVault
                        uuid: Utils.textOf(Groups.getIdFromGroupNumber(channelListDelegate.groupValue))
                    }
                    readonly property var groupNumber: Shared.Attributes.getValue(groupLiveData.deviceAttributes[Groups.numberKey])
                    readonly property var groupName: Shared.Attributes.getValue(groupLiveData.deviceAttributes[Groups.nameKey])
                    readonly property var groupColor: Shared.Attributes.getValue(groupLiveData.deviceAttributes[Groups.colorKey])

                    objectName: "sceneChannelRow" + index
                    width: lists.channelListProperties.rowWidth
                    height: channelListView.delegateHeight
                    radius: channelListView.delegateCornerRadius
                    color: Style.colors.secondaryBackgroundColor

                    component CellText: Text {
                        height: parent ? parent.height : 0
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        color: Style.colors.textColor
                        font.family: Style.buttonFont
                        font.pixelSize: Style.listViewDelegateFontSize
                    }

                    Row {
                        height: parent.height
                        Item {
                            width: lists.channelListProperties.selectColumnWidth
                            height: parent.height
                            OrvoCheckBox {
                                objectName: "memberBox"
                                anchors.centerIn: parent
                                width: channelListView.delegateHeight - 10
                                height: width
                                text: ""
                                checkable: false
                                checked: channelListDelegate.isInScene
                                ButtonGroup.group: selectGroup
                                onReleased: {
                                    if (channelListDelegate.isInScene)
                                        AppActions.RemoveSceneChannels([channelListDelegate.channelId], lists.sceneId)
                                    else
                                        AppActions.AddSceneChannels([channelListDelegate.channelId], lists.sceneId)
                                }
                            }
                        }
                        CellText {
                            objectName: "slotText"
                            width: lists.channelListProperties.slotColumnWidth
                            text: Utils.textOf(Shared.Attributes.getValue(channelListDelegate.model[Channels.slotIndexKey]))
                        }
                        CellText {
                            objectName: "nameText"
                            width: lists.channelListProperties.nameColumnWidth
                            text: Utils.textOf(Shared.Attributes.getValue(channelListDelegate.model[Channels.nameKey]))
                        }
                        CellText {
                            objectName: "txIdText"
                            width: lists.channelListProperties.serialNumberColumnWidth
                            text: Utils.textOf(Shared.Attributes.getValue(channelListDelegate.model[Channels.txIdKey]))
                        }
                        CellText {
                            objectName: "groupText"
                            width: lists.channelListProperties.groupColumnWidth
                            text: Groups.createDisplayText(channelListDelegate.groupNumber, channelListDelegate.groupName)
                        }
                        Rectangle {
                            objectName: "groupColorCell"
                            width: lists.channelListProperties.groupColorColumnWidth
                            height: parent.height
                            radius: Style.gridElementRadius
                            color: Utils.isValueValid(channelListDelegate.groupColor) && channelListDelegate.groupColor !== ""
                                   ? channelListDelegate.groupColor : Style.colors.groupColorDefault
                            CellText {
                                objectName: "groupColorNumber"
                                anchors.centerIn: parent
                                text: Utils.textOf(channelListDelegate.groupNumber)
                            }
                        }
                    }
                }
            }

            StoreListView {
                id: groupListView
                objectName: "groupListView"
                anchors.right: parent.right
                width: lists.groupListWidth
                height: parent.height
                model: Groups.model
                filterable: false
                headerHeight: lists.groupListProperties.rowHeight

                Row {
                    x: groupListView.listMargins.left
                    height: parent ? parent.height : 40
                    Text {
                        width: lists.groupListProperties.rowHeight
                        height: parent.height
                        text: "#"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: lists.headerFont
                        color: Style.colors.textColor
                    }
                    Text {
                        height: parent.height
                        leftPadding: Style.largeMargin
                        text: "Group Name"
                        verticalAlignment: Text.AlignVCenter
                        font: lists.headerFont
                        color: Style.colors.textColor
                    }
                }

                delegate: Rectangle {
                    id: groupDelegate
                    required property var model
                    required property int index
                    readonly property var number: Shared.Attributes.getValue(model[Groups.numberKey])
                    readonly property var groupColor: Shared.Attributes.getValue(model[Groups.colorKey])
                    objectName: "groupRow" + index
                    width: groupListView.availableDelegateWidth
                    height: lists.groupListProperties.rowHeight
                    radius: 5
                    color: Style.colors.secondaryBackgroundColor

                    Rectangle {
                        id: groupNumberDelegate
                        objectName: "groupNumberDelegate"
                        width: lists.groupListProperties.rowHeight
                        height: parent.height
                        radius: Style.gridElementRadius
                        color: Utils.isValueValid(groupDelegate.groupColor) && groupDelegate.groupColor !== ""
                               ? groupDelegate.groupColor : Style.colors.groupColorDefault
                        Text {
                            anchors.centerIn: parent
                            text: Utils.textOf(groupDelegate.number)
                            textFormat: Text.PlainText
                            font.family: Style.buttonFont
                            font.pixelSize: 20
                            color: Style.colors.textColor
                        }
                    }
                    Text {
                        objectName: "groupNameText"
                        anchors.left: groupNumberDelegate.right
                        anchors.right: addButton.left
                        height: parent.height
                        leftPadding: Style.largeMargin
                        text: Groups.createDisplayText(groupDelegate.number, Shared.Attributes.getValue(groupDelegate.model[Groups.nameKey]))
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        font.family: Style.buttonFont
                        font.pixelSize: 20
                        color: Style.colors.textColor
                    }
                    Item {
                        id: addButton
                        anchors.right: parent.right
                        width: lists.groupListProperties.rowHeight
                        height: parent.height
                        OrvoIconButton {
                            objectName: "addButton"
                            anchors.centerIn: parent
                            width: 30
                            height: 30
                            text: Style.icons.plusSquare
                            font.family: Style.iconFont
                            font.pixelSize: 16
                            hoverColor: Style.colors.highlightColor
                            toolTip: "Add to Tab"
                            onClicked: lists.addGroup(groupDelegate.number)
                        }
                    }
                }
            }
        }
    }
}
