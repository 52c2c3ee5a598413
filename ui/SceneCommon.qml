pragma Singleton
import QtQuick
import OrvoShared

// The vocabulary of a scene entry of the channel store's scene model, the id of the built-in scene
// that shows every channel, and the text by which a scene is shown.
QtObject {
    readonly property string idKey: Stores.modelIdKey
    readonly property string nameKey: "name"
    readonly property string colorKey: "color"
    readonly property string indexKey: "sceneIndex"
    readonly property string channelsKey: "channels"
    // A row of the scene model that is never saved.
    readonly property string allChannelsUuid: "allChannels"

    // The scene's name, or "Scene <index>" for a scene without one; empty without an index.
    function createDisplayText(nIndexNumber, sSceneName) {
        if (!Utils.isValueValid(nIndexNumber))
            return ""
        if (!Utils.isValueValid(sSceneName) || sSceneName === "")
            return "Scene " + nIndexNumber
        return sSceneName
    }
}
