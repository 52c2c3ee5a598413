/*
 * Keeps a list of key-value rows for Qt views, with the values of a row in slots numbered by role
 * so that data() needs no look-up by text. Keys without a role stay in the row's unroled map until
 * addRoleName gives them a slot. A cache leads from a row's uuid to its index, and the functions
 * that insert, move or remove rows keep it in step. An update through setProperties is ordered,
 * checked against the uuid, written and then announced together with its values. Counters of row
 * changes and of role table changes show when remembered updates and written values are out of
 * date.
 */
#include "core/QSListModel.h"

#include "core/ModelUtils.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <utility>

namespace {
const QString sDefaultUuidKey = QStringLiteral("modelUuid");
} // namespace

QSListModel::QSListModel(QObject *parent) : QSListModel(sDefaultUuidKey, parent) {}

QSListModel::QSListModel(const QString &uuidKey, QObject *parent) : QAbstractListModel(parent), m_uuidKey(uuidKey) {}

QSListModel::~QSListModel() = default;

int QSListModel::rowCount(const QModelIndex &parent) const
{
    // The rows of a list have no children of their own.
    if (parent.isValid())
        return 0;
    return int(m_storage.size());
}

QVariant QSListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // An invalid index has row -1 and ends here too.
    if (row < 0 || row >= m_storage.size())
        return QVariant();
    // The roles of the table are numbered without gaps from Qt::UserRole on, one slot each.
    const QVariant *pValue = FindByRole(m_storage.at(row), role);
    return pValue ? *pValue : QVariant();
}

QHash<int, QByteArray> QSListModel::roleNames() const
{
    return m_roleNames;
}

int QSListModel::count() const
{
    return int(m_storage.size());
}

const QVariant *QSListModel::FindByRole(const Row_t &row, int role) const
{
    // A role below Qt::UserRole gives a negative difference, which becomes a huge size_t and fails
    // the range check: Qt::DisplayRole (0) finds nothing. A slot past the row's end is a role
    // added after the row was stored.
    const size_t slot = size_t(role - Qt::UserRole);
    return slot < row.values.size() && row.present[slot] ? &row.values[slot] : nullptr;
}

const QVariant *QSListModel::Find(const Row_t &row, const QString &key) const
{
    if (const int *pRole = m_roleIndex.Find(key))
        return FindByRole(row, *pRole);
    const auto it = row.unroled.constFind(key);
    return it != row.unroled.constEnd() ? &it.value() : nullptr;
}

// The slot of a role for writing, marked as present. The reference is valid until the row's values
// grow again, so it is used at once and not held across another call.
QVariant &QSListModel::Slot(Row_t &row, int role)
{
    const size_t slot = size_t(role - Qt::UserRole);
    if (slot >= row.values.size()) {
        // Room for every role of the table, so that the next roles written need no growth either.
        const size_t size = std::max(slot + 1, size_t(m_roleNames.size()));
        row.values.resize(size);
        row.present.resize(size, false);
    }
    // Presence is kept apart from the value because a key may well hold an invalid QVariant, which
    // is not the same as a missing key.
    row.present[slot] = true;
    return row.values[slot];
}

// Splits a map by the role table as it is now. With "text" at role 256 and "pinned" at 257, the
// map {pinned, x} fills slot 1, leaves slot 0 not present and puts x into unroled.
QSListModel::Row_t QSListModel::MakeRow(const QVariantMap &map) const
{
    Row_t row;
    row.values.resize(size_t(m_roleNames.size()));
    row.present.resize(size_t(m_roleNames.size()), false);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (const int *pRole = m_roleIndex.Find(it.key())) {
            const size_t slot = size_t(*pRole - Qt::UserRole);
            row.values[slot] = it.value();
            row.present[slot] = true;
        } else {
            row.unroled.insert(it.key(), it.value());
        }
    }
    // The map is the row as it is: kept for the first reader, shared with the caller's.
    row.map = map;
    row.fMapKept = true;
    return row;
}

