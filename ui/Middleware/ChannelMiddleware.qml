import QtQuick
import QuickFlux 1.1
import OrvoShared
import Sonavik

// The third middleware of the main window's chain. It offers to shorten a channel name that is
// longer than the channel store allows, and asks before the channel inventory is cleared, before
// one channel is removed (a question the user may turn off for the rest of the run) and before a
// scene is deleted; after a scene has been deleted it closes the scene's configuration window and
// selects the All Channels scene. A new question replaces a held action.
Middleware {
    id: middleware

    property var mainWindow: null

    property string type: ""
    property var message: null
    property string rememberFlagKey: ""
    readonly property string removeChannelRememberKey: "removeChannelFromInventory"
    // One flag per question that offers "Do not ask again"; true: the question is no longer asked.
    property var rememberFlags: ({ "removeChannelFromInventory": false })
    readonly property string s_sUnrecognizedRememberFlagMsg: "Unrecognized Key: "

    function dispatch(actionType, actionMessage) {
        switch (actionType) {
        case ActionTypes.ChannelConfigSetRequest:
            if (actionMessage && actionMessage.szItem === Channels.nameKey) {
                checkNameLength(actionType, actionMessage)
                return
            }
            break
        case ActionTypes.ClearChannelInventory:
            hold(actionType, actionMessage, "")
            ask("clearChannelsConfirmationPopup",
                "All channels will be removed from the inventory. Are you sure you want to continue?", false,
                acceptDispatch)
            return
        case ActionTypes.RemoveChannelFromInventory:
            if (rememberFlags[removeChannelRememberKey] === true)
                break
            hold(actionType, actionMessage, removeChannelRememberKey)
            ask("removeChannelConfirmationPopup",
                "This channel will be removed from the inventory. Are you sure you want to continue?", true,
                acceptDispatch)
            return
        case ActionTypes.RemoveSceneFromInventory:
            hold(actionType, actionMessage, "")
            ask("removeSceneConfirmationPopup", "Deleting a scene is permanent. Are you sure you want to continue?",
                false, onRemoveSceneAccepted)
            return
        }
        next(actionType, actionMessage)
    }

    // The first `limit` UTF-16 code units of a text, one fewer when the cut would split a surrogate
    // pair (so that no half of a character is kept).
    function truncateName(name, limit) {
        let end = limit
        if (end > 0 && end < name.length) {
            const last = name.charCodeAt(end - 1)
            const following = name.charCodeAt(end)
            if (last >= 0xD800 && last <= 0xDBFF && following >= 0xDC00 && following <= 0xDFFF)
                end -= 1
        }
        return name.substring(0, end)
    }

    function checkNameLength(actionType, actionMessage) {
        const attributes = Stores.channel.attributes
        const limit = attributes ? Attributes.getValue(attributes[Stores.channel.nameMaximumLengthKey]) : undefined
        if (!Utils.isValueValid(limit)) {
            console.warn("undefined Channel Name maximum length")
            next(actionType, actionMessage)
            return
        }
        const requested = actionMessage.value
        if (typeof requested !== "string" || requested.length <= limit) {
            next(actionType, actionMessage)
            return
        }
        const shortened = truncateName(requested, limit)
        actionMessage.value = shortened
        hold(actionType, actionMessage, "")
        ask("channelNameConfirmationPopup",
            "The requested channel name '" + requested + "' is longer than the allowed " + limit + " characters.\n\n"
            + "Would you like to use the truncated name '" + shortened + "?", false, acceptDispatch)
    }

    function hold(actionType, actionMessage, rememberKey) {
        type = actionType
        message = actionMessage
        rememberFlagKey = rememberKey
    }

    // A Yes/No question; Yes calls onYes with the state of the "Do not ask again" box, No (and any
    // other closing) drops the held action.
    function ask(name, text, showAskAgain, onYes) {
        const popup = mainWindow.createConfirmationPopup()
        if (!popup) {
            rejectDispatch()
            return
        }
        popup.objectName = name
        popup.width = 450
        popup.title.text = ""
        popup.message.textFormat = Text.PlainText
        popup.message.text = text
        popup.showAskAgain = showAskAgain
        popup.acceptButtonText = "Yes"
        popup.rejectButtonText = "No"
        popup.cancelButtonText = ""
        popup.accepted.connect(onYes)
        popup.rejected.connect(rejectDispatch)
        popup.show()
        popup.requestActivate()
    }

    function acceptDispatch(remember) {
        const heldType = type
        const heldMessage = message
        const key = rememberFlagKey
        if (heldType !== "")
            next(heldType, heldMessage)
        if (key !== "") {
            if (rememberFlags[key] !== undefined) {
                const flags = rememberFlags
                flags[key] = remember === true
                rememberFlags = flags
            } else {
                console.warn(s_sUnrecognizedRememberFlagMsg + key)
            }
        }
        clearDispatchCache()
    }

    function rejectDispatch() {
        clearDispatchCache()
    }

    function clearDispatchCache() {
        type = ""
        rememberFlagKey = ""
        message = null
    }

    function onRemoveSceneAccepted() {
        mainWindow.closeWindow(mainWindow.windows.sceneConfig)
        acceptDispatch(false)
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, Scenes.allChannelsUuid)
    }
}
