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
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &UiModelObjectVault::OnRowsRearranged);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &UiModelObjectVault::OnRowsRearranged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &UiModelObjectVault::OnRowsRearranged);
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
        // (The writes of PassHeldOn run bindings, which may check objects in and out.)
        DeviceLiveData *object = it.value();
        object->CheckOut();
        // A view that comes now sees what the row holds now.
        object->PassHeldOn();
        return object;
    }

    auto *object = new DeviceLiveData(szUuid, m_pLayout, this);
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    object->CheckOut();
    m_objects.insert(szUuid, object);
    ForgetRowObjects();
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
        ForgetRowObjects();
        object->DropHeld();
        Unqueue(object);
        object->deleteLater();
    }
}

void UiModelObjectVault::Unqueue(DeviceLiveData *object)
{
    if (!object->IsQueued())
        return;
    object->SetQueued(false);
    // Not found while the frame's batch holds it: the frame skips an object that is no longer marked.
    const auto it = std::find(m_queue.begin(), m_queue.end(), object);
    if (it != m_queue.end())
        m_queue.erase(it);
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
    const auto learn = [this, role](RoleFact_t &fact) {
        fact.name = m_model->getRoleName(role);
        fact.rank = m_model->roleRank(role);
        fact.fMirrored = m_mirroredRoleSet.contains(fact.name);
        fact.fKey = !fact.name.isEmpty() && fact.name == m_szKeyRole;
        fact.index = DeviceLiveData::IndexIn(m_pLayout, fact.name);
    };
    // Roles below Qt::UserRole are never named.
    const qsizetype slot = std::max(qsizetype(role) - Qt::UserRole, qsizetype(-1)) + 1;
    // Far beyond any role table: not kept.
    constexpr qsizetype kKeptRoles = 4096;
    if (slot >= kKeptRoles) {
        m_otherRoleFact = RoleFact_t();
        learn(m_otherRoleFact);
        return m_otherRoleFact;
    }
    if (slot >= qsizetype(m_roleFacts.size()))
        m_roleFacts.resize(size_t(slot) + 1);
    RoleFact_t &fact = m_roleFacts[size_t(slot)];
    if (!fact.fKnown) {
        learn(fact);
        fact.fKnown = true;
    }
    return fact;
}

void UiModelObjectVault::OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    if (m_objects.isEmpty() || !m_model)
        return;
    // A change of the key role (or of roles not named) may give the rows other objects.
    bool fKeyChanged = roles.isEmpty();
    for (int role : roles)
        fKeyChanged = fKeyChanged || RoleFact(role).fKey;
    if (fKeyChanged) {
        for (int row = topLeft.row(); row <= bottomRight.row() && row < int(m_rowObjects.size()); ++row) {
            if (row >= 0)
                m_rowObjects[size_t(row)] = RowObject_t();
        }
    }
    if (roles.isEmpty())
        return;
    const bool fHold = m_fLiveFramed && s_nLiveFrameMs > 0;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        DeviceLiveData *object = ObjectOfRow(row);
        if (!object)
            continue;
        const QVariant *const *written = m_model->WrittenValues(row, roles);
        if (fHold) {
            Hold(object, row, roles, written);
            continue;
        }
        // Values held before the frames stopped go first, so that none overtakes a newer one.
        object->PassHeldOn();
        if (const QVariant *const *now = m_model->WrittenValues(row, roles))
            WriteWritten(object, row, roles, now);
        else
            WriteRoles(object, m_model->get(row), roles);
    }
}

QString UiModelObjectVault::KeyOfRow(int row) const
{
    // The key role's value alone: the row as a map is made of every key, so it is read only for a key
    // that has no role yet.
    const int role = m_model->getRole(m_szKeyRole);
    if (role >= 0)
        return m_model->data(m_model->index(row), role).toString();
    const QVariantMap values = m_model->get(row);
    const auto found = values.constFind(m_szKeyRole);
    return found != values.constEnd() ? found.value().toString() : QString();
}

DeviceLiveData *UiModelObjectVault::ObjectOfRow(int row)
{
    if (row < 0 || row >= m_model->count())
        return nullptr;
    if (size_t(row) >= m_rowObjects.size())
        m_rowObjects.resize(size_t(m_model->count()));
    RowObject_t &known = m_rowObjects[size_t(row)];
    if (!known.fKnown) {
        known.object = m_objects.value(KeyOfRow(row), nullptr);
        known.fKnown = true;
    }
    return known.object;
}

void UiModelObjectVault::WriteWritten(DeviceLiveData *object, int row, const QList<int> &roles,
                                      const QVariant *const *written)
{
    // The values that the update wrote, given with its signal, need no look-up in the row.
    for (qsizetype i = 0; i < roles.size(); ++i) {
        const RoleFact_t &fact = RoleFact(roles.at(i));
        if (!fact.fMirrored)
            continue;
        Put(object, fact, *written[i], false);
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

template <typename Write>
void UiModelObjectVault::ForEachRoleValue(const QVariantMap &values, const QList<int> &roles, Write write)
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
        write(fact, value);
    }
}

void UiModelObjectVault::WriteRoles(DeviceLiveData *object, const QVariantMap &values, const QList<int> &roles)
{
    const QVariant absent;
    ForEachRoleValue(values, roles, [object, &absent](const RoleFact_t &fact, const QVariant *value) {
        Put(object, fact, value ? *value : absent, false);
    });
}

