import QtQuick
import QtQuick.Window

// The main window while the application's views are being built: a plain window that shows itself,
// and whose close request ends the program through the CloseApplication action, as the full main
// window does.
Window {
    id: mainWindow
    objectName: "mainWindow"
    width: 1280
    height: 800
    visible: true
    title: "Sonavik"
    color: "#000000"

    onClosing: function (close) {
        close.accepted = false
        AppActions.CloseApplication()
    }
}
