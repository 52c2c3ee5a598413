import QtQuick
import OrvoStyle

// A "|" glyph scaled to the height of its row.
Item {
    id: root

    property int dividerWidth: 40
    property var dividerColor: Style.colors.placeHolderTextColor

    width: dividerWidth
    height: parent ? parent.height : 0

    Text {
        objectName: "verticalDividerGlyph"
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "|"
        textFormat: Text.PlainText
        color: root.dividerColor
        font.family: Style.buttonFont
        font.pixelSize: Math.max(1, root.height)
    }
}
