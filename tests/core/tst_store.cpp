/*
 * Checks a store through a small subclass: settings are created, changed, saved as a map and
 * loaded again, and the attributes are compared with the model that mirrors them.
 * RequestSetConfig() changes an attribute and its model entry, and hydratableDataChanged tells
 * that a value worth saving has changed. Dehydrate() produces the saved map, and Rehydrate() takes
 * it back, falling back to defaults when there is nothing to load and refusing a map with another
 * id or version. Each test builds its own stores, so the order of the tests does not matter.
 */
#include "core/qml/Store.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace Orvo;
using NestedItems_t = AttributeItem::NestedItems_t;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using SubItem = MapAttributeItem::Item::SubItem;

namespace {

const QString sStoreId = QStringLiteral("testStore");
constexpr int nStoreVersion = 2;
// Path to one list entry: the list key "zones" and the entry "z1". The gain setting sits below it,
// so the tests cover a nested setting as well as top-level ones.
const NestedItems_t sZone1{{QStringLiteral("zones"), QStringLiteral("z1")}};

// A store with one setting of each kind: a string and a number config, a status and a map list.
class TestStore : public Store
{
    Q_OBJECT

public:
    // Init() leads to the virtual CreateStoreAttributes(). It is called from this constructor
    // because a virtual call made while the base class is being constructed would not reach this
    // override.
    explicit TestStore(QObject *parent = nullptr) : Store(sStoreId, nStoreVersion, parent) { Init(); }

    QString GetId() const override { return sStoreId; }
    int GetVersion() const override { return nStoreVersion; }

    void OnDispatched(const QString &type, const QJSValue &message) override
    {
        Q_UNUSED(message)
        m_dispatched.append(type);
    }

    QStringList m_dispatched;
    int m_nCreateCalls = 0;

    using Store::WithoutJsonNulls;

protected:
    void CreateStoreAttributes() override
    {
        // Counts how often the settings are built: once by the constructor and once more when
        // Rehydrate() goes back to the defaults.
        ++m_nCreateCalls;
        m_pStoreAttributes->AddConfig(QStringLiteral("name"), AttributeItem::String, QStringLiteral("main"));
        m_pStoreAttributes->AddConfig(QStringLiteral("level"), AttributeItem::UnsignedInteger, 5u);
        // Later tests rely on this limit: a requested 50 and a loaded 99 both come out as 10.
        m_pStoreAttributes->SetSubItemValue(QStringLiteral("level"), SubItem::sValueMax, 10u);
        m_pStoreAttributes->AddStatus(QStringLiteral("state"), AttributeItem::String, QStringLiteral("idle"));
        m_pStoreAttributes->AddConfig(sZone1, QStringLiteral("gain"), AttributeItem::SignedInteger, 0);
    }
};

// Equal values of equal types, at every depth (the project's value rule lets an integer equal a
// double, which a loaded session must not turn into one another).
bool IsSameTypeAndValue(const QVariant &left, const QVariant &right)
{
    // Comparing type ids first is what makes 4 and 4.0 differ here, although comparing the two
    // variants directly would call them equal.
    if (left.typeId() != right.typeId() || left.isValid() != right.isValid())
        return false;
    if (left.typeId() == QMetaType::QVariantMap) {
        const QVariantMap l = left.toMap();
        const QVariantMap r = right.toMap();
        // With equal key lists, the lookup in r below cannot miss. Without this check a missing
        // key would yield an invalid value and could pass for an entry that is really there but
        // invalid.
        if (l.keys() != r.keys())
            return false;
        for (auto it = l.cbegin(); it != l.cend(); ++it) {
            if (!IsSameTypeAndValue(it.value(), r.value(it.key())))
                return false;
        }
        return true;
    }
    if (left.typeId() == QMetaType::QVariantList) {
        const QVariantList l = left.toList();
        const QVariantList r = right.toList();
        if (l.size() != r.size())
            return false;
        for (int i = 0; i < l.size(); ++i) {
            if (!IsSameTypeAndValue(l.at(i), r.at(i)))
                return false;
        }
        return true;
    }
    // Two invalid values also end up here and count as equal, which the tests of removed nulls
    // depend on.
    return left == right;
}

QVariant ModelValue(const TestStore &store, const QString &sKey, const QString &sSubItem = SubItem::sValue)
{
    // A model entry is itself a map of sub-items. An unknown key or sub-item gives an invalid
    // value instead of an error, and a list such as zones cannot be read this way, because it does
    // not convert to a map.
    return store.GetAttributeModel()->value(sKey).toMap().value(sSubItem);
}

// The persisted form of a store with the given identity.
QVariantMap Persisted(const QVariant &storeId, const QVariant &version)
{
    // Starting from the output of a real store means that only the two identity entries can differ
    // from valid data. Both parameters are variants so that a test can pass a version of the wrong
    // type, such as the text "2".
    TestStore store;
    QVariantMap map = store.Dehydrate().toMap();
    // Nested maps are copies: each is taken out, changed and inserted again. Without the insert
    // the change would stay in the local copy.
    QVariantMap idItem = map.value(StoreAttributes::Item::szStoreId).toMap();
    idItem.insert(SubItem::sValue, storeId);
    map.insert(StoreAttributes::Item::szStoreId, idItem);
    QVariantMap versionItem = map.value(StoreAttributes::Item::szStoreVersion).toMap();
    versionItem.insert(SubItem::sValue, version);
    map.insert(StoreAttributes::Item::szStoreVersion, versionItem);
    return map;
}

// A changed copy of the name setting inside a persisted map.
QVariantMap WithName(QVariantMap map, const QString &sName)
{
    // The changed name serves as a marker: it shows whether loaded data reached the store or was
    // turned away.
    QVariantMap name = map.value(QStringLiteral("name")).toMap();
    name.insert(SubItem::sValue, sName);
    map.insert(QStringLiteral("name"), name);
    return map;
}

} // namespace

class TestStoreBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction()
    {
        TestStore store;
        QCOMPARE(Store::s_szModelUuid, QStringLiteral("modelUuid"));
        QCOMPARE(store.m_nCreateCalls, 1);
        QQmlPropertyMap *pModel = store.GetAttributeModel();
        QVERIFY(pModel);
        QCOMPARE(pModel->parent(), &store);
        // The store owns the model as its QObject parent. C++ ownership keeps a QML engine from
        // collecting the same object as garbage, which would leave the store with a dangling
        // pointer.
        QCOMPARE(QJSEngine::objectOwnership(pModel), QJSEngine::CppOwnership);
        QCOMPARE(store.property("storeAttributeModel").value<QQmlPropertyMap *>(), pModel);

        // CreateStoreAttributes() adds neither id, storeId nor storeVersion, yet they are present
        // from the start. The nested gain has no key here; it is found inside the zones list.
        QCOMPARE(pModel->keys(), QStringList({"id", "level", "name", "state", "storeId", "storeVersion", "zones"}));
        QCOMPARE(ModelValue(store, "storeId").toString(), sStoreId);
        QVERIFY(Utils::IsSameValue(ModelValue(store, "storeVersion"), nStoreVersion));
        QVERIFY(Utils::IsSameValue(ModelValue(store, "level"), 5u));
        QCOMPARE(pModel->value("zones").toList().size(), 1);
        QCOMPARE(store.GetStoreAttributes()->GetValueType("storeVersion"), AttributeItem::SignedInteger);
        QVERIFY(store.GetStoreAttributes()->IsProperty("storeId"));
    }

    void dispatchReachesTheStore()
    {
        TestStore store;
        store.dispatch(QStringLiteral("SetStoreConfigRequest"));
        QCOMPARE(store.m_dispatched, QStringList{"SetStoreConfigRequest"});
    }

    void requestSetConfig_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("persistedChanges");

        QTest::newRow("config changes") << "name" << QVariant("stage") << QVariant("stage") << 1;
        // The int 5 equals the unsigned 5 already held, so a mere difference in number type does
        // not count as a change and gives no signal.
        QTest::newRow("equal value") << "level" << QVariant(5) << QVariant(5u) << 0;
        // The request is cut to the maximum and not rejected: 50 becomes 10, which differs from
        // the default 5, hence one signal.
        QTest::newRow("validated against the maximum") << "level" << QVariant(50u) << QVariant(10u) << 1;
        // A status takes the new value and shows it in the model, but it is no part of the saved
        // data, so the signal stays silent.
        QTest::newRow("status changes") << "state" << QVariant("busy") << QVariant("busy") << 0;
    }

    void requestSetConfig()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(int, persistedChanges);

        TestStore store;
        // Created after the store, so signals sent during construction are not counted.
        QSignalSpy persisted(&store, &Store::hydratableDataChanged);
        store.RequestSetConfig(key, value);
        QVERIFY(Utils::IsSameValue(store.GetStoreAttributes()->GetValue(key), expected));
        QVERIFY(Utils::IsSameValue(ModelValue(store, key), expected));
        // Store settings never wait for a device: no pending request is recorded.
        QVERIFY(!store.GetStoreAttributes()->GetSubItemValue(key, SubItem::sRequestedValue).isValid());
        QCOMPARE(persisted.count(), persistedChanges);
    }

    void requestSetConfigInsideList()
    {
        TestStore store;
        QSignalSpy persisted(&store, &Store::hydratableDataChanged);
        store.RequestSetConfig(sZone1, "gain", -3);
        QCOMPARE(persisted.count(), 1);
        const QVariantList zones = store.GetAttributeModel()->value("zones").toList();
        // Still one entry: the request changed z1 in place and did not append a second one.
        QCOMPARE(zones.size(), 1);
        const QVariantMap gain = zones.first().toMap().value("gain").toMap();
        QVERIFY(Utils::IsSameValue(gain.value(SubItem::sValue), -3));
    }

    void requestSetConfigOfMissingAttribute()
    {
        TestStore store;
        QSignalSpy persisted(&store, &Store::hydratableDataChanged);
        // Must come before the call that warns. Qt Test also fails the test if an announced
        // message never arrives, so this line proves that the warning is given. The inner quotes
        // belong to the text, as the debug stream quotes strings.
        QTest::ignoreMessage(QtWarningMsg, "\"The requested attribute does not exist: \" \"nope\"");
        store.RequestSetConfig("nope", 1);
        QVERIFY(!store.GetStoreAttributes()->Contains("nope"));
        QVERIFY(!store.GetAttributeModel()->contains("nope"));
        QCOMPARE(persisted.count(), 0);

        // A null value for a missing attribute is not reported.
        QTest::failOnWarning(QRegularExpression("requested attribute"));
        store.RequestSetConfig("nope", QVariant());
    }

    void dehydrate()
    {
        TestStore store;
        const QVariantMap map = store.Dehydrate().toMap();
        // The keys of the model without state, which is a status.
        QCOMPARE(map.keys(), QStringList({"id", "level", "name", "storeId", "storeVersion", "zones"}));
        QCOMPARE(map.value("storeId").toMap().value(SubItem::sValue).toString(), sStoreId);
        QCOMPARE(map.value("zones").toList().size(), 1);
    }

    void rehydrateKeepsDefaults_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("empty map") << QVariant(QVariantMap());
        QTest::newRow("not a map") << QVariant(QStringLiteral("session"));
    }

    void rehydrateKeepsDefaults()
    {
        QFETCH(QVariant, data);
        TestStore store;
        store.RequestSetConfig("name", QStringLiteral("changed"));
        store.RequestSetConfig("state", QStringLiteral("busy"));
        // Having nothing to load is no failure: the call returns true, but the earlier changes to
        // name and state are dropped. A caller must not expect such a call to leave the store as
        // it was.
        QVERIFY(store.Rehydrate(data));
        QCOMPARE(store.GetStoreAttributes()->GetValue("name").toString(), QStringLiteral("main"));
        QCOMPARE(store.GetStoreAttributes()->GetValue("state").toString(), QStringLiteral("idle"));
        QCOMPARE(ModelValue(store, "name").toString(), QStringLiteral("main"));
        // One call from the constructor and one from Rehydrate(): the settings were built anew,
        // not reset one by one.
        QCOMPARE(store.m_nCreateCalls, 2);
    }

    void rehydrateRefusesForeignData_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("warning");

        // Both messages end with the id or version of the store itself, not with the one found in
        // the data. That is why the row with version 3 still expects a 2.
        const QString sIdWarning = QStringLiteral("\"Failed to rehydrate store: Store ID mismatch\" :  \"testStore\"");
        const QString sVersionWarning = QStringLiteral("\"Failed to rehydrate store: Store version mismatch\" :  2");

        QVariantMap noId = Persisted(sStoreId, nStoreVersion);
        noId.remove(StoreAttributes::Item::szStoreId);

        QTest::newRow("other id") << WithName(Persisted("otherStore", nStoreVersion), "x") << sIdWarning;
        QTest::newRow("no id") << WithName(noId, "x") << sIdWarning;
        QTest::newRow("other version") << WithName(Persisted(sStoreId, 3), "x") << sVersionWarning;
        // The number types tested further down are accepted as version 2, but a text is not
        // converted, even when it reads as the right number.
        QTest::newRow("version as text") << WithName(Persisted(sStoreId, "2"), "x") << sVersionWarning;
    }

    void rehydrateRefusesForeignData()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, warning);

        TestStore store;
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
        QVERIFY(!store.Rehydrate(data));
        // The data carried the name "x". Finding the default in both attributes and model shows
        // that the identity is checked before anything is merged, so a refused load leaves no
        // partial result.
        QCOMPARE(store.GetStoreAttributes()->GetValue("name").toString(), QStringLiteral("main"));
        QCOMPARE(ModelValue(store, "name").toString(), QStringLiteral("main"));
        QCOMPARE(store.GetStoreAttributes()->GetValue("storeId").toString(), sStoreId);
    }

    void rehydrateVersionOfAnotherNumericType_data()
    {
        QTest::addColumn<QVariant>("version");
        // The version is compared by value, so a saved 2 that comes back as another number type
        // still matches the int of the store. A strict type check would refuse such a session.
        QTest::newRow("double") << QVariant(2.0);
        QTest::newRow("unsigned") << QVariant(2u);
        QTest::newRow("long long") << QVariant(qlonglong(2));
    }

    void rehydrateVersionOfAnotherNumericType()
    {
        QFETCH(QVariant, version);
        TestStore store;
        QVERIFY(store.Rehydrate(WithName(Persisted(sStoreId, version), "stage")));
        QCOMPARE(store.GetStoreAttributes()->GetValue("name").toString(), QStringLiteral("stage"));
    }

    void jsonRoundTrip()
    {
        TestStore source;
        // The four values differ from the defaults "main", 5, 0 and "idle", so a setting that was
        // not carried over, or was carried over by mistake, shows up below.
        source.RequestSetConfig("name", QStringLiteral("stage"));
        source.RequestSetConfig("level", 7u);
        source.RequestSetConfig(sZone1, "gain", 4);
        source.RequestSetConfig("state", QStringLiteral("busy"));

        // JSON gives every number back as a double and every empty sub-item as a null.
        const QByteArray json = QJsonDocument::fromVariant(source.Dehydrate()).toJson(QJsonDocument::Compact);
        const QVariant loaded = QJsonDocument::fromJson(json).toVariant();

        TestStore target;
        QSignalSpy persisted(&target, &Store::hydratableDataChanged);
        QVERIFY(target.Rehydrate(loaded));
        // Loading merges silently: the loaded data is not out of date.
        QCOMPARE(persisted.count(), 0);
        const StoreAttributes::Ptr_t pAttributes = target.GetStoreAttributes();
        QCOMPARE(pAttributes->GetValue("name").toString(), QStringLiteral("stage"));
        QVERIFY(Utils::IsSameValue(pAttributes->GetValue("level"), 7));
        QVERIFY(Utils::IsSameValue(pAttributes->GetValue(sZone1, "gain"), 4));
        // Status settings are not persisted.
        QCOMPARE(pAttributes->GetValue("state").toString(), QStringLiteral("idle"));

        QCOMPARE(ModelValue(target, "name").toString(), QStringLiteral("stage"));
        QVERIFY(Utils::IsSameValue(ModelValue(target, "level"), 7));
        const QVariantList zones = target.GetAttributeModel()->value("zones").toList();
        QVERIFY(Utils::IsSameValue(zones.first().toMap().value("gain").toMap().value(SubItem::sValue), 4));
    }

    void jsonReadInOnePass()
    {
        // The session file's reader turns JSON into what the stores take in one pass: what
        // QJsonDocument gives, with every null at any depth an invalid value.
        const QByteArray json = R"({"a":null,"b":{"c":null,"d":[1,2.5,null,{"e":null,"f":"x"}],"g":true},)"
                                R"("h":[],"i":{},"j":4294967295,"k":-3,"l":"","m":[[null]]})";
        const QJsonDocument document = QJsonDocument::fromJson(json);
        QVERIFY(document.isObject());
        // The two-step route serves as the reference, and the one-pass reader must match it in
        // type as well as value. The sample puts nulls in maps, lists and a list within a list.
        // Its 4294967295 does not fit a signed 32-bit integer, so a reader that narrowed numbers
        // would be caught.
        const QVariant expected = TestStore::WithoutJsonNulls(document.toVariant());
        const QVariant read = Hydrator::FromJson(QJsonValue(document.object()));
        QVERIFY(IsSameTypeAndValue(read, expected));
        // Checked directly as well, because the comparison above would also pass if both routes
        // left the same nulls in place.
        QVERIFY(!read.toMap().value("a").isValid());
        QVERIFY(!read.toMap().value("b").toMap().value("d").toList().at(2).isValid());

        // Data without a null comes back as it went in.
        const QVariantMap clean{{"a", 1}, {"b", QVariantList{QVariantMap{{"c", "x"}}}}};
        QVERIFY(IsSameTypeAndValue(TestStore::WithoutJsonNulls(clean), clean));
        // A null pointer held in a variant is a valid value of type Nullptr, whereas QVariant() is
        // invalid. The conversion must turn the first into the second and leave the 2 beside it
        // alone.
        const QVariant withNull = QVariantMap{{"a", QVariantList{QVariant::fromValue(nullptr), 2}}};
        QVERIFY(
            IsSameTypeAndValue(TestStore::WithoutJsonNulls(withNull), QVariantMap{{"a", QVariantList{QVariant(), 2}}}));

        // Within a null-free scope (a loader of what the reader read), the data is taken as it is,
        // unsearched; after the last one, nulls are looked for again.
        {
            const Hydrator::NullFreeScope nullFree;
            {
                // When this inner scope ends, the outer one must stay in force. A plain on/off
                // flag would be cleared here, and the checks below would then find the null
                // replaced.
                const Hydrator::NullFreeScope nested;
            }
            const QVariant taken = TestStore::WithoutJsonNulls(withNull);
            // Sharing the same data proves that the map was handed through; a rebuilt map would
            // have storage of its own.
            QVERIFY(taken.toMap().isSharedWith(withNull.toMap()));
            QCOMPARE(taken.toMap().value("a").toList().first().typeId(), int(QMetaType::Nullptr));
        }
        QVERIFY(
            IsSameTypeAndValue(TestStore::WithoutJsonNulls(withNull), QVariantMap{{"a", QVariantList{QVariant(), 2}}}));
    }

    void rehydratedModelShowsTheAcceptedValue()
    {
        // A stored value beyond the maximum is held as the setting accepted it, and shown so.
        QVariantMap data = Persisted(sStoreId, nStoreVersion);
        QVariantMap level = data.value("level").toMap();
        // Written straight into the saved map, since a request would already have cut 99 down to
        // 10 before it could be saved.
        level.insert(SubItem::sValue, 99u);
        data.insert("level", level);

        TestStore store;
        QVERIFY(store.Rehydrate(data));
        QVERIFY(Utils::IsSameValue(store.GetStoreAttributes()->GetValue("level"), 10u));
        QVERIFY(Utils::IsSameValue(ModelValue(store, "level"), 10u));
    }

    void rehydrateExtraAttribute()
    {
        QVariantMap data = Persisted(sStoreId, nStoreVersion);
        // A separate attribute set builds the entry, so it has the full sub-item layout of a real
        // setting.
        Attributes extra;
        extra.AddConfig("legacy", AttributeItem::Boolean, true);
        data.insert("legacy", extra.GetSubItemMap("legacy"));

        TestStore store;
        QVERIFY(store.Rehydrate(data));
        // A setting that only the saved data knows is kept and written out again by the next
        // Dehydrate(), so loading and saving does not lose it. The model gets no key for it, so
        // QML code cannot rely on finding it there.
        QVERIFY(store.GetStoreAttributes()->Contains("legacy"));
        QVERIFY(!store.GetAttributeModel()->contains("legacy"));
        QVERIFY(store.Dehydrate().toMap().contains("legacy"));
    }

    void cleanKeepsIdentity()
    {
        TestStore store;
        store.Clean();
        const QVariantMap map = store.GetStoreAttributes()->GetMap();
        // Clean() removes the settings but keeps the entries that identify the store. Init() has
        // to follow before the settings can be used again.
        QCOMPARE(map.keys(), QStringList({"id", "storeId", "storeVersion"}));
        QCOMPARE(store.GetStoreAttributes()->GetValue("storeId").toString(), sStoreId);
        QVERIFY(Utils::IsSameValue(store.GetStoreAttributes()->GetValue("storeVersion"), nStoreVersion));
        QCOMPARE(store.GetStoreAttributes()->GetValueType("storeVersion"), AttributeItem::SignedInteger);
        // The model keeps the old entries until Init fills it again.
        QVERIFY(store.GetAttributeModel()->contains("name"));
        store.Init();
        QCOMPARE(store.GetStoreAttributes()->GetValue("name").toString(), QStringLiteral("main"));
    }

    void storeAttributesKeepNegativeVersion()
    {
        // A negative version needs the signed value type: held as an unsigned 32-bit number, -4
        // would turn into 4294967292. RemoveAllItems() must bring it through unchanged.
        StoreAttributes attributes(QStringLiteral("s"), -4);
        attributes.AddConfig("x", AttributeItem::Boolean, true);
        attributes.RemoveAllItems();
        QVERIFY(!attributes.Contains("x"));
        QVERIFY(Utils::IsSameValue(attributes.GetValue("storeVersion"), -4));
    }

    void updateStopsAtAnUnknownList()
    {
        TestStore store;
        QSignalSpy persisted(&store, &Store::hydratableDataChanged);
        QVariantMap name = store.GetStoreAttributes()->GetSubItemMap("name");
        // These maps are copies, so the attributes keep "main" and 5. The test hands the changed
        // copies to the update directly and looks at what the model makes of them.
        name.insert(SubItem::sValue, QStringLiteral("first"));
        QVariantMap level = store.GetStoreAttributes()->GetSubItemMap("level");
        level.insert(SubItem::sValue, 9u);
        // The views are handled in order: name is applied, the unknown list ends the update, and
        // level is never reached, so the model shows 5 and not 9. What was applied before the stop
        // is not undone, and no signal is sent.
        const ItemViewList_t views{ItemView_t("name", name), ItemView_t({{"missingList", "1"}}, "gain", QVariant()),
                                   ItemView_t("level", level)};
        store.OnStoreAttributeUpdated(QString(), views);
        QCOMPARE(ModelValue(store, "name").toString(), QStringLiteral("first"));
        QVERIFY(Utils::IsSameValue(ModelValue(store, "level"), 5u));
        QCOMPARE(persisted.count(), 0);
    }

    void updateNeverAddsModelKeys()
    {
        TestStore store;
        // Added after Init() has filled the model, so the model has no key for it. The request
        // still changes the attribute and reports data to save.
        store.GetStoreAttributes()->AddConfig("late", AttributeItem::Boolean, false);
        QSignalSpy persisted(&store, &Store::hydratableDataChanged);
        store.RequestSetConfig("late", true);
        QVERIFY(!store.GetAttributeModel()->contains("late"));
        QCOMPARE(persisted.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreBase)
#include "tst_store.moc"
