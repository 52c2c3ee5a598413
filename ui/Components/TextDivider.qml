import QtQuick
import QtQuick.Layouts
import OrvoStyle
import Components

// A horizontal line with a caption: the caption at the left or right end followed or preceded by
// one line, or between two lines that share the free width. With a `cacheZoom` above 0 (the zoom at
// which the screen shows it) it keeps its drawing as one picture (DrawingCache).
Item {
    id: root

    property alias text: caption.text
    property alias font: caption.font
    property int textAlign: Qt.AlignHCenter
    property int lineWeight: 1
    property string lineColor: "gray"
    property string textColor: "#F9F9F9"
    property real cacheZoom: 0

    implicitHeight: Math.max(caption.implicitHeight, lineWeight)
    DrawingCache.zoom: cacheZoom

    RowLayout {
        anchors.fill: parent
        spacing: 5

        Rectangle {
            objectName: "textDividerLeftLine"
            Layout.fillWidth: true
            Layout.preferredHeight: root.lineWeight
            Layout.alignment: Qt.AlignVCenter
            color: Style.solidFill(root.lineColor)
            visible: root.textAlign !== Qt.AlignLeft
        }
        Text {
            id: caption
            objectName: "textDividerCaption"
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Divider")
            textFormat: Text.PlainText
            color: root.textColor
            font.family: "Play"
            font.pixelSize: 7
        }
        Rectangle {
            objectName: "textDividerRightLine"
            Layout.fillWidth: true
            Layout.preferredHeight: root.lineWeight
            Layout.alignment: Qt.AlignVCenter
            color: Style.solidFill(root.lineColor)
            visible: root.textAlign !== Qt.AlignRight
        }
    }
}
