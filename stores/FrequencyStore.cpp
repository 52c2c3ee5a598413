/*
 * Holds a list of frequencies in an inventory and shows it to QML through a list model. Dispatched
 * actions reach the add, remove, clear, import and export methods, which work on the inventory and
 * leave the model alone; the inventory's signals then drive the OnFrequency slots, which bring the
 * model's rows into line. Rehydrate is the exception: it empties the model itself before the saved
 * items are loaded. Actions and imported sheets both add through the checks in AddFrequency, while
 * saved data goes straight to the inventory.
 */
#include "stores/FrequencyStore.h"

#include "core/excel/ExcelUtils.h"
#include "core/ModelUtils.h"
#include "core/Utils.h"
#include "stores/ActionMessage.h"
#include "stores/AppActionTypes.h"
#include "stores/InventoryRows.h"

#include <QDebug>
#include <QJSEngine>

#include <cmath>

namespace Orvo {

namespace {

using Frequency = FrequencyInventory::Item;
using Key = ActionMessage::Key;

const QString sFrequencyData = QStringLiteral("frequencyData");
const QString sFailedToAdd = QStringLiteral("Failed to add frequency");

} // namespace

FrequencyStore::FrequencyStore(QObject *parent)
    : Store(s_szStoreId, s_nStoreVersion, parent),
      m_pFrequencyModel(new QSListModel(s_szModelUuid, this)),
      m_pFrequencyInventory(new FrequencyInventory(this))
{
    // Keeps the QML engine's garbage collector from deleting a model that the store still writes
    // to.
    QJSEngine::setObjectOwnership(m_pFrequencyModel, QJSEngine::CppOwnership);
    Init();
    connect(m_pFrequencyInventory, &Inventory::inventoryItemAdded, this, &FrequencyStore::OnFrequencyAdded);
    connect(m_pFrequencyInventory, &Inventory::inventoryItemRemoved, this, &FrequencyStore::OnFrequencyRemoved);
    connect(m_pFrequencyInventory, &Inventory::inventoryItemAttributeUpdated, this,
            &FrequencyStore::OnFrequencyAttributeUpdated);
    // Dehydrate saves settings and inventory as one value, so a change in the inventory is passed
    // on as a change of the store.
    connect(m_pFrequencyInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
}

FrequencyStore::~FrequencyStore()
{
    // The inventory goes after this destructor: what it announces then must not reach the store.
    disconnect(m_pFrequencyInventory, nullptr, this, nullptr);
}

QString FrequencyStore::GetId() const
{
    return s_szStoreId;
}

int FrequencyStore::GetVersion() const
{
    return s_nStoreVersion;
}

void FrequencyStore::CreateStoreAttributes() {}

bool FrequencyStore::Rehydrate(const QVariant &data)
{
    // A reload is one reset of the model; the rows before go at once.
    const QSListModel::ResetGuard reset(m_pFrequencyModel);
    m_pFrequencyModel->clear();
    const QVariantMap map = data.toMap();
    if (!Store::Rehydrate(map.value(s_szStoreId)))
        return false;
    // Nothing here fills the model: its rows come from OnFrequencyAdded as the inventory announces
    // the items, still inside the reset opened above.
    return m_pFrequencyInventory->Rehydrate(map.value(s_szFrequencyInventory));
}

QVariant FrequencyStore::Dehydrate() const
{
    // Rehydrate looks up these same two keys; renaming one would leave lists saved earlier unread.
    return QVariantMap{{s_szStoreId, Store::Dehydrate()}, {s_szFrequencyInventory, m_pFrequencyInventory->Dehydrate()}};
}

void FrequencyStore::Clean()
{
    Store::Clean();
    m_pFrequencyInventory->Clean();
}

bool FrequencyStore::Contains(double dFreqInMHz) const
{
    return !m_pFrequencyInventory->FindAllIdsOf(Frequency::s_szfrequencydKey, QVariant(dFreqInMHz)).isEmpty();
}

void FrequencyStore::AddFrequency(const QVariantMap &frequencyData)
{
    const QVariant frequency = frequencyData.value(Frequency::s_szfrequencydKey);
    if (!frequency.isValid() || frequency.isNull()) {
        qWarning() << sFailedToAdd << ": " << QStringLiteral("No frequency data found");
        return;
    }
    // A value that reads as no number would be stored as 0 MHz, or as nothing.
    bool fNumber = false;
    // A text is converted too: "470.125" becomes the number 470.125 and is then refused if that
    // number is already listed.
    const double dFrequency = frequency.toDouble(&fNumber);
    // Both tests are needed: "inf" and "nan" convert successfully, and a NaN equals nothing, not
    // even itself, so the duplicate test could not catch it.
    if (!fNumber || !std::isfinite(dFrequency)) {
        qWarning() << sFailedToAdd << ": " << QStringLiteral("Invalid frequency value") << frequency;
        return;
    }
    if (Contains(dFrequency)) {
        qWarning() << sFailedToAdd << ": " << QStringLiteral("An entry with the same frequency already exists");
        return;
    }
    // The item holds exactly the value that the duplicate test compared.
    QVariantMap values = frequencyData;
    values.insert(Frequency::s_szfrequencydKey, dFrequency);
    // The item gets a fresh uuid whatever the data holds, so an imported row does not keep an
    // earlier id.
    if (!m_pFrequencyInventory->AddNewItem(Utils::GenerateUuid(), values))
        qWarning() << sFailedToAdd;
}

void FrequencyStore::RemoveFrequency(const QString &szUuid)
{
    m_pFrequencyInventory->RemoveItem(szUuid);
}

void FrequencyStore::ClearFrequencies()
{
    m_pFrequencyInventory->Clean();
}

void FrequencyStore::ImportInventoryFromExcel(const QString &szFilePath, const QStringList &inventoryIds)
{
    // The frequencies are replaced only by a sheet that could be read: a wrong file loses nothing.
    QList<QVariantMap> rows;
    if (!Utils::ReadInventorySheet(szFilePath, inventoryIds, s_szFrequencyInventory, rows))
        return;
    // Clearing comes first so that the duplicate test sees only rows of the sheet. A sheet with
    // 470.125, 470.125 and 471 ends as two entries, with a warning for the second row; a readable
    // sheet without rows leaves the list empty.
    ClearFrequencies();
    for (const QVariantMap &row : rows)
        AddFrequency(row);
}

void FrequencyStore::ExportInventoryToExcel(const QString &szFilePath, const QStringList &inventoryIds)
{
    if (!ActionMessage::NamesInventory(inventoryIds, s_szFrequencyInventory))
        return;
    const QList<QVariantMap> rows = m_pFrequencyInventory->GetInventoryValues(false);
    if (rows.isEmpty())
        return;
    // The first row's keys, in the sorted order of a map, are passed on for the whole sheet. The
    // test for an empty list must stay before this, because first() needs an element.
    Utils::ExportExcelFileSheet(szFilePath, s_szFrequencyInventory, rows.first().keys(), rows);
}

void FrequencyStore::OnFrequencyAdded(const QString &szUuid)
{
    Utils::AppendInventoryRow(m_pFrequencyModel, *m_pFrequencyInventory, szUuid);
}

void FrequencyStore::OnFrequencyRemoved(const QString &szUuid)
{
    Utils::RemoveFromModel(m_pFrequencyModel, szUuid);
}

void FrequencyStore::OnFrequencyAttributeUpdated(const QString &szUuid,
                                                 const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Utils::SetModelValue(m_pFrequencyModel, szUuid, subItemMapViewList);
}

// An action that lacks its required keys is dropped without a warning. The last branch does its
// work inside the condition: the helper gets the import and export methods as callbacks, so its
// body has nothing left to do.
void FrequencyStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using ActionMessage::Has;
    using ActionMessage::Text;

    if (type == AppActionTypes::AddFreqToInventory) {
        if (Has(message, {sFrequencyData}))
            AddFrequency(ActionMessage::Map(message, sFrequencyData));
    } else if (type == AppActionTypes::RemoveFreqFromInventory) {
        if (Has(message, {Key::szUuid}))
            RemoveFrequency(Text(message, Key::szUuid));
    } else if (type == AppActionTypes::ClearFreqInventory) {
        ClearFrequencies();
    } else if (type == AppActionTypes::SetStoreConfigRequest) {
        ActionMessage::StoreConfigRequest_t request;
        if (ActionMessage::ReadStoreConfigRequest(message, s_szStoreId, ActionMessage::StoreConfigKeys_e::ItemAndValue,
                                                  request))
            RequestSetConfig(request.szItem, request.value);
    } else if (ActionMessage::HandleInventoryFileAction(
                   type, message,
                   [this](const QString &szPath, const QStringList &ids) { ImportInventoryFromExcel(szPath, ids); },
                   [this](const QString &szPath, const QStringList &ids) { ExportInventoryToExcel(szPath, ids); })) {
        // Handled.
    }
}

} // namespace Orvo
