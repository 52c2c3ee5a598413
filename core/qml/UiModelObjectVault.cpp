#include "core/qml/UiModelObjectVault.h"

#include "core/qml/DeviceLiveData.h"
#include "core/QSListModel.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJSEngine>

#include <algorithm>
#include <atomic>
#include <utility>

namespace Orvo {

namespace {

std::atomic<int> s_nLiveFrameMs{0};

// The clock of the live frames: one for the process, so that the frames of every vault fall on the
// same instants.
qint64 LiveClockMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

// What one live frame passes on before it leaves the rest to the next pass of the event loop.
constexpr qint64 kLiveFrameBudgetNs = 4'000'000;

// A search of a row for a key costs about as much as this many steps over its keys.
constexpr qsizetype kSearchFactor = 10;

} // namespace

void UiModelObjectVault::SetLiveFrameInterval(int nMs)
{
    s_nLiveFrameMs = std::max(0, nMs);
}

int UiModelObjectVault::GetLiveFrameInterval()
{
    return s_nLiveFrameMs;
}

UiModelObjectVault::UiModelObjectVault(QSListModel *model, const QStringList &mirroredRoles, const QString &szKeyRole)
    : QObject(model),
      m_model(model),
      m_mirroredRoles(mirroredRoles),
      m_szKeyRole(szKeyRole),
      m_mirroredRoleSet(mirroredRoles.cbegin(), mirroredRoles.cend()),
      m_pLayout(DeviceLiveData::LayoutFor(mirroredRoles))
{
    m_liveFrameTimer.setSingleShot(true);
    m_liveFrameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_liveFrameTimer, &QTimer::timeout, this, &UiModelObjectVault::OnLiveFrame);
    if (!m_model)
        return;
    connect(m_model, &QAbstractItemModel::dataChanged, this, &UiModelObjectVault::OnDataChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &UiModelObjectVault::OnRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &UiModelObjectVault::OnRowsAboutToBeRemoved);
    connect(m_model, &QAbstractItemModel::modelReset, this, &UiModelObjectVault::OnModelReset);
}

UiModelObjectVault::~UiModelObjectVault()
{
    const QHash<QString, DeviceLiveData *> objects = std::exchange(m_objects, {});
    for (DeviceLiveData *object : objects) {
        if (object->GetUseCount() != 0)
            qWarning() << "The live data object with id '" << object->GetUuid()
                       << "' is being deleted while still active.";
    }
    // The objects are children of the vault and go with it.
}

QObject *UiModelObjectVault::CheckOut(const QString &szUuid)
{
    const auto it = m_objects.constFind(szUuid);
    if (it != m_objects.constEnd()) {
        // (The writes of PassOn run bindings, which may check objects in and out.)
        DeviceLiveData *object = it.value();
        object->CheckOut();
        // A view that comes now sees what the row holds now.
        PassOn(szUuid);
        return object;
    }

    auto *object = new DeviceLiveData(szUuid, m_pLayout, this);
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    object->CheckOut();
    m_objects.insert(szUuid, object);
    Synchronise(object);
    return object;
}

void UiModelObjectVault::CheckIn(const QString &szUuid)
{
    const auto it = m_objects.find(szUuid);
    if (it == m_objects.end())
        return;
    DeviceLiveData *object = it.value();
    object->CheckIn();
    if (object->GetUseCount() == 0) {
        m_objects.erase(it);
        m_held.remove(szUuid);
        object->deleteLater();
    }
}

void UiModelObjectVault::Synchronise(DeviceLiveData *object) const
{
    if (!m_model)
        return;
    const int row = m_model->indexOf(m_szKeyRole, object->GetUuid());
    if (row < 0)
        return;
    const QVariantMap values = m_model->get(row);
    // Each mirrored role by its index in the shared layout; a name that is refused as a property
    // name goes in by name, so that it is refused with its own warning and the rest still arrive.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!m_mirroredRoleSet.contains(it.key()))
            continue;
        const int index = DeviceLiveData::IndexIn(m_pLayout, it.key());
        if (index >= 0)
            object->SetValueAt(index, it.value());
        else
            object->insert(it.key(), it.value());
    }
}

