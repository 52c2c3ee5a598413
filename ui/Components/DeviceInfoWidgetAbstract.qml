import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle

// The base of the information widgets a channel strip shows on its information tab: a clipped,
// scrolling list of label/value rows described by `widgetData`. Each descriptor holds a `label`,
// a `value` function returning the text to show and a `visible` function; both functions are
// evaluated in bindings, so a row follows the attributes it reads. Derived widgets only supply
// their descriptors.
Flickable {
    id: root

    property color color: enabled ? Style.colors.textColor : Style.colors.offLEDColor
    property var widgetData: [
        { label: "Label 1", value: function() { return "Value 1" }, visible: function() { return true } },
        { label: "Label 2", value: function() { return "Value 2" }, visible: function() { return true } }
    ]

    readonly property bool overflowing: contentHeight > height

    clip: true
    contentWidth: width
    contentHeight: contentLayout.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    ScrollBar.vertical: OrvoScrollBar {
        objectName: "deviceInfoScrollBar"
        scrollbarWidth: 4
        policy: root.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ColumnLayout {
        id: contentLayout
        objectName: "contentLayout"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 5
        anchors.rightMargin: root.overflowing ? 9 : 5
        spacing: 0

        Repeater {
            objectName: "infoRows"
            model: root.widgetData

            delegate: Item {
                id: infoRow
                required property var modelData
                required property int index
                objectName: "infoRow" + index
                Layout.fillWidth: true
                Layout.preferredHeight: 14
                visible: modelData.visible()

                RowLayout {
                    anchors.fill: parent
                    spacing: 3

                    Text {
                        objectName: "infoLabel"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: infoRow.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: root.color
                        font.family: Style.headingFont
                        font.pixelSize: 8
                    }
                    Text {
                        objectName: "infoValue"
                        Layout.alignment: Qt.AlignVCenter
                        text: {
                            const shown = infoRow.modelData.value()
                            return shown === undefined || shown === null ? "-" : String(shown)
                        }
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: root.color
                        font.family: Style.headingFont
                        font.pixelSize: 8
                    }
                }
            }
        }
    }
}
