import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Components
import OrvoShared
import OrvoStyle
import Sonavik

// The bar along the main window's top edge: the logo (which opens the product's web page), the
// program's title and the Link-ID button with its popup, in which the user sets the session link
// id. While the session has none (0) the button's glyph is yellow and the popup opens by itself,
// modal, and nothing but an accepted link id closes it: at start, and whenever the link id returns
// to 0 (a new session, a session loaded without one). With a link id set the glyph is green and
// the popup opens from the button and closes on a press outside it or Escape.
Rectangle {
    id: root
    objectName: "topBar"

    // The main window; the bar reads nothing of it.
    required property var rootWindow

    readonly property int sessionLinkId: {
        const attributes = Stores.transmitter.attributes
        const value = attributes ? Attributes.getValue(attributes[Stores.transmitter.linkIdKey]) : undefined
        return Utils.isValueValid(value) ? value : Devices.tx.linkIdUnsecured
    }
    readonly property bool unsecured: sessionLinkId === Devices.tx.linkIdUnsecured
    readonly property string linkGlyphColor: unsecured ? Style.colors.yellowLEDColor : Style.colors.greenLEDColor
    readonly property alias linkIdPanelButton: linkIdPanelButton
    readonly property alias linkIdPanel: linkIdPanel
    readonly property alias linkIdNotificationPanel: linkIdNotificationPanel

    property bool completed: false

    function openProductWebPage() {
        const address = AppStore.ProductWebPage
        if (address === "") {
            console.debug("No product web page in this build")
            return
        }
        if (!Qt.openUrlExternally(address))
            console.warn("Cannot open the product web page " + address)
    }

    color: Style.colors.textPrimaryBackgroundColor

    // Read from the link id itself: the handler may run before the bindings that follow it.
    onSessionLinkIdChanged: {
        if (completed && sessionLinkId === Devices.tx.linkIdUnsecured)
            linkIdPanel.open()
    }

    Component.onCompleted: {
        completed = true
        if (unsecured)
            linkIdPanel.open()
    }

    Row {
        objectName: "topBarLeft"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        leftPadding: 12

        Image {
            id: logo
            objectName: "topBarLogo"
            anchors.verticalCenter: parent.verticalCenter
            width: 72
            height: 27
            sourceSize.width: 144
            sourceSize.height: 54
            fillMode: Image.PreserveAspectFit
            source: "qrc:///Images/Logo.png"

            MouseArea {
                objectName: "topBarLogoArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.openProductWebPage()
            }
        }
    }

    Text {
        objectName: "topBarTitle"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Sonavik")
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 32
    }

    Row {
        id: rightRow
        objectName: "topBarRight"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        rightPadding: 15

        OrvoButton {
            id: linkIdPanelButton
            objectName: "linkIdPanelButton"

            // From the top of the row to the top of the button.
            readonly property real heightOffset: (rightRow.height - height) / 2

            anchors.verticalCenter: parent.verticalCenter
            width: 78
            height: 36
            radius: 5
            raised: true
            font.family: Style.iconFont
            font.pixelSize: 24
            font.bold: false
            text: Style.icons.link
            textColor: root.linkGlyphColor
            onClicked: linkIdPanel.open()

            SyncNotificationPopup {
                id: linkIdPanel
                objectName: "linkIdPanel"

                width: 370
                x: linkIdPanelButton.width - width
                y: linkIdPanelButton.height + (root.height - linkIdPanelButton.height) / 2
                   + linkIdPanelButton.heightOffset
                modal: root.unsecured
                closePolicy: root.unsecured ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)

                LinkIdNotificationPanel {
                    id: linkIdNotificationPanel
                    objectName: "linkIdNotificationPanel"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    onAccepted: linkIdPanel.close()
                }
            }
        }
    }
}
