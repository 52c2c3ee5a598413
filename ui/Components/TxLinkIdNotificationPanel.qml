import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared
import Sonavik

// The link state of a channel's transmitter, with "Link" for a secured transmitter that has no
// link id yet: it sends the session's link id, and nothing while the session has none (0).
NotificationPanel {
    id: panel

    required property TxLiveData txLiveData

    readonly property string highlightOpen: "<font color=\"" + Style.colors.highlightColor + "\">"
    readonly property string highlightClose: "</font>"

    radius: 5
    controlsLayout.columns: 1
    message.text: {
        if (!txLiveData || !txLiveData.isSecured)
            return qsTr("Transmitter firmware does not support linking and can not be secured. Please update to the latest firmware to enable linking.")
        if (!txLiveData.isLinked)
            return qsTr("Unsecured transmitter detected. Linking is strongly recommended to help protect against unauthorized control.")
        if (!txLiveData.sessionLinkIdMatch)
            return qsTr("Unauthorized transmitter detected.") + "<br><br>" + qsTr("If known, use the ")
                    + highlightOpen + qsTr("Transmitter's Link ID") + highlightClose + qsTr(" as the ")
                    + highlightOpen + qsTr("Session Link ID") + highlightClose + "."
                    + qsTr(" Otherwise, the transmitter can be temporarily unsecured by inserting and removing the charger ")
                    + qsTr("repeatedly until the Status light starts flashing Green/Red/Green.")
        return qsTr("All Good!")
    }

    function link() {
        const sessionLinkId = Stores.transmitter.attributes
                ? Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey]) : undefined
        // 0 is the session's "no link id".
        if (!Utils.isValueValid(sessionLinkId) || sessionLinkId === Devices.tx.linkIdUnsecured)
            return
        txLiveData.setConfigRequest(Devices.tx.linkIdKey, sessionLinkId)
    }

    OrvoButton {
        objectName: "linkButton"
        Layout.preferredWidth: 60
        Layout.alignment: Qt.AlignHCenter
        visible: panel.txLiveData !== null && panel.txLiveData.isSecured && !panel.txLiveData.isLinked
        text: qsTr("Link")
        font.pixelSize: 11
        onClicked: panel.link()
    }
}
