import QtQuick

// A horizontal line with a caption: the caption at the left or right end followed or preceded by
// one line, or between two lines that share the free width.
//
// Laid out as a row with 5 pixels between its parts, on whole pixels (as a row layout snaps its
// items): the caption as wide as its text rounded up and as high as the divider, each line centred
// across; the edges are rounded to the nearest pixel. No layout object: three items in all.
Item {
    id: root

    property alias text: caption.text
    property alias font: caption.font
    property int textAlign: Qt.AlignHCenter
    property int lineWeight: 1
    property string lineColor: "gray"
    property string textColor: "#F9F9F9"

    readonly property bool leftLineShown: textAlign !== Qt.AlignLeft
    readonly property bool rightLineShown: textAlign !== Qt.AlignRight
    readonly property int lineCount: (leftLineShown ? 1 : 0) + (rightLineShown ? 1 : 0)
    readonly property int captionWidth: Math.ceil(caption.implicitWidth)
    // Each line's share of the free width, before rounding.
    readonly property real lineLength: lineCount > 0 ? Math.max(0, width - captionWidth - 5 * lineCount) / lineCount : 0
    readonly property real captionStart: leftLineShown ? lineLength + 5 : 0
    readonly property int lineY: Math.round((height - lineWeight) / 2)

    implicitHeight: Math.max(caption.implicitHeight, lineWeight)

    Rectangle {
        objectName: "textDividerLeftLine"
        y: root.lineY
        width: Math.round(root.lineLength)
        height: root.lineWeight
        color: root.lineColor
        visible: root.leftLineShown
    }
    Text {
        id: caption
        objectName: "textDividerCaption"
        x: Math.round(root.captionStart)
        width: root.captionWidth
        height: Math.round(root.height)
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
        x: Math.round(root.captionStart + root.captionWidth + 5)
        y: root.lineY
        width: Math.max(0, Math.round(root.width) - x)
        height: root.lineWeight
        color: root.lineColor
        visible: root.rightLineShown
    }
}
