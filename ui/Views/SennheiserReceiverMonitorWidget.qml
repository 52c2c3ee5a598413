import QtQuick
import QtQuick.Layouts
import Components
import OrvoStyle
import OrvoShared
import Sonavik

// The home-tab widget of an EM 3732 receiver channel: the RF level of antennas A and B against the
// squelch (the letter of the antenna that diversity picked highlighted), the audio deviation
// ("DEV"), the AF and COM states, a "MUTED" banner and a blinking "AUDIO PEAK" banner. Read-only:
// it sends nothing.
//
// While the channel is not live (no live data, not active) every reading takes its fallback,
// whatever its attribute still holds, and the whole widget is disabled.
Item {
    id: root
    objectName: "SennheiserReceiverMonitorWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    // Above 0, everything but the two meters and the antennas' letters (the captions, the divider
    // and the AF and COM row) is kept as one picture drawn at this scale (the strip's zoom), and
    // each meter keeps its scale so.
    property real cacheZoom: 0
    // An item in the widget's place in which to draw the part that the picture holds (a panel's
    // frame, which keeps it in its own picture); null: the widget itself.
    property Item staticParent: null

    readonly property string axisColor: Style.colors.chartAxisColor
    readonly property bool rxIsActive: Utils.isValueValid(rxChannelLiveData) && rxChannelLiveData.isActive

    readonly property var channelAttributes: rxIsActive && rxChannelLiveData.deviceAttributes
                                             ? rxChannelLiveData.deviceAttributes : null

    // The value of one channel attribute, undefined while the channel is not live or it is unset.
    function readingOf(key) {
        return channelAttributes ? Attributes.getValue(channelAttributes[key]) : undefined
    }

    // The live readings test validity (neither undefined nor null, the rule of Utils.isValueValid)
    // in place: a call of the singleton's function for each test cost more than the reading.
    function numberReading(key) {
        const value = readingOf(key)
        const number = value !== undefined && value !== null ? Number(value) : NaN
        return isFinite(number) ? number : 0
    }

    // The receiver reports its states as numbers: 0 is off, any other number on.
    function stateReading(key) {
        const value = readingOf(key)
        if (!Utils.isValueValid(value))
            return false
        const number = Number(value)
        return !isNaN(number) && number !== 0
    }

    // The key of the antennas' readings as a JS value (a string property makes a new JS string on
    // each read). Each level reads the list itself: through a property of its own the list would
    // make each sample evaluate that property and then, as it notifies, both levels again.
    readonly property var antennasKey: Devices.rx.channel.antennasKey
    readonly property var rssiKey: Devices.rx.channel.antenna.rssiKey
    readonly property var squelchKey: Devices.rx.channel.squelchValueKey
    readonly property var audioLevelKey: Devices.rx.channel.audioLevelRmsKey

    // The level of antenna k (0 for A) in uV: the leading integer digits of its "rssi", else 0 (a
    // number in the range where its text is plain digits is cut without making that text).
    function rfLevel(k) {
        if (!channelAttributes)
            return 0
        const antennas = channelAttributes[antennasKey]
        if (antennas === undefined || antennas === null || !(antennas.length > k))
            return 0
        const antenna = antennas[k]
        if (antenna === undefined || antenna === null)
            return 0
        const value = Attributes.getValue(antenna[rssiKey])
        if (typeof value === "number" && Math.abs(value) < 1e21 && (value === 0 || Math.abs(value) >= 1e-6))
            return Math.trunc(value)
        if (value === undefined || value === null)
            return 0
        const level = parseInt(String(value), 10)
        return isNaN(level) ? 0 : level
    }

    readonly property string antennaDiversity: {
        const value = readingOf(Devices.rx.channel.antennaDiversityKey)
        return Utils.isValueValid(value) ? String(value) : ""
    }
    readonly property int rfLevelA: rfLevel(0)
    readonly property int rfLevelB: rfLevel(1)
    readonly property real squelchLevel: numberReading(squelchKey)
    readonly property real audioLevel: numberReading(audioLevelKey)
    readonly property bool afActive: stateReading(Devices.rx.channel.commandStatusAfKey)
    readonly property bool comActive: stateReading(Devices.rx.channel.commandStatusComKey)
    readonly property bool muted: stateReading(Devices.rx.channel.audioMuteKey)
    readonly property bool peakWarning: stateReading(Devices.rx.channel.peakWarningKey)

    enabled: rxIsActive

    // The widget as laid out, the meters only places: the holder of the picture.
    Item {
        id: staticPart
        objectName: "staticPart"
        parent: root.staticParent ? root.staticParent : root
        anchors.fill: parent
        enabled: root.enabled
        DrawingCache.zoom: root.staticParent ? 0 : root.cacheZoom

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.leftMargin: 5
            anchors.rightMargin: 5
            spacing: 0

            RowLayout {
                id: meterRow
                objectName: "meterRow"
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.preferredHeight: 86
                spacing: 5

                Item {
                    id: rfColumn
                    objectName: "rfColumn"
                    Layout.preferredWidth: rfBars.implicitWidth
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignLeft

                    ColumnLayout {
                        id: rfColumnLayout
                        anchors.fill: parent
                        spacing: 8

                        // "RF" between the antennas' letters, which lie over the picture in
                        // their places (antennaLetters).
                        Item {
                            id: rfHeader
                            objectName: "rfHeader"
                            Layout.fillWidth: true
                            Layout.preferredHeight: rfText.contentHeight
                            Layout.minimumHeight: rfText.contentHeight

                            Text {
                                id: rfText
                                objectName: "rfText"
                                anchors.fill: parent
                                horizontalAlignment: Text.AlignHCenter
                                text: "RF"
                                textFormat: Text.PlainText
                                color: Style.colors.foregroundColor
                                font.family: Style.headingFont
                                font.pixelSize: 9
                            }
                        }

                        // The RF meter's place; the meter lies over the picture.
                        Item {
                            id: rfBarsPlace
                            Layout.fillWidth: true
                            Layout.preferredHeight: rfBars.implicitHeight
                        }

                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                Item {
                    id: devColumn
                    objectName: "devColumn"
                    Layout.preferredWidth: audiobars.implicitWidth
                    Layout.preferredHeight: 86
                    Layout.alignment: Qt.AlignRight

                    ColumnLayout {
                        id: devColumnLayout
                        anchors.fill: parent
                        spacing: 8

                        Text {
                            objectName: "devText"
                            Layout.fillWidth: true
                            Layout.minimumHeight: implicitHeight
                            horizontalAlignment: Text.AlignHCenter
                            text: "DEV"
                            textFormat: Text.PlainText
                            color: Style.colors.foregroundColor
                            font.family: Style.headingFont
                            font.pixelSize: 9
                        }

                        // The DEV meter's place.
                        Item {
                            id: audiobarsPlace
                            Layout.fillWidth: true
                            Layout.preferredHeight: audiobars.implicitHeight
                        }

                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }

            Divider {
                objectName: "monitorDivider"
                Layout.fillWidth: true
            }

            Item {
                id: control
                objectName: "control"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 2
                implicitHeight: 14

                // The AF and COM boxes, lit while their state is on.
                RowLayout {
                    anchors.fill: parent
                    spacing: 7

                    Repeater {
                        model: [
                            { objectName: "afBox", label: "AF", key: Devices.rx.channel.commandStatusAfKey },
                            { objectName: "comBox", label: "COM", key: Devices.rx.channel.commandStatusComKey }
                        ]

                        delegate: Rectangle {
                            id: box

                            required property var modelData
                            readonly property bool lit: modelData.key === Devices.rx.channel.commandStatusAfKey
                                                        ? root.afActive : root.comActive

                            objectName: modelData.objectName
                            Layout.fillWidth: true
                            Layout.preferredHeight: 14
                            Layout.alignment: Qt.AlignVCenter
                            radius: 3
                            color: "transparent"
                            border.width: 1
                            border.color: lit ? Style.colors.highlightColor : root.axisColor

                            Text {
                                objectName: box.modelData.objectName + "Text"
                                anchors.centerIn: parent
                                text: box.modelData.label
                                textFormat: Text.PlainText
                                color: box.lit ? Style.colors.textColor : root.axisColor
                                font.family: Style.headingFont
                                font.pixelSize: 9
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "muteNotification"
                    anchors.centerIn: parent
                    width: parent.width
                    height: 14
                    radius: 3
                    color: Style.colors.errorColor
                    visible: root.muted

                    Text {
                        objectName: "muteNotificationText"
                        anchors.centerIn: parent
                        text: qsTr("MUTED")
                        textFormat: Text.PlainText
                        color: Style.colors.textColor
                        font.family: Style.headingFont
                        font.pixelSize: 10
                    }
                }

                Rectangle {
                    id: peakNotification
                    objectName: "peakNotification"
                    anchors.centerIn: parent
                    width: parent.width
                    height: 14
                    radius: 3
                    color: Style.colors.errorColor
                    visible: false

                    Text {
                        objectName: "peakNotificationText"
                        anchors.centerIn: parent
                        text: qsTr("AUDIO PEAK")
                        textFormat: Text.PlainText
                        color: Style.colors.textColor
                        font.family: Style.headingFont
                        font.pixelSize: 10
                    }

                    // Shown for 2 s, hidden for 2 s, and so on while the warning stands, beginning with
                    // shown each time it starts; hidden at once when it clears.
                    Timer {
                        objectName: "peakBlinkTimer"
                        interval: 2000
                        repeat: true
                        triggeredOnStart: false
                        running: root.peakWarning
                        onRunningChanged: peakNotification.visible = running
                        onTriggered: peakNotification.visible = !peakNotification.visible
                        Component.onCompleted: peakNotification.visible = running
                    }
                }
            }
        }
    }

    // The antennas' letters at the ends of the RF header, the one that diversity picked
    // highlighted: over the picture, as the meters are, since the pick changes with the readings
    // and would otherwise paint the whole picture again; kept as a small picture of their own, so
    // that they are painted as the picture would paint them (on its whole pixels).
    Item {
        id: antennaLetters
        objectName: "antennaLetters"
        x: column.x + meterRow.x + rfColumn.x + rfColumnLayout.x + rfHeader.x
        y: column.y + meterRow.y + rfColumn.y + rfColumnLayout.y + rfHeader.y
        width: rfHeader.width
        height: rfHeader.height
        DrawingCache.zoom: root.cacheZoom
        // Over the picture of the panel under it, which keeps the opaque part.
        DrawingCache.opaquePart: false

        Text {
            objectName: "antennaAText"
            anchors.fill: parent
            horizontalAlignment: Text.AlignLeft
            text: Devices.rx.antennaIds.a
            textFormat: Text.PlainText
            color: root.antennaDiversity === Devices.rx.antennaIds.a ? Style.colors.highlightColor
                                                                    : Style.colors.foregroundColor
            font.family: Style.headingFont
            font.pixelSize: 9
        }
        Text {
            objectName: "antennaBText"
            anchors.fill: parent
            horizontalAlignment: Text.AlignRight
            text: Devices.rx.antennaIds.b
            textFormat: Text.PlainText
            color: root.antennaDiversity === Devices.rx.antennaIds.b ? Style.colors.highlightColor
                                                                    : Style.colors.foregroundColor
            font.family: Style.headingFont
            font.pixelSize: 9
        }
    }

    SennheiserRxRfMeter {
        id: rfBars
        objectName: "rfBars"
        x: column.x + meterRow.x + rfColumn.x + rfColumnLayout.x + rfBarsPlace.x
        y: column.y + meterRow.y + rfColumn.y + rfColumnLayout.y + rfBarsPlace.y
        width: rfBarsPlace.width
        barWidth: 10
        lineWidth: 1
        axisColor: root.axisColor
        cacheZoom: root.cacheZoom
        enabled: root.rxIsActive
        rssiAntenna1: root.rfLevelA
        rssiAntenna2: root.rfLevelB
        squelch: root.squelchLevel
    }

    SennheiserRxAudioMeter {
        id: audiobars
        objectName: "audiobars"
        x: column.x + meterRow.x + devColumn.x + devColumnLayout.x + audiobarsPlace.x
        y: column.y + meterRow.y + devColumn.y + devColumnLayout.y + audiobarsPlace.y
        width: audiobarsPlace.width
        barWidth: 10
        lineWidth: 1
        axisColor: root.axisColor
        cacheZoom: root.cacheZoom
        value: root.audioLevel
    }
}
