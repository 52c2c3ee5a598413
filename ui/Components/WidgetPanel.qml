import QtQuick
import OrvoStyle
import Components

// The frame of a device widget: a rounded dark panel with a header strip along its top edge (the
// users put a combo box or a heading into it) and below it one document loaded at run time, which
// the panel owns: replaced by `setSource`, destroyed with the panel. The users compare `source`
// themselves and call `setSource` only when the document is to change.
//
// With a `cacheZoom` above 0 (the zoom at which the screen shows the panel) the panel's frame (its
// rounded body with the border, the header strip and the strip's shadow) keeps its drawing as one
// picture (DrawingCache), under the widget, and a widget that has a `cacheZoom` of its own follows
// the panel's, for the parts that it keeps so; 0 (the default) keeps none. A widget with a
// `staticParent` draws its unchanging part in the frame, in the widget's place, so that it is in
// the frame's picture. The panel's `color`, `radius` and `border` are those of its frame.
//
// With a `liveParent` (an item outside the picture that holds the panel, placed as the panel's
// parent is: the same coordinates) the panel's frame is part of that larger picture and keeps none
// of its own, and the widget is shown in the live parent, over the picture, in its place in the
// panel, following the panel's visibility: a widget with a `staticParent` then has only its live
// parts (the meters) outside the picture, so that a frame walks those and not the panel.
Item {
    id: panel

    property alias color: frame.color
    property alias radius: frame.radius
    property alias border: frame.border
    property alias headerContent: headerArea.children
    property int headerHeight: 18
    property alias headerColor: header.color
    property alias widgetHeight: widgetLoader.height
    property int widgetMargin: 3
    property alias source: widgetLoader.source
    readonly property alias widget: widgetLoader.item
    property real cacheZoom: 0
    property Item liveParent: null
    // The widget's top in the panel.
    readonly property real widgetTop: header.y + header.height + widgetMargin

    implicitHeight: headerHeight + widgetLoader.height + 2 * widgetMargin

    function setSource(source, properties) {
        widgetLoader.setSource(source, properties)
    }

    // The frame with the header strip and its shadow, kept as one picture with a `cacheZoom` above 0.
    Item {
        id: frameHolder
        objectName: "widgetPanelFrameHolder"
        width: panel.width
        height: panel.height
        // With a live parent the frame is drawn in the picture that holds the panel.
        DrawingCache.zoom: panel.liveParent ? 0 : panel.cacheZoom

        Rectangle {
            id: frame
            objectName: "widgetPanelFrame"
            anchors.fill: parent
            radius: 10
            color: "#3D3D3D"
            // No border unless the user sets one (the header strip is inset by the border's width).
            border.width: 0
        }

        RoundedRectangle {
            id: header
            objectName: "widgetPanelHeader"
            radiusAlignment: Qt.AlignTop
            width: panel.width - 2 * panel.border.width
            height: panel.headerHeight - panel.border.width
            y: panel.border.width
            x: panel.border.width
            radius: panel.radius
            color: "#242424"

            // The users' items, above the strip's own corner pieces.
            Item {
                id: headerArea
                objectName: "widgetPanelHeaderArea"
                anchors.fill: parent
                z: 1
            }
        }

        // The header strip's shadow: a soft dark edge of 3 pixels along its bottom (a 1-pixel drop with
        // a 2-pixel blur), drawn as one gradient rectangle: no layer or shader effect per panel.
        Rectangle {
            id: headerShadow
            objectName: "widgetPanelShadow"
            readonly property color shadowColor: Style.colors.shadowColor
            visible: Style.dropShadowEnabled
            width: header.width
            height: 3
            anchors.top: header.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            // The falloff of the blur: dark at the edge, most of it gone half-way.
            gradient: Gradient {
                GradientStop { position: 0.0; color: headerShadow.shade(0.75) }
                GradientStop { position: 0.35; color: headerShadow.shade(0.5) }
                GradientStop { position: 0.65; color: headerShadow.shade(0.15) }
                GradientStop { position: 1.0; color: headerShadow.shade(0) }
            }

            function shade(alpha) {
                return Qt.rgba(shadowColor.r, shadowColor.g, shadowColor.b, alpha)
            }
        }

        // The widget's place, where a widget with a `staticParent` draws its unchanging part, so
        // that it joins the frame's picture (under the widget's live parts).
        Item {
            id: widgetBackdrop
            objectName: "widgetPanelBackdrop"
            y: panel.widgetTop
            width: widgetLoader.width
            height: widgetLoader.height
        }
    }

    Loader {
        id: widgetLoader
        objectName: "widgetPanelLoader"
        parent: panel.liveParent ? panel.liveParent : panel
        x: panel.liveParent ? panel.x : 0
        y: (panel.liveParent ? panel.y : 0) + panel.widgetTop
        width: panel.width
        visible: panel.visible
        enabled: panel.enabled
        // The widgets are of many types: the properties are looked up by name.
        onLoaded: {
            const widget = item
            if (widget["cacheZoom"] !== undefined)
                widget["cacheZoom"] = Qt.binding(function () { return panel.cacheZoom })
            if (widget["staticParent"] !== undefined)
                widget["staticParent"] = widgetBackdrop
        }
    }
}
