import QtQuick
import QtQuick.Layouts
import OrvoStyle
import OrvoShared

// One list setting of a device settings widget: the row that holds a drop-down list bound to one
// attribute of a live-data object. The list shows the attribute's value (the requested one while a
// request is pending) looked up in `valueModel` (roles "mode" and "display"), "-" when the value is
// missing or unknown, and sends `setConfigRequest(key, value)` only when the user picks an entry
// whose value differs from the attribute's. Put a `TextDivider` with the setting's label before it.
Item {
    id: root

    required property var liveData
    required property string key
    // The value table: a JS list or a list model with the roles "mode" and "display".
    property var valueModel: []
    property int controlHeight: 12
    property int textSize: 7
    property alias comboBox: combo

    readonly property var attribute: liveData && liveData.deviceAttributes
                                     ? liveData.deviceAttributes[key] : undefined

    // Emitted after a request was sent for the picked value.
    signal requested(var value)

    Layout.fillWidth: true
    Layout.preferredHeight: 15
    implicitHeight: 15

    function entryCount() {
        if (!valueModel)
            return 0
        return valueModel.count !== undefined ? valueModel.count : valueModel.length
    }

    function entryAt(index) {
        if (index < 0 || index >= entryCount())
            return undefined
        return valueModel.get !== undefined ? valueModel.get(index) : valueModel[index]
    }

    // The index of the attribute's value among the entries' values, -1 when missing or unknown.
    function getIndexFromAttribute() {
        const value = Attributes.getValue(attribute)
        if (!Utils.isValueValid(value))
            return -1
        const count = entryCount()
        for (let i = 0; i < count; ++i) {
            const entry = entryAt(i)
            if (entry && entry.mode === value)
                return i
        }
        return -1
    }

    function getDisplayText() {
        const entry = entryAt(getIndexFromAttribute())
        return entry && Utils.isValueValid(entry.display) ? String(entry.display) : "-"
    }

    function pick(index) {
        const entry = entryAt(index)
        if (index < 0 || !entry || !Utils.isValueValid(entry.mode))
            return
        if (entry.mode === Attributes.getValue(attribute))
            return
        if (!liveData)
            return
        liveData.setConfigRequest(key, entry.mode)
        requested(entry.mode)
    }

    OrvoComboBox {
        id: combo
        objectName: "settingCombo_" + root.key
        anchors.centerIn: parent
        width: parent.width * 0.9
        height: root.controlHeight
        font.family: Style.headingFont
        font.pixelSize: root.textSize
        delayedModel: root.valueModel
        model: root.valueModel
        textRole: "display"
        valueRole: "mode"
        enabled: !Attributes.isRequestPending(root.attribute)

        Component.onCompleted: displayText = Qt.binding(function() { return root.getDisplayText() })
        onPopupAboutToShow: combo.currentIndex = root.getIndexFromAttribute()
        onActivated: function(index) { root.pick(index) }
    }
}
