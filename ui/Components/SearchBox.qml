import QtQuick
import QtQuick.Controls
import OrvoStyle

// The search field of a page's title bar. Typing changes `searchString` at every key; Escape
// clears it and leaves the field, the clear glyph clears it and takes the focus.
FocusScope {
    id: box

    property alias searchString: field.text
    // The text is not empty.
    readonly property bool searchActive: field.text.length > 0
    property string backgroundColor: Style.colors.backgroudColor

    implicitWidth: field.implicitWidth
    implicitHeight: field.implicitHeight

    states: State {
        name: "hasText"
        when: box.searchActive
        PropertyChanges { target: clearGlyph; opacity: 1.0 }
    }

    transitions: Transition {
        NumberAnimation { target: clearGlyph; property: "opacity"; duration: 150 }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: box.forceActiveFocus()
    }

    // A hard shadow 2 px below the field, where the style draws shadows. Without blur the shadow
    // of the field is its rounded ground moved down, so a plain rectangle draws it, with no layer.
    Rectangle {
        objectName: "searchShadow"
        visible: Style.dropShadowEnabled
        x: field.x
        y: field.y + 2
        width: field.width
        height: field.height
        radius: 10
        color: Style.colors.shadowColor
    }

    TextField {
        id: field
        objectName: "searchField"
        anchors.fill: parent
        focus: true
        selectByMouse: true
        color: Style.colors.textColor
        font.family: Style.buttonFont
        placeholderText: qsTr("Search")
        // Typed text never runs under the clear glyph.
        rightPadding: clearGlyph.width + 2 * Style.mediumMargin

        background: Rectangle {
            objectName: "searchBackground"
            implicitWidth: 200
            implicitHeight: 30
            width: field.width
            height: field.height
            color: box.backgroundColor
            radius: 10
            border.width: 2
            border.color: box.activeFocus ? Style.colors.highlightColor : Style.colors.brandColor
        }

        Keys.onEscapePressed: {
            box.focus = false
            field.text = ""
        }
    }

    Text {
        id: clearGlyph
        objectName: "clearGlyph"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: Style.mediumMargin
        text: Style.icons.timesCircle
        font.family: Style.iconFont
        font.pixelSize: field.font.pixelSize
        color: Style.colors.foregroundColor
        opacity: 0.0

        // Takes clicks also while transparent: over an empty text the box still takes the focus.
        MouseArea {
            objectName: "clearArea"
            anchors.fill: parent
            onClicked: {
                field.text = ""
                box.forceActiveFocus()
            }
        }
    }
}
