import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import OrvoStyle
import Components
import Sonavik

// The illustrated quick start guide: four numbered panels, each a heading over a picture, in a
// scrolling list, with the version and the copyright in the footer. It stores no geometry: every
// opening is 1024 x 768, centred on the available desktop.
OrvoWindow {
    id: window
    objectName: "quickStartWindow"

    title: "Quick Start"
    defaultWidth: 1024
    defaultHeight: 768
    minimumWidth: Math.max(1024, page.minimumWidth)
    minimumHeight: 768

    readonly property QtObject widgetData: QtObject {
        readonly property string widgetSourceKey: "widgetSource"
        readonly property string imageSourceKey: "imageSource"
        readonly property string messageKey: "message"
    }
    readonly property alias page: page
    readonly property alias listView: listView

    ListModel {
        id: panelModel
        ListElement { message: "Set Link ID for Sonavik Session"; imageSource: "qrc:///Images/QuickStart/QsgLinkId.png"; widgetSource: "qrc:/Views/ImageWidget.qml" }
        ListElement { message: "Connect a Orvo Gateway"; imageSource: "qrc:///Images/QuickStart/QsgGatewayConnection.png"; widgetSource: "qrc:/Views/ImageWidget.qml" }
        ListElement { message: "Create a Sonavik Channel"; imageSource: "qrc:///Images/QuickStart/QsgChannelCreation.png"; widgetSource: "qrc:/Views/ImageWidget.qml" }
        ListElement { message: "Address Notification Alerts"; imageSource: "qrc:///Images/QuickStart/QsgNotificationAlerts.png"; widgetSource: "qrc:/Views/ImageWidget.qml" }
    }

    // After the base has applied the (never stored) geometry: the centre of the desktop.
    Component.onCompleted: {
        x = Math.floor((Screen.desktopAvailableWidth - defaultWidth) / 2)
        y = Math.floor((Screen.desktopAvailableHeight - defaultHeight) / 2)
    }

    SearchablePage {
        id: page
        objectName: "quickStartPage"
        anchors.fill: parent
        title: window.title
        searchBoxVisible: false

        footerControls: RowLayout {
            width: parent ? parent.width : 0
            height: 30
            Text {
                objectName: "versionText"
                Layout.fillWidth: true
                verticalAlignment: Text.AlignVCenter
                text: "v" + AppStore.VersionFull + ". " + AppStore.CopyrightString
                textFormat: Text.PlainText
                color: Style.colors.textColor
                font.family: Style.paragraphFont
                font.pixelSize: 15
            }
            OrvoButton {
                objectName: "closeButton"
                Layout.preferredWidth: 100
                height: 30
                raised: true
                text: "Close"
                onClicked: window.close()
            }
        }

        StoreListView {
            id: listView
            objectName: "quickStartList"
            anchors.fill: parent
            model: panelModel
            filterable: false
            headerHeight: 0
            spacing: 11

            delegate: Rectangle {
                id: panel
                required property int index
                required property string message
                required property string imageSource
                required property string widgetSource
                readonly property int headerHeight: 43
                readonly property int widgetMargin: 10

                objectName: "quickStartPanel" + index
                width: listView.availableDelegateWidth
                height: headerHeight + content.height + 2 * widgetMargin
                radius: 5
                color: Style.colors.secondaryBackgroundColor

                Text {
                    objectName: "panelHeading"
                    x: 10
                    height: panel.headerHeight
                    verticalAlignment: Text.AlignVCenter
                    text: (panel.index + 1) + ". " + panel.message
                    textFormat: Text.PlainText
                    color: Style.colors.textColor
                    font.family: Style.headingFont
                    font.pixelSize: 30
                }
                Loader {
                    id: content
                    objectName: "panelContent"
                    y: panel.headerHeight + panel.widgetMargin
                }
                Component.onCompleted: content.setSource(widgetSource, { "source": imageSource, "width": Qt.binding(function () { return panel.width }) })
            }
        }
    }
}
