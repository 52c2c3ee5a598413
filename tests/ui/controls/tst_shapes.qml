import QtQuick
import QtQuick.Layouts
import QtTest
import Components
import OrvoStyle

// Corners of the rounded rectangles, checked on grabbed pixels, and the dividers' geometry.
Item {
    id: scene
    width: 300
    height: 300

    Component {
        id: roundedComponent
        RoundedRectangle {
            width: 60
            height: 40
            color: "#ff0000"
        }
    }
    Component {
        id: twoCornerComponent
        TwoRoundCornerRectangle {
            width: 60
            height: 40
            color: "#ff0000"
        }
    }

    Rectangle {
        id: ground
        anchors.fill: parent
        color: "#ffffff"
    }

    TestCase {
        name: "Shapes"
        when: windowShown

        readonly property color fill: "#ff0000"
        readonly property color outside: "#ffffff"

        // Whether the pixel one pixel in from the corner's tip is the shape's colour: it is
        // outside a rounded corner of radius 3 or more and inside a square one.
        function cornerFilled(image, corner, w, h) {
            const x = corner === "topLeft" || corner === "bottomLeft" ? 1 : w - 2
            const y = corner === "topLeft" || corner === "topRight" ? 1 : h - 2
            return Qt.colorEqual(image.pixel(x, y), fill)
        }

        function corners(image, w, h) {
            return {
                topLeft: cornerFilled(image, "topLeft", w, h),
                topRight: cornerFilled(image, "topRight", w, h),
                bottomLeft: cornerFilled(image, "bottomLeft", w, h),
                bottomRight: cornerFilled(image, "bottomRight", w, h)
            }
        }

        // Lines are drawn in their colour one level of 255 under full alpha.
        function isSolidFillOf(actual, colour) {
            return Qt.colorEqual(actual, Style.solidFill(colour)) && Math.round(actual.a * 255) === 254
        }

        function test_roundedCorners_data() {
            return [
                { tag: "top, square bottom", align: Qt.AlignTop, radius: 10, secondary: 0,
                  rounded: { topLeft: true, topRight: true, bottomLeft: false, bottomRight: false } },
                { tag: "bottom (tab button)", align: Qt.AlignBottom, radius: 15, secondary: 0,
                  rounded: { topLeft: false, topRight: false, bottomLeft: true, bottomRight: true } },
                { tag: "right (side bar)", align: Qt.AlignRight, radius: 10, secondary: 0,
                  rounded: { topLeft: false, topRight: true, bottomLeft: false, bottomRight: true } },
                { tag: "left", align: Qt.AlignLeft, radius: 10, secondary: 0,
                  rounded: { topLeft: true, topRight: false, bottomLeft: true, bottomRight: false } },
                { tag: "secondary above radius counts as radius", align: Qt.AlignTop, radius: 10, secondary: 20,
                  rounded: { topLeft: true, topRight: true, bottomLeft: true, bottomRight: true } },
                { tag: "radius 0 is a plain rectangle", align: Qt.AlignTop, radius: 0, secondary: 0,
                  rounded: { topLeft: false, topRight: false, bottomLeft: false, bottomRight: false } }
            ]
        }

        function test_roundedCorners(data) {
            const shape = createTemporaryObject(roundedComponent, scene,
                                                { radiusAlignment: data.align, radius: data.radius,
                                                  secondaryRadius: data.secondary })
            verify(shape)
            const image = grabImage(shape)
            const filled = corners(image, shape.width, shape.height)
            for (const corner in data.rounded)
                compare(filled[corner], !data.rounded[corner], corner)
            // The middle of every edge is filled: the cover leaves no gap.
            verify(Qt.colorEqual(image.pixel(shape.width / 2, 0), fill))
            verify(Qt.colorEqual(image.pixel(shape.width / 2, shape.height - 1), fill))
            verify(Qt.colorEqual(image.pixel(0, shape.height / 2), fill))
            verify(Qt.colorEqual(image.pixel(shape.width - 1, shape.height / 2), fill))
        }

        // The channel strip header: top corners 5, bottom corners 2. Two pixels in along the
        // diagonal lies outside a corner of radius 5 and inside one of radius 2.
        function test_secondaryRadius() {
            const shape = createTemporaryObject(roundedComponent, scene,
                                                { radiusAlignment: Qt.AlignTop, radius: 5, secondaryRadius: 2 })
            const image = grabImage(shape)
            const w = shape.width
            const h = shape.height
            verify(!Qt.colorEqual(image.pixel(1, 1), fill), "top left has radius 5")
            verify(!Qt.colorEqual(image.pixel(w - 2, 1), fill), "top right has radius 5")
            verify(Qt.colorEqual(image.pixel(1, h - 2), fill), "bottom left has radius 2")
            verify(Qt.colorEqual(image.pixel(w - 2, h - 2), fill), "bottom right has radius 2")
            verify(!Qt.colorEqual(image.pixel(0, h - 1), fill), "bottom left is still rounded")
        }

        // A bordered shape: the outline runs without a seam where the cover meets the body, also
        // with square secondary corners, whose cover border a patch of only the small radius would
        // leave inside the shape.
        function test_borderHasNoSeam_data() {
            return [
                { tag: "top, square", align: Qt.AlignTop, secondary: 0 },
                { tag: "top, secondary 2", align: Qt.AlignTop, secondary: 2 },
                { tag: "bottom, square", align: Qt.AlignBottom, secondary: 0 },
                { tag: "left, square", align: Qt.AlignLeft, secondary: 0 },
                { tag: "right, secondary 3", align: Qt.AlignRight, secondary: 3 }
            ]
        }

        function test_borderHasNoSeam(data) {
            const shape = createTemporaryObject(roundedComponent, scene,
                                                { radiusAlignment: data.align, radius: 10,
                                                  secondaryRadius: data.secondary, width: 80, height: 60 })
            shape.border.width = 3
            shape.border.color = "#0000ff"
            const image = grabImage(shape)
            const borderColour = "#0000ff"
            // A seam would be a border line across the shape where the cover's inner edge lies;
            // both centre lines cross it.
            for (let y = 4; y < shape.height - 4; ++y)
                verify(Qt.colorEqual(image.pixel(shape.width / 2, y), fill),
                       "seam across the vertical centre line at y " + y + ": " + image.pixel(shape.width / 2, y))
            for (let x = 4; x < shape.width - 4; ++x)
                verify(Qt.colorEqual(image.pixel(x, shape.height / 2), fill),
                       "seam across the horizontal centre line at x " + x + ": " + image.pixel(x, shape.height / 2))
            // The border itself is drawn along every edge's middle.
            verify(Qt.colorEqual(image.pixel(shape.width / 2, 1), borderColour))
            verify(Qt.colorEqual(image.pixel(shape.width / 2, shape.height - 2), borderColour))
            verify(Qt.colorEqual(image.pixel(1, shape.height / 2), borderColour))
            verify(Qt.colorEqual(image.pixel(shape.width - 2, shape.height / 2), borderColour))
        }

        function test_twoRoundCorners_data() {
            return [
                { tag: "top", align: Qt.AlignTop,
                  rounded: { topLeft: true, topRight: true, bottomLeft: false, bottomRight: false } },
                { tag: "bottom", align: Qt.AlignBottom,
                  rounded: { topLeft: false, topRight: false, bottomLeft: true, bottomRight: true } },
                { tag: "left", align: Qt.AlignLeft,
                  rounded: { topLeft: true, topRight: false, bottomLeft: true, bottomRight: false } },
                { tag: "right", align: Qt.AlignRight,
                  rounded: { topLeft: false, topRight: true, bottomLeft: false, bottomRight: true } }
            ]
        }

        function test_twoRoundCorners(data) {
            const shape = createTemporaryObject(twoCornerComponent, scene,
                                                { radiusAlignment: data.align, radius: 10 })
            const image = grabImage(shape)
            const filled = corners(image, shape.width, shape.height)
            for (const corner in data.rounded)
                compare(filled[corner], !data.rounded[corner], corner)
        }

        function test_textDividerAlignment_data() {
            return [
                { tag: "left", align: Qt.AlignLeft, left: false, right: true },
                { tag: "right", align: Qt.AlignRight, left: true, right: false },
                { tag: "centre", align: Qt.AlignHCenter, left: true, right: true },
                { tag: "any other value", align: Qt.AlignTop, left: true, right: true }
            ]
        }

        function test_textDividerAlignment(data) {
            const divider = createTemporaryObject(textDividerComponent, scene, { textAlign: data.align })
            const leftLine = findChild(divider, "textDividerLeftLine")
            const rightLine = findChild(divider, "textDividerRightLine")
            const caption = findChild(divider, "textDividerCaption")
            compare(leftLine.visible, data.left)
            compare(rightLine.visible, data.right)
            waitForRendering(divider)
            if (data.align === Qt.AlignLeft) {
                compare(caption.x, 0)
                compare(rightLine.x + rightLine.width, divider.width)
            } else if (data.align === Qt.AlignRight) {
                compare(caption.x + caption.width, divider.width)
                compare(leftLine.x, 0)
            } else {
                // Two lines share the free width equally.
                compare(leftLine.width, rightLine.width)
                compare(caption.x, leftLine.width + 5)
            }
        }

        function test_textDividerDefaults() {
            const divider = createTemporaryObject(plainTextDividerComponent, scene)
            const caption = findChild(divider, "textDividerCaption")
            compare(divider.text, "Divider")
            compare(caption.font.family, "Play")
            compare(caption.font.pixelSize, 7)
            compare(findChild(divider, "textDividerLeftLine").height, 1)
            verify(isSolidFillOf(findChild(divider, "textDividerLeftLine").color, "gray"))
            verify(Qt.colorEqual(caption.color, "#F9F9F9"))
            compare(divider.implicitHeight, Math.max(caption.implicitHeight, 1))
        }

        function test_verticalDivider() {
            const row = createTemporaryObject(rowComponent, scene)
            const divider = row.children[0]
            const glyph = findChild(divider, "verticalDividerGlyph")
            compare(divider.height, 30)
            compare(divider.width, 40)
            compare(glyph.font.pixelSize, 30)
            compare(glyph.text, "|")
            verify(Qt.colorEqual(glyph.color, Style.colors.placeHolderTextColor))
            divider.dividerWidth = 12
            compare(divider.width, 12)
        }

        function test_dividerInColumnLayout() {
            const column = createTemporaryObject(columnComponent, scene)
            const thin = column.children[0]
            const thick = column.children[1]
            waitForRendering(column)
            compare(thin.height, 1)
            compare(thick.height, 2)
            compare(thin.width, column.width)
            verify(isSolidFillOf(thin.color, "grey"))
        }

        function test_referenceRectangleHidden() {
            const holder = createTemporaryObject(referenceComponent, scene)
            const frame = holder.children[0]
            compare(frame.visible, Style.refRectangleVisible)
            compare(frame.width, holder.width)
            compare(frame.border.width, 1)
        }
    }

    Component {
        id: textDividerComponent
        TextDivider {
            width: 200
            font.pixelSize: 12
            text: "Caption"
        }
    }
    Component {
        id: plainTextDividerComponent
        TextDivider {
            width: 200
        }
    }
    Component {
        id: rowComponent
        Row {
            height: 30
            VerticalDivider {}
        }
    }
    Component {
        id: columnComponent
        ColumnLayout {
            width: 120
            spacing: 0
            Divider { Layout.fillWidth: true }
            Divider { Layout.fillWidth: true; lineWeight: 2 }
        }
    }
    Component {
        id: referenceComponent
        Item {
            width: 50
            height: 20
            ReferenceRectangle {}
        }
    }
}
