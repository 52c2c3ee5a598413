import QtQuick

// A document for the widget panel tests: a strip of its own height that takes a label.
Rectangle {
    property string label: ""
    implicitHeight: 40
    color: "#505050"

    Text {
        objectName: "panelContentLabel"
        anchors.centerIn: parent
        text: parent.label
        color: "white"
    }
}
