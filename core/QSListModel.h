#pragma once

#include "core/TextIndex.h"
#include "lib/qsyncable/QSPatchable.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVarLengthArray>

#include <iterator>
#include <vector>

// The list model through which the stores publish their rows to QML.
//
// Every row is a QVariantMap and every key of the maps is a role that delegates read by name. One
// key, the uuid key ("modelUuid" unless the constructor is given another), identifies a row: the
// model refuses a second row with a uuid it already holds and keeps a hash from uuid text to row
// index, so that a row is found by uuid without a scan of all rows.
//
// A row is kept as its values by role (one slot per role of the table, with a flag for the keys it
// holds), and the few keys that have no role (a row appended after the roles were taken from
// another) beside them by name: data() and an update go straight to a role's slot instead of
// searching the row's keys. The row as a map (get, storage) is made when it is asked for and kept
// until the row next changes, so a reader that asks again for a row that did not change gets the
// same map without it being made again.
//
// Roles are numbered from Qt::UserRole (256). They are taken from the first row (or the first
// element of the first list) that arrives while the model has no roles, in ascending key order, and
// extended by set, setProperty and setProperties for keys that have no role yet.
//
// All refusals (a duplicate uuid, an index out of range, an attempt to change a row's uuid through
// setProperties) are silent: nothing changes and nothing is emitted.
//
// Between BeginReset and the matching EndReset every change is one model reset: the rows change as
// the calls say, but no row, data or count signal is emitted for them; EndReset ends the reset and
// emits countChanged when the count differs from the one at BeginReset. A whole reload of a store
// goes so, so that the views rebuild once instead of once per row.
//
// GUI thread only.
class QSListModel : public QAbstractListModel, public QSPatchable
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit QSListModel(QObject *parent = nullptr);
    QSListModel(const QString &uuidKey, QObject *parent);
    ~QSListModel() override;

    // Model interface. A list has no children: rowCount of a valid parent is 0.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const;

    // Inserts the rows of the list at index (0 <= index <= count). Elements whose uuid the model
    // already holds, or which repeat a uuid of an earlier element of the list, are dropped.
    void insert(int index, const QVariantList &value) override;

    // Replaces all rows (a model reset). Repeated uuids in the list are dropped, the first wins.
    void setStorage(const QVariantList &value);
    QVariantList storage() const;

    // Empties the role table and gives the names 256, 257, ... (a map: its keys in key order).
    void setRoleNames(const QVariantMap &value);
    void setRoleNames(const QStringList &names);

    // Gives the name the role one above the highest role in the table (256 for an empty table) and
    // returns it. A name that already has a role keeps it.
    int addRoleName(const QString &name);

    QString getModelUuidKey() const;

    // One model reset for every change up to the matching EndReset; the pairs may nest.
    void BeginReset();
    void EndReset();
    bool IsResetting() const { return m_nResetDepth > 0; }

    // BeginReset for the lifetime of the guard.
    class ResetGuard
    {
    public:
        explicit ResetGuard(QSListModel *pModel) : m_pModel(pModel) { m_pModel->BeginReset(); }
        ~ResetGuard() { m_pModel->EndReset(); }
        ResetGuard(const ResetGuard &) = delete;
        ResetGuard &operator=(const ResetGuard &) = delete;

    private:
        QSListModel *const m_pModel;
    };

    // Moves whenever the role table changes (names given anew or a role added), so that a holder of
    // role facts knows when to look them up again.
    quint64 roleTableRevision() const { return m_nRoleTableRevision; }

    // QObject's property setter stays reachable beside the row setter below.
    using QObject::setProperty;

    // One value of a row update, held by the caller for the duration of the call.
    struct PropertyRef_t
    {
        const QString *pKey = nullptr;
        const QVariant *pValue = nullptr;
    };
    using PropertyRefList_t = QVarLengthArray<PropertyRef_t, 128>;

    // The place of the role's name among all role names in ascending order, -1 for no role: the
    // position of its key in a row that holds a key for every role.
    int roleRank(int role);

    // A walk through the keys of a row map in ascending order, as an update visits them. Each key is
    // first looked for at the position its role's rank gives (a jump, checked by one comparison of the
    // key), else by comparing the keys on the way; once a key was not where its rank says, the walk
    // compares for the rest.
    template <typename Iterator> struct RowCursor_t
    {
        Iterator it;
        Iterator end;
        qsizetype position = 0;
        qsizetype size = 0;
        bool fPositional = true;

        // Moves to the key (rank: its role's rank, or -1) or, when the row lacks it, to the first key
        // above it. Returns whether it is there.
        bool Seek(const QString &key, int rank)
        {
            if (fPositional && rank >= position && rank < size) {
                const Iterator candidate = std::next(it, rank - position);
                if (candidate.key() == key) {
                    it = candidate;
                    position = rank;
                    return true;
                }
            }
            fPositional = false;
            int order = 1;
            while (it != end && (order = it.key().compare(key)) < 0)
                ++it;
            return it != end && order == 0;
        }
    };

    // setProperties with the values of the list instead of a map: the same row, roles and signal as a
    // map of them, in which a later value of a key replaces an earlier one. Reorders the list.
    void setProperties(int index, PropertyRefList_t &properties);

    // For a receiver of the dataChanged of a row update by setProperties, while it handles that signal:
    // the values written, one for each role of the signal in its order (the values that the row holds
    // now under those roles, alive until the update returns), so that the receiver need not look each
    // up in the row. Null for any other signal (roles is known by its address) and from the first change
    // of the model after that update on (a nested update, for example), so a receiver that gets null
    // reads the row.
    const QVariant *const *WrittenValues(int row, const QList<int> &roles) const;

