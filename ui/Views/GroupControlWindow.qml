import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The sixteen channel groups: number, colour and name (editable), and the power and audio
// commands broadcast to the Zelt transmitters of one group at a time. Basic mode shows ON and STBY;
// advanced mode adds LIVE, MUTE and the storage command behind a lock of this window's own.
OrvoWindow {
    id: root
    objectName: "groupControlWindow"

    readonly property bool fAdvancedGroupControl: Attributes.getValue(
                                                      Stores.application.attributes[Stores.application.advancedGroupControl]) === true
    property bool storageLock: true
    // The colour picker, for the tests (a popup is not an item child of the content).
    readonly property alias colorPickerForTests: colorPicker
    readonly property int rowWidth: listView.availableDelegateWidth
    property font headerFont: Qt.font({ family: Style.headingFont, pixelSize: 20, bold: false })
    readonly property alias properties: columns
    QtObject {
        id: columns
        readonly property color headerTextColor: Style.colors.textColor
        readonly property color delegateTextColor: Style.colors.textColor
        readonly property int groupColorColumnWidth: 40
        readonly property int dividerColumnWidth: 40
        readonly property int commandButtonColumnWidth: 100
        readonly property int groupNameColumnWidth: root.rowWidth - (groupColorColumnWidth + dividerColumnWidth
                                                                     + 2 * commandButtonColumnWidth)
                                                    - (root.fAdvancedGroupControl
                                                       ? 2 * dividerColumnWidth + 3 * commandButtonColumnWidth : 0)
    }

    title: qsTr("Group Commands")
    settingsCategory: "GroupCommand"
    defaultHeight: 480
    minimumWidth: Math.max(fAdvancedGroupControl ? 830 : 450, searchablePage.minimumWidth)
    minimumHeight: fAdvancedGroupControl ? 300 : 260

    Popup {
        id: colorPicker
        objectName: "colorPicker"
        property string groupId: ""
        readonly property int colorSwabWidth: 40
        readonly property int colorSwabHeight: 40
        modal: true
        padding: Style.smallMargin
        enter: Transition { NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 200 } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 200 } }
        background: Rectangle {
            implicitWidth: 10
            implicitHeight: 10
            color: Style.colors.backgroudColor
            radius: 5
            layer.enabled: Style.dropShadowEnabled
            layer.effect: DropShadow {
                verticalOffset: 3
                radius: 6
                samples: 13
                color: Style.colors.shadowColor
            }
        }

        function pick(colorText) {
            if (colorPicker.groupId !== "")
                AppActions.GroupConfigSetRequest(colorPicker.groupId, {}, Groups.colorKey,
                                                 colorText === "" ? undefined : colorText)
            colorPicker.close()
            colorPicker.groupId = ""
        }

        readonly property int cellSize: colorSwabWidth + 2 * Style.smallMargin
        GridView {
            objectName: "colorGrid"
            interactive: false
            cellWidth: colorPicker.cellSize
            cellHeight: colorPicker.colorSwabHeight + 2 * Style.smallMargin
            implicitWidth: cellWidth * 4
            implicitHeight: cellHeight * Math.ceil(count / 4)
            model: Style.colors.groupColors
            delegate: Item {
                id: swatchCell
                required property var model
                required property int index
                readonly property string colorText: model[Style.groupListColorKey]
                objectName: "swatch_" + index
                width: colorPicker.cellSize
                height: colorPicker.cellSize
                Rectangle {
                    readonly property int borderWidth: swatchArea.containsMouse ? 2 : 0
                    anchors.centerIn: parent
                    width: colorPicker.colorSwabWidth + 2 * borderWidth
                    height: colorPicker.colorSwabHeight + 2 * borderWidth
                    radius: Style.gridElementRadius
                    color: swatchCell.colorText === "" ? Style.colors.groupColorDefault : swatchCell.colorText
                    border.width: borderWidth
                    border.color: Style.colors.brandColor
                }
                MouseArea {
                    id: swatchArea
                    objectName: "swatchArea"
                    anchors.fill: parent
                    hoverEnabled: colorPicker.visible
                    onClicked: colorPicker.pick(swatchCell.colorText)
                }
            }
        }
    }

    SearchablePage {
        id: searchablePage
        objectName: "groupSearchablePage"
        anchors.fill: parent
        title: root.title
        searchBoxVisible: false

        StoreListView {
            id: listView
            objectName: "groupListView"
            anchors.fill: parent
            model: Groups.model
            filterable: false

            Row {
                width: root.rowWidth
                height: parent.height
                Text {
                    width: root.properties.groupColorColumnWidth
                    height: parent.height
                    text: "#"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: root.headerFont
                    color: root.properties.headerTextColor
                }
                Text {
                    width: root.properties.groupNameColumnWidth
                    height: parent.height
                    leftPadding: Style.mediumMargin
                    text: "Group Name"
                    verticalAlignment: Text.AlignVCenter
                    font: root.headerFont
                    color: root.properties.headerTextColor
                }
                Item { width: root.properties.dividerColumnWidth; height: 1 }
                Text {
                    width: 2 * root.properties.commandButtonColumnWidth
                    height: parent.height
                    text: "Transmitter RF"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: root.headerFont
                    color: root.properties.headerTextColor
                }
                Item { visible: root.fAdvancedGroupControl; width: root.properties.dividerColumnWidth; height: 1 }
                Text {
                    visible: root.fAdvancedGroupControl
                    width: 2 * root.properties.commandButtonColumnWidth
                    height: parent.height
                    text: "Audio"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: root.headerFont
                    color: root.properties.headerTextColor
                }
                Item { visible: root.fAdvancedGroupControl; width: root.properties.dividerColumnWidth; height: 1 }
                Item {
                    visible: root.fAdvancedGroupControl
                    width: root.properties.commandButtonColumnWidth
                    height: parent.height
                    // The padlock, drawn with the icon font's lock glyphs.
                    OrvoButton {
                        id: storageLockButton
                        objectName: "storageLockButton"
                        anchors.centerIn: parent
                        height: parent.height - 2 * Style.smallMargin
                        buttonType: Style.buttonTypes.circularBg
                        raised: true
                        text: root.storageLock ? Style.icons.lock : Style.icons.lockOpen
                        font.family: Style.iconFont
                        font.pixelSize: 16
                        toolTip: root.storageLock ? "Click to Enable Storage Group Commands"
                                                  : "Click to Lock Storage Group Commands"
                        onClicked: root.storageLock = !root.storageLock
                    }
                }
            }

            delegate: Rectangle {
                id: listDelegate
                objectName: "groupRow_" + groupId

                required property var model
                required property int index

                readonly property string groupId: String(listDelegate.model[Groups.idKey])
                readonly property var groupNumber: Attributes.getValue(listDelegate.model[Groups.numberKey])
                readonly property var groupName: Attributes.getValue(listDelegate.model[Groups.nameKey])
                readonly property var groupColor: Attributes.getValue(listDelegate.model[Groups.colorKey])
                readonly property var groupAddress: Devices.tx.getZeltGroupAddress(groupNumber)

                function openOnTop() {
                    const point = listDelegate.mapToItem(root.contentItem, 0, listDelegate.height / 2)
                    return point.y > root.contentItem.height / 2
                }
                function openColorPicker() {
                    const offset = openOnTop() ? -colorPicker.height : listDelegate.height
                    const point = listDelegate.mapToItem(colorPicker.parent, 0, offset)
                    colorPicker.x = point.x
                    colorPicker.y = point.y
                    colorPicker.groupId = listDelegate.groupId
                    colorPicker.open()
                }

                visible: groupId !== "0"
                width: root.rowWidth
                height: visible ? listView.delegateHeight : 0
                color: Style.colors.secondaryBackgroundColor
                radius: listView.delegateCornerRadius

                Row {
                    anchors.fill: parent

                    MouseArea {
                        id: colorArea
                        objectName: "colorCell"
                        width: root.properties.groupColorColumnWidth
                        height: parent.height
                        hoverEnabled: true
                        onClicked: listDelegate.openColorPicker()
                        Rectangle {
                            objectName: "colorSwatch"
                            anchors.centerIn: parent
                            width: colorArea.pressed ? parent.height - 4 : parent.width
                            height: colorArea.pressed ? parent.height - 4 : parent.height
                            radius: Style.gridElementRadius
                            color: Utils.isValueValid(listDelegate.groupColor) && listDelegate.groupColor !== ""
                                   ? listDelegate.groupColor : Style.colors.groupColorDefault
                            border.color: Style.colors.hoverColor
                            border.width: colorArea.containsMouse ? 2 : 0
                            layer.enabled: Style.dropShadowEnabled
                            layer.effect: DropShadow {
                                horizontalOffset: 3
                                radius: 6
                                samples: 13
                                color: Style.colors.shadowColor
                            }
                            Text {
                                anchors.centerIn: parent
                                text: Utils.isValueValid(listDelegate.groupNumber) ? String(listDelegate.groupNumber) : ""
                                textFormat: Text.PlainText
                                font.family: Style.buttonFont
                                font.pixelSize: Style.listViewDelegateFontSize
                                color: Style.colors.textColor
                            }
                        }
                    }
                    Item {
                        width: root.properties.groupNameColumnWidth
                        height: parent.height
                        EditableText {
                            id: nameDelegate
                            objectName: "nameDelegate"
                            anchors.fill: parent
                            anchors.leftMargin: Style.mediumMargin
                            isListComponent: false
                            bold: false
                            displayTextColor: root.properties.delegateTextColor
                            editTextColor: root.properties.delegateTextColor
                            placeHolderText: "Group Name"
                            displayText: Groups.createDisplayText(listDelegate.groupNumber, listDelegate.groupName)
                            editText: Utils.isValueValid(listDelegate.groupName) ? String(listDelegate.groupName) : ""
                            onAccepted: acceptedText => {
                                AppActions.GroupConfigSetRequest(listDelegate.groupId, {}, Groups.nameKey, acceptedText)
                                nameDelegate.requestState("selected")
                            }
                            onActiveFocusChanged: {
                                if (activeFocus)
                                    listView.currentIndex = listDelegate.index
                            }
                        }
                    }
                    VerticalDivider { dividerWidth: root.properties.dividerColumnWidth }
                    Repeater {
                        model: [
                            { key: Devices.tx.powerModeKey, value: Devices.tx.powerModes.on.mode, advanced: false,
                              border: Style.colors.brandColor, hover: Style.colors.highlightColor, divider: false },
                            { key: Devices.tx.powerModeKey, value: Devices.tx.powerModes.standby.mode, advanced: false,
                              border: Style.colors.foregroundColor, hover: Style.colors.hoverColor, divider: false },
                            { key: "", advanced: true, divider: true },
                            { key: Devices.tx.muteModeKey, value: Devices.tx.muteModes.live.mode, advanced: true,
                              border: Style.colors.greenLEDColor, hover: Style.colors.hoverColor, divider: false },
                            { key: Devices.tx.muteModeKey, value: Devices.tx.muteModes.mute.mode, advanced: true,
                              border: Style.colors.redLEDColor, hover: Style.colors.hoverColor, divider: false },
                            { key: "", advanced: true, divider: true },
                            { key: Devices.tx.powerModeKey, value: Devices.tx.powerModes.storage.mode, advanced: true,
                              border: Style.colors.componentDisabledColor, hover: Style.colors.hoverColor, divider: false,
                              storage: true }
                        ]
                        delegate: Item {
                            id: cell
                            required property var modelData
                            visible: !modelData.advanced || root.fAdvancedGroupControl
                            width: modelData.divider ? root.properties.dividerColumnWidth
                                                     : root.properties.commandButtonColumnWidth
                            height: listDelegate.height
                            VerticalDivider {
                                visible: cell.modelData.divider
                                dividerWidth: root.properties.dividerColumnWidth
                            }
                            ZeltBroadcastButton {
                                visible: !cell.modelData.divider
                                objectName: "command_" + (cell.modelData.key === Devices.tx.muteModeKey
                                                          ? Devices.tx.getMuteModeDisplay(cell.modelData.value)
                                                          : Devices.tx.getPowerModeDisplay(cell.modelData.value))
                                anchors.fill: parent
                                anchors.margins: Style.smallMargin
                                groupAddress: listDelegate.groupAddress
                                itemKey: cell.modelData.key
                                value: cell.modelData.value
                                commandButtonText: cell.modelData.divider ? "" : cell.modelData.key === Devices.tx.muteModeKey
                                                   ? Devices.tx.getMuteModeDisplay(cell.modelData.value)
                                                   : Devices.tx.getPowerModeDisplay(cell.modelData.value)
                                buttonBorderColor: cell.modelData.divider ? Style.colors.brandColor : cell.modelData.border
                                buttonHoverColor: cell.modelData.divider ? Style.colors.highlightColor : cell.modelData.hover
                                enabled: cell.modelData.storage !== true || (!!root && !root.storageLock)
                            }
                        }
                    }
                }
            }
        }

        footerControls: RowLayout {
            width: parent ? parent.width : 0
            height: searchablePage.controlsHeight
            OrvoButton {
                objectName: "modeButton"
                Layout.preferredWidth: 100
                Layout.fillHeight: true
                raised: true
                text: root.fAdvancedGroupControl ? "Basic" : "Advanced"
                toolTip: root.fAdvancedGroupControl ? "Click to Toggle to Basic" : "Click to Toggle to Advanced"
                onClicked: AppActions.ToggleAdvancedGroupControl()
            }
            Item { Layout.fillWidth: true }
            OrvoButton {
                objectName: "closeButton"
                Layout.preferredWidth: 100
                Layout.fillHeight: true
                raised: true
                text: qsTr("Close")
                onClicked: root.close()
            }
        }
    }
}
