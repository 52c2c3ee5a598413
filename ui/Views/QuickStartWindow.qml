import QtQuick
import QtQuick.Controls
import Components
import OrvoStyle

// The quick-start guide, shown at the first start of each version. For now a titled window.
OrvoWindow {
    id: window
    objectName: "quickStartWindow"

    title: "Quick Start"
    defaultWidth: 640
    defaultHeight: 400

    Label {
        objectName: "quickStartWindowLabel"
        anchors.centerIn: parent
        text: window.title
        textFormat: Text.PlainText
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 24
    }
}
