import QtQuick
import QtQuick.Layouts
import OrvoStyle

// A column header that cycles its sorters through off, ascending, descending and off again,
// showing the direction and its rank among the list's active headers.
MouseArea {
    id: root

    // The direction shown; the header's sorters bind their own order to it.
    property int sortOrder: Qt.AscendingOrder
    property bool sortEnabled: true
    required property OrvoSortFilterProxyModel proxyModel
    required property OrvoSortOrderTracker sortOrderTracker
    // The header's sorter group, most significant first.
    property var sorters: []
    property alias header: headerText
    readonly property bool isActive: !!proxyModel && !!sorters && proxyModel.includesSorters(sorters)
    // While active, the rank shown (1 for the first header switched on); otherwise -1.
    readonly property int indexOfSorters: isActive && !!sortOrderTracker
                                          ? sortOrderTracker.indexOfSorters(sorters) + 1 : -1

    implicitWidth: headerText.implicitWidth + upTriangle.implicitWidth
    enabled: !!proxyModel && proxyModel.canSort
    cursorShape: enabled ? Qt.ArrowCursor : Qt.WaitCursor

    onClicked: {
        if (!sortEnabled || !proxyModel.canSort)
            return
        if (!isActive) {
            // Ascending first, so that the proxy sorts once.
            sortOrder = Qt.AscendingOrder
            proxyModel.addSorters(sorters)
            sortOrderTracker.addSorters(sorters)
        } else if (sortOrder === Qt.AscendingOrder) {
            proxyModel.externalSortStart()
            sortOrder = Qt.DescendingOrder
            proxyModel.externalSortEnd()
        } else {
            proxyModel.removeSorters(sorters)
            sortOrderTracker.removeSorters(sorters)
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: root.sortEnabled ? Style.smallMargin : 0

        Item {
            id: indicator
            objectName: "sortIndicator"
            visible: root.sortEnabled
            Layout.preferredWidth: upTriangle.implicitWidth
            Layout.fillHeight: true

            Text {
                id: rank
                objectName: "sortRank"
                anchors.bottom: parent.verticalCenter
                text: root.indexOfSorters === -1 ? "" : String(root.indexOfSorters)
                textFormat: Text.PlainText
                font.family: Style.headingFont
                font.pixelSize: 12
                color: Style.orvoLightBlue
                bottomPadding: 4
                leftPadding: -5
            }

            Text {
                id: upTriangle
                objectName: "sortUp"
                anchors.bottom: parent.verticalCenter
                text: Style.icons.triangleUp
                font.family: Style.orvoIconFont
                font.pixelSize: 8
                bottomPadding: 0.5
                color: root.isActive && root.sortOrder === Qt.AscendingOrder ? Style.orvoLightBlue : Style.orvoDarkBlue
            }

            Text {
                id: downTriangle
                objectName: "sortDown"
                anchors.top: parent.verticalCenter
                text: Style.icons.triangleDown
                font.family: Style.orvoIconFont
                font.pixelSize: 8
                topPadding: 0.5
                color: root.isActive && root.sortOrder === Qt.DescendingOrder ? Style.orvoLightBlue : Style.orvoDarkBlue
            }
        }

        Text {
            id: headerText
            objectName: "sortHeaderText"
            Layout.fillWidth: true
            Layout.fillHeight: true
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            color: Style.colors.textColor
            font.family: Style.headingFont
            font.pixelSize: 20
            font.bold: false
        }
    }
}
