import QtQuick
import OrvoStyle

// A title over a rounded list area showing one plain bar per entry of a model (the roles are
// not read). Sends nothing.
Item {
    id: panel

    property alias filterTitle: title.text
    property var filterListModel: ListModel {}

    implicitWidth: 100
    implicitHeight: 100

    Item {
        id: titleArea
        width: parent.width
        height: 40
        Text {
            id: title
            objectName: "filterTitle"
            anchors.centerIn: parent
            text: "Title"
            textFormat: Text.PlainText
            font.family: Style.headingFont
            font.pixelSize: 20
            font.bold: true
            color: Style.colors.textColor
        }
    }

    Rectangle {
        objectName: "filterListArea"
        anchors.top: titleArea.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Style.mediumMargin
        anchors.rightMargin: Style.mediumMargin
        anchors.bottomMargin: Style.mediumMargin
        radius: 15
        color: Style.colors.backgroudColor

        ListView {
            id: list
            objectName: "filterList"
            anchors.fill: parent
            anchors.margins: 10
            clip: true
            spacing: 3
            model: panel.filterListModel
            delegate: Rectangle {
                required property int index
                objectName: "filterBar" + index
                width: ListView.view ? ListView.view.width : 0
                height: 26
                radius: 5
                color: Style.colors.secondaryBackgroundColor
            }
        }
    }
}
