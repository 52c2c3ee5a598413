/*
 * Turns the script message of a dispatched action into Qt values and decides whether a store
 * should act on it. The two request functions first check that the keys are present, then convert
 * the values and hand them to a callback or a request structure. Nothing is kept between calls.
 */
#include "stores/ActionMessage.h"

#include "stores/AppActionTypes.h"

#include <QUrl>

namespace Orvo {
namespace ActionMessage {

bool Has(const QJSValue &message, const QStringList &keys)
{
    for (const QString &szKey : keys) {
        if (!message.hasProperty(szKey))
            return false;
    }
    return true;
}

bool HasTexts(const QJSValue &message, const QStringList &keys)
{
    for (const QString &szKey : keys) {
        if (!message.property(szKey).isString())
            return false;
    }
    return true;
}

// A missing property is undefined in script and converts to the text "undefined", not to an empty
// one, so check the key with Has first.
QString Text(const QJSValue &message, const QString &szKey)
{
    return message.property(szKey).toString();
}

QVariant Value(const QJSValue &message, const QString &szKey)
{
    return message.property(szKey).toVariant();
}

QVariantMap Map(const QJSValue &message, const QString &szKey)
{
    return Value(message, szKey).toMap();
}

QStringList TextList(const QJSValue &message, const QString &szKey)
{
    return Value(message, szKey).toStringList();
}

QString LocalFile(const QString &szUrl)
{
    const QUrl url(szUrl, QUrl::TolerantMode);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool HandleInventoryFileAction(const QString &type, const QJSValue &message, const InventoryFileOperation_t &fnImport,
                               const InventoryFileOperation_t &fnExport)
{
    const bool fImport = type == AppActionTypes::ImportInventory;
    if (!fImport && type != AppActionTypes::ExportInventory)
        return false;
    // Without this check a missing id list would convert to an empty one, which NamesInventory
    // takes as every inventory.
    if (!Has(message, {Key::szFileUrlString, Key::szInventoryIds}))
        return true;
    const QString szPath = LocalFile(Text(message, Key::szFileUrlString));
    if (szPath.isEmpty())
        return true;
    (fImport ? fnImport : fnExport)(szPath, TextList(message, Key::szInventoryIds));
    return true;
}

bool ReadStoreConfigRequest(const QJSValue &message, const QString &szStoreId, StoreConfigKeys_e keys,
                            StoreConfigRequest_t &request)
{
    // request is written only after all checks pass, so it keeps its old content on false.
    const bool fNested = keys == StoreConfigKeys_e::PathItemAndValue;
    if (!Has(message, {Key::szStoreId, Key::szItem, Key::szValue}) || (fNested && !Has(message, {Key::szNestedItems}))
        || Text(message, Key::szStoreId) != szStoreId)
        return false;
    request.path = fNested ? Path(Map(message, Key::szNestedItems)) : AttributeItem::NestedItems_t();
    request.szItem = Text(message, Key::szItem);
    request.value = Value(message, Key::szValue);
    return true;
}

AttributeItem::NestedItems_t Path(const QVariantMap &nestedItems)
{
    AttributeItem::NestedItems_t path;
    // QVariantMap iterates by sorted key, so keys "b" and "a" give the pair for "a" first,
    // whatever order the sender used.
    for (auto it = nestedItems.cbegin(); it != nestedItems.cend(); ++it)
        path.append({it.key(), it.value().toString()});
    return path;
}

bool NamesInventory(const QStringList &inventoryIds, const QString &szInventoryId)
{
    return inventoryIds.isEmpty() || inventoryIds.contains(szInventoryId);
}

} // namespace ActionMessage
} // namespace Orvo
