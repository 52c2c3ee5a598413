#pragma once

#include "core/NoteInventory.h"
#include "core/qml/Store.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"

#include <QJSValue>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Orvo {

// The session store of the user's notes on transmitters: one note per transmitter, keyed by the
// transmitter's device id, holding a text, a pinned flag and the time of the last change of the
// text ("lastUpdate", set only when the text really changes).
//
// The notes live in one note inventory, "transmiterNoteInventory" (spelled so: saved sessions carry
// that key), which the store publishes as a list model keyed by "modelUuid" (the note id) with a
// live-data vault over it. The model follows the inventory through its signals. A note is created
// by the first setting of any of its attributes, so the first text typed for a transmitter makes
// its note.
//
// Persisted form (the session entry under "NoteStore"): {"NoteStore": the store settings,
// "transmiterNoteInventory": the notes}. Rehydrating empties the notes and loads the stored ones;
// Clean (a new session) removes every note.
//
// Ownership: the store owns the model (a QObject child; the vault is the model's child) and the
// inventory (a QObject child); QML never deletes them. GUI thread only. Failures (an empty note id,
// an unknown inventory id, a duplicate note) are logged as warnings and change nothing.
class NoteStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *m_pTxNoteInventoryModel READ GetTxNoteInventoryModel NOTIFY TxNoteInventoryChanged)
    Q_PROPERTY(UiModelObjectVault *txNoteLiveDataVault READ GetTxNoteLiveDataVault NOTIFY TxNoteLiveDataVaultChanged)

public:
    inline static const QString s_szStoreId = QStringLiteral("NoteStore");
    static constexpr int s_nStoreVersion = 1;
    // Spelled so on purpose: the key of the notes in every saved session.
    inline static const QString s_szTxNoteInventoryId = QStringLiteral("transmiterNoteInventory");

    explicit NoteStore(QObject *parent = nullptr);
    ~NoteStore() override;

    QString GetId() const override;
    int GetVersion() const override;

    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    void Clean() override;

    // Adds a note with the given attribute values; false (and a warning) for an empty id, an unknown
    // inventory or an id that the inventory already holds.
    bool AddNote(const QString &szInventoryId, const QString &szNoteId, const QVariantMap &data);
    void RemoveNote(const QString &szInventoryId, const QString &szNoteId);
    // Removes every note of every inventory.
    void ClearNotes();
    // Sets one attribute of a note, creating the note when there is none. A change of "text" stamps
    // "lastUpdate" with the current local time; setting the text it already has, or any other
    // attribute, leaves the stamp alone.
    void NoteConfigSetRequest(const QString &szInventoryId, const QString &szNoteId, const QString &szKey,
                              const QVariant &value);
    bool ContainsInventory(const QString &szInventoryId) const;

    QSListModel *GetTxNoteInventoryModel() const { return m_pTxNoteInventoryModel; }
    UiModelObjectVault *GetTxNoteLiveDataVault() const { return m_pTxNoteLiveDataVault; }

Q_SIGNALS:
    // Never emitted: the model and the vault live as long as the store.
    void TxNoteInventoryChanged();
    void TxNoteLiveDataVaultChanged();

private Q_SLOTS:
    void OnDispatched(const QString &type, const QJSValue &message = QJSValue()) override;
    void OnTxNoteAdded(const QString &szUuid);
    void OnTxNoteRemoved(const QString &szUuid);
    void OnTxNoteAttributeUpdated(const QString &szUuid, const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);

protected:
    void CreateStoreAttributes() override;

private:
    QSListModel *const m_pTxNoteInventoryModel;
    UiModelObjectVault *const m_pTxNoteLiveDataVault;
    // Inventory id -> inventory (a QObject child of the store); exactly one entry.
    QMap<QString, NoteInventory *> m_noteInventories;
};

} // namespace Orvo
