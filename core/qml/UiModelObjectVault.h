#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <vector>

class QSListModel;

namespace Orvo {

class DeviceLiveData;
class LiveDataLayout;

// Hands out one live-data object per row key to the QML views and keeps each object's properties
// in step with its row of the model: filled when the object is made or its row is added, updated
// role by role on every change of the row, emptied when the row goes away.
//
// All objects of the vault share one property layout (DeviceLiveData::LayoutFor of the mirrored
// roles), made when the vault is; a role is written into an object by its index in that layout.
//
// Objects are counted by check-out and check-in; the check-in that brings the count to 0 removes
// the object and deletes it once control returns to the event loop. Objects stay owned by the core
// (QML never deletes them). The vault is a child of its model.
//
// Live frames: a vault of device data (SetLiveFramed: the transmitter and receiver stores' vaults,
// whose rows change with every heartbeat and meter reading) with a live-frame interval above 0
// (SetLiveFrameInterval; the program sets s_nShowLiveFrameMs) does not pass the changes of a row's
// values on one by one but holds them and passes them on together at the next live frame: the instants at whole
// multiples of the interval on one process-wide clock, so that every vault passes its changes on in the same pass of
// the event loop and the window draws them in one frame. A change is held as the value that the row holds after it (the
// value that the model's update wrote, else read from the row), in the object (DeviceLiveData::HoldAt), and a later
// change of the same role replaces it: a role changed several times between two frames is written once, with the row's
// value at the frame; no value the row holds at a frame is skipped. Rows added, rows removed and a reset are passed on
// at once (and take the held changes of their rows with them), a check-out of an object with held changes brings it up
// to date first, and so does a change passed on at once after the frames stopped, so an object never shows an older
// value than its row held at the last frame. A frame passes on what it can in about 4 ms of the GUI thread and leaves
// the rest to the next pass of the event loop. With the interval 0 (the default), and in the other vaults, whose rows
// change when the user changes something, every change is passed on at once.
//
// A change finds its object by the row's index: the vault keeps which object each row's key has and forgets it when
// rows are added, removed or moved, the rows are reset, objects are made or removed, or a row's key role changes.
//
// GUI thread only.
class UiModelObjectVault : public QObject
{
    Q_OBJECT

public:
    // Mirrors the roles named in mirroredRoles into the objects; szKeyRole is the role whose value
    // is a row's key (normally the model's uuid key).
    UiModelObjectVault(QSListModel *model, const QStringList &mirroredRoles, const QString &szKeyRole);
    ~UiModelObjectVault() override;

    // The object for the key, made (and filled from its row, if there is one) on first use. Any
    // key is accepted, also one that no row holds yet.
    Q_INVOKABLE QObject *CheckOut(const QString &szUuid);
    Q_INVOKABLE void CheckIn(const QString &szUuid);

    // The live-frame interval in milliseconds of every vault of the process; 0 passes every change on
    // at once. Takes effect for the changes that arrive after the call.
    static void SetLiveFrameInterval(int nMs);
    static int GetLiveFrameInterval();
    // The program's interval: 20 frames a second, twice the rate of the fastest meter a device
    // reports.
    static constexpr int s_nShowLiveFrameMs = 50;

    // Whether this vault passes its rows' changes on in live frames; not by default.
    void SetLiveFramed(bool fLiveFramed);
    bool IsLiveFramed() const { return m_fLiveFramed; }

