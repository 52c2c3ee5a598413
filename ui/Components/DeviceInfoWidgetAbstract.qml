import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvoStyle
import OrvoShared

// The base of the information widgets a channel strip shows on its information tab: a clipped,
// scrolling list of label/value rows described by `widgetData`. Each descriptor holds a `label`,
// a `value` function returning the text to show and a `visible` function; both functions are
// evaluated in bindings, so a row follows the attributes it reads. Derived widgets only supply
// their descriptors (the helpers below read and format one attribute); a value function that
// returns undefined or null shows "-".
Flickable {
    id: root

    property color color: enabled ? Style.colors.textColor : Style.colors.offLEDColor
    property var widgetData: [
        { label: "Label 1", value: function() { return "Value 1" }, visible: function() { return true } },
        { label: "Label 2", value: function() { return "Value 2" }, visible: function() { return true } }
    ]

    readonly property bool overflowing: contentHeight > height

    // The value of the attribute `key` of a live-data object (the requested value of a pending
    // configuration request); undefined while the object or the attribute is missing.
    function attributeValue(liveData, key) {
        if (!liveData || !liveData.deviceAttributes)
            return undefined
        return Attributes.getValue(liveData.deviceAttributes[key])
    }

    // A value as the rows show it: "-" without a value, else its text (the empty text stays empty).
    function valueText(value) {
        return Utils.isValueValid(value) ? String(value) : "-"
    }

    // The text of the attribute `key` of a live-data object, "-" while it has no value.
    function attributeText(liveData, key) {
        return valueText(attributeValue(liveData, key))
    }

    // A row that is always shown, with the attribute's text as its value.
    function attributeRow(label, liveData, key) {
        return { label: label, value: function() { return attributeText(liveData, key) },
                 visible: function() { return true } }
    }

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
