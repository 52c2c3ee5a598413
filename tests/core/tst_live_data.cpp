#include "core/ModelUtils.h"
#include "core/qml/DeviceLiveData.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

using namespace Orvo;

namespace {

// Counts the notify signal of every named property of an object that the object has when made.
class NotifySpies
{
public:
    NotifySpies(QObject *object, const QStringList &names)
    {
        for (const QString &name : names) {
            const int index = object->metaObject()->indexOfProperty(name.toUtf8().constData());
            if (index < 0)
                continue;
            m_spies[name] = std::make_unique<QSignalSpy>(object, object->metaObject()->property(index).notifySignal());
        }
    }

    // Notifications per name since the spies were made (names without a property left out).
    QMap<QString, int> Counts() const
    {
        QMap<QString, int> counts;
        for (const auto &[name, spy] : m_spies)
            counts.insert(name, int(spy->count()));
        return counts;
    }

    int Count(const QString &name) const
    {
        const auto it = m_spies.find(name);
        return it == m_spies.end() ? -1 : int(it->second->count());
    }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> m_spies;
};

// One step on a property map.
struct Op
{
    enum Kind
    {
        Insert,
        ClearOne,
        ClearAll,
        Batch
    } kind;
    QString key;
    QVariant value;
    QVariantHash batch;
};

Op Put(const QString &key, const QVariant &value)
{
    return {Op::Insert, key, value, {}};
}
Op Erase(const QString &key)
{
    return {Op::ClearOne, key, {}, {}};
}
Op EraseAll()
{
    return {Op::ClearAll, {}, {}, {}};
}
Op PutAll(const QVariantHash &values)
{
    return {Op::Batch, {}, {}, values};
}

// Whether the step warns about a refused name (both maps warn alike).
QString RefusedName(const Op &op)
{
    static const QStringList refused{"keys", "valueChanged", "QObject", "destroyed", "deleteLater"};
    if (op.kind == Op::Insert && refused.contains(op.key))
        return op.key;
    if (op.kind == Op::Batch) {
        for (auto it = op.batch.cbegin(); it != op.batch.cend(); ++it) {
            if (refused.contains(it.key()))
                return it.key();
        }
    }
    return {};
}

void Apply(QQmlPropertyMap &map, const Op &op)
{
    switch (op.kind) {
    case Op::Insert: map.insert(op.key, op.value); break;
    case Op::ClearOne: map.clear(op.key); break;
    case Op::ClearAll:
        for (const QString &key : map.keys()) {
            if (key != DeviceLiveData::s_szKeyName)
                map.clear(key);
        }
        break;
    case Op::Batch: map.insert(op.batch); break;
    }
}

void Apply(DeviceLiveData &data, const Op &op)
{
    switch (op.kind) {
    case Op::Insert: data.insert(op.key, op.value); break;
    case Op::ClearOne: data.clear(op.key); break;
    case Op::ClearAll: data.Clear(); break;
    case Op::Batch: data.insert(op.batch); break;
    }
}

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

QVariantMap Row(const QString &uuid, const QVariant &name, const QVariant &level, const QVariant &other = 0)
{
    return QVariantMap{{"modelUuid", uuid}, {"name", name}, {"level", level}, {"other", other}};
}

void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts how often a QML binding is evaluated, without being a dependency of it.
class EvaluationCounter : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void Hit(const QString &name) { ++hits[name]; }
    QMap<QString, int> hits;
};

} // namespace

Q_DECLARE_METATYPE(QList<Op>)

