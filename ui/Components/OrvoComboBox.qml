import QtQuick
import QtQuick.Controls
import OrvoStyle
import OrvoShared

// The drop-down list of the style. The list data reaches the base `model` only when the popup is
// about to open (`delayedModel`), so that the many combo boxes of the channel grid and the list
// windows load nothing until one is opened; the popup is as high as its rows, at most the window's
// height less 10, and inside a scaled view it follows the nearest ancestor that declares
// `orvoComboBoxPopupFollowScale`. A closed popup holds no binding to the window or the ancestor.
// The popup (its list, rows and frame) is built on the first open, not with the box: nothing here
// reads `popup` before then. Users handle `popupAboutToShow` and `popupAboutToHide` instead of
// reaching into `popup` (a `Connections` to it, or `popup.onAboutToShow:`, would build it with
// the box).
ComboBox {
    id: control

    // The model to list; assigned to the base `model` each time the popup is about to open.
    required property var delayedModel
    property alias border: frame.border
    property alias commandButton: commandButton
    property alias inputText: input
    property string placeHolderText: ""
    // When editing ends the input line is reset to the display text instead of being emptied.
    property bool keepNotValidatedInputText: false
    property int horizontalAlignment: Text.AlignLeft
    property int elide: Text.ElideRight
    // Shows the value only: no typing, an empty list, caret and frame in the disabled colour.
    property bool readOnly: false

    // Emitted by the item delegates of the derived combo boxes with the picked item's text.
    signal itemSelected(string selectedDisplayText)
    // Emitted each time the popup is about to show, after the list model has been loaded.
    signal popupAboutToShow()
    // Emitted each time the popup is about to hide.
    signal popupAboutToHide()

    // The id role of every store model.
    valueRole: "modelUuid"
    font.family: Style.headingFont
    font.pixelSize: 12
    font.bold: false
    implicitHeight: 0

    leftPadding: commandButton.x + commandButton.width + (commandButton.visible ? 2 : 0)
    rightPadding: caret.width + Style.smallMargin + 2
    topPadding: 0
    bottomPadding: 0

    Keys.onEscapePressed: control.dropFocus()

    function dropFocus() {
        input.focus = false
        control.focus = false
    }

    OrvoIconButton {
        id: commandButton
        objectName: "comboCommandButton"
        visible: false
        // A hidden button takes no room, so the input line then starts at the left margin.
        width: visible ? implicitWidth : 0
        anchors.left: parent.left
        anchors.leftMargin: Style.smallMargin
        anchors.verticalCenter: parent.verticalCenter
    }

    // These parts are declared as children and handed to the base's properties, so that they can
    // carry ids (an id inside a deferred property's object makes its assignment immediate).
    indicator: caret
    contentItem: input
    background: frame

    Text {
        id: caret
        objectName: "comboCaret"
        anchors.right: control.right
        anchors.rightMargin: Style.smallMargin
        anchors.verticalCenter: control.verticalCenter
        text: Style.icons.caretDown
        font.family: Style.iconFont
        font.pixelSize: Math.max(1, control.height * 0.9)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        enabled: !control.readOnly && control.enabled
        color: enabled ? Style.colors.highlightColor : Style.colors.componentDisabledColor
    }

    TextInput {
        id: input
        objectName: "comboInput"
        enabled: control.enabled && control.editable
        autoScroll: control.editable
        // Not editable while the list is open. Only an editable box turns it so: each change of
        // `readOnly` makes the line ask the clipboard whether it can paste, which under X is a
        // round trip to the server, and a box that is not editable takes no typing anyway.
        readOnly: control.readOnly || (control.editable && control.down)
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: true
        clip: true
        color: Style.colors.textColor
        font: control.font
        horizontalAlignment: control.horizontalAlignment
        verticalAlignment: TextInput.AlignVCenter

        Keys.onEscapePressed: control.dropFocus()

        // Editing starts with the display text; it ends with the empty text, or the display text
        // again where the user keeps what was typed.
        onEnabledChanged: {
            text = enabled || control.keepNotValidatedInputText ? control.displayText : ""
            // The control took the focus before it became editable: typing goes to the line.
            if (enabled && control.activeFocus)
                forceActiveFocus()
        }

        Text {
            id: label
            objectName: "comboLabel"
            anchors.fill: parent
            visible: !control.editable
            text: control.displayText !== "" ? control.displayText : control.placeHolderText
            textFormat: Text.PlainText
            color: Style.colors.textColor
            font: control.font
            elide: control.elide
            horizontalAlignment: control.horizontalAlignment
            verticalAlignment: Text.AlignVCenter
        }
    }

    Rectangle {
        id: frame
        objectName: "comboFrame"
        radius: 3
        color: Style.colors.backgroudColor
        enabled: !control.readOnly && control.enabled
        border.color: !enabled ? Style.colors.componentDisabledColor
                               : (control.activeFocus ? Style.colors.highlightColor : Style.colors.brandColor)
        border.width: control.visualFocus ? 2 : 1
    }

    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index

        objectName: "comboItem" + index
        width: control.width
        height: control.height
        highlighted: ListView.isCurrentItem
        clip: true
        padding: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        background: Item {}
        contentItem: Rectangle {
            radius: 4
            color: row.highlighted ? Style.colors.secondaryBackgroundColor : "transparent"

            Text {
                objectName: "comboItemText"
                anchors.fill: parent
                anchors.margins: Style.smallMargin
                verticalAlignment: Text.AlignVCenter
                // An entry of a JS list carries its roles as members of its modelData.
                text: control.textRole === "" ? row.model.modelData
                                              : Array.isArray(control.model) ? control.arrayEntryText(row.model.modelData)
                                                                             : row.model[control.textRole]
                textFormat: Text.PlainText
                font: control.font
                color: Style.colors.white
                elide: control.elide
            }
        }
    }

    // Declared in place (not as a child) so that users can attach `popup.onAboutToShow`; it carries
    // no ids, so that its assignment can stay deferred.
    popup: Popup {
        objectName: "comboPopup"
        y: control.height - 1
        width: control.width
        height: control.popupList ? control.popupList.implicitHeight : 0
        padding: 0
        transformOrigin: Item.TopLeft

        background: Rectangle {
            radius: 4
            color: Style.colors.tertiaryBackgroundColor
        }

        contentItem: ListView {
            objectName: "comboList"
            implicitHeight: 0
            clip: true
            model: control.readOnly ? null : control.delegateModel
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            rightMargin: 7

            Component.onCompleted: built.list = this

            ScrollBar.vertical: OrvoScrollBar {
                objectName: "comboScrollBar"
                scrollbarWidth: 2
                policy: control.popupList && control.popupList.contentHeight > control.popupList.height
                        ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            // The outline of the rows, inside the content so that it scrolls with them.
            Rectangle {
                parent: control.popupList ? control.popupList.contentItem : null
                z: 1
                width: control.popupList ? control.popupList.width - control.popupList.rightMargin : 0
                height: control.popupList ? control.popupList.contentHeight : 0
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: Style.colors.highlightColor
            }
        }

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 150 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 150 }
        }

        onAboutToShow: {
            control.preparePopup()
            control.popupAboutToShow()
        }
        onAboutToHide: {
            control.releasePopup()
            control.popupAboutToHide()
        }
    }

    // The text role of an entry of a JS list model, the empty text when it has none.
    function arrayEntryText(entry) {
        const text = Utils.isValueValid(entry) ? entry[textRole] : undefined
        return Utils.isValueValid(text) ? String(text) : ""
    }

    // The popup's list, null until the popup has been built (on its first open).
    readonly property ListView popupList: built.list

    QtObject {
        id: built
        // Set by the list itself when the popup is built.
        property ListView list: null
    }

    // The steps before the popup shows, in this order: the model, the scale of the nearest
    // ancestor that asks for it, the height.
    function preparePopup() {
        control.model = control.delayedModel

        const shown = control.popup
        for (let item = control; Utils.isValueValid(item); item = item.parent) {
            if (item.orvoComboBoxPopupFollowScale === true) {
                const scaled = item
                shown.scale = Qt.binding(function() { return scaled.scale })
                break
            }
        }

        const list = control.popupList
        list.implicitHeight = Qt.binding(function() {
            const window = control.Window.window
            const available = window ? (window.height - 10) / shown.scale : list.contentHeight
            return Math.min(available, list.contentHeight)
        })
    }

    // Assigning the current values ends the bindings: a closed popup follows nothing.
    function releasePopup() {
        control.popup.scale = control.popup.scale
        control.popupList.implicitHeight = control.popupList.implicitHeight
    }
}