    // Passes every held change on now (what the next live frame would do).
    void PassHeldChangesOn();
    bool HasHeldChanges() const;

public Q_SLOTS:
    void OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void OnRowsInserted(const QModelIndex &parent, int first, int last);
    void OnRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void OnModelReset();
    // Rows removed or moved, or the rows' order changed.
    void OnRowsRearranged();

private:
    void Synchronise(DeviceLiveData *object) const;
    // Writes the given roles of the row into the object.
    void WriteRoles(DeviceLiveData *object, const QVariantMap &values, const QList<int> &roles);
    // The same with the values that the model's update of the row wrote (one per role, as
    // QSListModel::WrittenValues gives them).
    void WriteWritten(DeviceLiveData *object, int row, const QList<int> &roles, const QVariant *const *written);
    // Holds the values of the roles of the object's row for the next live frame: those that the update
    // wrote when it gives them (written), else the row's.
    void Hold(DeviceLiveData *object, int row, const QList<int> &roles, const QVariant *const *written);
    // Calls write(fact, value) for each mirrored role of the list with the row's value (null when the
    // row lacks it).
    template <typename Write> void ForEachRoleValue(const QVariantMap &values, const QList<int> &roles, Write write);
    // Passes the held values of the objects of the list on, from the first, until the budget (in
    // nanoseconds of the timer, none when negative) is spent; returns the place of the first object not
    // reached.
    size_t PassQueuedOn(const std::vector<DeviceLiveData *> &objects, const QElapsedTimer *budget);
    void OnLiveFrame();
    void StartLiveFrameTimer();
    // Takes an object that leaves the vault out of the list of objects to pass on.
    void Unqueue(DeviceLiveData *object);

    // What the vault needs to know of a role on every change: its name and whether it is mirrored.
    struct RoleFact_t
    {
        QString name;
        // The role's rank in the model (QSListModel::roleRank).
        int rank = -1;
        // The role's index in the objects' layout; -1 for a mirrored name that is refused as a
        // property name (written by name, so that each write is refused with its warning).
        int index = -1;
        bool fMirrored = false;
        // The role is the key role: a change of it may give the row another object.
        bool fKey = false;
        bool fKnown = false;
    };
    // Looked up once per role and again after the model's role table changed.
    const RoleFact_t &RoleFact(int role);
    // Sets the role's value in the object, or holds it there for the next live frame; a name refused as
    // a property name is refused at once, with its warning.
    static void Put(DeviceLiveData *object, const RoleFact_t &fact, const QVariant &value, bool fHold);
    // The object of the row's key (the row's value of the key role), null when there is none.
    DeviceLiveData *ObjectOfRow(int row);
    // The row's key, read from the row.
    QString KeyOfRow(int row) const;
    // Forgets which rows have which objects: after rows came, went or moved, and after objects came or
    // went.
    void ForgetRowObjects() { m_rowObjects.clear(); }

    QHash<QString, DeviceLiveData *> m_objects;
    // By row: the object of the row's key (null for none), once looked up; forgotten whenever rows or
    // objects change other than by a row's values (and for the rows whose key role changed).
    struct RowObject_t
    {
        DeviceLiveData *object = nullptr;
        bool fKnown = false;
    };
    std::vector<RowObject_t> m_rowObjects;
    QSListModel *m_model;
    QStringList m_mirroredRoles;
    QString m_szKeyRole;
    // The mirrored roles as a set, for the per-change membership test.
    QSet<QString> m_mirroredRoleSet;
    const LiveDataLayout *m_pLayout;
    // By role from Qt::UserRole on, after one for all roles below it. A deque, so that growing it
    // moves no fact.
    std::deque<RoleFact_t> m_roleFacts;
    RoleFact_t m_otherRoleFact;
    quint64 m_nRoleTableRevision = 0;

    // The objects with values held for the next live frame (DeviceLiveData::HoldAt), each once (marked
    // with DeviceLiveData::SetQueued while it is here or in the frame's batch, which the frame takes
    // over; the two keep their room from frame to frame). An object may stay here with nothing held
    // (passed on by a check-out, or emptied with its row), which the frame skips; one that leaves the
    // vault leaves the list.
    std::vector<DeviceLiveData *> m_queue;
    std::vector<DeviceLiveData *> m_batch;
    bool m_fLiveFramed = false;
    QTimer m_liveFrameTimer;
};

} // namespace Orvo