public Q_SLOTS:
    void append(const QVariantMap &value);
    void insert(int index, const QVariantMap &value);
    void clear();
    void move(int from, int to, int count = 1) override;
    void remove(int i, int count = 1) override;

    // The index of the row with the uuid (a hash look-up) when field is the uuid key; otherwise of
    // the first row whose field holds value. -1 when there is none.
    int indexOf(const QString &field, const QVariant &value) const;

    QVariantMap get(int i) const;

    void setProperty(int index, const QString &property, const QVariant &value);

    // Writes the values into the row and emits dataChanged for their roles, changed or not. A map
    // that would change the row's uuid is ignored as a whole.
    void setProperties(int index, const QVariantMap &values);

    // Asks the processor to bring into its cache the parts of the row at index that the next update
    // is likely to write: the slots of the roles of the latest updates. For a writer that knows which
    // row it is going to update and has other work to do first (between two updates of one device,
    // those of hundreds of others push its row out of the cache). Changes nothing; an index out of
    // range is ignored.
    void PrefetchRow(int index) const;

    // Merges data into the row at index (or appends it when index is the row count) and emits
    // dataChanged for the roles whose value changed. data may give the row a new uuid that no other
    // row holds.
    void set(int index, const QVariantMap &data) override;

    QString getRoleName(int role) const;
    int getRole(const QString &roleName) const;

Q_SIGNALS:
    void countChanged();

