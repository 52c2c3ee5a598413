/*
 * Writes rows straight into the list models of the application's stores and removes them again,
 * without a device behind them. Each setter picks a model and the defaults of a new row, then
 * hands over to WriteRow, which looks the row up by its modelUuid and either appends or updates
 * it. MergeRow shapes the values in both cases, so callers can pass bare values where the models
 * hold attribute maps. A missing store, model or id gives false and changes nothing.
 */
#include "tests/support/ui/StoreRows.h"

#include "core/QSListModel.h"
#include "devices/zelt/GatewayController.h"
#include "stores/AppStore.h"
#include "stores/ReceiverStore.h"
#include "stores/TransmitterStore.h"

namespace TestSupport {

using namespace Orvo;

namespace {

const QString s_szModelUuid = QStringLiteral("modelUuid");
const QString s_szValue = QStringLiteral("value");
const QString s_szAttributeType = QStringLiteral("attributeType");

TransmitterStore *Transmitters()
{
    return qobject_cast<TransmitterStore *>(AppStore::GetInstance()->GetTransmitterStore());
}

ReceiverStore *Receivers()
{
    return qobject_cast<ReceiverStore *>(AppStore::GetInstance()->GetReceiverStore());
}

// A non-empty list of maps is a map list (a receiver channel's "antennas", each element the
// attribute maps of one antenna), not the value of one attribute.
bool IsMapList(const QVariant &value)
{
    // The types are compared exactly, so a QStringList is no map list and can be stored as an
    // attribute's value.
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return false;
    const QVariantList list = value.toList();
    if (list.isEmpty())
        return false;
    for (const QVariant &element : list) {
        if (element.metaType() != QMetaType::fromType<QVariantMap>())
            return false;
    }
    return true;
}

} // namespace

StoreRows::StoreRows(QObject *parent) : QObject(parent) {}

// A role holds either a plain value or a map of sub-items with "value" and "attributeType". A bare
// "A" for a role the defaults lack becomes {value: "A", attributeType: "status"}; if the role
// already holds a map, only its "value" changes.
QVariantMap StoreRows::MergeRow(const QVariantMap &defaults, const QString &sId, const QVariantMap &attributes)
{
    QVariantMap row = defaults;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (it.key() == s_szModelUuid)
            continue;
        const QVariant current = row.value(it.key());
        // The shape already in the row decides: a valid value that is no map is replaced as it is.
        // An absent role reads as an invalid variant and so becomes an attribute map, unless a map
        // list is given.
        const bool fPlainRole =
            (current.isValid() && current.metaType() != QMetaType::fromType<QVariantMap>()) || IsMapList(it.value());
        if (fPlainRole) {
            row.insert(it.key(), it.value());
            continue;
        }
        QVariantMap subItems = current.toMap();
        // A given map is laid over the present sub-items key by key, so those it doesn't name
        // survive.
        if (it.value().metaType() == QMetaType::fromType<QVariantMap>()) {
            const QVariantMap given = it.value().toMap();
            for (auto sub = given.cbegin(); sub != given.cend(); ++sub)
                subItems.insert(sub.key(), sub.value());
        } else {
            subItems.insert(s_szValue, it.value());
        }
        if (!subItems.contains(s_szAttributeType))
            subItems.insert(s_szAttributeType, QStringLiteral("status"));
        row.insert(it.key(), subItems);
    }
    // Set last and from sId alone; a modelUuid among the defaults or attributes can't give the row
    // another identity.
    row.insert(s_szModelUuid, sId);
    return row;
}

// The defaults count only for a new row. An existing one is merged over its own current content,
// so a repeated call doesn't reset earlier values.
bool StoreRows::WriteRow(QSListModel *pModel, const QVariantMap &defaults, const QString &sId,
                         const QVariantMap &attributes)
{
    if (!pModel || sId.isEmpty())
        return false;
    const int nIndex = pModel->indexOf(s_szModelUuid, sId);
    if (nIndex < 0) {
        pModel->append(MergeRow(defaults, sId, attributes));
        return true;
    }
    const QVariantMap current = pModel->get(nIndex);
    const QVariantMap merged = MergeRow(current, sId, attributes);
    // Only the roles the caller named are written back, each with its full merged value.
    QVariantMap changed;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (it.key() != s_szModelUuid)
            changed.insert(it.key(), merged.value(it.key()));
    }
    pModel->setProperties(nIndex, changed);
    return true;
}

