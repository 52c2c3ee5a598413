#pragma once

#include "core/AttributeItem.h"

#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace Orvo {

// Reading the message of a dispatched action as the stores do: a key is present when the message
// object has that property, whatever its value; texts, values, maps and text lists are converted
// from the script values; a file arrives as a URL text and counts only when it names a local file.
// A store acts on an action only when every key it needs is present. Plain functions, GUI thread.
namespace ActionMessage {

// The message keys that several stores read.
struct Key
{
    inline static const QString szStoreId = QStringLiteral("szStoreId");
    inline static const QString szNestedItems = QStringLiteral("nestedItems");
    inline static const QString szItem = QStringLiteral("szItem");
    inline static const QString szValue = QStringLiteral("value");
    inline static const QString szUuid = QStringLiteral("szUuid");
    inline static const QString szId = QStringLiteral("szId");
    inline static const QString szFileUrlString = QStringLiteral("szFileUrlString");
    inline static const QString szInventoryIds = QStringLiteral("inventoryIds");
    // The device requests of the receiver and transmitter stores.
    inline static const QString szFamily = QStringLiteral("szFamily");
    inline static const QString szDeviceId = QStringLiteral("szDeviceId");
    inline static const QString szItemKey = QStringLiteral("szItemKey");
    inline static const QString szCommandKey = QStringLiteral("szCommandKey");
    inline static const QString szPayload = QStringLiteral("payload");
};

// Whether every key is a property of the message.
bool Has(const QJSValue &message, const QStringList &keys);
// Whether every key is a property of the message that holds a text.
bool HasTexts(const QJSValue &message, const QStringList &keys);

QString Text(const QJSValue &message, const QString &szKey);
QVariant Value(const QJSValue &message, const QString &szKey);
QVariantMap Map(const QJSValue &message, const QString &szKey);
QStringList TextList(const QJSValue &message, const QString &szKey);

// The local path that a URL text names (parsed tolerantly); empty when it names no local file.
QString LocalFile(const QString &szUrl);

// An import into or an export from an inventory's workbook sheet, given the local file and the
// inventory ids of the request.
using InventoryFileOperation_t = std::function<void(const QString &szPath, const QStringList &inventoryIds)>;

// The file actions of the stores that keep an inventory sheet: for an "ImportInventory" or
// "ExportInventory" message that holds "szFileUrlString" and "inventoryIds" and whose URL names a
// local file, runs fnImport, respectively fnExport; any other such message does nothing. True when
// the type is one of the two, whether or not it acted.
bool HandleInventoryFileAction(const QString &type, const QJSValue &message, const InventoryFileOperation_t &fnImport,
                               const InventoryFileOperation_t &fnExport);

// What a "SetStoreConfigRequest" message asks of the store it names: the item and its new value, at
// the path of "nestedItems" for a store whose settings are nested (empty otherwise).
struct StoreConfigRequest_t
{
    AttributeItem::NestedItems_t path;
    QString szItem;
    QVariant value;
};
// Which keys a store needs of the request besides "szStoreId": "szItem" and "value", or
// "nestedItems" too.
enum class StoreConfigKeys_e
{
    ItemAndValue,
    PathItemAndValue,
};
// Whether a "SetStoreConfigRequest" message is for the store szStoreId and holds every key that the
// store needs; if so, fills request from them. A request for another store, or one without a key,
// is none.
bool ReadStoreConfigRequest(const QJSValue &message, const QString &szStoreId, StoreConfigKeys_e keys,
                            StoreConfigRequest_t &request);

// A map of list key to element id as a path into nested lists, one pair per key in key order.
AttributeItem::NestedItems_t Path(const QVariantMap &nestedItems);

// Whether an import or export request for the inventory ids concerns the inventory: an empty list
// names every inventory.
bool NamesInventory(const QStringList &inventoryIds, const QString &szInventoryId);

} // namespace ActionMessage
} // namespace Orvo
