import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The home tab of a receiver channel: its front panel in miniature, an RF LED column per antenna
// under "UHF", the audio LEDs under "Audio" and the channel quality bars. It only reads: every
// meter follows the channel's live attributes, and an inactive channel shows the panel all off.
// With a `cacheZoom` above 0 (the strip's zoom) the captions and the divider are kept as one picture
// (DrawingCache), the meters lie over it in their places, and the RF meter keeps what it shows
// beside its LEDs so too.
Item {
    id: root
    objectName: "RezizeReceiverMonitorWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    property real cacheZoom: 0
    // An item in the widget's place in which to draw the part that the picture holds (a panel's
    // frame, which keeps it in its own picture); null: the widget itself.
    property Item staticParent: null

    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive
    readonly property var channelAttributes: rxChannelLiveData !== null && rxChannelLiveData.deviceAttributes
                                             ? rxChannelLiveData.deviceAttributes : ({})
    // The key of the antennas' readings as a JS value (a string property makes a new JS string on
    // each read). Each LED column reads the list itself: through a property of its own the list
    // would make each sample evaluate that property and then, as it notifies, every column again.
    readonly property var antennasKey: Devices.rx.channel.antennasKey

    // The leading integer digits of a value (a device's number or text), 0 when it has none. A number
    // in the range where its text is plain digits is cut to its integer part without making that text
    // (this runs on every sample).
    function leadingInteger(value) {
        if (!Utils.isValueValid(value))
            return 0
        if (typeof value === "number" && Math.abs(value) < 1e21 && (value === 0 || Math.abs(value) >= 1e-6))
            return Math.trunc(value)
        const number = parseInt(String(value), 10)
        return isNaN(number) ? 0 : number
    }

    function channelValue(key) {
        return Attributes.getValue(channelAttributes[key])
    }

    // The LED bitmap of antenna `index` (0 for A), 0 while the channel is inactive or the antenna
    // is missing.
    function antennaBitmap(index) {
        if (!rxIsActive)
            return 0
        const antennas = channelAttributes[antennasKey]
        if (!Utils.isValueValid(antennas) || !(antennas.length > index))
            return 0
        const antenna = antennas[index]
        if (!Utils.isValueValid(antenna))
            return 0
        return leadingInteger(Attributes.getValue(antenna[Devices.rx.channel.antenna.rssiLedBitmapKey]))
    }

    function antennaStatusAt(index) {
        return rxIsActive && rfBars.antennaStatus.length > index ? rfBars.antennaStatus.charAt(index) : "X"
    }

    component Caption: Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        color: Style.colors.foregroundColor
        font.family: "Play"
        font.pixelSize: 9
    }

    // The widget as laid out, the meters only places: the holder of the picture.
    Item {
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

            Item {
                id: topSection
                objectName: "topSection"
                Layout.fillWidth: true
                Layout.preferredHeight: 86

                RowLayout {
                    id: topRow
                    anchors.fill: parent
                    spacing: 5

                    ColumnLayout {
                        id: uhfArea
                        objectName: "uhfArea"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        spacing: 4

                        Caption {
                            objectName: "uhfCaption"
                            text: qsTr("UHF")
                        }
                        // The RF meter's place; the meter lies over the picture.
                        Item {
                            id: rfBarsPlace
                        implicitWidth: rfBars.implicitWidth
                        implicitHeight: rfBars.implicitHeight
                            Layout.fillHeight: true
                            Layout.preferredWidth: rfBars.implicitWidth
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }
                    ColumnLayout {
                        id: audioLabel
                        objectName: "audioLabel"
                        Layout.fillWidth: false
                        Layout.preferredWidth: implicitWidth
                        Layout.fillHeight: true
                        Layout.alignment: Qt.AlignRight
                        spacing: 4

                        Caption {
                            objectName: "audioCaption"
                            text: qsTr("Audio")
                        }
                        // The audio meter's place.
                        Item {
                            id: audiobarsPlace
                        implicitWidth: audiobars.implicitWidth
                        implicitHeight: audiobars.implicitHeight
                            Layout.fillWidth: true
                            Layout.preferredHeight: audiobars.implicitHeight
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }
            Divider {
                objectName: "qualityDivider"
                Layout.fillWidth: true
            }
            Item {
                id: bottomSection
                objectName: "bottomSection"
                Layout.fillWidth: true
                Layout.fillHeight: true

                RowLayout {
                    id: bottomRow
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    spacing: 0

                    Text {
                        objectName: "qualityCaption"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("Quality")
                        textFormat: Text.PlainText
                        color: Style.colors.foregroundColor
                        font.family: "Play"
                        font.pixelSize: 9
                        font.bold: false
                    }
                    // The quality meter's place.
                    Item {
                        id: qualityMeterPlace
                    implicitWidth: qualityMeter.implicitWidth
                    implicitHeight: qualityMeter.implicitHeight
                        Layout.preferredWidth: qualityMeter.implicitWidth
                        Layout.preferredHeight: Math.min(bottomSection.height, 13)
                        Layout.rightMargin: 4
                        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    }
                }
            }
        }
    }

    RezizeRxFrontPanelRfMeter {
        id: rfBars
        objectName: "rfBars"

        readonly property string antennaStatus: {
            const status = root.channelValue(Devices.rx.channel.antennaStatusKey)
            return root.rxChannelLiveData !== null && Utils.isValueValid(status) ? String(status) : "XXXX"
        }

        x: column.x + topSection.x + topRow.x + uhfArea.x + rfBarsPlace.x
        y: column.y + topSection.y + topRow.y + uhfArea.y + rfBarsPlace.y
        width: rfBarsPlace.width
        height: rfBarsPlace.height
        cacheZoom: root.cacheZoom
        enabled: root.rxIsActive
        ledSize: 5
        ledSpacing: 3
        horizontalSpacing: 3
        showOlLabel: true
        quadversity: root.rxUnitLiveData !== null && root.rxUnitLiveData.quadversityEnabled
        statusAntenna1: root.antennaStatusAt(0)
        statusAntenna2: root.antennaStatusAt(1)
        statusAntenna3: root.antennaStatusAt(2)
        statusAntenna4: root.antennaStatusAt(3)
        rssiLedBitmapAntenna1: root.antennaBitmap(0)
        rssiLedBitmapAntenna2: root.antennaBitmap(1)
        rssiLedBitmapAntenna3: root.antennaBitmap(2)
        rssiLedBitmapAntenna4: root.antennaBitmap(3)
    }

    RezizeRxFrontPanelAudioMeter {
        id: audiobars
        objectName: "audiobars"
        x: column.x + topSection.x + topRow.x + audioLabel.x + audiobarsPlace.x
        y: column.y + topSection.y + topRow.y + audioLabel.y + audiobarsPlace.y
        width: audiobarsPlace.width
        enabled: root.rxIsActive
        ledWidth: 16
        ledHeight: 5
        ledSpacing: 3
        levelBarInput: root.rxIsActive
                       ? root.leadingInteger(root.channelValue(Devices.rx.channel.audioLedBitmapKey)) : 0
    }

    RezizeRxChannelQualityMeter {
        id: qualityMeter
        objectName: "qualityMeter"
        x: column.x + bottomSection.x + bottomRow.x + qualityMeterPlace.x
        y: column.y + bottomSection.y + bottomRow.y + qualityMeterPlace.y
        width: qualityMeterPlace.width
        height: qualityMeterPlace.height
        enabled: root.rxIsActive
        barWidth: 4
        spacing: 3
        firstBarHeight: 4
        onColour: Style.colors.highlightColor
        offColour: Style.colors.offLEDColor
        quality: root.rxChannelLiveData !== null
                 ? root.leadingInteger(root.channelValue(Devices.rx.channel.channelQualityKey)) : 0
    }
}
