import QtQuick
import QuickFlux 1.1

// The last middleware of the main window's chain: receiver actions need no question, so it passes
// every action on unchanged.
Middleware {
    property var mainWindow: null

    function dispatch(type, message) {
        next(type, message)
    }
}
