import QtQuick
import QtQuick.Controls
import OrvoStyle
import Sonavik

// Names a channel's receiver channel: lists the active receiver channels as "receiver:channel"
// (each with an identify button) and takes such a text typed by hand. It writes nothing itself:
// it emits `itemSelected` and `accepted`, and its host calls `validateItem`, which writes the
// receiver id and then the channel number of the channel; a text that does not split into exactly
// two parts at ":" is refused and stays for correction.
OrvoComboBox {
    id: box

    // The receiver channel now assigned to the channel.
    property RxChannelLiveData liveData: null

    horizontalAlignment: Text.AlignHCenter
    editable: activeFocus
    border.width: activeFocus ? 1 : 0
    placeHolderText: qsTr("RX ID:CH")
    font.family: Style.headingFont
    font.pixelSize: 8
    font.bold: false
    delayedModel: ReceiverChannels.model

    commandButton.objectName: "rxIdentifyButton"
    commandButton.text: Style.icons.lightbulbO
    commandButton.font.family: Style.iconFont
    commandButton.font.pixelSize: 8
    commandButton.color: Style.colors.offLEDColor
    commandButton.hoverColor: Style.colors.highlightColor
    commandButton.toolTip: qsTr("Identify me (flash front pannel LEDs)")
    commandButton.visible: liveData !== null
    commandButton.enabled: ReceiverChannels.isIdentifyMeEnabled(liveData)

    function validateItem(channelId, inputText) {
        if (ReceiverChannels.validateInputText(channelId, inputText) )
            box.endEditing()
    }

    Connections {
        target: box.commandButton
        function onClicked() {
            ReceiverChannels.identifyMe(box.liveData)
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
        readonly property string displayText: ReceiverChannels.getDisplayText(row.model)

        objectName: "rxComboItem" + index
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
                objectName: "rxRowIdentifyButton"
                anchors.left: parent.left
                anchors.leftMargin: Style.smallMargin
                anchors.verticalCenter: parent.verticalCenter
                enabled: ReceiverChannels.isIdentifyMeEnabled(row.model)
                text: Style.icons.lightbulbO
                font.family: Style.iconFont
                font.pixelSize: 8
                color: Style.colors.offLEDColor
                hoverColor: Style.colors.highlightColor
                onClicked: ReceiverChannels.identifyMe(row.model)
            }

            Text {
                objectName: "rxRowText"
                anchors.left: rowIdentify.right
                anchors.right: parent.right
                anchors.rightMargin: 5 + (box.indicator ? box.indicator.width : 0)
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
        }
    }
}
