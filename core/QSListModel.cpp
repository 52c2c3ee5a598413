#include "core/QSListModel.h"

#include "core/ModelUtils.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QSet>

#include <algorithm>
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
    if (row < 0 || row >= m_storage.size())
        return QVariant();
    const auto name = m_roleNameTexts.constFind(role);
    if (name == m_roleNameTexts.constEnd())
        return QVariant();
    return m_storage.at(row).toMap().value(*name);
}

QHash<int, QByteArray> QSListModel::roleNames() const
{
    return m_roleNames;
}

int QSListModel::count() const
{
    return int(m_storage.size());
}

bool QSListModel::HoldsUuid(const QVariantMap &row) const
{
    const auto it = row.constFind(m_uuidKey);
    return it != row.constEnd() && m_uuidCache.contains(it->toString());
}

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

void QSListModel::ShiftCachedIndices(int from, int delta)
{
    for (auto it = m_uuidCache.begin(); it != m_uuidCache.end(); ++it) {
        if (it.value() >= from)
            it.value() += delta;
    }
}

bool QSListModel::FindRole(qsizetype position, const QString &key, int &role)
{
    if (m_nPlacedKeysRevision != m_nRoleTableRevision) {
        m_placedKeys.clear();
        m_placedRoles.clear();
        m_nPlacedKeysRevision = m_nRoleTableRevision;
    }
    if (position < m_placedKeys.size()) {
        const QString &placed = m_placedKeys[position];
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
    ++m_nRowChanges;
    m_storage.append(QVariant(value));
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
    m_storage.insert(index, QVariant(value));
    ShiftCachedIndices(index, 1);
    CacheUuid(value, index);
    if (fSignals) {
        endInsertRows();
        emit countChanged();
    }
}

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
    const QVariantList tail = m_storage.mid(index);
    m_storage.resize(index);
    m_storage.reserve(index + n + tail.size());
    int row = index;
    for (const QVariant &element : kept) {
        m_storage.append(element);
        CacheUuid(element.toMap(), row++);
    }
    for (const QVariant &element : tail) {
        m_storage.append(element);
        CacheUuid(element.toMap(), row++);
    }
    if (fSignals) {
        endInsertRows();
        emit countChanged();
    }
}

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
    Orvo::Utils::ReleaseLaterInGroups(std::exchange(m_storage, QVariantList()), nRowsPerRelease);
    m_uuidCache.clear();
    if (fSignals) {
        endRemoveRows();
        emit countChanged();
    }
}