void UiModelObjectVault::Put(DeviceLiveData *object, const RoleFact_t &fact, const QVariant &value, bool fHold)
{
    if (fact.index < 0)
        object->insert(fact.name, value);
    else if (fHold)
        object->HoldAt(fact.index, value);
    else
        object->SetValueAt(fact.index, value);
}

void UiModelObjectVault::Hold(DeviceLiveData *object, int row, const QList<int> &roles, const QVariant *const *written)
{
    // A value is held as the row holds it now: a later change of the role holds its value instead, so
    // that the frame writes the value of the row at the frame. A name refused as a property name is
    // refused at once, with its warning.
    if (written) {
        for (qsizetype i = 0; i < roles.size(); ++i) {
            const RoleFact_t &fact = RoleFact(roles.at(i));
            if (fact.fMirrored)
                Put(object, fact, *written[i], true);
        }
    } else {
        const QVariant absent;
        ForEachRoleValue(m_model->get(row), roles, [object, &absent](const RoleFact_t &fact, const QVariant *value) {
            Put(object, fact, value ? *value : absent, true);
        });
    }
    if (!object->HasHeld() || object->IsQueued())
        return;
    object->SetQueued(true);
    m_queue.push_back(object);
    StartLiveFrameTimer();
}

void UiModelObjectVault::StartLiveFrameTimer()
{
    if (m_liveFrameTimer.isActive())
        return;
    const qint64 nInterval = std::max(1, s_nLiveFrameMs.load());
    const qint64 nNow = LiveClockMs();
    m_liveFrameTimer.start(int((nNow / nInterval + 1) * nInterval - nNow));
}

bool UiModelObjectVault::HasHeldChanges() const
{
    return std::any_of(m_queue.cbegin(), m_queue.cend(),
                       [](const DeviceLiveData *object) { return object->HasHeld(); });
}

size_t UiModelObjectVault::PassQueuedOn(const std::vector<DeviceLiveData *> &objects, const QElapsedTimer *budget)
{
    // The writes run bindings, which may check objects in and out, change rows again and hold values
    // anew: an object checked in for good meanwhile is no longer marked (and stays alive until control
    // returns to the event loop); one held anew after its pass is queued again for the next frame.
    for (size_t i = 0; i < objects.size(); ++i) {
        DeviceLiveData *object = objects[i];
        if (!object->IsQueued())
            continue;
        object->SetQueued(false);
        object->PassHeldOn();
        if (budget && budget->nsecsElapsed() > kLiveFrameBudgetNs)
            return i + 1;
    }
    return objects.size();
}

void UiModelObjectVault::OnLiveFrame()
{
    QElapsedTimer budget;
    budget.start();
    // The frame works on its batch while the writes queue what they hold anew.
    m_batch.clear();
    m_batch.swap(m_queue);
    const size_t reached = PassQueuedOn(m_batch, &budget);
    if (reached < m_batch.size()) {
        // The rest of this frame goes on in the next pass of the event loop, before what came meanwhile.
        std::vector<DeviceLiveData *> rest;
        for (size_t i = reached; i < m_batch.size(); ++i) {
            DeviceLiveData *object = m_batch[i];
            if (!object->IsQueued())
                continue;
            if (object->HasHeld())
                rest.push_back(object);
            else
                object->SetQueued(false);
        }
        m_queue.insert(m_queue.begin(), rest.cbegin(), rest.cend());
        if (!rest.empty())
            m_liveFrameTimer.start(0);
    }
    m_batch.clear();
}

void UiModelObjectVault::SetLiveFramed(bool fLiveFramed)
{
    m_fLiveFramed = fLiveFramed;
    if (!fLiveFramed)
        PassHeldChangesOn();
}

void UiModelObjectVault::PassHeldChangesOn()
{
    std::vector<DeviceLiveData *> objects;
    while (!m_queue.empty()) {
        objects.clear();
        objects.swap(m_queue);
        PassQueuedOn(objects, nullptr);
    }
}

void UiModelObjectVault::OnRowsInserted(const QModelIndex &, int first, int last)
{
    ForgetRowObjects();
    if (m_objects.isEmpty() || !m_model)
        return;
    for (int row = first; row <= last; ++row) {
        const auto object = m_objects.constFind(KeyOfRow(row));
        if (object == m_objects.constEnd())
            continue;
        object.value()->DropHeld();
        Synchronise(object.value());
    }
}

void UiModelObjectVault::OnRowsAboutToBeRemoved(const QModelIndex &, int first, int last)
{
    if (m_objects.isEmpty() || !m_model)
        return;
    for (int row = first; row <= last; ++row) {
        const auto object = m_objects.constFind(KeyOfRow(row));
        if (object == m_objects.constEnd())
            continue;
        object.value()->DropHeld();
        object.value()->Clear();
    }
}

void UiModelObjectVault::OnRowsRearranged()
{
    ForgetRowObjects();
}

void UiModelObjectVault::OnModelReset()
{
    // The rows were replaced as a whole: every object shows its row anew, and nothing when the new
    // rows lack its key. Values of a row that stays are written in place, without a pass through
    // undefined.
    ForgetRowObjects();
    if (!m_model)
        return;
    for (DeviceLiveData *object : std::as_const(m_objects))
        object->DropHeld();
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