bool StoreRows::setTransmitter(const QString &sId, const QVariantMap &attributes, const QString &sFamily)
{
    TransmitterStore *pStore = Transmitters();
    if (!pStore)
        return false;
    QVariantMap defaults;
    if (const auto pController = pStore->GetTransmitterController(sFamily))
        defaults = pController->GetDefaultAttributesMap()->GetMap();
    // A plain bool, so MergeRow keeps this role plain when a caller sets it. It must follow the
    // assignment above, which replaces the whole map.
    defaults.insert(TransmitterStore::s_szRowSelected, false);
    return WriteRow(pStore->GetTxConnectedModel(), defaults, sId, attributes);
}

bool StoreRows::setGateway(const QString &sId, const QVariantMap &attributes)
{
    TransmitterStore *pStore = Transmitters();
    if (!pStore)
        return false;
    return WriteRow(pStore->GetConnectedGatewayModel(),
                    pStore->GetGatewayController()->GetDefaultAttributesMap()->GetMap(), sId, attributes);
}

bool StoreRows::setReceiverUnit(const QString &sId, const QVariantMap &attributes)
{
    ReceiverStore *pStore = Receivers();
    return pStore && WriteRow(pStore->GetUnitModel(), QVariantMap(), sId, attributes);
}

bool StoreRows::setReceiverChannel(const QString &sUnitId, const QString &sChannel, const QVariantMap &attributes)
{
    ReceiverStore *pStore = Receivers();
    if (!pStore || sUnitId.isEmpty() || sChannel.isEmpty())
        return false;
    // As a receiver's channel element holds them: its own id, and the unit it belongs to.
    QVariantMap defaults =
        MergeRow(QVariantMap(), QString(), {{QStringLiteral("id"), sChannel}, {QStringLiteral("deviceUuid"), sUnitId}});
    return WriteRow(pStore->GetChannelModel(), defaults, pStore->GetChannelId(sUnitId, sChannel), attributes);
}

// Without defaults, a new row has just the given attributes and its modelUuid.
bool StoreRows::setRow(QSListModel *pModel, const QString &sId, const QVariantMap &attributes)
{
    return WriteRow(pModel, QVariantMap(), sId, attributes);
}

bool StoreRows::removeTransmitter(const QString &sId)
{
    TransmitterStore *pStore = Transmitters();
    return pStore && removeRow(pStore->GetTxConnectedModel(), sId);
}

bool StoreRows::removeGateway(const QString &sId)
{
    TransmitterStore *pStore = Transmitters();
    return pStore && removeRow(pStore->GetConnectedGatewayModel(), sId);
}

// The channels go only if the unit's row was found; otherwise they stay and the result is false.
bool StoreRows::removeReceiverUnit(const QString &sId)
{
    ReceiverStore *pStore = Receivers();
    if (!pStore || !removeRow(pStore->GetUnitModel(), sId))
        return false;
    QSListModel *pChannels = pStore->GetChannelModel();
    // The separator keeps unit "R1" from also matching the channels of "R10", such as "R10|1".
    const QString sPrefix = sId + QLatin1Char('|');
    // Runs backwards because a removal moves the later rows down by one: after removing row 2, the
    // old row 3 is row 2 and a forward loop would skip it.
    for (int i = pChannels->count() - 1; i >= 0; --i) {
        if (pChannels->get(i).value(s_szModelUuid).toString().startsWith(sPrefix))
            pChannels->remove(i);
    }
    return true;
}

bool StoreRows::removeRow(QSListModel *pModel, const QString &sId)
{
    if (!pModel || sId.isEmpty())
        return false;
    const int nIndex = pModel->indexOf(s_szModelUuid, sId);
    if (nIndex < 0)
        return false;
    pModel->remove(nIndex);
    return true;
}

} // namespace TestSupport