// The row as a map, built on the first call after a change and then kept in the row. The reference
// is good until the row is touched or the list changes.
const QVariantMap &QSListModel::MapOf(const Row_t &row) const
{
    if (row.fMapKept)
        return row.map;
    // The keys with roles in name order merged with those without, each run in key order already: a
    // map built at its end, one step per key.
    std::map<QString, QVariant> map;
    const QList<int> &roles = RolesByName();
    auto other = row.unroled.constBegin();
    for (const int role : roles) {
        const QVariant *pValue = FindByRole(row, role);
        if (!pValue)
            continue;
        const QString &name = m_roleNameTexts.constFind(role).value();
        for (; other != row.unroled.constEnd() && other.key() < name; ++other)
            map.emplace_hint(map.end(), other.key(), other.value());
        map.emplace_hint(map.end(), name, *pValue);
    }
    for (; other != row.unroled.constEnd(); ++other)
        map.emplace_hint(map.end(), other.key(), other.value());
    row.map = QVariantMap(std::move(map));
    row.fMapKept = true;
    return row.map;
}

// Drops the kept map of a row. It has to be called for each write to a slot of a stored row, or
// MapOf would go on returning the old values.
void QSListModel::Touch(const Row_t &row)
{
    if (!row.fMapKept)
        return;
    row.map = QVariantMap();
    row.fMapKept = false;
}

bool QSListModel::HoldsUuid(const QVariantMap &row) const
{
    const auto it = row.constFind(m_uuidKey);
    return it != row.constEnd() && m_uuidCache.contains(it->toString());
}

// Leaves out rows whose uuid the model holds already or an earlier element of the list has, so the
// first of several wins. Rows without a uuid all pass. The result may be empty.
QVariantList QSListModel::FilterDuplicates(const QVariantList &list) const
{
    QVariantList kept;
    kept.reserve(list.size());
    QSet<QString> seen;
    for (const QVariant &element : list) {
        const QVariantMap row = element.toMap();
        const auto it = row.constFind(m_uuidKey);
        if (it != row.constEnd()) {
            const QString uuid = it->toString();
            if (m_uuidCache.contains(uuid) || seen.contains(uuid))
                continue;
            seen.insert(uuid);
        }
        kept.append(QVariant(row));
    }
    return kept;
}

void QSListModel::CacheUuid(const QVariantMap &row, int index)
{
    const auto it = row.constFind(m_uuidKey);
    if (it != row.constEnd())
        m_uuidCache.insert(it->toString(), index);
}

void QSListModel::CacheUuid(const Row_t &row, int index)
{
    if (const QVariant *pUuid = Find(row, m_uuidKey))
        m_uuidCache.insert(pUuid->toString(), index);
}

// Moves the cached index of rows from a position on by delta. This walks the whole cache, so its
// cost grows with the number of rows, not with the number of rows moved.
void QSListModel::ShiftCachedIndices(int from, int delta)
{
    for (auto it = m_uuidCache.begin(); it != m_uuidCache.end(); ++it) {
        if (it.value() >= from)
            it.value() += delta;
    }
}

// Finds the role of the key at a position of an update. Callers tend to pass the same key objects
// in the same order, so the key and role last seen at each position are tried before the hash
// look-up. False when the key has no role.
bool QSListModel::FindRole(qsizetype position, const QString &key, int &role)
{
    if (m_nPlacedKeysRevision != m_nRoleTableRevision) {
        m_placedKeys.clear();
        m_placedRoles.clear();
        m_nPlacedKeysRevision = m_nRoleTableRevision;
    }
    if (position < m_placedKeys.size()) {
        const QString &placed = m_placedKeys[position];
        // The same text buffer and length mean the same text, without comparing characters. The
        // kept QString shares the buffer and so keeps it alive, which is why its address cannot
        // come to stand for another text.
        if (placed.constData() == key.constData() && placed.size() == key.size()) {
            role = m_placedRoles[position];
            return true;
        }
    }
    const int *pRole = m_roleIndex.Find(key);
    if (!pRole)
        return false;
    role = *pRole;
    // Places up to the longest update seen so far are kept.
    if (position >= m_placedKeys.size()) {
        // Appending here would put the key at a lower position than its own; the role is right all
        // the same, it is just not remembered.
        if (position > m_placedKeys.size())
            return true;
        m_placedKeys.append(key);
        m_placedRoles.append(role);
        return true;
    }
    m_placedKeys[position] = key;
    m_placedRoles[position] = role;
    return true;
}