class TestLiveData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The same steps on a QQmlPropertyMap and on a live object: the same keys, values and count
    // after each, the same warnings, and the same notifications of the properties that existed
    // before the step.
    void behavesLikeAPropertyMap_data()
    {
        QTest::addColumn<QList<Op>>("ops");
        QTest::newRow("insert, same, changed, undefined") << QList<Op>{
            Put("a", 1), Put("a", 1), Put("a", 2), Put("a", QVariant()), Put("a", 3), Put("b", QVariant())};
        QTest::newRow("clear present, again, absent")
            << QList<Op>{Put("a", 1), Erase("a"), Erase("a"), Erase("b"), Put("b", 2), Put("b", 2)};
        QTest::newRow("attribute maps") << QList<Op>{
            Put("m", QVariantMap{{"value", 1}}), Put("m", QVariantMap{{"value", 1}}),
            Put("m", QVariantMap{{"value", 2}}), Put("m", QVariantMap{{"value", 2}, {"requestedValue", 3}})};
        QTest::newRow("texts") << QList<Op>{Put("s", "a"), Put("s", "a"), Put("s", "b"), Put("s", ""),
                                            Put("s", QString())};
        QTest::newRow("clear all keeps the key") << QList<Op>{
            Put("a", 1), Put("b", "x"), EraseAll(), EraseAll(), Put("a", 1), Put("dataVaultId", "other"), EraseAll()};
        QTest::newRow("refused names") << QList<Op>{
            Put("keys", 1),        Put("valueChanged", 1), Put("QObject", 1),    Put("destroyed", 1),
            Put("deleteLater", 1), Erase("keys"),          Put("objectName", 2), Put("a", 1)};
        QTest::newRow("batches") << QList<Op>{PutAll({{"x", 1}, {"keys", 2}}), PutAll({{"x", 1}, {"y", 2}}),
                                              PutAll({{"x", 1}, {"y", 3}}), PutAll({})};
    }

    void behavesLikeAPropertyMap()
    {
        QFETCH(QList<Op>, ops);
        QQmlPropertyMap reference;
        reference.insert(DeviceLiveData::s_szKeyName, "k1");
        DeviceLiveData data("k1", nullptr);
        QStringList names{"absent"};
        for (const Op &op : ops) {
            names << op.key << op.batch.keys();
            const QStringList before = reference.keys();
            NotifySpies referenceSpies(&reference, before);
            NotifySpies dataSpies(&data, before);
            const QString refused = RefusedName(op);
            if (!refused.isEmpty()) {
                const QString warning = QStringLiteral("Creating property with name \"%1\" is not permitted, conflicts "
                                                       "with internal symbols.")
                                            .arg(refused);
                QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
                QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
            }
            Apply(reference, op);
            Apply(data, op);
            QCOMPARE(dataSpies.Counts(), referenceSpies.Counts());
            QCOMPARE(Sorted(data.keys()), Sorted(reference.keys()));
            QCOMPARE(data.count(), reference.count());
            QCOMPARE(data.size(), reference.size());
            QCOMPARE(data.isEmpty(), reference.isEmpty());
            for (const QString &name : std::as_const(names)) {
                QCOMPARE(data.contains(name), reference.contains(name));
                QCOMPARE(data.value(name), reference.value(name));
            }
        }
    }

    // Where the project's value rule and Qt's differ, the live object follows the project's rule: a
    // text and a number are different values, two values that are not numbers are the same one.
    void changeFollowsTheValueRule_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<bool>("notified");
        QTest::addColumn<QVariant>("kept");
        QTest::newRow("same int") << QVariant(5) << QVariant(5) << false << QVariant(5);
        QTest::newRow("int, equal real") << QVariant(5) << QVariant(5.0) << false << QVariant(5);
        QTest::newRow("int, unsigned") << QVariant(5) << QVariant(5u) << false << QVariant(5);
        QTest::newRow("int, text") << QVariant(5) << QVariant("5") << true << QVariant("5");
        QTest::newRow("bool, int") << QVariant(true) << QVariant(1) << true << QVariant(1);
        QTest::newRow("not a number twice") << QVariant(qQNaN()) << QVariant(qQNaN()) << false << QVariant(qQNaN());
        QTest::newRow("map, map with text")
            << QVariant(QVariantMap{{"value", 1}}) << QVariant(QVariantMap{{"value", "1"}}) << true
            << QVariant(QVariantMap{{"value", "1"}});
        QTest::newRow("value, undefined") << QVariant(1) << QVariant() << true << QVariant();
        // Attribute maps, compared entry by entry.
        const QVariantMap attribute{{"attributeType", "status"}, {"value", 3u}, {"valueType", 2}};
        QVariantMap equal;
        for (auto it = attribute.cbegin(); it != attribute.cend(); ++it)
            equal.insert(QString(it.key().constData(), it.key().size()), it.value());
        QVariantMap other = attribute;
        other.insert("value", 4u);
        QVariantMap wider = attribute;
        wider.insert("requestedValue", 3u);
        QVariantMap renamed = attribute;
        renamed.remove("valueType");
        renamed.insert("valueTypf", 2);
        QVariantMap numeric = attribute;
        numeric.insert("value", 3.0);
        QVariantMap textual = attribute;
        textual.insert("value", "3");
        QVariantMap nested = attribute;
        nested.insert("value", QVariantList{qQNaN(), QVariantMap{{"a", 1}}});
        QTest::newRow("equal map, own data") << QVariant(attribute) << QVariant(equal) << false << QVariant(attribute);
        QTest::newRow("map, other value") << QVariant(attribute) << QVariant(other) << true << QVariant(other);
        QTest::newRow("map, wider map") << QVariant(attribute) << QVariant(wider) << true << QVariant(wider);
        QTest::newRow("map, renamed key") << QVariant(attribute) << QVariant(renamed) << true << QVariant(renamed);
        QTest::newRow("map, equal real") << QVariant(attribute) << QVariant(numeric) << false << QVariant(attribute);
        QTest::newRow("map, text") << QVariant(attribute) << QVariant(textual) << true << QVariant(textual);
        QVariantMap nestedAgain = attribute;
        nestedAgain.insert("value", QVariantList{qQNaN(), QVariantMap{{"a", 1}}});
        QTest::newRow("nested, again") << QVariant(nested) << QVariant(nestedAgain) << false << QVariant(nested);
        const QVariantList list{attribute, QVariantList{1, "a"}, 2u};
        const QVariantList listAgain{equal, QVariantList{1, "a"}, 2u};
        const QVariantList listOther{attribute, QVariantList{1, "b"}, 2u};
        const QVariantList listShorter{attribute, QVariantList{1, "a"}};
        const QVariantList listNumeric{numeric, QVariantList{1.0, "a"}, 2};
        QTest::newRow("list, equal list") << QVariant(list) << QVariant(listAgain) << false << QVariant(list);
        QTest::newRow("list, other element") << QVariant(list) << QVariant(listOther) << true << QVariant(listOther);
        QTest::newRow("list, shorter") << QVariant(list) << QVariant(listShorter) << true << QVariant(listShorter);
        QTest::newRow("list, equal numbers") << QVariant(list) << QVariant(listNumeric) << false << QVariant(list);
        QTest::newRow("list, texts") << QVariant(QVariantList{"a", "b"}) << QVariant(QStringList{"a", "b"}) << false
                                     << QVariant(QVariantList{"a", "b"});
        QTest::newRow("map, hash") << QVariant(
            attribute) << QVariant(QVariantHash{{"attributeType", "status"}, {"value", 3u}, {"valueType", 2}})
                                   << false << QVariant(attribute);
    }

    void changeFollowsTheValueRule()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(bool, notified);
        QFETCH(QVariant, kept);
        DeviceLiveData data("k", nullptr);
        data.insert("v", first);
        NotifySpies spies(&data, {"v"});
        data.insert("v", second);
        QCOMPARE(spies.Count("v"), notified ? 1 : 0);
        const QVariant value = data.value("v");
        QCOMPARE(value.metaType(), kept.metaType());
        // The value rule decides, and the rule of its own equality agrees with it.
        QVERIFY(Utils::IsSameValue(first, second) != notified);
        QVERIFY(Utils::IsSameValue(value, kept));
    }

    // The objects of a vault share one meta-object, and so does every vault with the same roles;
    // each object is still a DeviceLiveData with its own values.
    void objectsOfAVaultShareTheirMetaObject()
    {
        QSListModel model;
        model.append(Row("u1", "first", 1));
        model.append(Row("u2", "second", 2));
        auto *vault = new UiModelObjectVault(&model, {"name", "level", "name"}, "modelUuid");
        auto *twin = new UiModelObjectVault(&model, {"name", "level"}, "modelUuid");
        QObject *one = vault->CheckOut("u1");
        QObject *two = vault->CheckOut("u2");
        QObject *other = twin->CheckOut("u1");
        QCOMPARE(one->metaObject(), two->metaObject());
        QCOMPARE(one->metaObject(), other->metaObject());
        QVERIFY(qobject_cast<DeviceLiveData *>(one));
        QVERIFY(one->inherits("Orvo::DeviceLiveData"));
        QCOMPARE(one->property("name"), QVariant("first"));
        QCOMPARE(two->property("name"), QVariant("second"));
        QCOMPARE(one->property("dataVaultId"), QVariant("u1"));
        QVERIFY(!one->property("other").isValid());
        QCOMPARE(one->metaObject()->indexOfProperty("other"), -1);
        // "dataVaultId" and the two roles, each readable and writable with its own notify signal.
        const QMetaObject *meta = one->metaObject();
        QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 3);
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            QVERIFY(meta->property(i).isWritable());
            QVERIFY(meta->property(i).hasNotifySignal());
        }
        vault->CheckIn("u1");
        vault->CheckIn("u2");
        twin->CheckIn("u1");
        ProcessDeferredDeletes();
    }

    // Through the vault, a property notifies once for each real change of its role, and not at all
    // for an equal value, a role that is not mirrored or another row.
    void vaultNotifiesRealChangesOnly()
    {
        QSListModel model;
        model.append(Row("u1", "first", 1));
        model.append(Row("u2", "second", 2));
        auto *vault = new UiModelObjectVault(&model, {"name", "level"}, "modelUuid");
        auto *data = qobject_cast<DeviceLiveData *>(vault->CheckOut("u1"));
        NotifySpies spies(data, {"name", "level", "dataVaultId"});
        const auto counts = [&spies] {
            return QList<int>{spies.Count("name"), spies.Count("level"), spies.Count("dataVaultId")};
        };

        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"level", 5}, {"name", "first"}}));
        QCOMPARE(counts(), QList<int>({0, 1, 0}));
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"level", 5}}));
        QCOMPARE(counts(), QList<int>({0, 1, 0}));
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"other", 9}}));
        QVERIFY(Utils::SetModelValue(&model, "u2", QVariantMap{{"level", 9}, {"name", "x"}}));
        QCOMPARE(counts(), QList<int>({0, 1, 0}));
        // A dataChanged that names a role whose value stayed.
        emit model.dataChanged(model.index(0), model.index(1), {model.getRole("name"), model.getRole("level")});
        QCOMPARE(counts(), QList<int>({0, 1, 0}));

        // Removed: each property with a value notifies once; re-added: once more.
        Utils::RemoveFromModel(&model, "u1");
        QCOMPARE(counts(), QList<int>({1, 2, 0}));
        model.append(Row("u1", "back", 5));
        QCOMPARE(counts(), QList<int>({2, 3, 0}));
        QCOMPARE(data->value("level"), QVariant(5));

        // Reset: a kept row notifies what changed; a row that is gone empties the object.
        model.setStorage(QVariantList{Row("u1", "back", 6), Row("u2", "second", 2)});
        QCOMPARE(counts(), QList<int>({2, 4, 0}));
        model.setStorage(QVariantList{Row("u2", "second", 2)});
        QCOMPARE(counts(), QList<int>({3, 5, 0}));
        QVERIFY(!data->value("name").isValid());
        QCOMPARE(data->value("dataVaultId"), QVariant("u1"));
        vault->CheckIn("u1");
        ProcessDeferredDeletes();
    }

    // Checked out with and without a row, the object holds the same keys as a property map filled
    // from the row, and only those.
    void checkOutWithAndWithoutRow()
    {
        QSListModel model;
        model.append(Row("u1", "first", 1));
        model.append(QVariantMap{{"modelUuid", "sparse"}, {"level", 3}});
        auto *vault = new UiModelObjectVault(&model, {"name", "level", "missing"}, "modelUuid");
        auto *full = qobject_cast<DeviceLiveData *>(vault->CheckOut("u1"));
        auto *sparse = qobject_cast<DeviceLiveData *>(vault->CheckOut("sparse"));
        auto *none = qobject_cast<DeviceLiveData *>(vault->CheckOut("nobody"));
        QCOMPARE(Sorted(full->keys()), QStringList({"dataVaultId", "level", "name"}));
        QCOMPARE(Sorted(sparse->keys()), QStringList({"dataVaultId", "level"}));
        QCOMPARE(none->keys(), QStringList{"dataVaultId"});
        QVERIFY(!sparse->contains("name"));
        QVERIFY(!sparse->value("name").isValid());
        QVERIFY(!full->contains("missing"));
        // The roles that the row lacks arrive when a change brings them.
        QVERIFY(Utils::SetModelValue(&model, "sparse", QVariantMap{{"name", "now"}}));
        QCOMPARE(sparse->value("name"), QVariant("now"));
        QVERIFY(sparse->contains("name"));
        for (const QString &key : {QStringLiteral("u1"), QStringLiteral("sparse"), QStringLiteral("nobody")})
            vault->CheckIn(key);
        ProcessDeferredDeletes();
    }

    // A name outside the layout moves the object to a wider layout; the values it had stay.
    void insertOutsideTheLayout()
    {
        QSListModel model;
        model.append(Row("u1", "first", 1));
        auto *vault = new UiModelObjectVault(&model, {"name"}, "modelUuid");
        auto *data = qobject_cast<DeviceLiveData *>(vault->CheckOut("u1"));
        const QMetaObject *shared = data->metaObject();
        data->insert("late", 4);
        QVERIFY(data->metaObject() != shared);
        QCOMPARE(data->value("late"), QVariant(4));
        QCOMPARE(data->value("name"), QVariant("first"));
        QCOMPARE(data->property("late"), QVariant(4));
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"name", "second"}}));
        QCOMPARE(data->property("name"), QVariant("second"));
        QCOMPARE(Sorted(data->keys()), QStringList({"dataVaultId", "late", "name"}));
        vault->CheckIn("u1");
        ProcessDeferredDeletes();
    }

    // QML reads the properties by name and by key, follows each change with the bindings of that
    // property only, reads undefined after the row went and reads "dataVaultId" to check in.
    void qmlBindingsFollowTheObject()
    {
        QSListModel model;
        model.append(Row("u1", "first", 1));
        auto *vault = new UiModelObjectVault(&model, {"name", "level"}, "modelUuid");
        QQmlEngine engine;
        EvaluationCounter counter;
        engine.rootContext()->setContextProperty("vault", vault);
        engine.rootContext()->setContextProperty("counter", &counter);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                property string uuid: "u1"
                property var deviceAttributes: vault.CheckOut(uuid)
                property var name: { counter.Hit("name"); return deviceAttributes.name }
                property var level: { counter.Hit("level"); return deviceAttributes["level"] }
                property bool nameUndefined: deviceAttributes.name === undefined
                property var vaultId: deviceAttributes.dataVaultId
                property var keyList: deviceAttributes.keys()
                function read(key) { return deviceAttributes[key] }
                function checkIn() { vault.CheckIn(deviceAttributes.dataVaultId) }
            })",
                          QUrl(QStringLiteral("liveData.qml")));
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        auto *data = qobject_cast<DeviceLiveData *>(vault->CheckOut("u1"));
        vault->CheckIn("u1");
        QCOMPARE(data->GetUseCount(), 1);
        QCOMPARE(view->property("name"), QVariant("first"));
        QCOMPARE(view->property("level"), QVariant(1));
        QCOMPARE(view->property("vaultId"), QVariant("u1"));
        QCOMPARE(Sorted(view->property("keyList").toStringList()), QStringList({"dataVaultId", "level", "name"}));
        QVariant read;
        QVERIFY(QMetaObject::invokeMethod(view.get(), "read", Q_RETURN_ARG(QVariant, read), Q_ARG(QVariant, "name")));
        QCOMPARE(read, QVariant("first"));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "read", Q_RETURN_ARG(QVariant, read), Q_ARG(QVariant, "other")));
        QVERIFY(!read.isValid());
        const QMap<QString, int> first = counter.hits;

        // A change of the level re-evaluates the level's binding only; an equal value none.
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"level", 2}}));
        QCOMPARE(view->property("level"), QVariant(2));
        QCOMPARE(counter.hits.value("level"), first.value("level") + 1);
        QCOMPARE(counter.hits.value("name"), first.value("name"));
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"level", 2}, {"name", "first"}}));
        QCOMPARE(counter.hits.value("level"), first.value("level") + 1);
        QCOMPARE(counter.hits.value("name"), first.value("name"));

        // The row goes: undefined, the key stays; it comes back: the bindings follow.
        Utils::RemoveFromModel(&model, "u1");
        QVERIFY(!view->property("name").isValid());
        QVERIFY(!view->property("level").isValid());
        QCOMPARE(view->property("nameUndefined"), QVariant(true));
        QCOMPARE(view->property("vaultId"), QVariant("u1"));
        model.append(Row("u1", "again", 7));
        QCOMPARE(view->property("name"), QVariant("again"));
        QCOMPARE(view->property("level"), QVariant(7));
        QCOMPARE(view->property("nameUndefined"), QVariant(false));

        // Another key without a row: undefined until its row arrives, then filled in place.
        view->setProperty("uuid", "u9");
        QVERIFY(!view->property("name").isValid());
        QCOMPARE(view->property("vaultId"), QVariant("u9"));
        QCOMPARE(view->property("keyList").toStringList(), QStringList{"dataVaultId"});
        model.append(Row("u9", "ninth", 9));
        QCOMPARE(view->property("name"), QVariant("ninth"));
        QCOMPARE(view->property("level"), QVariant(9));

        // QML checks in by "dataVaultId".
        auto *ninth = qobject_cast<DeviceLiveData *>(vault->CheckOut("u9"));
        QCOMPARE(ninth->GetUseCount(), 2);
        QVERIFY(QMetaObject::invokeMethod(view.get(), "checkIn"));
        QCOMPARE(ninth->GetUseCount(), 1);
        vault->CheckIn("u9");
        view.reset();
        vault->CheckIn("u1");
        ProcessDeferredDeletes();
    }

    // A write from QML sets the property, notifies its bindings and reports valueChanged, once per
    // real change.
    void qmlWritesAProperty()
    {
        DeviceLiveData data("k", nullptr);
        data.insert("level", 1);
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("live", &data);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                property var level: live.level
                function put(v) { live.level = v }
            })",
                          QUrl(QStringLiteral("liveWrite.qml")));
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QSignalSpy changed(&data, &DeviceLiveData::valueChanged);
        QVERIFY(QMetaObject::invokeMethod(view.get(), "put", Q_ARG(QVariant, 4)));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "put", Q_ARG(QVariant, 4)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0), QVariant("level"));
        QCOMPARE(changed.first().at(1), QVariant(4));
        QCOMPARE(data.value("level"), QVariant(4));
        QCOMPARE(view->property("level"), QVariant(4));
    }
};

QTEST_GUILESS_MAIN(TestLiveData)
#include "tst_live_data.moc"
