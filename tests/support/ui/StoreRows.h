#pragma once

// Writes rows into the list models of the application's stores, so that a UI test shows live
// device data without a device or a network.
//
// A row is written from an attribute map: each key is a role; a plain value becomes that
// attribute's "value", a map is merged into the attribute's sub-item map (so a test can give
// "requestedValue", "valueMax" and the like); a non-empty list of maps is a map list (a receiver
// channel's "antennas") and is written as it is. A transmitter or gateway row that does not exist yet
// starts from the default attribute tree of its family, as the transmitter store builds its rows
// (a transmitter row also has "rowSelected" false); a receiver row starts from the given roles and
// the row id. Roles whose default is not an attribute map (the row id, "rowSelected") take the
// plain value. Writing an existing row changes only the given roles, in one step, like a device
// update. The live-data vaults of the stores follow their models.
//
// Published to the test documents as "StoreRows":
//   setTransmitter(id, attributes [, family])  family "zeltTransmitter" by default
//   setGateway(id, attributes)
//   setReceiverUnit(id, attributes)
//   setReceiverChannel(unitId, channel, attributes)     row id "<unitId>|<channel>"
//   setRow(model, id, attributes)                        any of the stores' list models
//   removeTransmitter(id), removeGateway(id), removeReceiverUnit(id) (with its channel rows),
//   removeRow(model, id)
// Each returns whether it wrote (false for a missing model or an empty id).
//
// Ownership: owned by the test set-up; it holds no store. Thread: the GUI thread only.

#include <QObject>
#include <QString>
#include <QVariantMap>

class QSListModel;

namespace TestSupport {

class StoreRows : public QObject
{
    Q_OBJECT

public:
    explicit StoreRows(QObject *parent = nullptr);

    Q_INVOKABLE bool setTransmitter(const QString &sId, const QVariantMap &attributes,
                                    const QString &sFamily = QStringLiteral("zeltTransmitter"));
    Q_INVOKABLE bool setGateway(const QString &sId, const QVariantMap &attributes);
    Q_INVOKABLE bool setReceiverUnit(const QString &sId, const QVariantMap &attributes);
    Q_INVOKABLE bool setReceiverChannel(const QString &sUnitId, const QString &sChannel, const QVariantMap &attributes);
    Q_INVOKABLE bool setRow(QSListModel *pModel, const QString &sId, const QVariantMap &attributes);

    Q_INVOKABLE bool removeTransmitter(const QString &sId);
    Q_INVOKABLE bool removeGateway(const QString &sId);
    Q_INVOKABLE bool removeReceiverUnit(const QString &sId);
    Q_INVOKABLE bool removeRow(QSListModel *pModel, const QString &sId);

    // The row that the attributes make of a default row (the row id included).
    static QVariantMap MergeRow(const QVariantMap &defaults, const QString &sId, const QVariantMap &attributes);

    // The same, for C++ tests.
    static bool WriteRow(QSListModel *pModel, const QVariantMap &defaults, const QString &sId,
                         const QVariantMap &attributes);
};

} // namespace TestSupport
