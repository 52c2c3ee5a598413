// Session files: one JSON object whose members are the persisted data of stores and inventories,
// rehydrated into a store with settings of every kind and into each item inventory of the core.
// Whatever a file holds, what the objects then save must load back to itself: saving, loading and
// saving again gives the same JSON.

#include "FuzzSupport.h"

#include "core/ChannelInventory.h"
#include "core/FrequencyInventory.h"
#include "core/GroupInventory.h"
#include "core/NoteInventory.h"
#include "core/qml/Store.h"
#include "core/ReceiverInventory.h"
#include "core/SceneInventory.h"
#include "core/SorterInventory.h"
#include "core/TransmitterInventory.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdio>
#include <memory>

using namespace Orvo;

namespace {

const QString sStoreId = QStringLiteral("fuzzStore");
constexpr int nStoreVersion = 3;

// Settings of each kind: texts and numbers with limits, a status, a boolean and nested lists.
class FuzzStore : public Store
{
public:
    FuzzStore() : Store(sStoreId, nStoreVersion) { Init(); }
    QString GetId() const override { return sStoreId; }
    int GetVersion() const override { return nStoreVersion; }
    void OnDispatched(const QString &, const QJSValue &) override {}

protected:
    void CreateStoreAttributes() override
    {
        using SubItem = MapAttributeItem::Item::SubItem;
        m_pStoreAttributes->AddConfig(QStringLiteral("name"), AttributeItem::String, QStringLiteral("main"));
        m_pStoreAttributes->SetSubItemValue(QStringLiteral("name"), SubItem::sLengthMax, 16u);
        m_pStoreAttributes->AddConfig(QStringLiteral("level"), AttributeItem::UnsignedInteger, 5u);
        m_pStoreAttributes->SetSubItemValue(QStringLiteral("level"), SubItem::sValueMax, 10u);
        m_pStoreAttributes->AddConfig(QStringLiteral("gain"), AttributeItem::SignedInteger, -4);
        m_pStoreAttributes->SetSubItemValue(QStringLiteral("gain"), SubItem::sValueMin, -20);
        m_pStoreAttributes->SetSubItemValue(QStringLiteral("gain"), SubItem::sValueStep, 2);
        m_pStoreAttributes->AddConfig(QStringLiteral("scale"), AttributeItem::Real, 1.5);
        m_pStoreAttributes->AddConfig(QStringLiteral("locked"), AttributeItem::Boolean, false);
        m_pStoreAttributes->AddConfig(QStringLiteral("saved"), AttributeItem::DateTime);
        m_pStoreAttributes->AddStatus(QStringLiteral("state"), AttributeItem::String, QStringLiteral("idle"));
        m_pStoreAttributes->AddConfig({{QStringLiteral("zones"), QStringLiteral("z1")}}, QStringLiteral("gain"),
                                      AttributeItem::SignedInteger, 0);
        m_pStoreAttributes->AddConfig(
            {{QStringLiteral("zones"), QStringLiteral("z1")}, {QStringLiteral("slots"), QStringLiteral("s1")}},
            QStringLiteral("label"), AttributeItem::String);
    }
};

struct Session
{
    FuzzStore store;
    ChannelInventory channels;
    FrequencyInventory frequencies;
    GroupInventory groups;
    NoteInventory notes;
    ReceiverInventory receivers;
    SceneInventory scenes;
    SorterInventory sorters;
    TransmitterInventory transmitters;

    QList<QPair<QString, Hydrator *>> Members()
    {
        return {{sStoreId, &store},
                {QStringLiteral("channels"), &channels},
                {QStringLiteral("frequencies"), &frequencies},
                {QStringLiteral("groups"), &groups},
                {QStringLiteral("notes"), &notes},
                {QStringLiteral("receivers"), &receivers},
                {QStringLiteral("scenes"), &scenes},
                {QStringLiteral("sorters"), &sorters},
                {QStringLiteral("transmitters"), &transmitters}};
    }
};

// What a session file holds of one object: its saved data as JSON text.
QByteArray Saved(const Hydrator &hydrator)
{
    return QJsonDocument::fromVariant(QVariantList{hydrator.Dehydrate()}).toJson(QJsonDocument::Compact);
}

QVariant Loaded(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).toVariant().toList().value(0);
}

// With SONAVIK_FUZZ_WRITE_SEED set to a file name, the session of every object with two items (and
// the store's settings changed) is written there once, as a seed for the corpus.
void WriteSeed(Session &session)
{
    const QString path = qEnvironmentVariable("SONAVIK_FUZZ_WRITE_SEED");
    if (path.isEmpty())
        return;
    session.store.RequestSetConfig(QStringLiteral("name"), QStringLiteral("Stage left"));
    session.store.RequestSetConfig(QStringLiteral("level"), 7u);
    QJsonObject file;
    for (const auto &[key, hydrator] : session.Members()) {
        if (auto *inventory = dynamic_cast<Inventory *>(hydrator)) {
            inventory->AddNewItem(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000001}"), QVariantMap());
            inventory->AddNewItem(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000002}"), QVariantMap());
        }
        file.insert(key, QJsonValue::fromVariant(hydrator->Dehydrate()));
        hydrator->Clean();
    }
    QFile seed(path);
    if (seed.open(QIODevice::WriteOnly))
        seed.write(QJsonDocument(file).toJson(QJsonDocument::Compact));
}

} // namespace

SONAVIK_FUZZ_TARGET(bytes, size)
{
    (void)size;
    static int argc = 1;
    static char name[] = "fuzz_session_rehydration";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static auto session = [] {
        auto created = std::make_unique<Session>();
        WriteSeed(*created);
        return created;
    }();

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject file = document.object();
    for (const auto &[key, hydrator] : session->Members()) {
        // A file names each object at most once; an absent member loads as no data.
        hydrator->Rehydrate(file.value(key).toVariant());
        const QByteArray saved = Saved(*hydrator);
        FUZZ_CHECK(hydrator->Rehydrate(Loaded(saved)));
        const QByteArray again = Saved(*hydrator);
        if (again != saved)
            std::fprintf(stderr, "%s saved:\n%s\nthen:\n%s\n", qPrintable(key), saved.constData(), again.constData());
        FUZZ_CHECK(again == saved);
        hydrator->Clean();
    }
}
