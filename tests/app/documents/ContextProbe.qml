import QtQuick

// Logs, while it is being created, which of the ten root-context objects it finds, then closes the
// program as the main window does.
Item {
    id: probe

    readonly property var found: [
        typeof AppActions !== "undefined" && AppActions !== null,
        typeof ActionTypes !== "undefined" && ActionTypes !== null,
        typeof AppStore !== "undefined" && AppStore !== null,
        typeof TransmitterStore !== "undefined" && TransmitterStore !== null,
        typeof ChannelStore !== "undefined" && ChannelStore !== null,
        typeof FrequencyStore !== "undefined" && FrequencyStore !== null,
        typeof loggerStore !== "undefined" && loggerStore !== null,
        typeof ReceiverStore !== "undefined" && ReceiverStore !== null,
        typeof GroupStore !== "undefined" && GroupStore !== null,
        typeof NoteStore !== "undefined" && NoteStore !== null
    ]

    Component.onCompleted: console.log("context objects found: " + probe.found.join(","))

    Timer {
        interval: 0
        running: true
        onTriggered: AppActions.CloseApplication()
    }
}
