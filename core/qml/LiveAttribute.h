#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>

namespace Orvo {

// One attribute's sub-item map as QML reads it out of a live-data object: the same object on every
// read, whose properties are the map's sub-items.
//
// Qt 6.4 turns a map that QML reads into a new JavaScript object with new strings for its keys on
// every read, and its stop-the-world garbage collector runs the sooner the more such strings are
// made; a live object reads a map-valued property as this object instead (DeviceLiveData), which
// costs nothing per read. The ten sub-keys are properties ("id", "value", "attributeType",
// "valueType", "requestedValue", "failedRequestValue", "lengthMax", "valueMax", "valueMin",
// "valueStep"); one the map lacks reads as undefined.
//
// Notification: changed() is the properties' notify signal, and the entry does not emit it. QML
// reaches an entry through its live object's property (deviceAttributes[key], then the sub-item),
// and the live object notifies that property after each change of the map, having given the new
// map to the entry first; so every binding on a sub-item follows the attribute, evaluated once per
// change as it was on the copies QML read before. A signal of the entry's own for the same change
// would evaluate each such binding twice, and run twice every handler of a `var` property derived
// from it (Qt 6.4's `var` properties notify on every write). A script that keeps an entry outside a
// binding reads the current sub-items, unnotified.
//
// Two properties are computed here, so that the QML side reads a boolean instead of a text on
// every update: "isConfig" (the sub-item "attributeType" is the text "config") and
// "requestPending" (the sub-item "requestedValue" is neither undefined nor null and differs from
// "value" as QML's strict inequality `!==` finds on the values QML gets for them: numbers by value
// whatever their C++ type, so 5 and 5.0 are equal, a text and a number never, and two values that
// QML makes objects of, such as lists, maps and dates, always differ).
//
// The properties are read-only: QML changes an attribute through the live object or the stores,
// never through its sub-items.
//
// Ownership: held by the live object it belongs to (a unique_ptr) and marked as owned by C++ for
// the QML engine, which never deletes it. GUI thread only. No failure: any map is accepted.
class LiveAttribute : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant id READ id NOTIFY changed)
    Q_PROPERTY(QVariant value READ value NOTIFY changed)
    Q_PROPERTY(QVariant attributeType READ attributeType NOTIFY changed)
    Q_PROPERTY(QVariant valueType READ valueType NOTIFY changed)
    Q_PROPERTY(QVariant requestedValue READ requestedValue NOTIFY changed)
    Q_PROPERTY(QVariant failedRequestValue READ failedRequestValue NOTIFY changed)
    Q_PROPERTY(QVariant lengthMax READ lengthMax NOTIFY changed)
    Q_PROPERTY(QVariant valueMax READ valueMax NOTIFY changed)
    Q_PROPERTY(QVariant valueMin READ valueMin NOTIFY changed)
    Q_PROPERTY(QVariant valueStep READ valueStep NOTIFY changed)
    Q_PROPERTY(bool isConfig READ IsConfig NOTIFY changed)
    Q_PROPERTY(bool requestPending READ IsRequestPending NOTIFY changed)

public:
    explicit LiveAttribute(const QVariantMap &map = {});
    ~LiveAttribute() override;

    // Takes the map, whether or not it differs from the one before (see above: without a signal).
    void SetMap(const QVariantMap &map);
    const QVariantMap &Map() const { return m_map; }

    QVariant id() const { return m_map.value(QStringLiteral("id")); }
    QVariant value() const { return m_map.value(QStringLiteral("value")); }
    QVariant attributeType() const { return m_map.value(QStringLiteral("attributeType")); }
    QVariant valueType() const { return m_map.value(QStringLiteral("valueType")); }
    QVariant requestedValue() const { return m_map.value(QStringLiteral("requestedValue")); }
    QVariant failedRequestValue() const { return m_map.value(QStringLiteral("failedRequestValue")); }
    QVariant lengthMax() const { return m_map.value(QStringLiteral("lengthMax")); }
    QVariant valueMax() const { return m_map.value(QStringLiteral("valueMax")); }
    QVariant valueMin() const { return m_map.value(QStringLiteral("valueMin")); }
    QVariant valueStep() const { return m_map.value(QStringLiteral("valueStep")); }
    bool IsConfig() const { return m_fConfig; }
    bool IsRequestPending() const { return m_fRequestPending; }

    // Whether QML's `left !== right` holds for the values QML makes of the two variants (see above).
    static bool DifferStrictlyInQml(const QVariant &left, const QVariant &right);
    // Whether QML reads the variant as neither undefined nor null.
    static bool IsValidInQml(const QVariant &value);

Q_SIGNALS:
    void changed();

private:
    void Derive();

    QVariantMap m_map;
    bool m_fConfig = false;
    bool m_fRequestPending = false;
};

} // namespace Orvo
