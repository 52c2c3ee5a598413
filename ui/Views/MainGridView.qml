import QtQuick
import QtQuick.Controls
import OrvoShared
import OrvoStyle
import Sonavik

// The body of the main window, where the channel strips stand. For now it lists the names of the
// channels of the selected scene, in the grid's order, and keeps the window informed of the zoom:
// every change of the application's scale factor is shown as "Zoom: <percent>%".
Page {
    id: root
    objectName: "mainGridView"

    required property var rootWindow
    property real backgroundRadius: 0

    readonly property real scaleFactor: {
        const value = Stores.application.attributes
                ? Attributes.getValue(Stores.application.attributes[Stores.application.scaleFactor]) : undefined
        return Utils.isValueValid(value) ? value : Stores.application.defaultScaleFactor
    }

    // Opens the RSSI monitor of a Zelt transmitter (created on first use, raised when open).
    function showZeltRssiMonitorWindow(txId) {
        const entry = rootWindow.windows.zeltRssiMonitor
        rootWindow.showWindow(entry)
        if (entry[rootWindow.windows.windowKey])
            entry[rootWindow.windows.windowKey].txId = txId
    }

    onScaleFactorChanged: rootWindow.showToastMessage("Zoom: %1%".arg(Math.round(scaleFactor * 100)))

    background: Rectangle {
        radius: root.backgroundRadius
        objectName: "mainGridBackground"
        color: Style.colors.textPrimaryBackgroundColor
    }

    GridView {
        id: grid
        objectName: "mainGrid"
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        cellWidth: 220 * root.scaleFactor
        cellHeight: 60 * root.scaleFactor
        model: Channels.channelGridProxyModel
        delegate: Rectangle {
            id: cell
            required property var model
            width: grid.cellWidth - 10
            height: grid.cellHeight - 10
            radius: 8
            color: Style.colors.backgroudColor
            border.color: Style.colors.brandColor

            Label {
                anchors.centerIn: parent
                width: parent.width - 20
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                text: {
                    const name = Attributes.getValue(cell.model[Channels.nameKey])
                    return Utils.isValueValid(name) ? String(name) : ""
                }
                textFormat: Text.PlainText
                color: Style.colors.textColor
                font.family: Style.buttonFont
                font.pixelSize: 18 * root.scaleFactor
            }
        }
    }
}