void QSListModel::move(int from, int to, int count)
{
    // A block moved towards the front is the same change as the rows it passes moved behind it.
    int first = from;
    int n = count;
    int destination = to;
    if (to < from) {
        first = to;
        n = from - to;
        destination = to + count;
    }

    const int rows = int(m_storage.size());
    if (n <= 0 || destination == first || first < 0 || destination < 0 || first + n > rows || destination + n > rows)
        return;

    const int target = first < destination ? destination + n : destination;
    const bool fSignals = !IsResetting();
    if (fSignals && !beginMoveRows(QModelIndex(), first, first + n - 1, QModelIndex(), target))
        return;

    ++m_nRowChanges;
    QVariantList moved = m_storage.mid(first + n, destination - first);
    moved.append(m_storage.mid(first, n));
    int row = first;
    for (const QVariant &element : std::as_const(moved)) {
        m_storage[row] = element;
        CacheUuid(element.toMap(), row);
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
    for (int row = i; row < i + count; ++row) {
        const QVariantMap map = m_storage.at(row).toMap();
        const auto it = map.constFind(m_uuidKey);
        if (it != map.constEnd())
            m_uuidCache.remove(it->toString());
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

int QSListModel::indexOf(const QString &field, const QVariant &value) const
{
    if (field == m_uuidKey)
        return m_uuidCache.value(value.toString(), -1);

    for (int row = 0; row < m_storage.size(); ++row) {
        const QVariantMap map = m_storage.at(row).toMap();
        const auto it = map.constFind(field);
        if (it != map.constEnd() && Orvo::Utils::IsSameValue(*it, value))
            return row;
    }
    return -1;
}

QVariantMap QSListModel::get(int i) const
{
    if (i < 0 || i >= m_storage.size())
        return QVariantMap();
    return m_storage.at(i).toMap();
}

void QSListModel::setProperty(int index, const QString &property, const QVariant &value)
{
    setProperties(index, QVariantMap{{property, value}});
}

void QSListModel::setProperties(int index, const QVariantMap &values)
{
    PropertyRefList_t properties;
    properties.reserve(values.size());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        properties.append({&it.key(), &it.value()});
    setProperties(index, properties);
}

void QSListModel::setProperties(int index, PropertyRefList_t &properties)
{
    if (index < 0 || index >= m_storage.size())
        return;

    UpdateEntries_t entries;
    const bool fAllKnown = OrderUpdate(properties, entries);

    QVariant &slot = m_storage[index];
    QVariantMap row = slot.toMap();
    const QString *pUuidKey = nullptr;
    if (ChangesUuid(properties, entries, row, pUuidKey))
        return;

    // Let go of the stored copy so that the writes below do not copy the whole row.
    slot = QVariant();
    Written_t written;
    const QList<int> roles = WriteUpdate(properties, entries, fAllKnown, pUuidKey, row, written.values);
    slot = QVariant(row);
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

const QVariant *const *QSListModel::WrittenValues(int row, const QList<int> &roles) const
{
    if (!m_pWritten || m_pWritten->pRoles != &roles || m_pWritten->row != row || m_pWritten->nChange != m_nRowChanges
        || m_pWritten->values.size() != roles.size())
        return nullptr;
    return m_pWritten->values.constData();
}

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
            entries = m_lastUpdates[nKept].entries;
            m_nLatestUpdate = nKept;
            return true;
        }
    }
    // A new kind of update takes the place of the oldest one kept.
    m_nLatestUpdate = (m_nLatestUpdate + 1) % s_nOrderedUpdatesKept;
    OrderedUpdate_t &latest = m_lastUpdates[m_nLatestUpdate];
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
    std::sort(entries.begin(), entries.end(), [](const UpdateEntry_t &a, const UpdateEntry_t &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.position < b.position;
    });
}

void QSListModel::OrderByKeyText(const PropertyRefList_t &properties, UpdateEntries_t &entries)
{
    entries.clear();
    for (qsizetype i = 0; i < properties.size(); ++i)
        entries.append({0, int(i), -1});
    std::stable_sort(entries.begin(), entries.end(), [&properties](const UpdateEntry_t &a, const UpdateEntry_t &b) {
        return *properties[a.position].pKey < *properties[b.position].pKey;
    });
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const bool fSameKey =
            i > 0 && *properties[entries[i].position].pKey == *properties[entries[i - 1].position].pKey;
        entries[i].rank = fSameKey ? entries[i - 1].rank : int(i);
    }
}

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

bool QSListModel::ChangesUuid(const PropertyRefList_t &properties, const UpdateEntries_t &entries,
                              const QVariantMap &row, const QString *&pUuidKey) const
{
    for (const UpdateEntry_t &entry : entries) {
        const PropertyRef_t &property = properties[entry.position];
        if (*property.pKey == m_uuidKey) {
            if (!Orvo::Utils::IsSameValue(*property.pValue, row.value(m_uuidKey)))
                return true;
            pUuidKey = property.pKey;
        }
    }
    return false;
}

QList<int> QSListModel::WriteUpdate(const PropertyRefList_t &properties, const UpdateEntries_t &entries, bool fAllKnown,
                                    const QString *pUuidKey, QVariantMap &row, WrittenValues_t &values)
{
    // The keys come in the row's own order, so one pass over the row finds them all; a few keys far
    // apart (a heartbeat that changed little) are each found by a search of the row instead, which
    // costs a few text comparisons where the pass would step over every key on the way.
    QList<int> roles;
    roles.reserve(entries.size());
    const bool fSearch =
        fAllKnown && !entries.isEmpty() && qsizetype(entries.size()) * s_nSearchFactor < entries.last().rank;
    RowCursor_t<QVariantMap::iterator> cursor{row.begin(), row.end(), 0, row.size(), fAllKnown};
    for (const UpdateEntry_t &entry : entries) {
        const PropertyRef_t &property = properties[entry.position];
        if (property.pKey == pUuidKey)
            continue;
        roles.append(entry.role >= 0 ? entry.role : NoteRole(*property.pKey));
        values.append(property.pValue);
        if (fSearch) {
            const auto found = row.find(*property.pKey);
            if (found != row.end())
                Orvo::Utils::AssignValue(found.value(), *property.pValue);
            else
                row.insert(*property.pKey, *property.pValue);
        } else if (cursor.Seek(*property.pKey, fAllKnown ? entry.rank : -1)) {
            Orvo::Utils::AssignValue(cursor.it.value(), *property.pValue);
        } else {
            // A new key moves the positions of the keys above it.
            cursor.it = row.insert(cursor.it, *property.pKey, *property.pValue);
            cursor.fPositional = false;
        }
    }
    return roles;
}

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
    QVariant &slot = m_storage[index];
    QVariantMap row = slot.toMap();
    slot = QVariant();

    const auto oldUuid = row.constFind(m_uuidKey);
    if (oldUuid != row.constEnd())
        m_uuidCache.remove(oldUuid->toString());

    QList<int> roles;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const auto current = row.constFind(it.key());
        if (current != row.constEnd() && Orvo::Utils::IsSameValue(*current, it.value()))
            continue;
        roles.append(NoteRole(it.key()));
        row.insert(it.key(), it.value());
    }
    slot = QVariant(row);
    CacheUuid(row, index);

    if (IsResetting())
        return;
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed, roles);
}

