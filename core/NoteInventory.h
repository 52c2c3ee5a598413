/*
 * An Inventory specialised through one hook, CreateCustomAttributes, which adds the attributes
 * whose ids Item holds; the ids are shared static strings, so that users of them take the same key
 * text.
 */
#pragma once

#include "core/Inventory.h"

namespace Orvo {

// Notes on transmitters.
class NoteInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        inline static const QString s_szText = QStringLiteral("text");
        inline static const QString s_szPinned = QStringLiteral("pinned");
        inline static const QString s_szLastUpdate = QStringLiteral("lastUpdate");
    };

    explicit NoteInventory(QObject *parent = nullptr);
    ~NoteInventory() override;

protected:
    void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) override;
};

} // namespace Orvo
