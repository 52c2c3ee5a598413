#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

class QJSEngine;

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
// What QML reads: Qt 6.4 makes a new JavaScript object, with new strings for its keys, of a map or
// a list on every read, and its garbage collector stops the GUI thread the more often the more of
// them are made. So QML reads a property that holds a map (an attribute's sub-item map) as that
// property's LiveAttribute, one object for the property's life, which follows the property's maps;
// and a property that holds a list as a script array kept until the list's shape changes (its
// length, or which of its elements are maps), whose map elements are element objects: live objects
// of their own over the element's map (with an empty "dataVaultId"), one per index, which follow
// the map at their index (one that the list no longer has keeps its last entries, as a copy that a
// script kept did). A map's entry reads undefined sub-items while the property holds no map.
// Nothing of this is made before QML first reads the property, and a read costs no allocation. The
// C++ side (value, keys, QObject::property and every reader through QMetaProperty) gets the plain
// maps and lists as before. QML writes an entry or an element object back as the map it stands
// for, and a list's array as a new script copy of the list (as it wrote the copies it read before).
//
// Change notification: a property's notify signal is emitted when its value changes by
// Utils::IsSameValue, and only then; an equal value leaves the old one in place. The property's
// entry or element objects take the new value before it notifies and notify nothing themselves,
// so a binding that reads through the property is evaluated once per change, as before. A write
// from QML goes through updateValue and emits valueChanged(key, value) as well.
//
// The names "keys", "valueChanged", "QObject", "destroyed" and "deleteLater" are refused as property
// names with a Qt warning, as by QQmlPropertyMap, and a batch that holds one of them is refused
// whole.
//
// Ownership: a plain QObject child of its vault (or of the given parent); it holds its entry and
// element objects (unique_ptr, owned by C++ for the QML engine) and deletes them with itself, and
// the script arrays, in the engine that read them. GUI thread only.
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

    // Held values, for a vault that passes the changes of its rows on in live frames: HoldAt keeps a
    // value for the property at a layout index (replacing one held for it before) without setting it;
    // PassHeldOn sets every held value, as SetValueAt does, in the order in which the properties were
    // first held, and forgets them first (a value held while they are set waits for the next pass);
    // DropHeld forgets them.
    void HoldAt(int index, const QVariant &value);
    void PassHeldOn();
    void DropHeld();
    bool HasHeld() const;
    // The vault's mark that the object is in its list of objects to pass on; false at construction.
    bool IsQueued() const;
    void SetQueued(bool fQueued);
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
    struct LiveSlot_t;

    void Assign(int index, const QVariant &value);
    int IndexForInsert(const QString &key);
    void WriteFromQml(int index, const QVariant &input);
    // The value of a property as QML reads it (see above).
    QVariant ReadFromQml(int index);
    LiveSlot_t &LiveSlot(int index);
    void UpdateLive(LiveSlot_t &live, const QVariant &value);
    void MakeArray(LiveSlot_t &live, QJSEngine *engine, const QVariantList &list);
    // As an element object: holds exactly the entries of the map.
    void SetElement(const QVariantMap &map);
    static QVariant PlainValue(const QVariant &value);

    const QString m_szKeyName;
    int m_iUseCount = 0;
    const QString m_szKey;
    // An element object of a list-valued property (see above): its properties do not notify.
    bool m_fElement = false;
    // Owned by the meta-object hook, which Qt deletes with the object's last part, so that the values
    // stay readable until then.
    State_t *m_pState = nullptr;
};

} // namespace Orvo