const UiModelObjectVault::RoleFact_t &UiModelObjectVault::RoleFact(int role)
{
    // The facts are forgotten in place, never removed: a change that a property write sets off from
    // inside OnDataChanged must not pull a fact away from under the write in progress.
    if (m_nRoleTableRevision != m_model->roleTableRevision()) {
        for (RoleFact_t &fact : m_roleFacts)
            fact.fKnown = false;
        m_nRoleTableRevision = m_model->roleTableRevision();
    }
    // Roles below Qt::UserRole are never named.
    const qsizetype slot = std::max(qsizetype(role) - Qt::UserRole, qsizetype(-1)) + 1;
    // Far beyond any role table: not kept.
    constexpr qsizetype kKeptRoles = 4096;
    if (slot >= kKeptRoles) {
        m_otherRoleFact = RoleFact_t();
        m_otherRoleFact.name = m_model->getRoleName(role);
        m_otherRoleFact.rank = m_model->roleRank(role);
        m_otherRoleFact.fMirrored = m_mirroredRoleSet.contains(m_otherRoleFact.name);
        m_otherRoleFact.index = DeviceLiveData::IndexIn(m_pLayout, m_otherRoleFact.name);
        return m_otherRoleFact;
    }
    if (slot >= qsizetype(m_roleFacts.size()))
        m_roleFacts.resize(size_t(slot) + 1);
    RoleFact_t &fact = m_roleFacts[size_t(slot)];
    if (!fact.fKnown) {
        fact.name = m_model->getRoleName(role);
        fact.rank = m_model->roleRank(role);
        fact.fMirrored = m_mirroredRoleSet.contains(fact.name);
        fact.index = DeviceLiveData::IndexIn(m_pLayout, fact.name);
        fact.fKnown = true;
    }
    return fact;
}

void UiModelObjectVault::OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    if (m_objects.isEmpty() || roles.isEmpty() || !m_model)
        return;
    const bool fHold = m_fLiveFramed && s_nLiveFrameMs > 0;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QString key = KeyOfRow(row);
        const auto object = m_objects.constFind(key);
        if (object == m_objects.constEnd())
            continue;
        if (fHold) {
            Hold(key, roles);
        } else if (const QVariant *const *written = m_model->WrittenValues(row, roles)) {
            WriteWritten(object.value(), row, roles, written);
        } else {
            WriteRoles(object.value(), m_model->get(row), roles);
        }
    }
}

QString UiModelObjectVault::KeyOfRow(int row)
{
    // The key that the row had the last time, while the model still finds that key's row there (a
    // key is the uuid of one row at most); else read from the row.
    const bool fUuidKey = m_szKeyRole == m_model->getModelUuidKey();
    if (fUuidKey) {
        const auto known = m_rowKeys.constFind(row);
        if (known != m_rowKeys.constEnd() && m_model->indexOf(m_szKeyRole, known.value()) == row)
            return known.value();
    }
    const QVariantMap values = m_model->get(row);
    const auto found = values.constFind(m_szKeyRole);
    const QString key = found != values.constEnd() ? found.value().toString() : QString();
    if (fUuidKey && !key.isEmpty())
        m_rowKeys.insert(row, key);
    return key;
}

void UiModelObjectVault::WriteWritten(DeviceLiveData *object, int row, const QList<int> &roles,
                                      const QVariant *const *written)
{
    // The values that the update wrote, given with its signal, need no look-up in the row.
    for (qsizetype i = 0; i < roles.size(); ++i) {
        const RoleFact_t &fact = RoleFact(roles.at(i));
        if (!fact.fMirrored)
            continue;
        if (fact.index >= 0)
            object->SetValueAt(fact.index, *written[i]);
        else
            object->insert(fact.name, *written[i]);
        // A binding that the write ran changed the model: the rest is read from the object's row as it
        // is now (none, when the row went; its removal emptied the object).
        if (i + 1 < roles.size() && m_model->WrittenValues(row, roles) != written) {
            const int now = m_model->indexOf(m_szKeyRole, object->GetUuid());
            if (now >= 0)
                WriteRoles(object, m_model->get(now), roles.mid(i + 1));
            return;
        }
    }
}

void UiModelObjectVault::WriteRoles(DeviceLiveData *object, const QVariantMap &values, const QList<int> &roles)
{
    // The model reports the roles of an update in the order of their names, which is the order of the
    // row's keys: each is found a few steps on from the one before. A role out of that order is looked
    // up on its own, and so is each of a few roles in a wide row (a heartbeat that changed little),
    // where the steps over the keys between them would cost more than a search for each.
    const bool fSearch = roles.size() * kSearchFactor < values.size();
    QSListModel::RowCursor_t<QVariantMap::const_iterator> cursor{values.constBegin(), values.constEnd(), 0,
                                                                 values.size(), true};
    for (int role : roles) {
        const RoleFact_t &fact = RoleFact(role);
        if (!fact.fMirrored)
            continue;
        QSListModel::RowCursor_t<QVariantMap::const_iterator> next = cursor;
        const QVariant *value = nullptr;
        if (!fSearch && next.Seek(fact.name, fact.rank)) {
            cursor = next;
            value = &cursor.it.value();
        } else {
            const auto found = values.constFind(fact.name);
            value = found != values.constEnd() ? &found.value() : nullptr;
        }
        const QVariant absent;
        if (fact.index >= 0)
            object->SetValueAt(fact.index, value ? *value : absent);
        else
            object->insert(fact.name, value ? *value : absent);
    }
}

