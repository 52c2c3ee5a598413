import QtQuick
import QtQuick.Controls
import Components
import OrvoStyle

// The editor of one scene. For now a titled window that names the scene.
OrvoWindow {
    id: window
    objectName: "sceneConfigurationWindow"

    // The uuid of the scene the window edits.
    property string sceneId: ""
    title: "Scene Configuration"
    defaultWidth: 640
    defaultHeight: 400

    Label {
        objectName: "sceneConfigurationWindowLabel"
        anchors.centerIn: parent
        text: window.title + (window.sceneId !== "" ? ": " + window.sceneId : "")
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 24
    }
}
