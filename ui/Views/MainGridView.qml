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
//
// The grid's cells come at once and, but for the first ones the grid shows, build their strips
// asynchronously (a card shows in a strip's place until it is whole), and the strips of cells that
// go are destroyed a few at a time, so that a scene switch or a zoom step does not hold the window
// while many strips come and go. A cell owns its strip's holder (a Loader made without an object
// parent), which the page's demolition takes over when the cell goes; a holder that cannot be made
// leaves its cell with the card and a logged warning. GUI thread only.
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

    // Whether the item with the keyboard focus is the container or lies inside it.
    function holdsFocus(container: Item, focusItem: Item): bool {
        for (let item = focusItem; item; item = item.parent) {
            if (item === container)
                return true
        }
        return false
    }

    // Whether a cell at this index of the grid lies a whole row beyond the rows the view keeps
    // (those in view and its cache buffer), above or below, so that the view lets it go at its next
    // layout.
    function leavesViewCache(index: int): bool {
        const columns = Math.max(1, Math.floor((grid.width - grid.rightMargin) / grid.cellWidth))
        const top = grid.originY + Math.floor(index / columns) * grid.cellHeight
        return top > grid.contentY + grid.height + grid.cacheBuffer + grid.cellHeight
               || top + 2 * grid.cellHeight < grid.contentY - grid.cacheBuffer
    }

    // The percentage in general notation with at most six significant digits (1.7999999999999998
    // is 180).
    function zoomText(factor) {
        return "Zoom: %1%".arg(Number((factor * 100).toPrecision(6)))
    }

    // The strips of the grid's first cells are built at once, so that the window opens with them
    // whole; from the frame that first shows one on, every strip is built asynchronously.
    property bool firstStripBuilt: false
    property bool stripsBuiltAsynchronously: false
    Connections {
        target: root.Window.window
        enabled: root.firstStripBuilt && !root.stripsBuiltAsynchronously
        function onAfterAnimating() {
            root.stripsBuiltAsynchronously = true
        }
    }

    // The first value, bound while the grid is made, is no change.
    property bool completed: false
    Component.onCompleted: {
        stripDemolition.parent = root
        completed = true
    }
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
        // A cell that handed its strip over as its row moved on checks again where it is.
        onOriginYChanged: root.requestStripStarts()
        onContentYChanged: root.requestStripStarts()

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
        // next frames without holding the window. The strip is shown once it is complete. The
        // cells in view build theirs first; a cell the view keeps ready out of view starts its
        // strip only while no other strip is being built, one at a time, so that the strips the
        // user sees are whole as soon as they can be. The strip's holder is no object child of
        // the cell: when the view lets the cell go, the holder leaves the scene at once and goes
        // to the demolition, which destroys the strips one at a time over the next frames instead
        // of all of them in one pass.
        delegate: Item {
            id: cell
            objectName: "channelCell"

            required property var model
            required property int index
            readonly property bool orvoComboBoxPopupFollowScale: true
            readonly property string channelId: model[Channels.idKey]
            // The loader that builds and holds the strip (made with the cell, destroyed after it).
            property Loader stripHolder: null
            // The cell's strip once it is complete; null while it is being built.
            readonly property ChannelStrip strip: stripHolder && stripHolder.status === Loader.Ready
                                                  ? stripHolder.item as ChannelStrip : null
            // Taken when the cell is made, so that the cell reaches it while the grid goes too.
            readonly property var demolition: root.stripDemolition
            // Whether the cell may start building its strip now: while shown, or while no other
            // strip is being built; and only once the strips of the cells that went are destroyed,
            // so that the heap never holds the strips of both grids (its collection stops the
            // thread for all the objects it holds).
            readonly property bool stripWanted: (visible || root.stripBuildsPending === 0) && demolition.count === 0

            // The strip whose height the cell has: its strip once complete, kept when the cell hands
            // it over (which it does as the view removes the cell, in the middle of laying out this
            // very height) until the cell makes a new one or the strip is destroyed.
            property ChannelStrip heightSource: null

            width: root.stripWidth
            height: heightSource ? heightSource.height : placeholder.y + placeholder.height
            scale: root.stripScaleFactor
            transformOrigin: Item.TopLeft
            z: grid.count - index
            // A strip wholly outside the visible part of the grid (one the view keeps ready for
            // scrolling) leaves the scene: the renderer walks every node of every frame, shown or
            // not. The margin holds the sync sign and the shadow that stick out of the card. A
            // strip that holds the keyboard focus stays, so that scrolling keeps an edit going.
            visible: (y + (height + root.cullMargin) * scale > grid.contentY
                      && y - root.cullMargin * scale < grid.contentY + grid.height)
                     || root.holdsFocus(cell, Window.activeFocusItem)

            // The grid's first strips are built at once. Later cells make their holder idle and
            // start it once the view has placed them (it places a cell after making it), when
            // they are shown or when it is their turn.
            Component.onCompleted: {
                root.makeStripHolder(cell, !root.stripsBuiltAsynchronously)
                if (root.stripsBuiltAsynchronously)
                    root.requestStripStarts()
            }
            // Started from the event loop: a start changes the count of strips being built, which
            // this cell's wish reads.
            onStripWantedChanged: {
                if (stripWanted)
                    root.requestStripStarts()
            }
            onStripChanged: {
                if (!strip)
                    return
                heightSource = strip
                root.firstStripBuilt = true
            }
            onChannelIdChanged: {
                if (stripHolder)
                    stripHolder.channelId = channelId
            }
            // The strip goes to the demolition when the cell's row leaves the model, before the
            // view takes the cell out of the window (the strip would leave it item by item, and
            // come back to it in the demolition, the same way), or else when the view lets the
            // cell go (it left the view's cache). Rows that come before the cell's (All Channels
            // after a scene only adds rows) move it on without a remove: a cell moved well past
            // the rows the view keeps hands its strip over as the move is announced, before the
            // view lets it go.
            GridView.onRemove: releaseStrip()
            Component.onDestruction: releaseStrip()
            // Should the view keep the cell after all (it kept its items in place, or scrolled), the
            // cell makes a new strip once it has been placed.
            onIndexChanged: {
                if (stripHolder && root.leavesViewCache(index)) {
                    releaseStrip()
                    root.requestStripStarts()
                }
            }
            onYChanged: {
                if (!stripHolder)
                    root.requestStripStarts()
            }

            function releaseStrip() {
                if (!stripHolder)
                    return
                demolition.add(stripHolder)
                stripHolder = null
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
        }
    }

    // A cell's strip, built asynchronously; the cell sets its visual parent and starts it. Its
    // objects hang in the loader while they are made: nothing of the strip shows before it is
    // whole. The page counts the strips being built.
    property int stripBuildsPending: 0

    // The cells' work is done here, with the cell as an argument, rather than by functions (and
    // a Connections) of each cell: every function of a QML object is a JavaScript function object
    // (with its prototype) of each instance, which the garbage collection walks every time.
    function makeStripHolder(cell, active: bool) {
        const holder = stripHolderComponent.createObject(null, {
            channelId: cell.channelId,
            asynchronous: root.stripsBuiltAsynchronously,
            active: active
        })
        if (!holder) {
            console.warn("Cannot create the channel strip of " + cell.channelId + ": "
                         + stripHolderComponent.errorString())
            return
        }
        holder.parent = cell
        cell.heightSource = null
        cell.stripHolder = holder
    }

    // Starts a cell's strip once the cell wants it; a cell that handed its strip over early and
    // is still in view makes a new one.
    function startStrip(cell) {
        if (!cell.stripWanted || (cell.stripHolder && cell.stripHolder.active))
            return
        if (cell.stripHolder)
            cell.stripHolder.active = true
        else if (!leavesViewCache(cell.index))
            makeStripHolder(cell, true)
    }

    // Counts a holder's strip in the strips being built while it loads.
    function countStripBuild(holder, loading: bool) {
        if (loading === holder.building)
            return
        holder.building = loading
        stripBuildsPending += loading ? 1 : -1
    }

    // Asks the cells to start the strips they want, once the view has placed them.
    function requestStripStarts() {
        stripStartTimer.start()
    }
    Timer {
        id: stripStartTimer
        interval: 0
        onTriggered: {
            const cells = grid.contentItem.children
            for (let n = 0; n < cells.length; ++n) {
                if (cells[n].objectName === "channelCell")
                    root.startStrip(cells[n])
            }
        }
    }
    Component {
        id: stripHolderComponent
        Loader {
            id: stripLoader
            objectName: "channelStripLoader"

            property string channelId
            // Counted in the page's strips being built.
            property bool building: false

            width: root.stripWidth
            visible: status === Loader.Ready
            sourceComponent: Component {
                ChannelStrip {
                    channelId: stripLoader.channelId
                    zoom: root.stripScaleFactor
                    onZeltRssiMonitorRequested: function (txUuid) {
                        root.showZeltRssiMonitorWindow(txUuid)
                    }
                }
            }
            onStatusChanged: root.countStripBuild(stripLoader, status === Loader.Loading)
            Component.onDestruction: {
                if (root)
                    root.countStripBuild(stripLoader, false)
            }
        }
    }

    // The strips of the cells that have gone, destroyed one at a time every 10 ms (destroying a strip
    // with its widgets takes a few milliseconds); a strip still being built stops there. Their holders
    // wait here, in the same window (a strip that left the window would leave it item by item at
    // once), out of sight and transparent rather than invisible: a strip shown until then that turned
    // invisible would tell each of its items, and its layouts would lay their items out again. A strip
    // that was not shown stays invisible, and one that holds the keyboard focus is hidden, so that the
    // focus leaves it. Made without an object parent and placed in the page, so that it finishes its
    // work when the page goes too.
    readonly property var stripDemolition: stripDemolitionComponent.createObject(null)
    Component {
        id: stripDemolitionComponent
        Item {
            id: demolition
            objectName: "stripDemolition"

            property var holders: []
            readonly property int count: holders.length

            x: -100000
            opacity: 0

            Timer {
                id: demolitionTimer
                // Faster while no strip is being built (the cells wait for the demolition).
                interval: root.stripBuildsPending > 0 ? 10 : 4
                repeat: true
                onTriggered: {
                    const rest = demolition.holders.slice()
                    if (rest.length > 0)
                        rest.shift().destroy()
                    demolition.holders = rest
                    if (rest.length === 0)
                        stop()
                }
            }

            function add(holder) {
                if (holder.status === Loader.Loading)
                    holder.active = false
                if (!holder.visible || root.holdsFocus(holder, holder.Window.activeFocusItem))
                    holder.visible = false
                holder.parent = demolition
                holders = holders.concat([holder])
                demolitionTimer.start()
            }
        }
    }
}
