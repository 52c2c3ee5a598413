#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>

namespace Orvo {

class LiveDataLayout;

// A live copy of one row of a list model, which a QML view checks out of a vault and binds to.
//
// Every property is a named QVariant that QML reads like an object property (deviceAttributes.name
// or deviceAttributes[name]); a property that the object does not hold, or that was cleared, reads
// as undefined. "dataVaultId" holds the key of the row the object was made for and is never
// cleared: QML reads it back to check the object in. The other properties mirror roles of the row
// and are kept in step by the vault. The C++ side is that of a property map: insert, value, keys,
// contains, count, clear.
//
// Layout: the properties are those of a meta-object that all objects of one vault share ("dataVaultId"
// and the vault's mirrored roles, built once for that list of names and kept for the life of the
// process), so QML builds its property cache once per vault and a role is written by its index. The
// object holds one value per property and the set of names it was given (keys()); a property of the
// layout that the object was never given reads as undefined like a missing one. Inserting a name
// outside the layout moves the object to a wider layout (rare: the vaults insert only their roles);
// QML that already looked at the object does not see such a late name.
//
// Change notification: a property's notify signal is emitted when its value changes by
// Utils::IsSameValue, and only then; an equal value leaves the old one in place. A write from QML
// goes through updateValue and emits valueChanged(key, value) as well.
//
// The names "keys", "valueChanged", "QObject", "destroyed" and "deleteLater" are refused as property
// names with a Qt warning, as by QQmlPropertyMap, and a batch that holds one of them is refused
// whole.
//
// Ownership: a plain QObject child of its vault (or of the given parent). GUI thread only.
class DeviceLiveData : public QObject
{
    Q_OBJECT

public:
    static const QString s_szKeyName;

    // An object with "dataVaultId" alone.
    DeviceLiveData(const QString &szKey, QObject *parent);
    // An object over a vault's layout (LayoutFor); only "dataVaultId" is set.
    DeviceLiveData(const QString &szKey, const LiveDataLayout *pLayout, QObject *parent);
    ~DeviceLiveData() override;

    // The shared layout of "dataVaultId" and the given names (refused and repeated names left out),
    // made on first use and kept; the same list gives the same layout. Any thread.
    static const LiveDataLayout *LayoutFor(const QStringList &names);
    // The index of a name in the layout, or -1; stays valid for the object's life.
    static int IndexIn(const LiveDataLayout *pLayout, const QString &name);
    // The name is one that is refused as a property name.
    static bool IsReservedName(const QString &name);

    QString GetUuid() const;
    bool IsActive() const;
    int GetUseCount() const;

    void CheckOut();
    // Takes one use back; a check-in with no use outstanding is warned about and changes nothing.
    void CheckIn();

    // Every property except "dataVaultId" becomes undefined (the properties themselves stay).
    void Clear();

    // The property map.
    void insert(const QString &key, const QVariant &value);
    void insert(const QVariantHash &values);
    // Sets the property at a layout index (IndexIn of the object's layout), as insert does.
    void SetValueAt(int index, const QVariant &value);
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    // The names given to the object, in the order they were first given.
    Q_INVOKABLE QStringList keys() const;
    int count() const;
    int size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    // The property stays and becomes undefined (it is added when missing).
    void clear(const QString &key);

Q_SIGNALS:
    // A property written from QML.
    void valueChanged(const QString &key, const QVariant &value);

protected:
    // What a value written from QML becomes; the input by default.
    virtual QVariant updateValue(const QString &key, const QVariant &input);

private:
    struct State_t;

    void Assign(int index, const QVariant &value);
    int IndexForInsert(const QString &key);
    void WriteFromQml(int index, const QVariant &value);

    const QString m_szKeyName;
    int m_iUseCount = 0;
    const QString m_szKey;
    // Owned by the meta-object hook, which Qt deletes with the object's last part, so that the values
    // stay readable until then.
    State_t *m_pState = nullptr;
};

} // namespace Orvo
