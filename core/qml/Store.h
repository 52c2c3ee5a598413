#pragma once

#include "core/Hydrator.h"
#include "core/StoreAttributes.h"
#include "lib/quickflux/qfstore.h"

#include <QJSValue>
#include <QList>
#include <QQmlPropertyMap>
#include <QString>

namespace Orvo {

// Base of every Flux store of the application.
//
// A store receives dispatched actions through QFStore, is saved and loaded through the Hydrator
// interface, and keeps its own settings in a StoreAttributes tree that QML reads through the property
// map `storeAttributeModel` (one entry per top-level setting: a single attribute's whole sub-item
// map, or a map list in raw form).
//
// A concrete store calls Init from its own constructor, once its virtual operations are in place.
// Settings change at once through RequestSetConfig: store settings have no pending requests.
// GUI thread only.
class Store : public QFStore, public Hydrator
{
    Q_OBJECT
    Q_PROPERTY(QQmlPropertyMap *storeAttributeModel READ GetAttributeModel NOTIFY attributeModelChanged)

public:
    // The key role of the list models and live-data vaults that the stores publish.
    inline static const QString s_szModelUuid = QStringLiteral("modelUuid");

    Store(const QString &sStoreId, int nVersion, QObject *parent = nullptr);
    ~Store() override;

    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // The store id: the key of the store's entry in the session or application-data file and the
    // target of store configuration actions.
    virtual QString GetId() const = 0;
    // The version of the store's persisted data.
    virtual int GetVersion() const = 0;

    // Back to the defaults, then, for a non-empty map with this store's id and version, the stored
    // settings. An empty or invalid value keeps the defaults and succeeds.
    bool Rehydrate(const QVariant &data) override;
    // The raw attribute dictionary of the settings without status items.
    QVariant Dehydrate() const override;
    // Leaves only "id", "storeId" and "storeVersion"; the attribute model is left as it is.
    void Clean() override;

    // Clean, CreateStoreAttributes, then every top-level setting into the attribute model.
    void Init();

    void RequestSetConfig(const QString &sKey, const QVariant &value);
    void RequestSetConfig(const Orvo::AttributeItem::NestedItems_t &nestedItems, const QString &sKey,
                          const QVariant &value);

    QQmlPropertyMap *GetAttributeModel() const { return m_pAttributeModel; }
    StoreAttributes::Ptr_t GetStoreAttributes() const { return m_pStoreAttributes; }

Q_SIGNALS:
    // Never emitted: the attribute model lives as long as the store.
    void attributeModelChanged();
    // The store's persisted data changed.
    void hydratableDataChanged();

public Q_SLOTS:
    virtual void OnDispatched(const QString &type, const QJSValue &message = QJSValue()) = 0;
    // Mirrors changed settings into the attribute model and marks persisted data as changed.
    virtual void OnStoreAttributeUpdated(const QString &sDeviceId,
                                         const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);

protected:
    // Adds the concrete store's own settings to the store attributes.
    virtual void CreateStoreAttributes() = 0;
    // Writes the named top-level settings into the attribute model (overwriting entries).
    virtual void AddAttributesToModel(const QList<QString> &keys);

    // The model form of one top-level setting: sub-item map, raw list, or invalid when absent.
    QVariant ModelValueOf(const QString &sKey) const;

    const StoreAttributes::Ptr_t m_pStoreAttributes;
    QQmlPropertyMap *const m_pAttributeModel;
};

} // namespace Orvo