int QSListModel::NoteRole(const QString &key)
{
    if (const int *pRole = m_roleIndex.Find(key))
        return *pRole;
    return addRoleName(key);
}

// Adds a row at the end, or does nothing when its uuid is held already. The first row of a model
// without roles also sets the role table from its keys.
void QSListModel::append(const QVariantMap &value)
{
    if (HoldsUuid(value))
        return;
    if (m_roleNames.isEmpty())
        setRoleNames(value);

    const int index = int(m_storage.size());
    const bool fSignals = !IsResetting();
    if (fSignals)
        beginInsertRows(QModelIndex(), index, index);
    // Moved before the rows change, so that WrittenValues hands out nothing from an update
    // announced earlier.
    ++m_nRowChanges;
    m_storage.append(MakeRow(value));
    CacheUuid(value, index);
    if (fSignals) {
        endInsertRows();
        emit countChanged();
    }
}

void QSListModel::insert(int index, const QVariantMap &value)
{
    if (index < 0 || index > m_storage.size())
        return;
    if (HoldsUuid(value))
        return;
    if (m_roleNames.isEmpty())
        setRoleNames(value);

    const bool fSignals = !IsResetting();
    if (fSignals)
        beginInsertRows(QModelIndex(), index, index);
    ++m_nRowChanges;
    m_storage.insert(index, MakeRow(value));
    // The shift comes before the new row is cached, or the new index would be shifted as well.
    // Inserting at 2 among four rows turns cached 2 and 3 into 3 and 4, and then 2 is entered.
    ShiftCachedIndices(index, 1);
    CacheUuid(value, index);
    if (fSignals) {
        endInsertRows();
        emit countChanged();
    }
}

// Inserts a block with one pair of row signals instead of one per row. Duplicates are left out
// before the signal, because beginInsertRows has to name the exact range that will be added.
void QSListModel::insert(int index, const QVariantList &value)
{
    if (index < 0 || index > m_storage.size() || value.isEmpty())
        return;
    if (value.size() == 1) {
        insert(index, value.first().toMap());
        return;
    }
    if (m_roleNames.isEmpty())
        setRoleNames(value.first().toMap());

    const QVariantList kept = FilterDuplicates(value);
    if (kept.isEmpty())
        return;

    const int n = int(kept.size());
    const bool fSignals = !IsResetting();
    if (fSignals)
        beginInsertRows(QModelIndex(), index, index + n - 1);
    ++m_nRowChanges;
    // The rows behind the gap are set aside and appended again after the new ones, and cached anew
    // with their new indices. Two rows inserted at 3 among five take 3 and 4, and the old rows 3
    // and 4 become 5 and 6.
    QList<Row_t> tail = m_storage.mid(index);
    m_storage.resize(index);
    m_storage.reserve(index + n + tail.size());
    int row = index;
    for (const QVariant &element : kept) {
        const QVariantMap map = element.toMap();
        m_storage.append(MakeRow(map));
        CacheUuid(map, row++);
    }
    for (Row_t &element : tail) {
        m_storage.append(std::move(element));
        CacheUuid(m_storage.last(), row++);
    }
    if (fSignals) {
        endInsertRows();
        emit countChanged();
    }
}

// Removes all rows but keeps the role table, so that the rows stored next use the same role
// numbers. An empty model sends no signal.
void QSListModel::clear()
{
    if (m_storage.isEmpty())
        return;
    const bool fSignals = !IsResetting();
    if (fSignals)
        beginRemoveRows(QModelIndex(), 0, int(m_storage.size()) - 1);
    // The rows themselves go after the current event, a few dozen at a time: a reload replaces
    // thousands of them.
    constexpr qsizetype nRowsPerRelease = 64;
    ++m_nRowChanges;
    Orvo::Utils::ReleaseLaterInGroups(std::exchange(m_storage, QList<Row_t>()), nRowsPerRelease);
    m_uuidCache.clear();
    if (fSignals) {
        endRemoveRows();
        emit countChanged();
    }
}

