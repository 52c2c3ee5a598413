import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Sonavik

// Picks a channel group from the group list (number, colour square and name); no typing. It writes
// nothing itself: choosing another group emits `groupRequested` ("None" requests 0), choosing the
// shown group emits nothing. The shown name follows renames through the group's live data.
OrvoComboBox {
    id: box

    property int groupNumber: 0
    property UiModelLiveData liveData: UiModelLiveData {
        vault: GroupStore.groupLiveDataVault
        uuid: {
            const id = Groups.getIdFromGroupNumber(box.groupNumber)
            return Utils.isValueValid(id) ? id : ""
        }
    }

    signal groupRequested(int requestedGroup)

    editable: false
    delayedModel: Groups.model
    valueRole: Groups.numberKey
    textRole: Groups.idKey
    displayText: Groups.createDisplayText(groupNumber,
                                          liveData && liveData.deviceAttributes
                                          ? Attributes.getValue(liveData.deviceAttributes[Groups.nameKey]) : undefined)

    function getGroupAtIndex(index) {
        return index >= 0 ? index : 0
    }

    onActivated: function(index) {
        if (index === -1)
            return
        const group = getGroupAtIndex(index)
        if (group === groupNumber)
            return
        groupRequested(group)
    }

    onPopupAboutToShow: {
        box.currentIndex = box.groupNumber >= 0 && box.groupNumber < box.count ? box.groupNumber : -1
    }

    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index
        readonly property var number: Attributes.getValue(model[Groups.numberKey])
        readonly property var color: Attributes.getValue(model[Groups.colorKey])

        objectName: "groupComboItem" + index
        width: box.width
        height: box.height
        highlighted: ListView.isCurrentItem
        clip: true
        padding: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        background: Item {}

        contentItem: Item {}

        Rectangle {
            objectName: "rowBackground"
            anchors.fill: parent
            radius: 4
            color: row.highlighted ? Style.colors.secondaryBackgroundColor : "transparent"

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Style.smallMargin
                anchors.rightMargin: Style.smallMargin
                spacing: Style.smallMargin

                Rectangle {
                    objectName: "groupRowSquare"
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredHeight: row.height - 4
                    Layout.preferredWidth: row.height - 4
                    radius: 1
                    color: Utils.isValueValid(row.color) ? row.color : Style.colors.groupColorDefault

                    Text {
                        objectName: "groupRowNumber"
                        anchors.centerIn: parent
                        text: Utils.isValueValid(row.number) ? String(row.number) : ""
                        textFormat: Text.PlainText
                        color: Style.colors.white
                        font: box.font
                    }
                }

                Text {
                    objectName: "groupRowText"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: Groups.createDisplayText(row.number, Attributes.getValue(row.model[Groups.nameKey]))
                    textFormat: Text.PlainText
                    font: box.font
                    color: Style.colors.white
                    elide: Text.ElideRight
                }
            }
        }
    }
}
