pragma Singleton
import QtQml
import QtQml.Models
import OrvoShared

// The one home of the program's looks: colours, font families, icon code points, margins, sizes,
// tool-tip timing, push-button looks, the group colour list, the drop-shadow switch and the fill of
// small lines. Every document reads its looks from here by member name.
//
// Every member is a constant, and `solidFill` a pure function of its argument. Colours are strings
// (a hash and six hex digits, or an SVG colour name), so that documents can hand them to colour
// properties, write them into rich text and compare them with strings. Icons are one-character
// strings, shown only in text whose font family is the one of their set (orvoIconFont, iconFont or
// brandFont). The font families resolve once the entry point has registered the application fonts.
QtObject {
    readonly property string orvoLightBlue: "#00AFEF"
    readonly property string orvoDarkBlue: "#0069B1"
    readonly property string chargeStateChargingColor: "#E4D020"

    readonly property string titleFont: "BankGothic"
    readonly property string paragraphFont: "Open Sans"
    readonly property string headingFont: "Play"
    readonly property string buttonFont: "Play"
    readonly property string iconFont: "Font Awesome 5 Free"
    readonly property string brandFont: "Font Awesome 5 Brands"
    readonly property string orvoIconFont: "OrvoIconFont"

    readonly property int listViewDelegateFontSize: 20
    readonly property int smallMargin: 5
    readonly property int mediumMargin: 10
    readonly property int largeMargin: 15
    readonly property int gridElementRadius: 5
    readonly property bool refRectangleVisible: false
    readonly property string groupListColorKey: "color"

    readonly property string noShadowOptionId: "--no-shadow"
    // Only the bare option turns the shadows off: "--no-shadow=<value>" leaves them on. The
    // options never change while the program runs, so neither does this.
    readonly property bool dropShadowEnabled: Utils.getAppOptionValue(noShadowOptionId) !== true

    // The fill of a small plain rectangle that the program draws many times over (lines, scale
    // marks, the backs of the strips' device selectors): a colour at full alpha comes back at
    // 254/255 of it, which no eye tells from the colour (one level of 255 towards what lies under
    // it, at most); any other colour comes back as it is. The software renderer (the one the
    // program uses without a GPU) keeps the union of every fully opaque rectangle it draws and
    // builds it again on each frame, at a cost that grows with the square of their number: with the
    // lines of a hundred strips that took more of a frame than the drawing did. Takes what a colour
    // property takes (a string, a colour name or a colour) and returns a colour.
    function solidFill(value) {
        // A fully transparent tint hands back its base, read as a colour.
        const colour = Qt.tint(value, "transparent")
        return colour.a < 1 ? colour : Qt.rgba(colour.r, colour.g, colour.b, 254 / 255)
    }

    component TooltipTiming: QtObject {
        readonly property int delay: 250
        readonly property int timeout: 5000
    }

    component ButtonTypes: QtObject {
        readonly property int basicIcon: 0
        readonly property int circularBg: 1
        readonly property int squareBg: 2
    }

    component Colors: QtObject {
        readonly property string highlightColor: "#00AFEF"
        readonly property string brandColor: "#0069B1"
        readonly property string foregroundColor: "#ffffff"
        readonly property string backgroudColor: "#000000"
        readonly property string offLEDColor: "#808080"
        readonly property string greenLEDColor: "#36D936"
        readonly property string yellowLEDColor: "#FFE500"
        readonly property string orangeLEDColor: "#E98F09"
        readonly property string redLEDColor: "#FF0000"
        readonly property string componentBaseColor: "#515151"
        readonly property string applicationBackground: "#2B2B2B"
        readonly property string textPrimaryBackgroundColor: "#404040"
        readonly property string secondaryBackgroundColor: "#262626"
        readonly property string tertiaryBackgroundColor: "#202020"
        readonly property string textColor: foregroundColor
        readonly property string iconColor: foregroundColor
        readonly property string hoverColor: highlightColor
        readonly property string shadowColor: "#000000"
        readonly property string errorColor: "#DD3131"
        readonly property string componentDisabledColor: "#5D5D5D"
        readonly property string componentBorderColor: "#262626"
        readonly property string white: "#FFFFFF"
        readonly property string groupColorDefault: "#989798"
        readonly property string tabColorDefault: "#989798"
        readonly property string chartAxisColor: "#707070"
        readonly property string tabButtonColor: "#606060"
        readonly property string placeHolderTextColor: "#888888"
        readonly property string signalColor: "#8A4FE1"

        // Sixteen colours, laid out by the pickers as four rows of four; the last, empty, entry
        // means no colour (drawn in the default colour, and choosing it clears the colour).
        readonly property ListModel groupColors: ListModel {
            ListElement { color: "#00AFEF" }
            ListElement { color: "#0069B1" }
            ListElement { color: "#ffbf00" }
            ListElement { color: "#EE9D16" }
            ListElement { color: "#0000FE" }
            ListElement { color: "#010080" }
            ListElement { color: "#C29200" }
            ListElement { color: "#936812" }
            ListElement { color: "#934379" }
            ListElement { color: "#451E5D" }
            ListElement { color: "#88CC7E" }
            ListElement { color: "#087829" }
            ListElement { color: "#BB0000" }
            ListElement { color: "#6B0000" }
            ListElement { color: "teal" }
            ListElement { color: "" }
        }
    }

    component Icons: QtObject {
        // The program's own icon font (orvoIconFont). U+E00A to U+E00F are not used.
        readonly property string triangleDown: "\ue000"
        readonly property string notification: "\ue001"
        readonly property string quickAddPanel: "\ue002"
        readonly property string groupControl: "\ue003"
        readonly property string showConfig: "\ue004"
        readonly property string hideRx: "\ue005"
        readonly property string showRx: "\ue006"
        readonly property string triangleUp: "\ue007"
        readonly property string triangleLeft: "\ue008"
        readonly property string triangleRight: "\ue009"
        readonly property string panelSort: "\ue010"

        // The solid face of the Free set (iconFont).
        readonly property string bolt: "\uf0e7"
        readonly property string caretDown: "\uf0d7"
        readonly property string caretLeft: "\uf0d9"
        readonly property string caretRight: "\uf0da"
        readonly property string check: "\uf00c"
        readonly property string circle: "\uf111"
        readonly property string ellipsisV: "\uf142"
        readonly property string gear: "\uf013"
        readonly property string home: "\uf015"
        readonly property string infoCircle: "\uf05a"
        readonly property string lightbulbO: "\uf0eb"
        readonly property string link: "\uf0c1"
        readonly property string lock: "\uf023"
        readonly property string lockOpen: "\uf3c1"
        readonly property string navicon: "\uf0c9"
        readonly property string plusSquare: "\uf0fe"
        readonly property string signal: "\uf012"
        readonly property string thumbTack: "\uf08d"
        readonly property string timesCircle: "\uf057"
        readonly property string trash: "\uf1f8"
        readonly property string trashAlt: "\uf2ed"
        readonly property string editPencil: "\uf304"
        readonly property string ethernet: "\uf6ff"

        // The Brands set (brandFont).
        readonly property string usb: "\uf287"
    }

    readonly property TooltipTiming tooltip: TooltipTiming {}
    readonly property ButtonTypes buttonTypes: ButtonTypes {}
    readonly property Colors colors: Colors {}
    readonly property Icons icons: Icons {}
}