// Moves count rows from one index so that the block starts at to afterwards. Ranges that do not
// fit and moves that change nothing are ignored.
void QSListModel::move(int from, int to, int count)
{
    // A block moved towards the front is the same change as the rows it passes moved behind it.
    int first = from;
    int n = count;
    int destination = to;
    // Moving one row from 5 to 2 becomes moving rows 2 to 4 so that they start at 3: first 2, n 3,
    // destination 3.
    if (to < from) {
        first = to;
        n = from - to;
        destination = to + count;
    }

    const int rows = int(m_storage.size());
    if (n <= 0 || destination == first || first < 0 || destination < 0 || first + n > rows || destination + n > rows)
        return;

    // Qt wants the row before which the block goes, counted before the move. For rows 1 and 2 that
    // are to start at 3, this is 3 + 2 = 5.
    const int target = first < destination ? destination + n : destination;
    const bool fSignals = !IsResetting();
    if (fSignals && !beginMoveRows(QModelIndex(), first, first + n - 1, QModelIndex(), target))
        return;

    ++m_nRowChanges;
    // The rows passed come first, then the block, and together they are written back from first
    // on. In the same example rows 3, 4, 1, 2 land at 1 to 4; rows outside this range keep their
    // place and cached index.
    QList<Row_t> moved = m_storage.mid(first + n, destination - first);
    moved.append(m_storage.mid(first, n));
    int row = first;
    for (Row_t &element : moved) {
        m_storage[row] = std::move(element);
        CacheUuid(m_storage[row], row);
        ++row;
    }
    if (fSignals)
        endMoveRows();
}

void QSListModel::remove(int i, int count)
{
    if (i < 0 || count <= 0 || i + count > m_storage.size())
        return;

    const bool fSignals = !IsResetting();
    if (fSignals)
        beginRemoveRows(QModelIndex(), i, i + count - 1);
    // The uuids are read from the rows, so this has to happen while the rows are still stored.
    for (int row = i; row < i + count; ++row) {
        if (const QVariant *pUuid = Find(m_storage.at(row), m_uuidKey))
            m_uuidCache.remove(pUuid->toString());
    }
    ++m_nRowChanges;
    m_storage.remove(i, count);
    // Rows after the last one removed, if any, move up.
    if (i < m_storage.size())
        ShiftCachedIndices(i + count, -count);
    if (fSignals) {
        endRemoveRows();
        emit countChanged();
    }
}

// The first row with the value, or -1. For the uuid key the cache answers by the value's text; for
// other keys the rows are searched in order.
int QSListModel::indexOf(const QString &field, const QVariant &value) const
{
    if (field == m_uuidKey)
        return m_uuidCache.value(value.toString(), -1);

    for (int row = 0; row < m_storage.size(); ++row) {
        const QVariant *pValue = Find(m_storage.at(row), field);
        if (pValue && Orvo::Utils::IsSameValue(*pValue, value))
            return row;
    }
    return -1;
}

// Brings the slots that the remembered updates write into the processor cache ahead of a write. It
// changes nothing in the model; roles remembered under an earlier role table cost at most a
// useless fetch, as the slot is checked against the row's size.
void QSListModel::PrefetchRow(int index) const
{
    if (index < 0 || index >= m_storage.size())
        return;
    const Row_t &row = m_storage.at(index);
    const QVariant *pValues = row.values.data();
    const size_t nSlots = row.values.size();
    for (const OrderedUpdate_t &update : m_lastUpdates) {
        for (const int role : update.roles) {
            const size_t slot = size_t(role - Qt::UserRole);
            if (slot < nSlots)
                __builtin_prefetch(pValues + slot);
        }
    }
}

QVariantMap QSListModel::get(int i) const
{
    if (i < 0 || i >= m_storage.size())
        return QVariantMap();
    return MapOf(m_storage.at(i));
}

