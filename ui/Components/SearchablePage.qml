import QtQuick
import QtQuick.Controls
import OrvoStyle

// The frame of a tool window: a title bar with header controls on the left, the title and a
// search box on the right, the content area (as a rule a store list view) and a footer bar for the
// window's buttons. The page searches nothing itself: windows bind their filters to
// `searchString`.
Page {
    id: page

    property int headerHeight: 80
    property string headerColor: Style.colors.secondaryBackgroundColor
    property alias headerControls: headerControlsArea.data
    property int headerSideMargins: 2 * Style.largeMargin
    property int footerSideMargins: 2 * Style.largeMargin
    property alias footerControls: footerContent.data
    property alias footerHeight: footerBar.height
    property int controlsHeight: 30
    property alias searchString: searchBox.searchString
    property bool searchBoxVisible: true
    property int searchBoxWidth: 200
    // Horizontal centre or left.
    property int titleAlignment: Text.AlignHCenter
    // The narrowest width at which the centred title clears the wider of the two side items,
    // counted on both sides.
    readonly property int minimumWidth: titleText.implicitWidth
                                        + 2 * (headerSideMargins + Math.max(searchBox.width, headerControlsArea.width)
                                               + Style.mediumMargin)
    property font headerFont: Qt.font({ family: Style.titleFont, pixelSize: 38, bold: false })

    // Left alignment takes effect only while no header control stands where the title would start.
    readonly property bool hasHeaderControls: headerControlsArea.visibleChildren.length > 0
    readonly property int effectiveTitleAlignment: titleAlignment === Text.AlignLeft && !hasHeaderControls
                                                   ? Text.AlignLeft : Text.AlignHCenter

    function checkTitleAlignment() {
        if (titleAlignment !== Text.AlignHCenter && titleAlignment !== Text.AlignLeft)
            console.warn("Invalid title alignment. Must be AlignHCenter or AlignLeft")
        else if (titleAlignment === Text.AlignLeft && hasHeaderControls)
            console.warn("Header Button is visible - Title must be centered.")
    }

    onTitleAlignmentChanged: checkTitleAlignment()
    onHasHeaderControlsChanged: checkTitleAlignment()
    Component.onCompleted: checkTitleAlignment()

    header: Rectangle {
        id: titleBar
        objectName: "titleBar"
        implicitHeight: page.headerHeight
        color: page.headerColor

        Item {
            id: headerControlsArea
            objectName: "headerControls"
            x: page.headerSideMargins
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: page.controlsHeight
        }

        Text {
            id: titleText
            objectName: "title"
            anchors.fill: parent
            anchors.leftMargin: page.headerSideMargins
            anchors.rightMargin: page.headerSideMargins
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: page.effectiveTitleAlignment
            text: page.title
            textFormat: Text.PlainText
            font: page.headerFont
            color: Style.colors.textColor
        }

        SearchBox {
            id: searchBox
            objectName: "searchBox"
            visible: page.searchBoxVisible
            width: visible ? page.searchBoxWidth : 0
            height: page.controlsHeight
            anchors.right: parent.right
            anchors.rightMargin: page.headerSideMargins
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    footer: Rectangle {
        id: footerBar
        objectName: "footerBar"
        implicitHeight: footerContent.height + 2 * Style.mediumMargin
        color: Style.colors.secondaryBackgroundColor

        Item {
            id: footerContent
            objectName: "footerControls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: page.footerSideMargins
            anchors.rightMargin: page.footerSideMargins
            height: childrenRect.height
        }
    }
}
