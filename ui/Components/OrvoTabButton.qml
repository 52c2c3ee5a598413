import QtQuick

// An icon button on a tab-shaped background whose corners are rounded on one side only.
OrvoIconButton {
    id: control

    property alias tabBackground: tabShape

    background: tabShape

    RoundedRectangle {
        id: tabShape
        objectName: "orvoTabButtonBackground"
    }
}
