/*
 * Keeps the notes in inventories and mirrors them as rows of a list model for QML. Dispatched
 * actions and direct calls meet in the same add, remove, clear and set methods, which write to an
 * inventory and leave the model alone. The rows then change in the slots connected to the
 * inventory's signals; only a reload clears the model directly. The inventory map is filled in the
 * constructor and keeps its entries from then on, and its keys serve both as the ids that callers
 * pass and as the keys of the saved form.
 */
#include "stores/NoteStore.h"

#include "core/ModelUtils.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/ActionMessage.h"
#include "stores/AppActionTypes.h"

#include <QDateTime>
#include <QDebug>
#include <QJSEngine>
#include <QStringList>

namespace Orvo {

namespace {

using NoteItem = NoteInventory::Item;
using Key = ActionMessage::Key;

const QString szNoteInventoryKey = QStringLiteral("noteInventory");
const QString szNoteIdKey = QStringLiteral("noteId");
const QString szNoteDataKey = QStringLiteral("noteData");

const QString szAddFailed = QStringLiteral("Failed to add note");
const QString szConfigSetFailed = QStringLiteral("Failed to config set note");
const QString szInvalidInventory = QStringLiteral("Invalid note inventory");

} // namespace

// The model is declared before the vault in the class, so it is built first; the vault's
// initializer needs it. Swapping the two declarations would hand the vault an uninitialized
// pointer.
NoteStore::NoteStore(QObject *parent)
    : Store(s_szStoreId, s_nStoreVersion, parent),
      m_pTxNoteInventoryModel(new QSListModel(s_szModelUuid, this)),
      m_pTxNoteLiveDataVault(new UiModelObjectVault(
          m_pTxNoteInventoryModel, {NoteItem::s_szText, NoteItem::s_szPinned, NoteItem::s_szLastUpdate}, s_szModelUuid))
{
    m_noteInventories.insert(s_szTxNoteInventoryId, new NoteInventory(this));

    QJSEngine::setObjectOwnership(m_pTxNoteInventoryModel, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pTxNoteLiveDataVault, QJSEngine::CppOwnership);

    // Runs in this constructor's body, where a virtual call resolves to the overrides of this
    // class, CreateStoreAttributes among them; from the base constructor it would not reach them.
    Init();

    // Connected only after Init, so no slot of the store runs for a signal that an inventory emits
    // before this point. An inventory added to the map later would need the same four connections,
    // or its notes would never reach the model.
    for (NoteInventory *pInventory : std::as_const(m_noteInventories)) {
        connect(pInventory, &Inventory::inventoryItemAdded, this, &NoteStore::OnTxNoteAdded);
        connect(pInventory, &Inventory::inventoryItemRemoved, this, &NoteStore::OnTxNoteRemoved);
        connect(pInventory, &Inventory::inventoryItemAttributeUpdated, this, &NoteStore::OnTxNoteAttributeUpdated);
        // A signal connected to a signal: a change in an inventory is passed on as a change of the
        // store's own persistent data.
        connect(pInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
    }
}

NoteStore::~NoteStore()
{
    // The inventories go with the QObject children; their last signals must not reach a store that
    // is half destroyed.
    for (NoteInventory *pInventory : std::as_const(m_noteInventories))
        disconnect(pInventory, nullptr, this, nullptr);
}

QString NoteStore::GetId() const
{
    return s_szStoreId;
}

int NoteStore::GetVersion() const
{
    return s_nStoreVersion;
}

void NoteStore::CreateStoreAttributes()
{
    // The store keeps no settings of its own beside "storeId" and "storeVersion".
}

bool NoteStore::ContainsInventory(const QString &szInventoryId) const
{
    return m_noteInventories.contains(szInventoryId);
}

bool NoteStore::AddNote(const QString &szInventoryId, const QString &szNoteId, const QVariantMap &data)
{
    if (szNoteId.isEmpty()) {
        qWarning() << szAddFailed << ": " << QStringLiteral("Invalid note id");
        return false;
    }
    // QMap::value gives a null pointer for an unknown id and inserts nothing, unlike operator[] on
    // a non-const map.
    NoteInventory *pInventory = m_noteInventories.value(szInventoryId);
    if (!pInventory) {
        qWarning() << szAddFailed << ": " << szInvalidInventory;
        return false;
    }
    if (pInventory->Contains(szNoteId)) {
        qWarning() << szAddFailed << ": " << QStringLiteral("A note with the same ID already exists");
        return false;
    }
    const bool fAdded = pInventory->AddNewItem(szNoteId, data);
    if (!fAdded)
        qWarning() << szAddFailed;
    return fAdded;
}

void NoteStore::RemoveNote(const QString &szInventoryId, const QString &szNoteId)
{
    NoteInventory *pInventory = m_noteInventories.value(szInventoryId);
    if (!pInventory) {
        qWarning() << szAddFailed << ": " << szInvalidInventory;
        return;
    }
    pInventory->RemoveItem(szNoteId);
}

void NoteStore::ClearNotes()
{
    // Empties the inventories but keeps them in the map, so the pointers and the signal
    // connections stay valid for the next note.
    for (NoteInventory *pInventory : std::as_const(m_noteInventories))
        pInventory->Clean();
}

void NoteStore::NoteConfigSetRequest(const QString &szInventoryId, const QString &szNoteId, const QString &szKey,
                                     const QVariant &value)
{
    NoteInventory *pInventory = m_noteInventories.value(szInventoryId);
    if (!pInventory) {
        qWarning() << szConfigSetFailed << ": " << szInvalidInventory;
        return;
    }

    const bool fText = szKey == NoteItem::s_szText;
    // Has to be read before either branch below writes. Read later, it would equal the text
    // afterwards and the stamp would never be set. For a key other than the text it goes unused.
    const QVariant textBefore = pInventory->GetItemValue(szNoteId, NoteItem::s_szText);

    if (pInventory->Contains(szNoteId))
        pInventory->SetValue(szNoteId, {}, szKey, value);
    else
        AddNote(szInventoryId, szNoteId, {{szKey, value}});

    // The stamp follows what the note holds afterwards, not the request: a refused request, or a
    // value that converts to the text the note already has, leaves it alone.
    if (!fText || !pInventory->Contains(szNoteId))
        return;
    // Example: with the text "A" stored, a request for "B" reads "A" before and "B" now, so the
    // stamp is set; a second request for "B" reads "B" twice and returns without stamping. The
    // stamp is written straight to the inventory, so it does not pass through this method again.
    const QVariant textAfter = pInventory->GetItemValue(szNoteId, NoteItem::s_szText);
    if (!Utils::IsSameValue(textBefore, textAfter))
        pInventory->SetValue(szNoteId, {}, NoteItem::s_szLastUpdate, QDateTime::currentDateTime());
}

void NoteStore::OnTxNoteAdded(const QString &szUuid)
{
    // The signal names the note but not its inventory, so the first inventory in key order that
    // holds the id supplies the row. When none holds it any more, no row is added.
    for (const NoteInventory *pInventory : std::as_const(m_noteInventories)) {
        if (!pInventory->Contains(szUuid))
            continue;
        QVariantMap row = pInventory->GetItemMap(szUuid);
        // The key under which the removal and update slots find this row again; the note "T1" gets
        // a row whose model key is "T1".
        row.insert(s_szModelUuid, szUuid);
        m_pTxNoteInventoryModel->append(row);
        return;
    }
}

void NoteStore::OnTxNoteRemoved(const QString &szUuid)
{
    Utils::RemoveFromModel(m_pTxNoteInventoryModel, szUuid);
}

void NoteStore::OnTxNoteAttributeUpdated(const QString &szUuid, const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Utils::SetModelValue(m_pTxNoteInventoryModel, szUuid, subItemMapViewList);
}

void NoteStore::OnDispatched(const QString &type, const QJSValue &message)
{
    // In the branches that read note fields, a message lacking one of the listed keys is dropped
    // before anything is read from it, so no request runs on half of its arguments.
    if (type == AppActionTypes::AddNoteToInventory) {
        if (!ActionMessage::Has(message, {szNoteInventoryKey, szNoteIdKey, szNoteDataKey}))
            return;
        AddNote(ActionMessage::Text(message, szNoteInventoryKey), ActionMessage::Text(message, szNoteIdKey),
                ActionMessage::Map(message, szNoteDataKey));
    } else if (type == AppActionTypes::RemoveNoteFromInventory) {
        if (!ActionMessage::Has(message, {szNoteInventoryKey, szNoteIdKey}))
            return;
        RemoveNote(ActionMessage::Text(message, szNoteInventoryKey), ActionMessage::Text(message, szNoteIdKey));
    } else if (type == AppActionTypes::NoteConfigSetRequest) {
        if (!ActionMessage::Has(message, {szNoteInventoryKey, szNoteIdKey, Key::szItem, Key::szValue}))
            return;
        NoteConfigSetRequest(ActionMessage::Text(message, szNoteInventoryKey),
                             ActionMessage::Text(message, szNoteIdKey), ActionMessage::Text(message, Key::szItem),
                             ActionMessage::Value(message, Key::szValue));
    } else if (type == AppActionTypes::ClearNoteInventory) {
        // Takes nothing from the message: the action clears all inventories, not a chosen one.
        ClearNotes();
    } else if (type == AppActionTypes::SetStoreConfigRequest) {
        ActionMessage::StoreConfigRequest_t request;
        // Passes the setting on only when the message reads as a request for this store's id.
        if (ActionMessage::ReadStoreConfigRequest(message, s_szStoreId, ActionMessage::StoreConfigKeys_e::ItemAndValue,
                                                  request))
            RequestSetConfig(request.szItem, request.value);
    }
}

bool NoteStore::Rehydrate(const QVariant &data)
{
    // A reload is one reset of the model; the rows before go at once.
    const QSListModel::ResetGuard reset(m_pTxNoteInventoryModel);
    // Must come before the inventories load: this method appends no rows itself, so they can only
    // return through OnTxNoteAdded, and a later clear would drop them. The guard above lives until
    // the method returns, early returns included.
    m_pTxNoteInventoryModel->clear();
    const QVariantMap entry = data.toMap();
    // A missing entry is read as an empty map, here and for the inventories below. The settings
    // load first; if they fail, no inventory is loaded, and the first inventory that fails ends
    // the loop.
    bool fResult = Store::Rehydrate(entry.value(s_szStoreId, QVariantMap()));
    if (!fResult)
        return false;
    for (auto it = m_noteInventories.cbegin(); it != m_noteInventories.cend(); ++it) {
        fResult = it.value()->Rehydrate(entry.value(it.key(), QVariantMap()));
        if (!fResult)
            break;
    }
    return fResult;
}

QVariant NoteStore::Dehydrate() const
{
    // Settings and inventories lie side by side under the ids that Rehydrate looks up. Changing an
    // id makes older saved data read as empty under the new one.
    QVariantMap entry{{s_szStoreId, Store::Dehydrate()}};
    for (auto it = m_noteInventories.cbegin(); it != m_noteInventories.cend(); ++it)
        entry.insert(it.key(), it.value()->Dehydrate());
    return entry;
}

void NoteStore::Clean()
{
    Store::Clean();
    ClearNotes();
}

} // namespace Orvo