void QSListModel::setProperty(int index, const QString &property, const QVariant &value)
{
    setProperties(index, QVariantMap{{property, value}});
}

// The list made here points at the keys and values of the map, which outlives the call and the
// signal sent in it.
void QSListModel::setProperties(int index, const QVariantMap &values)
{
    PropertyRefList_t properties;
    properties.reserve(values.size());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        properties.append({&it.key(), &it.value()});
    setProperties(index, properties);
}

// Writes several values into one row and sends one dataChanged. An update that would change the
// row's uuid is refused as a whole, before anything is written.
void QSListModel::setProperties(int index, PropertyRefList_t &properties)
{
    if (index < 0 || index >= m_storage.size())
        return;

    UpdateEntries_t entries;
    const bool fAllKnown = OrderUpdate(properties, entries);

    Q_UNUSED(fAllKnown)
    Row_t &row = m_storage[index];
    const QString *pUuidKey = nullptr;
    if (ChangesUuid(properties, entries, row, pUuidKey))
        return;

    Written_t written;
    const QList<int> roles = WriteUpdate(properties, entries, pUuidKey, row, written.values);
    // Taken after the write: if a receiver changes the model during the signal, the counter passes
    // this number, say 8 after 7, and WrittenValues gives later receivers of this signal null
    // instead of old values.
    const quint64 nChange = ++m_nRowChanges;

    if (IsResetting())
        return;
    // The values go with the signal for its receivers (WrittenValues), until a change of the model
    // after this one; a nested update has its own and puts this one back when it is done.
    written.row = index;
    written.pRoles = &roles;
    written.nChange = nChange;
    Written_t *const pOuter = std::exchange(m_pWritten, &written);
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed, roles);
    m_pWritten = pOuter;
}

// The values of the update being announced, in the order of roles, or null. The roles are compared
// by address, so this works just for a receiver called directly with the signal's own list; a copy
// of the list gets null. The pointers lead to the caller's values and must not be kept after the
// signal.
const QVariant *const *QSListModel::WrittenValues(int row, const QList<int> &roles) const
{
    if (!m_pWritten || m_pWritten->pRoles != &roles || m_pWritten->row != row || m_pWritten->nChange != m_nRowChanges
        || m_pWritten->values.size() != roles.size())
        return nullptr;
    return m_pWritten->values.constData();
}

// Puts the entries into key order with one entry per key, the last given. When all keys have
// roles, the order of a recent update with the same sequence of roles is taken over and the sort
// is saved. False when a key has no role yet.
bool QSListModel::OrderUpdate(const PropertyRefList_t &properties, UpdateEntries_t &entries)
{
    if (!FindUpdateRoles(properties, entries)) {
        OrderByKeyText(properties, entries);
        KeepLastOfEachKey(entries);
        return false;
    }
    for (int n = 0; n < s_nOrderedUpdatesKept; ++n) {
        const int nKept = (m_nLatestUpdate + n) % s_nOrderedUpdatesKept;
        if (HasRolesOf(m_lastUpdates[nKept], entries)) {
            // Entries hold positions in the caller's list and no values, so they fit any update
            // with the same roles in the same order.
            entries = m_lastUpdates[nKept].entries;
            m_nLatestUpdate = nKept;
            return true;
        }
    }
    // A new kind of update takes the place of the oldest one kept.
    m_nLatestUpdate = (m_nLatestUpdate + 1) % s_nOrderedUpdatesKept;
    OrderedUpdate_t &latest = m_lastUpdates[m_nLatestUpdate];
    // The roles are noted in the order given, before the sort, since HasRolesOf compares them with
    // the unsorted roles of the next update.
    latest.roles.resize(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        latest.roles[i] = entries[i].role;
    OrderByRoleRank(entries);
    KeepLastOfEachKey(entries);
    latest.entries = entries;
    latest.nRevision = m_nRoleTableRevision;
    return true;
}

bool QSListModel::FindUpdateRoles(const PropertyRefList_t &properties, UpdateEntries_t &entries)
{
    entries.reserve(properties.size());
    for (qsizetype i = 0; i < properties.size(); ++i) {
        int role = 0;
        if (!FindRole(i, *properties[i].pKey, role))
            return false;
        entries.append({0, int(i), role});
    }
    return true;
}

// A moved revision rules out a match, because the ranks behind the remembered order may have
// changed with the table.
bool QSListModel::HasRolesOf(const OrderedUpdate_t &update, const UpdateEntries_t &entries) const
{
    if (update.nRevision != m_nRoleTableRevision || update.roles.size() != entries.size())
        return false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (update.roles[i] != entries[i].role)
            return false;
    }
    return true;
}

