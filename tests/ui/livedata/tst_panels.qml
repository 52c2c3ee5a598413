import QtQuick
import QtQuick.Controls
import QtTest
import Components
import OrvoStyle
import Sonavik

// The widget panel, the device-not-set widgets that a strip loads into it, and the notification
// panel and sign.
TestCase {
    id: testCase
    name: "Panels"
    width: 400
    height: 400
    visible: true
    when: windowShown

    // Weak reference: null once the content item is gone.
    property var contentSeen: null

    Component {
        id: panelComponent
        WidgetPanel {
            width: 160
        }
    }
    Component {
        id: notificationPanelComponent
        NotificationPanel {
            width: 210
        }
    }
    Component {
        id: signComponent
        NotificationIconButton {}
    }
    Component {
        id: channelLiveDataComponent
        UiModelLiveData {
            vault: ChannelStore.channelLiveDataVault
        }
    }

    readonly property url contentUrl: Qt.resolvedUrl("PanelContent.qml")

    function test_stripSizes() {
        const panel = createTemporaryObject(panelComponent, testCase, { headerHeight: 18, widgetHeight: 111,
                                                                        widgetMargin: 3, radius: 3 })
        compare(panel.implicitHeight, 135)
        compare(panel.color, Qt.color("#3D3D3D"))
        panel.setSource(contentUrl, { label: "tx" })
        tryVerify(function() { return panel.widget !== null })
        // The content takes the panel's full width and the widget height.
        compare(panel.widget.width, 160)
        compare(panel.widget.height, 111)
        compare(panel.widget.y, 0)
        compare(panel.implicitHeight, 135)
        compare(findChild(panel, "widgetPanelLoader").y, 21)
    }

    function test_followsItsContent() {
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(panel.headerHeight, 18)
        compare(panel.widgetMargin, 3)
        compare(panel.implicitHeight, 18 + 2 * 3)
        panel.setSource(contentUrl, {})
        tryCompare(panel, "implicitHeight", 18 + 40 + 2 * 3)
        compare(panel.widget.label, "")
    }

    function test_headerInsideTheBorder_data() {
        return [
            { tag: "no border", border: 0, x: 0, y: 0, width: 160, height: 18 },
            { tag: "1 px border", border: 1, x: 1, y: 1, width: 158, height: 17 }
        ]
    }

    function test_headerInsideTheBorder(data) {
        const panel = createTemporaryObject(panelComponent, testCase)
        panel.border.width = data.border
        panel.headerColor = "#242424"
        const header = findChild(panel, "widgetPanelHeader")
        compare(header.x, data.x)
        compare(header.y, data.y)
        compare(header.width, data.width)
        compare(header.height, data.height)
        compare(header.color, Qt.color("#242424"))
        compare(findChild(panel, "widgetPanelShadow").visible, Style.dropShadowEnabled)
    }

    // The header's shadow darkens the 3 pixels under it, fading out; the panel's colour below.
    function test_headerShadow() {
        if (!Style.dropShadowEnabled)
            skip("Shadows are off")
        const panel = createTemporaryObject(panelComponent, testCase, { headerHeight: 18, widgetHeight: 40, radius: 3 })
        panel.color = "#3D3D3D"
        waitForRendering(panel)
        const image = grabImage(panel)
        const panelColour = Qt.color("#3D3D3D")
        const first = image.pixel(80, 18)
        const last = image.pixel(80, 20)
        verify(first.r < last.r && last.r < panelColour.r, "shadow " + first + " " + last)
        verify(Qt.colorEqual(image.pixel(80, 22), panelColour), "below the shadow: " + image.pixel(80, 22))
    }

    // One content item at a time: a new document destroys the previous item.
    function test_setSourceReplacesTheContent() {
        const panel = createTemporaryObject(panelComponent, testCase)
        panel.setSource(contentUrl, { label: "first" })
        tryVerify(function() { return panel.widget !== null })
        contentSeen = panel.widget
        compare(findChild(panel.widget, "panelContentLabel").text, "first")
        panel.setSource("qrc:/Views/TransmitterNotSetWidget.qml", {})
        tryVerify(function() { return panel.widget !== null && panel.widget !== contentSeen })
        tryCompare(testCase, "contentSeen", null)
        compare(String(panel.source), "qrc:/Views/TransmitterNotSetWidget.qml")
    }

    function test_headerContent() {
        const panel = createTemporaryObject(panelComponent, testCase)
        const label = createTemporaryQmlObject("import QtQuick; Text { anchors.fill: parent; text: 'TX' }", testCase)
        panel.headerContent = [label]
        compare(label.parent, findChild(panel, "widgetPanelHeaderArea"))
        compare(label.width, 160)
    }

    function test_transmitterNotSet() {
        const panel = createTemporaryObject(panelComponent, testCase, { widgetHeight: 111 })
        panel.setSource("qrc:/Views/TransmitterNotSetWidget.qml", {})
        tryVerify(function() { return panel.widget !== null })
        const message = findChild(panel.widget, "transmitterNotSetMessage")
        compare(message.text, "Select or Enter a compatible Transmitter for this Channel View")
        compare(message.wrapMode, Text.WordWrap)
        compare(message.x, 10)
        compare(message.y, 12)
        compare(message.width, 140)
    }

    // "Hide RX Panel" hides this channel's receiver panel only.
    function test_receiverNotSet_data() {
        return [
            { tag: "strip width", width: 160 },
            { tag: "narrow", width: 70 }
        ]
    }

    function test_receiverNotSet(data) {
        AppActions.AddChannelToInventory({ name: "RxNotSet" }, [])
        const channelId = Channels.channelGridProxyModel.get(0).modelUuid
        const channel = createTemporaryObject(channelLiveDataComponent, testCase, { uuid: channelId })
        const panel = createTemporaryObject(panelComponent, testCase, { widgetHeight: 111, width: data.width })
        panel.setSource("qrc:/Views/ReceiverNotSetWidget.qml", { channelLiveData: channel })
        tryVerify(function() { return panel.widget !== null })
        const widget = panel.widget
        const message = findChild(widget, "receiverNotSetMessage")
        const or = findChild(widget, "receiverNotSetOr")
        const button = findChild(widget, "hideRxPanelButton")
        compare(message.text, "Select or Enter a compatible Receiver channel for this Channel View")
        compare(or.text, "or")
        compare(button.text, "Hide RX Panel")
        compare(button.height, 14)
        compare(button.y + button.height, 111 - 9)
        verify(or.y >= message.y + message.height)
        verify(or.y + or.height <= button.y)
        fuzzyCompare(button.x + button.width / 2, data.width / 2, 0.5)

        const hideAll = ChannelStore.storeAttributeModel["hideReceiverPanel"].value
        ActionRecorder.clear()
        mouseClick(button)
        compare(ActionRecorder.types(), ["ChannelConfigSetRequest"])
        const sent = ActionRecorder.messageAt(0)
        compare([sent.szUuid, sent.szItem, sent.value], [channelId, "rxPanelVisible", false])
        tryCompare(channel.deviceAttributes.rxPanelVisible, "value", false)
        compare(ChannelStore.storeAttributeModel["hideReceiverPanel"].value, hideAll)
        AppActions.RemoveChannelFromInventory(channelId)
    }

    // The raised "Hide RX Panel" button's shadow is drawn without a layer, and its pixels are those of
    // the blurred layer it replaces within 3 levels: black blurred by a Gaussian of deviation 1.8,
    // 2 pixels down, over the inactive panel's colour; the rows under the middle of the button, the
    // columns out from its sides at its middle and the rows over it.
    function test_receiverNotSetButtonShadow_data() {
        return [
            { tag: "under the foot", side: "foot" },
            { tag: "left of the frame", side: "left" },
            { tag: "right of the frame", side: "right" },
            { tag: "over the top", side: "top" }
        ]
    }

    // The normal distribution's integral up to z (Abramowitz and Stegun 7.1.26).
    function normalBelow(z) {
        const x = Math.abs(z) / Math.SQRT2
        const t = 1 / (1 + 0.3275911 * x)
        const erf = 1 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027
                                                                                     + t * 1.061405429))))
                    * Math.exp(-x * x)
        return z >= 0 ? (1 + erf) / 2 : (1 - erf) / 2
    }

    function test_receiverNotSetButtonShadow(data) {
        if (!Style.dropShadowEnabled)
            skip("Shadows are off")
        AppActions.AddChannelToInventory({ name: "RxShadow" }, [])
        const channelId = Channels.channelGridProxyModel.get(0).modelUuid
        const channel = createTemporaryObject(channelLiveDataComponent, testCase, { uuid: channelId })
        const panel = createTemporaryObject(panelComponent, testCase, { widgetHeight: 111, width: 160 })
        panel.color = "#252525"
        panel.setSource("qrc:/Views/ReceiverNotSetWidget.qml", { channelLiveData: channel })
        tryVerify(function() { return panel.widget !== null })
        const button = findChild(panel.widget, "hideRxPanelButton")
        const frame = findChild(button, "orvoButtonFrame")
        verify(!frame.layer.enabled, "no layer")
        tryVerify(function() { return findChild(button, "orvoButtonDrawnShadow") !== null })
        waitForRendering(panel)
        const image = grabImage(panel)
        const origin = frame.mapToItem(panel, 0, 0)
        const left = origin.x
        const right = origin.x + frame.width
        const top = origin.y
        const foot = origin.y + frame.height
        const middleX = Math.floor(origin.x + frame.width / 2)
        const middleY = Math.floor(origin.y + frame.height / 2)
        const deviation = 1.8
        const offset = 2
        const background = 0x25
        for (let n = 0; n < 8; ++n) {
            // The pixel and its centre's distance out from the shadow's edge on that side.
            let x = middleX
            let y = middleY
            let distance
            if (data.side === "foot") {
                y = Math.ceil(foot) + n
                distance = y + 0.5 - (foot + offset)
            } else if (data.side === "top") {
                y = Math.floor(top) - 1 - n
                distance = top + offset - (y + 0.5)
            } else if (data.side === "left") {
                x = Math.floor(left) - 1 - n
                distance = left - (x + 0.5)
            } else {
                x = Math.ceil(right) + n
                distance = x + 0.5 - right
            }
            const was = Math.round(background * (1 - normalBelow(-distance / deviation)))
            const pixel = image.pixel(x, y)
            const level = Math.round(pixel.r * 255)
            verify(Math.abs(level - was) <= 3, data.side + " " + n + ": " + level + ", was " + was)
            compare(pixel.r, pixel.b)
        }
        AppActions.RemoveChannelFromInventory(channelId)
    }

    // An empty message takes no room; the grid lies below the message.
    function test_notificationPanelLayout() {
        const panel = createTemporaryObject(notificationPanelComponent, testCase)
        const message = panel.message
        compare(message.text, "Message")
        compare(panel.radius, 10)
        compare(panel.topPadding, 5)
        compare(panel.bottomPadding, 5)
        compare(panel.leftPadding, 10)
        compare(panel.rightPadding, 10)
        compare(message.font.pixelSize, 11)
        const grid = findChild(panel, "notificationPanelGrid")
        verify(message.contentHeight > 0)
        compare(panel.implicitHeight, message.contentHeight + 5 + 5 + grid.implicitHeight + 5)
        compare(grid.y, message.contentHeight + 10)
        compare(grid.x, 10)
        compare(grid.width, 190)
        message.text = ""
        compare(panel.implicitHeight, 15 + grid.implicitHeight)
        compare(grid.y, 10)
        compare(findChild(panel, "notificationPanelBackground").height, panel.implicitHeight)
    }

    function test_notificationSign() {
        const sign = createTemporaryObject(signComponent, testCase)
        compare(sign.text, Style.icons.notification)
        compare(sign.font.family, Style.orvoIconFont)
        compare(sign.font.pixelSize, 16)
        compare(sign.color, Style.colors.redLEDColor)
        compare(sign.hoverColor, Style.colors.redLEDColor)
        const disc = findChild(sign, "notificationDisc")
        compare(disc.width, sign.implicitWidth - 2)
        compare(disc.height, sign.implicitHeight - 2)
        compare(disc.color, Qt.color("#FFFFFF"))
    }
}
