import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Sonavik

// The panel in which the user sets the session link id (the transmitter store's "linkId"): the
// link glyph, the input field, "Random Link ID", "Accept" and "Revert", and a help text. The field
// follows the stored link id until a random draw replaces its text, and "Revert" binds it again.
// Only a whole number from 1 to the attribute's maximum is sent, as the decimal text typed; the
// store converts it.
NotificationPanel {
    id: panel

    readonly property var sessionLinkIdAttribute: Stores.transmitter.attributes
                                                  ? Stores.transmitter.attributes[Stores.transmitter.linkIdKey] : undefined
    readonly property int sessionLinkId: {
        const value = Attributes.getValue(sessionLinkIdAttribute)
        return Utils.isValueValid(value) ? value : Devices.tx.linkIdUnsecured
    }
    readonly property bool secured: sessionLinkId !== Devices.tx.linkIdUnsecured
    readonly property string linkGlyphColor: secured ? Style.colors.greenLEDColor : Style.colors.yellowLEDColor

    readonly property int linkIdBottom: 1
    readonly property int linkIdTop: {
        const top = Attributes.getValueMax(sessionLinkIdAttribute)
        return Utils.isValueValid(top) && Number(top) >= linkIdBottom ? Number(top) : linkIdBottom + 1
    }

    readonly property alias linkIdInput: linkIdInput

    // A link id has been sent to the store.
    signal accepted()
    // "Revert" was pressed while a session link id is set.
    signal rejected()

    // Whether a text is a link id the store takes as it is: decimal digits only (no sign, no group
    // separator), within the field's range.
    function isLinkIdText(text) {
        const digits = String(text)
        if (!/^[0-9]+$/.test(digits))
            return false
        const number = Number(digits)
        return number >= linkIdBottom && number <= linkIdTop
    }

    function accept(linkId) {
        if (!Utils.isValueValid(linkId) || Number(linkId) === Devices.tx.linkIdUnsecured)
            return
        if (!isLinkIdText(linkId)) {
            console.warn("Invalid link id: " + linkId)
            return
        }
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, String(linkId))
        accepted()
    }

    function reject() {
        linkIdInput.text = Qt.binding(linkIdInput.getLinkIdText)
        if (sessionLinkId !== Devices.tx.linkIdUnsecured)
            rejected()
    }

    // A whole number drawn uniformly from the field's range; nothing is sent.
    function randomLinkId() {
        return Math.floor(Math.random() * (linkIdTop - linkIdBottom + 1) + linkIdBottom)
    }

    radius: Style.smallMargin
    message.text: ""
    controlsLayout.columns: 3
    controlsLayout.columnSpacing: Style.smallMargin
    controlsLayout.rowSpacing: 0

    ColumnLayout {
        objectName: "linkIdEntry"
        Layout.fillWidth: true
        Layout.preferredWidth: 150
        Layout.preferredHeight: 50
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            Text {
                objectName: "linkIdPanelGlyph"
                text: Style.icons.link
                textFormat: Text.PlainText
                font.family: Style.iconFont
                font.pixelSize: 28
                color: panel.linkGlyphColor
            }
            Text {
                objectName: "linkIdLabel"
                text: qsTr(" Link ID: ")
                textFormat: Text.PlainText
                font.family: Style.headingFont
                font.pixelSize: 20
                color: Style.colors.textColor
            }
            TextField {
                id: linkIdInput
                objectName: "linkIdInput"

                function getLinkIdText() {
                    const value = Attributes.getValue(panel.sessionLinkIdAttribute)
                    if (!Utils.isValueValid(value) || Number(value) === Devices.tx.linkIdUnsecured)
                        return ""
                    return String(value)
                }

                readonly property bool acceptable: acceptableInput && panel.isLinkIdText(text)

                Layout.fillWidth: true
                text: getLinkIdText()
                placeholderText: "-"
                validator: IntValidator {
                    bottom: panel.linkIdBottom
                    top: panel.linkIdTop
                }
                maximumLength: String(panel.linkIdTop).length
                font.family: Style.headingFont
                font.pixelSize: 14
                color: Style.colors.textColor
                selectByMouse: true
                hoverEnabled: true
                background: Rectangle {
                    objectName: "linkIdInputBackground"
                    color: Style.colors.backgroudColor
                    radius: 5
                    border.width: 2
                    border.color: linkIdInput.hovered || linkIdInput.activeFocus ? Style.colors.highlightColor
                                                                                 : Style.colors.brandColor
                }
                onAccepted: {
                    if (acceptable)
                        panel.accept(text)
                }
            }
        }
        Text {
            objectName: "linkIdHint"
            text: qsTr("Number between 1 and ") + panel.linkIdTop
            textFormat: Text.PlainText
            font.family: Style.headingFont
            font.pixelSize: 12
            color: "#CCCCCC"
        }
    }

    OrvoButton {
        objectName: "randomLinkIdButton"
        horizontalPadding: 2
        Layout.preferredWidth: 75
        Layout.fillHeight: true
        radius: 5
        font.family: Style.headingFont
        font.pixelSize: 16
        text: qsTr("Random\nLink ID")
        onClicked: linkIdInput.text = String(panel.randomLinkId())
    }

    ColumnLayout {
        Layout.fillWidth: false
        Layout.preferredWidth: 55
        Layout.fillHeight: true
        spacing: 2

        OrvoButton {
            objectName: "acceptLinkIdButton"
            // The narrow column leaves no room for the style's side padding.
            horizontalPadding: 2
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 5
            font.family: Style.headingFont
            font.pixelSize: 12
            text: qsTr("Accept")
            enabled: linkIdInput.acceptable
            onClicked: panel.accept(linkIdInput.text)
        }
        OrvoButton {
            objectName: "revertLinkIdButton"
            // The narrow column leaves no room for the style's side padding.
            horizontalPadding: 2
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 5
            font.family: Style.headingFont
            font.pixelSize: 12
            text: qsTr("Revert")
            onClicked: panel.reject()
        }
    }

    Rectangle {
        objectName: "linkIdSeparator"
        Layout.columnSpan: 3
        Layout.fillWidth: true
        Layout.preferredHeight: 2
        Layout.topMargin: 5
        Layout.bottomMargin: 5
        color: Style.colors.componentBaseColor
    }

    Text {
        id: helpText
        objectName: "linkIdHelpText"
        Layout.columnSpan: 3
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        font.family: Style.headingFont
        font.pixelSize: 12
        color: Style.colors.foregroundColor
    }

    Component.onCompleted: helpText.text = qsTr("Sonavik, Gateway, and Transmitter Link ID need to match in order to secure and control a Transmitter")
}