void QSListModel::OrderByRoleRank(UpdateEntries_t &entries)
{
    const QList<int> &ranks = RoleRanks();
    for (UpdateEntry_t &entry : entries)
        entry.rank = ranks.at(entry.role - Qt::UserRole);
    // The position breaks ties, so that of several entries for one key the last given stands last,
    // where KeepLastOfEachKey looks for it.
    std::sort(entries.begin(), entries.end(), [](const UpdateEntry_t &a, const UpdateEntry_t &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.position < b.position;
    });
}

// The slower way for updates with a key that has no role yet. All entries get role -1, even for
// known keys, and WriteUpdate finds or makes the roles.
void QSListModel::OrderByKeyText(const PropertyRefList_t &properties, UpdateEntries_t &entries)
{
    // FindUpdateRoles may have stopped halfway and left the entries before the unknown key.
    entries.clear();
    for (qsizetype i = 0; i < properties.size(); ++i)
        entries.append({0, int(i), -1});
    std::stable_sort(entries.begin(), entries.end(), [&properties](const UpdateEntry_t &a, const UpdateEntry_t &b) {
        return *properties[a.position].pKey < *properties[b.position].pKey;
    });
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const bool fSameKey =
            i > 0 && *properties[entries[i].position].pKey == *properties[entries[i - 1].position].pKey;
        // Equal keys share a rank. The keys b, a, b sort to a, b, b and get ranks 0, 1, 1.
        entries[i].rank = fSameKey ? entries[i - 1].rank : int(i);
    }
}

// Needs entries with equal ranks side by side. It packs the list in place: the positions 1, 0, 2
// of a, b, b shrink to 1, 2, so the second b is the one written.
void QSListModel::KeepLastOfEachKey(UpdateEntries_t &entries)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].rank == entries[i].rank)
            continue;
        entries[kept++] = entries[i];
    }
    entries.resize(kept);
}

// Whether the update holds a uuid other than the row's. When it holds the same one, pUuidKey is
// set to that key, so that WriteUpdate passes over it.
bool QSListModel::ChangesUuid(const PropertyRefList_t &properties, const UpdateEntries_t &entries, const Row_t &row,
                              const QString *&pUuidKey) const
{
    for (const UpdateEntry_t &entry : entries) {
        const PropertyRef_t &property = properties[entry.position];
        if (*property.pKey == m_uuidKey) {
            // A row without a uuid is compared as an invalid QVariant.
            const QVariant *pUuid = Find(row, m_uuidKey);
            if (!Orvo::Utils::IsSameValue(*property.pValue, pUuid ? *pUuid : QVariant()))
                return true;
            pUuidKey = property.pKey;
        }
    }
    return false;
}

// Returns the roles written and fills values in step with them, which WrittenValues relies on. The
// roles are listed whether or not a value differs from the one before. Adding a role alters the
// rows in place and not the list, so the row reference stays good.
QList<int> QSListModel::WriteUpdate(const PropertyRefList_t &properties, const UpdateEntries_t &entries,
                                    const QString *pUuidKey, Row_t &row, WrittenValues_t &values)
{
    // Each value goes straight to its role's slot; a key without a role gets one first (in key
    // order, as the entries come).
    QList<int> roles;
    roles.reserve(entries.size());
    Touch(row);
    for (const UpdateEntry_t &entry : entries) {
        const PropertyRef_t &property = properties[entry.position];
        if (property.pKey == pUuidKey)
            continue;
        const int role = entry.role >= 0 ? entry.role : NoteRole(*property.pKey);
        roles.append(role);
        values.append(property.pValue);
        Orvo::Utils::AssignValue(Slot(row, role), *property.pValue);
    }
    return roles;
}