void UiModelObjectVault::Hold(const QString &szKey, const QList<int> &roles)
{
    const auto it = m_held.find(szKey);
    if (it == m_held.end()) {
        m_held.insert(szKey, roles);
    } else if (it.value() != roles) {
        QList<int> &held = it.value();
        for (int role : roles) {
            if (!held.contains(role))
                held.append(role);
        }
    }
    if (!m_liveFrameTimer.isActive()) {
        const qint64 nInterval = std::max(1, s_nLiveFrameMs.load());
        const qint64 nNow = LiveClockMs();
        m_liveFrameTimer.start(int((nNow / nInterval + 1) * nInterval - nNow));
    }
}

void UiModelObjectVault::PassOn(const QString &szKey)
{
    const auto held = m_held.find(szKey);
    if (held == m_held.end())
        return;
    // The key may be the hash's own, which the erase frees.
    const QString key = szKey;
    const QList<int> roles = held.value();
    m_held.erase(held);
    WriteHeld(key, roles);
}

void UiModelObjectVault::WriteHeld(const QString &szKey, const QList<int> &roles)
{
    const auto object = m_objects.constFind(szKey);
    const int row = m_model ? m_model->indexOf(m_szKeyRole, szKey) : -1;
    // An object checked in meanwhile is gone; one whose row went was emptied with it.
    if (object == m_objects.constEnd() || row < 0)
        return;
    WriteRoles(object.value(), m_model->get(row), roles);
}

void UiModelObjectVault::OnLiveFrame()
{
    QElapsedTimer budget;
    budget.start();
    // The writes run bindings, which may check objects in and out and change rows again: they work
    // on m_held while this frame works on its own batch.
    QHash<QString, QList<int>> batch = std::exchange(m_held, {});
    auto it = batch.begin();
    while (it != batch.end()) {
        const QString key = it.key();
        const QList<int> roles = it.value();
        it = batch.erase(it);
        WriteHeld(key, roles);
        if (budget.nsecsElapsed() > kLiveFrameBudgetNs)
            break;
    }
    if (batch.isEmpty())
        return;
    // The rest of this frame goes on in the next pass of the event loop, with what came meanwhile.
    for (auto rest = batch.cbegin(); rest != batch.cend(); ++rest)
        Hold(rest.key(), rest.value());
    m_liveFrameTimer.start(0);
}

void UiModelObjectVault::SetLiveFramed(bool fLiveFramed)
{
    m_fLiveFramed = fLiveFramed;
    if (!fLiveFramed)
        PassHeldChangesOn();
}

void UiModelObjectVault::PassHeldChangesOn()
{
    while (!m_held.isEmpty())
        PassOn(m_held.cbegin().key());
}

void UiModelObjectVault::OnRowsInserted(const QModelIndex &, int first, int last)
{
    if (m_objects.isEmpty() || !m_model)
        return;
    for (int row = first; row <= last; ++row) {
        const QString key = m_model->get(row).value(m_szKeyRole).toString();
        const auto object = m_objects.constFind(key);
        if (object == m_objects.constEnd())
            continue;
        m_held.remove(key);
        Synchronise(object.value());
    }
}

void UiModelObjectVault::OnRowsAboutToBeRemoved(const QModelIndex &, int first, int last)
{
    if (m_objects.isEmpty() || !m_model)
        return;
    for (int row = first; row <= last; ++row) {
        const QString key = m_model->get(row).value(m_szKeyRole).toString();
        const auto object = m_objects.constFind(key);
        if (object == m_objects.constEnd())
            continue;
        m_held.remove(key);
        object.value()->Clear();
    }
}

void UiModelObjectVault::OnModelReset()
{
    // The rows were replaced as a whole: every object shows its row anew, and nothing when the new
    // rows lack its key. Values of a row that stays are written in place, without a pass through
    // undefined.
    if (!m_model)
        return;
    m_held.clear();
    m_rowKeys.clear();
    // A copy: the writes run bindings, which may check objects in and out.
    const QHash<QString, DeviceLiveData *> objects = m_objects;
    for (DeviceLiveData *object : objects) {
        const int row = m_model->indexOf(m_szKeyRole, object->GetUuid());
        if (row < 0) {
            object->Clear();
            continue;
        }
        const QVariantMap values = m_model->get(row);
        const QStringList names = object->keys();
        for (const QString &name : names) {
            if (name != DeviceLiveData::s_szKeyName && !values.contains(name))
                object->clear(name);
        }
        Synchronise(object);
    }
}

} // namespace Orvo
