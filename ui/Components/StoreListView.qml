import QtQuick
import QtQuick.Controls
import OrvoStyle

// The list of a tool window: a model seen through the view's own sorting and filtering proxy,
// under a header row of column headers, in a rounded scrolling frame, with a footer laid over the
// bottom of the list. Objects declared inside the view go into the header row (the window's sort
// headers and its default sorter); the rows and the footer are the window's.
Item {
    id: root

    // The rows to show.
    property var model: ownEmptyModel
    // True: the list shows the proxy over `model`; false: `model` itself.
    property bool filterable: true
    default property alias header: headerRow.data
    property alias delegate: list.delegate
    property alias footer: list.footer
    property alias currentIndex: list.currentIndex
    property alias currentItem: list.currentItem
    property alias count: list.count
    property alias view: list
    property string color: Style.colors.secondaryBackgroundColor
    property string listViewBackgroundColor: Style.colors.backgroudColor
    property alias backgroundCornerRad: frame.radius
    property int headerHeight: 50
    // Measures the windows give their rows, footers and row backgrounds.
    property int delegateHeight: 40
    property int footerHeight: 40
    property int delegateCornerRadius: 5
    property int spacing: 4
    property int itemMargins: Style.mediumMargin
    property var listMargins: ({ "left": Style.mediumMargin, "right": Style.mediumMargin,
                                 "top": Style.mediumMargin, "bottom": Style.mediumMargin })
    property var borderMargins: ({ "left": itemMargins, "right": itemMargins, "bottom": Style.mediumMargin })
    // The width a row may take: clear of the scroll bar while it shows.
    readonly property int availableDelegateWidth: scrollBarShown
                                                  ? list.width - scrollBar.width - 2 * Style.smallMargin : list.width
    // Whether the rows overflow the list. Judged after each layout pass rather than bound: the rows'
    // width depends on it, and a change of their width lays the list out again.
    property bool scrollBarShown: false
    property bool delayed: true
    property bool dynamicSortFilter: true
    property alias filters: proxy.filters
    readonly property OrvoSortFilterProxyModel proxyModel: proxy
    readonly property OrvoSortOrderTracker sortOrderTracker: tracker

    function setDefaultSorters(sorters) {
        proxy.setDefaultSorters(sorters)
    }

    data: [
        ListModel { id: ownEmptyModel },
        ListModel { id: proxyEmptyModel },

        OrvoSortFilterProxyModel {
            id: proxy
            objectName: "storeListProxy"
            sourceModel: root.filterable ? root.model : proxyEmptyModel
            delayed: root.delayed
            dynamicSortFilter: root.dynamicSortFilter
        },

        OrvoSortOrderTracker { id: tracker },

        Rectangle {
            id: background
            objectName: "storeListBackground"
            anchors.fill: parent
            color: root.color
        },

        Item {
            id: headerRow
            objectName: "storeListHeader"
            x: root.borderMargins.left + root.listMargins.left
            y: 0
            width: root.width - x - root.borderMargins.right - root.listMargins.right
            height: root.headerHeight
        },

        Rectangle {
            id: frame
            objectName: "storeListFrame"
            anchors.top: headerRow.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottomMargin: root.borderMargins.bottom
            anchors.leftMargin: root.borderMargins.left
            anchors.rightMargin: root.borderMargins.right
            radius: 15
            color: root.listViewBackgroundColor
        },

        ListView {
            id: list
            objectName: "storeList"
            anchors.fill: frame
            anchors.leftMargin: root.listMargins.left
            anchors.rightMargin: root.listMargins.right
            anchors.topMargin: root.listMargins.top
            anchors.bottomMargin: root.listMargins.bottom
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            spacing: root.spacing
            model: root.filterable ? proxy : root.model
            footerPositioning: ListView.OverlayFooter

            onContentHeightChanged: overflowJudge.restart()
            onHeightChanged: overflowJudge.restart()

            // Judges the overflow on the next pass of the event loop; it goes with the list.
            Timer {
                id: overflowJudge
                interval: 0
                onTriggered: root.scrollBarShown = list.contentHeight > list.height
            }

            ScrollBar.vertical: OrvoScrollBar {
                id: scrollBar
                objectName: "storeListScrollBar"
                policy: root.scrollBarShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
        }
    ]
}
