import QtQuick
import QtQuick.Controls
import OrvoShared
import OrvoStyle
import Components
import Sonavik

// The body of the main window: a scrolling grid with one channel strip per channel of the selected
// scene, in the user's sort order (the channel grid proxy model of the Channels singleton). Strips
// keep one unscaled layout and are scaled as a whole by the application's scale factor about their
// top-left corner, so a zoom step changes only the cell sizes and one scale per strip; each change
// of the factor is shown as "Zoom: <percent>%" (the main window's toast stays silent until the
// window has loaded). Each strip draws over the strips after it, so that the sign sticking out of
// its right edge stays above its neighbour. A strip's request for the RSSI monitor opens (or
// retargets) the one monitor window.
Page {
    id: root
    objectName: "mainGridView"

    required property var rootWindow
    property real backgroundRadius: 0

    readonly property int stripWidth: 94
    readonly property int stripHeight: Stores.channel.hideReceiverPanel ? 220 : 360
    readonly property int stripSpacingHorizontal: 19
    readonly property int stripSpacingVertical: 14
    readonly property int borderMargin: 7
    // How far a strip's drawing reaches beyond its cell at most, unscaled.
    readonly property int cullMargin: 16
    readonly property OrvoSortFilterProxyModel channelGridProxyModel: Channels.channelGridProxyModel
    readonly property real stripScaleFactor: {
        const attributes = Stores.application.attributes
        const value = attributes ? Attributes.getValue(attributes[Stores.application.scaleFactor]) : undefined
        return Utils.isValueValid(value) ? Number(value) : Stores.application.defaultScaleFactor
    }
    readonly property alias grid: grid

    // Opens the RSSI monitor of a Zelt transmitter (created on first use, raised when open) and
    // points it at the transmitter.
    function showZeltRssiMonitorWindow(txId) {
        const entry = rootWindow.windows.zeltRssiMonitor
        rootWindow.showWindow(entry)
        const window = entry[rootWindow.windows.windowKey]
        if (window)
            window.txId = txId
    }

    // The percentage in general notation with at most six significant digits (1.7999999999999998
    // is 180).
    function zoomText(factor) {
        return "Zoom: %1%".arg(Number((factor * 100).toPrecision(6)))
    }

    // The first value, bound while the grid is made, is no change.
    property bool completed: false
    Component.onCompleted: completed = true
    onStripScaleFactorChanged: {
        if (completed)
            rootWindow.showToastMessage(zoomText(stripScaleFactor))
    }

    background: Rectangle {
        objectName: "mainGridBackground"
        radius: root.backgroundRadius
        color: Style.colors.applicationBackground
    }

    GridView {
        id: grid
        objectName: "mainGrid"
        z: 2
        anchors.fill: parent
        anchors.leftMargin: root.borderMargin * root.stripScaleFactor
        anchors.rightMargin: 6
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        rightMargin: scrollBar.width
        topMargin: 6 * root.stripScaleFactor
        bottomMargin: 6 * root.stripScaleFactor
        cellWidth: (root.stripWidth + root.stripSpacingHorizontal) * root.stripScaleFactor
        cellHeight: (root.stripHeight + root.stripSpacingVertical) * root.stripScaleFactor
        model: root.channelGridProxyModel
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: OrvoScrollBar {
            id: scrollBar
            objectName: "mainGridScrollBar"
            scrollbarWidth: 10
            policy: grid.contentHeight > grid.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        // Each cell is made at once with a card in the strip's place, and its strip is built
        // asynchronously: Qt Quick's incubation creates the strips (and the widgets of their
        // panels) a few objects at a time in the idle time between frames, so that a scene switch
        // or a zoom step that brings many strips shows the new grid at once and fills it over the
        // next frames without holding the window. The strip is shown once it is complete.
        delegate: Item {
            id: cell
            objectName: "channelCell"

            required property var model
            required property int index
            readonly property bool orvoComboBoxPopupFollowScale: true
            readonly property string channelId: model[Channels.idKey]
            // The cell's strip once it is complete; null while it is being built.
            readonly property ChannelStrip strip: stripLoader.status === Loader.Ready ? stripLoader.item as ChannelStrip
                                                                                       : null

            width: root.stripWidth
            height: strip ? strip.height : placeholder.y + placeholder.height
            scale: root.stripScaleFactor
            transformOrigin: Item.TopLeft
            z: grid.count - index
            // A strip wholly outside the visible part of the grid (one the view keeps ready for
            // scrolling) leaves the scene: the renderer walks every node of every frame, shown or
            // not. The margin holds the sync sign and the shadow that stick out of the card. A
            // strip that holds the keyboard focus stays, so that scrolling keeps an edit going.
            visible: (y + (height + root.cullMargin) * scale > grid.contentY
                      && y - root.cullMargin * scale < grid.contentY + grid.height)
                     || holdsFocus(Window.activeFocusItem)

            function holdsFocus(focusItem) {
                for (let item = focusItem; item; item = item.parent) {
                    if (item === cell)
                        return true
                }
                return false
            }

            // The card's place while its strip is being built: the strip's body without its
            // footer, in the colour of the strip's content.
            Rectangle {
                id: placeholder
                objectName: "channelCellPlaceholder"
                visible: !cell.strip
                y: 2
                width: root.stripWidth
                height: root.stripHeight - 16
                radius: 5
                color: "#525252"
            }

            Loader {
                id: stripLoader
                objectName: "channelStripLoader"
                width: root.stripWidth
                asynchronous: true
                // The strip's objects hang here while they are made: nothing of it shows before
                // it is whole.
                visible: status === Loader.Ready
                sourceComponent: Component {
                    ChannelStrip {
                        channelId: cell.channelId
                        onZeltRssiMonitorRequested: function (txUuid) {
                            root.showZeltRssiMonitorWindow(txUuid)
                        }
                    }
                }
            }
        }
    }
}