void QSListModel::setStorage(const QVariantList &value)
{
    if (m_roleNames.isEmpty() && !value.isEmpty())
        setRoleNames(value.first().toMap());

    const int oldCount = int(m_storage.size());
    const bool fSignals = !IsResetting();
    if (fSignals)
        beginResetModel();
    m_uuidCache.clear();
    ++m_nRowChanges;
    m_storage = FilterDuplicates(value);
    for (int row = 0; row < m_storage.size(); ++row)
        CacheUuid(m_storage.at(row).toMap(), row);
    if (!fSignals)
        return;
    endResetModel();

    if (m_storage.size() != oldCount)
        emit countChanged();
}

void QSListModel::BeginReset()
{
    if (m_nResetDepth++ > 0)
        return;
    m_nCountAtReset = int(m_storage.size());
    beginResetModel();
}

void QSListModel::EndReset()
{
    if (m_nResetDepth <= 0 || --m_nResetDepth > 0)
        return;
    endResetModel();
    if (m_storage.size() != m_nCountAtReset)
        emit countChanged();
}

QVariantList QSListModel::storage() const
{
    return m_storage;
}

void QSListModel::setRoleNames(const QVariantMap &value)
{
    setRoleNames(value.keys());
}

void QSListModel::setRoleNames(const QStringList &names)
{
    m_roleNames.clear();
    m_roles.clear();
    m_roleIndex.Clear();
    m_roleNameTexts.clear();
    m_fRoleRanksValid = false;
    ++m_nRoleTableRevision;
    for (const QString &name : names)
        addRoleName(name);
}

int QSListModel::addRoleName(const QString &name)
{
    const auto existing = m_roles.constFind(name);
    if (existing != m_roles.constEnd())
        return existing.value();

    int role = Qt::UserRole;
    if (!m_roleNames.isEmpty()) {
        const QList<int> numbers = m_roleNames.keys();
        role = *std::max_element(numbers.cbegin(), numbers.cend()) + 1;
    }
    m_roleNames.insert(role, name.toLocal8Bit());
    m_roleNameTexts.insert(role, name);
    m_roles.insert(name, role);
    m_roleIndex.Insert(name, role);
    m_fRoleRanksValid = false;
    ++m_nRoleTableRevision;
    return role;
}

int QSListModel::roleRank(int role)
{
    const QList<int> &ranks = RoleRanks();
    const qsizetype slot = qsizetype(role) - Qt::UserRole;
    return slot >= 0 && slot < ranks.size() ? ranks.at(slot) : -1;
}

const QList<int> &QSListModel::RoleRanks()
{
    if (!m_fRoleRanksValid) {
        QList<int> roles = m_roleNameTexts.keys();
        std::sort(roles.begin(), roles.end(),
                  [this](int a, int b) { return m_roleNameTexts.value(a) < m_roleNameTexts.value(b); });
        const int highest = roles.isEmpty() ? Qt::UserRole - 1 : *std::max_element(roles.cbegin(), roles.cend());
        m_roleRanks.fill(-1, highest - Qt::UserRole + 1);
        for (int rank = 0; rank < roles.size(); ++rank)
            m_roleRanks[roles.at(rank) - Qt::UserRole] = rank;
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

int QSListModel::getRole(const QString &roleName) const
{
    return m_roles.value(roleName, -1);
}
