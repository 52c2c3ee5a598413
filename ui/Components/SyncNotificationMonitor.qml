import QtQuick
import QtQuick.Controls
import OrvoShared

// A red sign that shows while `syncable.inSync` is false. A click opens a popup in the window's
// overlay, which the users fill through `addSyncPannels`; it opens to the left of the sign in the
// right half of the window and upward in the lower half, and it stays anchored at the sign while
// its panels show and hide. The popup exists only while open; it closes (and goes) when the sign
// hides, and the monitor destroys it when the monitor itself goes, so that no popup outlives the
// objects its panels call into.
Item {
    id: monitor

    property var syncable: undefined
    property int notificationWidth: 220
    property SyncNotificationPopup notificationMenu: null
    property alias indicator: indicator

    signal addSyncPannels(SyncNotificationPopup syncNotificationPopup)

    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    // Whether the sign shows: something is out of sync.
    readonly property bool signShown: Utils.isValueValid(syncable) && Utils.isValueValid(syncable.inSync)
                                      && syncable.inSync === false
    visible: signShown

    function contentItemOfWindow() {
        const window = monitor.Window.window
        return window ? window.contentItem : null
    }

    function openToLeft() {
        const content = contentItemOfWindow()
        if (!content)
            return false
        const centre = indicator.mapToItem(content, indicator.width / 2, indicator.height / 2)
        return centre.x > content.width / 2
    }

    function openUpward() {
        const content = contentItemOfWindow()
        if (!content)
            return false
        const centre = indicator.mapToItem(content, indicator.width / 2, indicator.height / 2)
        return centre.y > content.height / 2
    }

    function closeNotification() {
        const menu = notificationMenu
        if (menu === null)
            return
        notificationMenu = null
        menu.close()
        menu.destroy()
    }

    function openNotification() {
        closeNotification()
        const overlay = Overlay.overlay
        if (!overlay)
            return
        const menu = popupComponent.createObject(overlay, { width: monitor.notificationWidth })
        if (!menu) {
            console.warn("Cannot create the sync notification popup")
            return
        }
        menu.closed.connect(function() {
            if (monitor.notificationMenu === menu)
                monitor.notificationMenu = null
            menu.destroy()
        })
        notificationMenu = menu
        addSyncPannels(menu)
        const centre = indicator.mapToItem(overlay, indicator.width / 2, indicator.height / 2)
        menu.x = openToLeft() ? centre.x - menu.width : centre.x
        const upward = openUpward()
        const centreY = centre.y
        menu.y = Qt.binding(function() { return upward ? centreY - menu.height : centreY })
        menu.open()
    }

    onSignShownChanged: {
        if (!signShown)
            closeNotification()
    }

    Component {
        id: popupComponent
        SyncNotificationPopup {}
    }

    Component.onDestruction: closeNotification()

    NotificationIconButton {
        id: indicator
        objectName: "syncNotificationIndicator"
        anchors.centerIn: parent
        font.pixelSize: 16
        onClicked: monitor.openNotification()
    }
}