// Merges data into a row: keys missing from data keep their values, and just the roles whose
// values differ are reported. An index equal to the row count appends. Unlike setProperties it may
// change the uuid, unless another row has the new one.
void QSListModel::set(int index, const QVariantMap &data)
{
    const int rows = int(m_storage.size());
    if (index < 0 || index > rows)
        return;

    const auto uuid = data.constFind(m_uuidKey);
    if (uuid != data.constEnd()) {
        const auto cached = m_uuidCache.constFind(uuid->toString());
        if (cached != m_uuidCache.constEnd() && cached.value() != index)
            return;
    }

    if (index == rows) {
        append(data);
        return;
    }

    ++m_nRowChanges;
    // The old uuid leaves the cache before the write, while the row still holds it; the uuid the
    // row ends up with, new or the same, is entered after the loop.
    if (const QVariant *pOldUuid = Find(m_storage.at(index), m_uuidKey))
        m_uuidCache.remove(pOldUuid->toString());

    QList<int> roles;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const QVariant *pCurrent = Find(m_storage.at(index), it.key());
        if (pCurrent && Orvo::Utils::IsSameValue(*pCurrent, it.value()))
            continue;
        // A new role takes the key's value of every row into its slot, this row's too.
        const int role = NoteRole(it.key());
        roles.append(role);
        Row_t &row = m_storage[index];
        Touch(row);
        Slot(row, role) = it.value();
    }
    CacheUuid(m_storage.at(index), index);

    if (IsResetting())
        return;
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed, roles);
}

// Replaces all rows in one model reset. The role table is taken from the first element if there is
// none yet; otherwise it stays, and keys unknown to it go into the rows' unroled maps.
void QSListModel::setStorage(const QVariantList &value)
{
    if (m_roleNames.isEmpty() && !value.isEmpty())
        setRoleNames(value.first().toMap());

    const int oldCount = int(m_storage.size());
    const bool fSignals = !IsResetting();
    if (fSignals)
        beginResetModel();
    // Has to come before FilterDuplicates, which checks against this cache: rows that were in the
    // old list as well would otherwise be dropped as duplicates.
    m_uuidCache.clear();
    ++m_nRowChanges;
    const QVariantList kept = FilterDuplicates(value);
    QList<Row_t> rows;
    rows.reserve(kept.size());
    for (const QVariant &element : kept)
        rows.append(MakeRow(element.toMap()));
    m_storage = std::move(rows);
    for (int row = 0; row < m_storage.size(); ++row)
        CacheUuid(m_storage.at(row), row);
    if (!fSignals)
        return;
    endResetModel();

    if (m_storage.size() != oldCount)
        emit countChanged();
}

// Opens a bracket in which many changes count as one reset. Calls may nest, and the outermost pair
// alone signals and compares the row counts; each call needs its EndReset.
void QSListModel::BeginReset()
{
    if (m_nResetDepth++ > 0)
        return;
    m_nCountAtReset = int(m_storage.size());
    beginResetModel();
}

void QSListModel::EndReset()
{
    // A call without an open BeginReset does nothing, and an inner one just lowers the depth.
    if (m_nResetDepth <= 0 || --m_nResetDepth > 0)
        return;
    endResetModel();
    if (m_storage.size() != m_nCountAtReset)
        emit countChanged();
}

// Builds and keeps the map of each row that has none, so the next call is cheaper until rows
// change.
QVariantList QSListModel::storage() const
{
    QVariantList list;
    list.reserve(m_storage.size());
    for (const Row_t &row : m_storage)
        list.append(QVariant(MapOf(row)));
    return list;
}

void QSListModel::setRoleNames(const QVariantMap &value)
{
    setRoleNames(value.keys());
}