private:
    // One row: the values by role (slot role - Qt::UserRole; a slot past the end, or whose flag is
    // off, holds no key), the keys without a role, and the row as a map once it was asked for.
    struct Row_t
    {
        std::vector<QVariant> values;
        std::vector<bool> present;
        QVariantMap unroled;
        mutable QVariantMap map;
        mutable bool fMapKept = false;
    };
    // The value under the key in the row, or null.
    const QVariant *Find(const Row_t &row, const QString &key) const;
    const QVariant *FindByRole(const Row_t &row, int role) const;
    // The slot of the role in the row, made present (empty) when the row lacks it.
    QVariant &Slot(Row_t &row, int role);
    Row_t MakeRow(const QVariantMap &map) const;
    // The row as a map (kept in the row until it changes).
    const QVariantMap &MapOf(const Row_t &row) const;
    static void Touch(const Row_t &row);
    bool HoldsUuid(const QVariantMap &row) const;
    QVariantList FilterDuplicates(const QVariantList &list) const;
    void CacheUuid(const QVariantMap &row, int index);
    void CacheUuid(const Row_t &row, int index);
    void ShiftCachedIndices(int from, int delta);
    int NoteRole(const QString &key);
    // The role of the key at a place of an update (-1: none yet), as m_roleIndex gives it. An update
    // mostly names the same texts at the same places as the one before: such a key is known by the
    // address of its text.
    bool FindRole(qsizetype position, const QString &key, int &role);
    // The place of each role's name in ascending name order (the order of a row map's keys), by role
    // from Qt::UserRole on; rebuilt when roles were added since.
    const QList<int> &RoleRanks() const;
    // The roles in ascending order of their names (the order of a row map's keys).
    const QList<int> &RolesByName() const;

    // One value of a row update in key order: its role's rank, its place in the update and its role.
    struct UpdateEntry_t
    {
        int rank;
        int position;
        int role;
    };
    using UpdateEntries_t = QVarLengthArray<UpdateEntry_t, 128>;
    // An update's roles as given and the entries that OrderUpdate made of them, as of a role table.
    struct OrderedUpdate_t
    {
        QVarLengthArray<int, 128> roles;
        UpdateEntries_t entries;
        quint64 nRevision = ~quint64(0);
    };
    // The steps of a row update (setProperties).
    // The entries of the values in the order of their keys, one per key (the last one given), as a
    // map of them would hold them. Keys that all have roles are ordered by the rank of their role's
    // name, which needs no text comparison (true); an update whose keys all have the roles of the last
    // such update, in the same places, takes that update's order. A key without a role yet has the
    // whole update ordered by text (false), so that new roles are numbered in key order.
    bool OrderUpdate(const PropertyRefList_t &properties, UpdateEntries_t &entries);
    // The entries of the keys in the order given, each with its role; false at the first key without one.
    bool FindUpdateRoles(const PropertyRefList_t &properties, UpdateEntries_t &entries);
    // Whether the roles of entries (as given) are those of the kept update, in the same places and with
    // the same role table: a device sends the same kinds of update again and again.
    bool HasRolesOf(const OrderedUpdate_t &update, const UpdateEntries_t &entries) const;
    void OrderByRoleRank(UpdateEntries_t &entries);
    void OrderByKeyText(const PropertyRefList_t &properties, UpdateEntries_t &entries);
    // Of the entries of one key (one rank), the last given is kept.
    static void KeepLastOfEachKey(UpdateEntries_t &entries);
    // Whether the update would change the row's uuid (it is then ignored as a whole); pUuidKey is set
    // to the update's uuid key when it names the row's own uuid, which is not written.
    bool ChangesUuid(const PropertyRefList_t &properties, const UpdateEntries_t &entries, const Row_t &row,
                     const QString *&pUuidKey) const;
    // Writes the values into the row in entry order, all but the uuid; returns their roles.
    using WrittenValues_t = QVarLengthArray<const QVariant *, 128>;
    QList<int> WriteUpdate(const PropertyRefList_t &properties, const UpdateEntries_t &entries, const QString *pUuidKey,
                           Row_t &row, WrittenValues_t &values);
    // The update whose dataChanged is being emitted (see WrittenValues).
    struct Written_t
    {
        int row = -1;
        const QList<int> *pRoles = nullptr;
        quint64 nChange = 0;
        WrittenValues_t values;
    };
    Written_t *m_pWritten = nullptr;
    // Moves on every change of the rows.
    quint64 m_nRowChanges = 0;

    QHash<int, QByteArray> m_roleNames;
    QHash<QString, int> m_roles;
    // The same by name, for the look-ups of every row update.
    Orvo::TextIndex<int> m_roleIndex;
    QHash<QString, int> m_uuidCache;
    QList<Row_t> m_storage;
    QString m_uuidKey;
    // Role names as QString, so that data() and getRoleName() need no conversion.
    QHash<int, QString> m_roleNameTexts;
    mutable QList<int> m_roleRanks;
    mutable QList<int> m_rolesByName;
    // The keys of earlier updates by their place in the update, with their roles, as of one role
    // table. Each holds a copy of its key, so the text at that address is the key's for as long as it
    // is held.
    QVarLengthArray<QString, 128> m_placedKeys;
    QVarLengthArray<int, 128> m_placedRoles;
    quint64 m_nPlacedKeysRevision = 0;
    // The roles of the last two kinds of update whose keys all had roles, as given, and the entries
    // made of them (m_nLatestUpdate the latest): a writer whose updates alternate between two kinds
    // (a device whose heartbeats change one set of values, then another) finds each of them.
    static constexpr int s_nOrderedUpdatesKept = 2;
    OrderedUpdate_t m_lastUpdates[s_nOrderedUpdatesKept];
    int m_nLatestUpdate = 0;
    mutable bool m_fRoleRanksValid = false;
    quint64 m_nRoleTableRevision = 0;
    int m_nResetDepth = 0;
    int m_nCountAtReset = 0;
};
