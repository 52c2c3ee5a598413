import QtQuick
import QtQuick.Controls
import OrvoStyle

// A text that shows a value and turns into an input line while the user edits it. States:
// "display" (at rest), "selected" (has the keyboard focus) and "editable" (the input line is shown
// and has the focus). It emits `accepted` with the committed text and leaves the request, the
// validation and the end of editing after Return to its user. It consumes no key itself: keys go
// on to the user's key handlers and to the parents.
Item {
    id: root

    property int componentIndex: 0
    property string displayText: ""
    property string editText: displayText
    property alias placeHolderText: input.placeholderText
    property int maximumLength: 32767
    property alias validator: input.validator
    property bool isListComponent: false
    property string displayTextColor: Style.colors.textColor
    property string editTextColor: Style.colors.textColor
    property string fontFamily: Style.buttonFont
    property bool bold: true
    property int pixelSize: Style.listViewDelegateFontSize
    property alias horizontalAlignment: display.horizontalAlignment
    property alias elide: display.elide

    signal accepted(string acceptedText)

    // While a change of state is being applied (the focus moving to or from the input line), the
    // changes of state that the focus changes ask for are not carried out.
    property bool applyingState: false

    function requestState(newState) {
        if (!applyingState)
            state = newState
    }

    implicitWidth: Math.max(input.implicitWidth, display.implicitWidth)
    implicitHeight: Math.max(input.implicitHeight, display.implicitHeight)
    opacity: enabled ? 1.0 : 0.5
    activeFocusOnTab: true

    state: "display"
    states: [
        State { name: "display" },
        State { name: "selected" },
        State { name: "editable" }
    ]

    onStateChanged: {
        applyingState = true
        if (state === "display") {
            input.text = ""
        } else if (state === "editable") {
            input.text = editText
            input.forceActiveFocus()
        } else if (state === "selected" && input.activeFocus) {
            // A selected control holds the keyboard focus itself.
            root.forceActiveFocus()
        }
        applyingState = false
    }

    onActiveFocusChanged: requestState(activeFocus ? "selected" : "display")

    Keys.onPressed: function (event) {
        if (state === "editable")
            return
        const isLetter = event.key >= Qt.Key_A && event.key <= Qt.Key_Z
        const isDigit = event.key >= Qt.Key_0 && event.key <= Qt.Key_9
        if (!isLetter && !isDigit)
            return
        requestState("editable")
        if (state !== "editable")
            return
        input.selectAll()
        input.text = String.fromCharCode(event.key)
    }

    MouseArea {
        objectName: "editableTextMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.IBeamCursor
        onClicked: {
            root.requestState("selected")
            root.forceActiveFocus(Qt.MouseFocusReason)
        }
        onDoubleClicked: root.requestState("editable")
    }

    Rectangle {
        id: cellBackground
        objectName: "editableTextCellBackground"
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.rightMargin: 5
        anchors.bottomMargin: 5
        color: Style.colors.offLEDColor
        radius: 5
        visible: root.isListComponent && root.state !== "display"
    }

    Text {
        id: display
        objectName: "editableTextDisplay"
        width: root.width
        anchors.verticalCenter: root.verticalCenter
        leftPadding: cellBackground.visible ? 10 : 0
        visible: root.state !== "editable"
        text: root.displayText === "" ? root.placeHolderText : root.displayText
        textFormat: Text.PlainText
        color: root.displayText === "" ? Style.colors.placeHolderTextColor : root.displayTextColor
        font.family: root.fontFamily
        font.pixelSize: root.pixelSize
        font.bold: root.bold
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    TextField {
        id: input
        objectName: "editableTextInput"
        width: root.width
        height: root.height
        anchors.verticalCenter: root.verticalCenter
        padding: 0
        visible: !display.visible
        selectByMouse: true
        maximumLength: root.maximumLength
        font.family: root.fontFamily
        font.pixelSize: root.pixelSize
        font.bold: false
        horizontalAlignment: display.horizontalAlignment
        color: acceptableInput ? root.editTextColor : Style.colors.errorColor
        background: Item {}

        onVisibleChanged: selectAll()

        // Return and Enter: the text field reports only text that its validator accepts. The key
        // is not consumed and goes on to the control's key handlers.
        onAccepted: root.accepted(text)

        onActiveFocusChanged: {
            if (!activeFocus && root.state === "editable")
                root.requestState("display")
        }

        Keys.onEscapePressed: function (event) {
            root.requestState(root.isListComponent ? "selected" : "display")
            root.forceActiveFocus()
            input.text = ""
            event.accepted = true
        }

        // Tab commits whatever was typed, acceptable or not; the key then moves the focus on.
        Keys.onTabPressed: function (event) {
            const typed = input.text
            root.requestState("display")
            root.accepted(typed)
            event.accepted = false
        }
    }
}