void QSListModel::setRoleNames(const QStringList &names)
{
    // The slots of the rows follow the role table: the rows are taken as maps under the table before
    // and stored anew under the new one.
    QList<QVariantMap> maps;
    maps.reserve(m_storage.size());
    // MapOf reads the names and the order of the roles, so the maps have to be complete before the
    // tables are cleared.
    for (const Row_t &row : std::as_const(m_storage))
        maps.append(MapOf(row));
    m_roleNames.clear();
    m_roles.clear();
    m_roleIndex.Clear();
    m_roleNameTexts.clear();
    m_fRoleRanksValid = false;
    ++m_nRoleTableRevision;
    for (const QString &name : names)
        addRoleName(name);
    // This also replaces whatever addRoleName moved into slots numbered for the earlier table. The
    // rows keep their order, so the uuid cache stays right.
    for (qsizetype i = 0; i < maps.size(); ++i)
        m_storage[i] = MakeRow(maps.at(i));
}

// Returns the role of a name, adding it to all role tables when it is new. Ranks and remembered
// updates become out of date with it.
int QSListModel::addRoleName(const QString &name)
{
    const auto existing = m_roles.constFind(name);
    if (existing != m_roles.constEnd())
        return existing.value();

    int role = Qt::UserRole;
    if (!m_roleNames.isEmpty()) {
        const QList<int> numbers = m_roleNames.keys();
        // One above the highest keeps the numbers without gaps, as the slots need: after 256 and
        // 257 comes 258.
        role = *std::max_element(numbers.cbegin(), numbers.cend()) + 1;
    }
    m_roleNames.insert(role, name.toLocal8Bit());
    m_roleNameTexts.insert(role, name);
    m_roles.insert(name, role);
    m_roleIndex.Insert(name, role);
    m_fRoleRanksValid = false;
    ++m_nRoleTableRevision;
    // A row that holds the name without a role so far keeps its value in the role's slot now (the row
    // as a map stays the same).
    for (Row_t &row : m_storage) {
        if (row.unroled.isEmpty())
            continue;
        const auto it = row.unroled.find(name);
        if (it == row.unroled.end())
            continue;
        // Copied first, because erasing the entry destroys the value.
        const QVariant value = it.value();
        row.unroled.erase(it);
        Slot(row, role) = value;
    }
    return role;
}

int QSListModel::roleRank(int role)
{
    const QList<int> &ranks = RoleRanks();
    const qsizetype slot = qsizetype(role) - Qt::UserRole;
    return slot >= 0 && slot < ranks.size() ? ranks.at(slot) : -1;
}

// RoleRanks is called for its side effect of bringing m_rolesByName up to date.
const QList<int> &QSListModel::RolesByName() const
{
    RoleRanks();
    return m_rolesByName;
}

// The place of each role in name order, by slot, made anew after a change of the role table. With
// "b" at 256 and "a" at 257 the roles by name are 257, 256 and the ranks 1, 0.
const QList<int> &QSListModel::RoleRanks() const
{
    if (!m_fRoleRanksValid) {
        QList<int> roles = m_roleNameTexts.keys();
        std::sort(roles.begin(), roles.end(),
                  [this](int a, int b) { return m_roleNameTexts.value(a) < m_roleNameTexts.value(b); });
        // Without roles this is one below Qt::UserRole, which makes the rank list empty.
        const int highest = roles.isEmpty() ? Qt::UserRole - 1 : *std::max_element(roles.cbegin(), roles.cend());
        m_roleRanks.fill(-1, highest - Qt::UserRole + 1);
        for (int rank = 0; rank < roles.size(); ++rank)
            m_roleRanks[roles.at(rank) - Qt::UserRole] = rank;
        m_rolesByName = roles;
        m_fRoleRanksValid = true;
    }
    return m_roleRanks;
}

QString QSListModel::getModelUuidKey() const
{
    return m_uuidKey;
}

QString QSListModel::getRoleName(int role) const
{
    return m_roleNameTexts.value(role);
}

// The role of a name, or -1 when it has none; unlike NoteRole it adds nothing.
int QSListModel::getRole(const QString &roleName) const
{
    return m_roles.value(roleName, -1);
}
