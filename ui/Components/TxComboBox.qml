import QtQuick
import QtQuick.Controls
import OrvoStyle
import OrvoShared
import Sonavik

// Names a channel's transmitter: lists the connected transmitters (each with an identify button
// and a status dot) and takes a transmitter id typed by hand, for a transmitter that is not
// connected yet. It writes nothing itself: it emits `itemSelected` (an entry was clicked) and
// `accepted` (Return while typing), and its host calls `validateItem`, which writes the text as
// the channel's transmitter id. A Rezize transmitter is named by its name, every other by its id.
OrvoComboBox {
    id: box

    // The transmitter now assigned to the channel (identify button, current row of the list).
    property TxLiveData liveData: null

    horizontalAlignment: Text.AlignHCenter
    editable: activeFocus
    border.width: activeFocus ? 1 : 0
    placeHolderText: qsTr("TX S/N")
    font.family: Style.headingFont
    font.pixelSize: 8
    font.bold: false
    delayedModel: Transmitters.model

    commandButton.objectName: "txIdentifyButton"
    commandButton.text: Style.icons.lightbulbO
    commandButton.font.family: Style.iconFont
    commandButton.font.pixelSize: 8
    commandButton.color: Style.colors.offLEDColor
    commandButton.hoverColor: Style.colors.highlightColor
    commandButton.toolTip: qsTr("Identify me (flash Status LED)")
    commandButton.visible: liveData !== null && !Transmitters.isRezizeFromLiveData(liveData)
    commandButton.enabled: Transmitters.isIdentifyMeEnabled(liveData)

    function validateItem(channelId, inputText) {
        if (Transmitters.validateInputText(channelId, inputText) )
            box.endEditing()
    }

    Connections {
        target: box.commandButton
        function onClicked() {
            Transmitters.identifyMe(box.liveData)
        }
    }

    // The parent takes the active focus (the box itself first gives it up, should the parent be a
    // focus scope that would hand it straight back).
    function endEditing() {
        box.focus = false
        if (box.parent)
            box.parent.forceActiveFocus()
    }

    // Runs after the base has loaded the list model.
    onPopupAboutToShow: {
        if (box.liveData !== null && box.liveData.deviceAttributes)
            box.currentIndex = box.indexOfValue(box.liveData.deviceAttributes.dataVaultId)
    }

    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index
        readonly property string displayText: {
            const text = Transmitters.getDisplayText(model)
            return Utils.isValueValid(text) ? String(text) : ""
        }

        objectName: "txComboItem" + index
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

        onClicked: {
            box.popup.close()
            box.itemSelected(row.displayText)
        }

        contentItem: Item {}

        Rectangle {
            objectName: "rowBackground"
            anchors.fill: parent
            radius: 4
            color: row.highlighted ? Style.colors.secondaryBackgroundColor : "transparent"

            OrvoIconButton {
                id: rowIdentify
                objectName: "txRowIdentifyButton"
                anchors.left: parent.left
                anchors.leftMargin: Style.smallMargin
                anchors.verticalCenter: parent.verticalCenter
                // Hidden for a Rezize transmitter, keeping its place.
                opacity: Transmitters.isRezizeFromAttributes(row.model) ? 0 : 1
                visible: true
                enabled: opacity > 0 && Transmitters.isIdentifyMeEnabled(row.model)
                text: Style.icons.lightbulbO
                font.family: Style.iconFont
                font.pixelSize: 8
                color: Style.colors.offLEDColor
                hoverColor: Style.colors.highlightColor
                onClicked: Transmitters.identifyMe(row.model)
            }

            Text {
                objectName: "txRowText"
                anchors.left: rowIdentify.right
                anchors.right: statusColumn.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: row.displayText
                textFormat: Text.PlainText
                font: box.font
                color: Style.colors.white
                elide: box.elide
            }

            Item {
                id: statusColumn
                width: box.indicator ? box.indicator.width : 0
                height: parent.height
                anchors.right: parent.right
                anchors.rightMargin: 5

                Text {
                    id: statusDot
                    objectName: "txRowStatusDot"
                    anchors.centerIn: parent
                    text: Style.icons.circle
                    font.family: Style.iconFont
                    font.pixelSize: 6
                    color: Transmitters.getStatusColor(row.model)

                    ToolTip.visible: statusHover.containsMouse
                    ToolTip.text: Transmitters.getStatusText(row.model)
                    ToolTip.delay: Style.tooltip.delay
                    ToolTip.timeout: Style.tooltip.timeout

                    MouseArea {
                        id: statusHover
                        objectName: "txRowStatusHover"
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.NoButton
                    }
                }
            }
        }
    }
}
