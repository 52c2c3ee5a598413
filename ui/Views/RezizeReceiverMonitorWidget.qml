import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Components
import Sonavik

// The home tab of a receiver channel: its front panel in miniature, an RF LED column per antenna
// under "UHF", the audio LEDs under "Audio" and the channel quality bars. It only reads: every
// meter follows the channel's live attributes, and an inactive channel shows the panel all off.
Item {
    id: root
    objectName: "RezizeReceiverMonitorWidget"

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData

    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive
    readonly property var channelAttributes: rxChannelLiveData !== null && rxChannelLiveData.deviceAttributes
                                             ? rxChannelLiveData.deviceAttributes : ({})
    readonly property var antennas: channelAttributes[Devices.rx.channel.antennasKey]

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
        if (!rxIsActive || !Utils.isValueValid(antennas) || !(antennas.length > index))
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

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 0

        Item {
            objectName: "topSection"
            Layout.fillWidth: true
            Layout.preferredHeight: 86

            RowLayout {
                anchors.fill: parent
                spacing: 5

                ColumnLayout {
                    objectName: "uhfArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 4

                    Caption {
                        objectName: "uhfCaption"
                        text: qsTr("UHF")
                    }
                    RezizeRxFrontPanelRfMeter {
                        id: rfBars
                        objectName: "rfBars"

                        readonly property string antennaStatus: {
                            const status = root.channelValue(Devices.rx.channel.antennaStatusKey)
                            return root.rxChannelLiveData !== null && Utils.isValueValid(status) ? String(status) : "XXXX"
                        }

                        Layout.fillHeight: true
                        Layout.preferredWidth: implicitWidth
                        Layout.alignment: Qt.AlignHCenter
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
                    RezizeRxFrontPanelAudioMeter {
                        id: audiobars
                        objectName: "audiobars"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignHCenter
                        enabled: root.rxIsActive
                        ledWidth: 16
                        ledHeight: 5
                        ledSpacing: 3
                        levelBarInput: root.rxIsActive
                                       ? root.leadingInteger(root.channelValue(Devices.rx.channel.audioLedBitmapKey)) : 0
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
                RezizeRxChannelQualityMeter {
                    id: qualityMeter
                    objectName: "qualityMeter"
                    Layout.preferredWidth: implicitWidth
                    Layout.preferredHeight: Math.min(bottomSection.height, 13)
                    Layout.rightMargin: 4
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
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
        }
    }
}
