pragma Singleton
import QtQuick
import OrvoStyle

// The gradients that the drawn shadows share: every panel header and every raised button with a
// drawn shadow in the grid takes its bands from these few objects instead of making its own
// gradient and stops. Each is the falloff of the shadow colour from the edge of the shape that
// casts it (the first stop) outwards; the users size and turn the bands.
QtObject {
    readonly property color shadowColor: Style.colors.shadowColor

    function shade(alpha) {
        return Qt.rgba(shadowColor.r, shadowColor.g, shadowColor.b, alpha)
    }

    // A panel header's edge: a 1-pixel drop with a 2-pixel blur, over 3 pixels.
    readonly property Gradient panelHeader: Gradient {
        GradientStop { position: 0.0; color: ShadowGradients.shade(0.75) }
        GradientStop { position: 0.35; color: ShadowGradients.shade(0.5) }
        GradientStop { position: 0.65; color: ShadowGradients.shade(0.15) }
        GradientStop { position: 1.0; color: ShadowGradients.shade(0) }
    }

    // A raised button's shadow (deviation 1.8, 2 pixels down): under its foot, over 7 pixels.
    readonly property Gradient buttonFoot: Gradient {
        GradientStop { position: 0.0; color: ShadowGradients.shade(0.867) }
        GradientStop { position: 1 / 7; color: ShadowGradients.shade(0.711) }
        GradientStop { position: 3 / 7; color: ShadowGradients.shade(0.289) }
        GradientStop { position: 5 / 7; color: ShadowGradients.shade(0.048) }
        GradientStop { position: 1.0; color: ShadowGradients.shade(0) }
    }
    // Over its top, over 2 pixels.
    readonly property Gradient buttonTop: Gradient {
        GradientStop { position: 0.0; color: ShadowGradients.shade(0.135) }
        GradientStop { position: 0.5; color: ShadowGradients.shade(0.048) }
        GradientStop { position: 1.0; color: ShadowGradients.shade(0.013) }
    }
    // Beside it, across 5 pixels.
    readonly property Gradient buttonSide: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: ShadowGradients.shade(0.5) }
        GradientStop { position: 0.2; color: ShadowGradients.shade(0.29) }
        GradientStop { position: 0.6; color: ShadowGradients.shade(0.05) }
        GradientStop { position: 1.0; color: ShadowGradients.shade(0) }
    }
}
