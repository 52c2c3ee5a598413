import QtQuick
import QuickFlux 1.1

// The fourth middleware of the main window's chain: asks before the frequency inventory is
// cleared. A new request replaces a held one.
Middleware {
    id: middleware

    property var mainWindow: null
    property string type: ""
    property var message: null

    function dispatch(actionType, actionMessage) {
        if (actionType !== ActionTypes.ClearFreqInventory) {
            next(actionType, actionMessage)
            return
        }
        type = actionType
        message = actionMessage
        const popup = mainWindow.createConfirmationPopup()
        if (!popup) {
            rejectDispatch()
            return
        }
        popup.objectName = "clearFrequenciesConfirmationPopup"
        popup.width = 450
        popup.title.text = ""
        popup.message.textFormat = Text.PlainText
        popup.message.text = "All frequencies will be removed from the inventory. Are you sure you want to continue?"
        popup.showAskAgain = false
        popup.acceptButtonText = "Yes"
        popup.rejectButtonText = "No"
        popup.cancelButtonText = ""
        popup.accepted.connect(acceptDispatch)
        popup.rejected.connect(rejectDispatch)
        popup.show()
        popup.requestActivate()
    }

    function acceptDispatch() {
        const heldType = type
        const heldMessage = message
        rejectDispatch()
        if (heldType !== "")
            next(heldType, heldMessage)
    }

    function rejectDispatch() {
        type = ""
        message = null
    }
}
