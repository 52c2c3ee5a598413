#pragma once

#include "core/FrequencyInventory.h"
#include "core/qml/Store.h"
#include "core/QSListModel.h"

#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace Orvo {

// The session store of the frequency list: the radio frequencies (MHz) that the user typed and that
// the views offer again for every channel, in a frequency inventory published to QML as a list
// model (one row per frequency, in the row form of the channel store).
//
// A frequency is refused when the list holds exactly the same value already: doubles compared
// exactly, no rounding or tolerance (470.125 and 470.1250001 are two frequencies). The list goes to
// and comes from the Excel sheet "frequencyInventory"; an import replaces the list only when the
// sheet could be read.
//
// Persisted form: {"frequencyStore": settings, "frequencyInventory": ...}; an empty map empties the
// list. The store owns its model and inventory as QObject children; QML never owns them. GUI thread
// only; failures are logged warnings.
class FrequencyStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *frequencyInventory READ GetFreqInventoryModel NOTIFY frequencyInventoryChanged)

public:
    inline static const QString s_szStoreId = QStringLiteral("frequencyStore");
    static constexpr int s_nStoreVersion = 1;
    inline static const QString s_szFrequencyInventory = QStringLiteral("frequencyInventory");

    explicit FrequencyStore(QObject *parent = nullptr);
    ~FrequencyStore() override;

    QString GetId() const override;
    int GetVersion() const override;

    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    void Clean() override;

    QSListModel *GetFreqInventoryModel() const { return m_pFrequencyModel; }
    FrequencyInventory *GetFrequencyInventory() const { return m_pFrequencyInventory; }

    // Whether the list holds exactly this value.
    Q_INVOKABLE bool Contains(double dFreqInMHz) const;

    // Adds the entry "frequency" of the data (a number, or a text that reads as one) under a new
    // uuid, unless it is missing, not a finite number or already in the list.
    void AddFrequency(const QVariantMap &frequencyData);
    void RemoveFrequency(const QString &szUuid);
    void ClearFrequencies();

    // The request acts only when inventoryIds is empty or names "frequencyInventory". Every imported
    // row is added as by AddFrequency; an empty list exports nothing.
    void ImportInventoryFromExcel(const QString &szFilePath, const QStringList &inventoryIds);
    void ExportInventoryToExcel(const QString &szFilePath, const QStringList &inventoryIds);

Q_SIGNALS:
    // Declared for QML; never emitted.
    void frequencyInventoryChanged();
    void frequencyAdded(const QString &szUuid);
    void frequencyRemoved(const QString &szUuid);

public Q_SLOTS:
    void OnFrequencyAdded(const QString &szUuid);
    void OnFrequencyRemoved(const QString &szUuid);
    void OnFrequencyAttributeUpdated(const QString &szUuid,
                                     const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);

protected:
    // No settings beyond the store's identity.
    void CreateStoreAttributes() override;
    // "AddFreqToInventory", "RemoveFreqFromInventory", "ClearFreqInventory", "ImportInventory",
    // "ExportInventory" and "SetStoreConfigRequest" for this store; every other type is ignored.
    void OnDispatched(const QString &type, const QJSValue &message) override;

private:
    QSListModel *const m_pFrequencyModel;
    FrequencyInventory *const m_pFrequencyInventory;
};

} // namespace Orvo
