import QtQuick
import QtQuick.Controls
import QtTest
import OrvoStyle

// The style as the documents meet it: the group colour list the pickers lay out, the colour
// bindings, the style's own tool tip (look and timing) and text field, and Universal for every
// control the style does not draw itself.
Item {
    id: root

    width: 400
    height: 300

    TestCase {
        id: testCase

        name: "Style"
        when: windowShown

        function test_groupColors_data() {
            const expected = ["#00AFEF", "#0069B1", "#ffbf00", "#EE9D16", "#0000FE", "#010080", "#C29200", "#936812", "#934379", "#451E5D", "#88CC7E", "#087829", "#BB0000", "#6B0000", "teal", ""];
            let rows = [];
            for (let index = 0; index < expected.length; ++index)
                rows.push({
                        "tag": "row " + (index + 1),
                        "row": index,
                        "color": expected[index]
                    });
            return rows;
        }

        function test_groupColors(data) {
            const model = Style.colors.groupColors;
            compare(model.count, 16);
            // Read through the role name the pickers use.
            compare(model.get(data.row)[Style.groupListColorKey], data.color);
        }

        function test_boundColors() {
            compare(Style.colors.textColor, "#ffffff");
            compare(Style.colors.iconColor, "#ffffff");
            compare(Style.colors.hoverColor, "#00AFEF");
            compare(Style.colors.textColor, Style.colors.foregroundColor);
            compare(Style.colors.hoverColor, Style.colors.highlightColor);
        }

        // A solid fill keeps the colour one level of 255 under full alpha; what is not at full alpha
        // stays as it is, and every form a colour property takes is read.
        function test_solidFill_data() {
            return [
                { tag: "hex string", value: "#888888", rgb: [0x88, 0x88, 0x88], alpha: 254 },
                { tag: "colour name", value: "grey", rgb: [0x80, 0x80, 0x80], alpha: 254 },
                { tag: "black", value: "#000000", rgb: [0, 0, 0], alpha: 254 },
                { tag: "colour value", value: Qt.rgba(1, 0, 0, 1), rgb: [255, 0, 0], alpha: 254 },
                { tag: "translucent", value: "#80FF0000", rgb: [255, 0, 0], alpha: 0x80 },
                { tag: "transparent", value: "transparent", rgb: [0, 0, 0], alpha: 0 }
            ];
        }

        function test_solidFill(data) {
            const fill = Style.solidFill(data.value);
            compare([Math.round(fill.r * 255), Math.round(fill.g * 255), Math.round(fill.b * 255)], data.rgb);
            compare(Math.round(fill.a * 255), data.alpha);
        }

        // Started without "--no-shadow", the shadows are drawn.
        function test_dropShadowWithoutOption() {
            verify(Style.dropShadowEnabled);
        }

        function test_iconsAreOneCharacter_data() {
            const icons = Style.icons;
            let rows = [];
            for (const name in icons) {
                if (typeof icons[name] === "string" && name !== "objectName")
                    rows.push({
                            "tag": name,
                            "glyph": icons[name]
                        });
            }
            return rows;
        }

        function test_iconsAreOneCharacter(data) {
            compare(data.glyph.length, 1);
        }

        Component {
            id: buttonComponent

            Button {
                text: "Press"
                hoverEnabled: true
                ToolTip.text: "Channel <b>1</b>"
                ToolTip.visible: hovered
                ToolTip.delay: Style.tooltip.delay
                ToolTip.timeout: Style.tooltip.timeout
            }
        }

        function test_toolTipLookAndTiming() {
            const button = createTemporaryObject(buttonComponent, root, {
                    "x": 50,
                    "y": 50
                });
            verify(button);
            mouseMove(root, 1, 1);
            // The delay runs from the hover on, which starts inside mouseMove: the moment before the
            // call is the latest that is certainly not after it. A busy machine can only make the
            // times longer, so only their lower bounds are checked.
            const hovered = Date.now();
            mouseMove(button, button.width / 2, button.height / 2);
            verify(button.hovered, "the pointer rests on the button");
            const toolTip = button.ToolTip.toolTip;
            verify(toolTip);
            verify(!toolTip.visible);
            // The moments are taken when the visibility changes, not when a poll notices it, so
            // that a slow poll on a busy machine cannot shorten what is measured.
            let shown = 0;
            let hidden = 0;
            const noteVisibility = () => {
                if (toolTip.visible)
                    shown = Date.now();
                else if (shown > 0)
                    hidden = Date.now();
            };
            toolTip.visibleChanged.connect(noteVisibility);
            tryVerify(() => toolTip.visible, 3000);
            verify(shown - hovered >= 240, "shown after " + (shown - hovered) + " ms, before the delay of 250 ms");
            compare(toolTip.background.objectName, "styleToolTipBackground");
            compare(toolTip.background.color, Qt.color(Style.colors.backgroudColor));
            compare(toolTip.background.border.color, Qt.color(Style.colors.brandColor));
            compare(toolTip.background.border.width, 1);
            compare(toolTip.background.radius, 5);
            const content = toolTip.contentItem;
            compare(content.objectName, "styleToolTipText");
            compare(content.text, "Channel <b>1</b>");
            compare(content.textFormat, Text.PlainText);
            compare(content.font.family, "Open Sans");
            compare(content.font.pixelSize, 15);
            compare(content.color, Qt.color("#ffffff"));
            compare(content.leftPadding, 5);
            compare(content.rightPadding, 5);
            compare(content.verticalAlignment, Text.AlignVCenter);
            tryVerify(() => !toolTip.visible, 8000);
            toolTip.visibleChanged.disconnect(noteVisibility);
            // Qt counts the time-out from the show request or from the opening, depending on when
            // the delay timer and the hover meet; either way the tool tip cannot go before the
            // time-out has passed since the hover.
            verify(hidden - hovered >= 4900, "hidden " + (hidden - hovered) + " ms after the hover, before the time-out of 5000 ms");
        }

        Component {
            id: fieldComponent

            TextField {
                placeholderText: "Name"
            }
        }

        function test_textFieldPlaceholder() {
            const field = createTemporaryObject(fieldComponent, root);
            verify(field);
            compare(field.placeholderTextColor, Qt.color("#888888"));
        }

        Component {
            id: universalButtonComponent

            Button {
                text: "Universal"
            }
        }

        // The controls the style does not draw come from Universal: its button pads 8 around and
        // 4 above and below, the Basic one 8 and 6.
        function test_fallbackIsUniversal() {
            const button = createTemporaryObject(universalButtonComponent, root);
            verify(button);
            compare(button.leftPadding, 8);
            compare(button.topPadding, 4);
        }
    }
}
