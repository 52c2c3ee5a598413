/*
 * Checks a live object, whose properties mirror one row of a list model, against three yardsticks:
 * a plain QQmlPropertyMap, the project's own value comparison, and what QML code reads through it.
 * Helpers at the top build rows, attribute maps and small QML documents, and count notifications
 * and binding evaluations. Most tests change the model or the object, then compare values and
 * counts at once, with no event loop running. Tests that use a vault pair each check-out with a
 * check-in before pending deletions are delivered, and QML objects holding a live object are
 * dropped before that.
 */
#include "core/ModelUtils.h"
#include "core/qml/DeviceLiveData.h"
#include "core/qml/LiveAttribute.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QDateTime>
#include <QJSValue>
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
    // The spies must be made after the properties exist, because a property added later is never
    // looked up again. A repeated name replaces its spy with a new one that starts at zero.
    NotifySpies(QObject *object, const QStringList &names)
    {
        for (const QString &name : names) {
            const int index = object->metaObject()->indexOfProperty(name.toUtf8().constData());
            if (index < 0)
                continue;
            // The signal is taken from the meta-object at run time, since the properties of a
            // property map have no compile-time signal to name.
            m_spies[name] = std::make_unique<QSignalSpy>(object, object->metaObject()->property(index).notifySignal());
        }
    }

    // Notifications per name since the spies were made (names without a property left out).
    QMap<QString, int> Counts() const
    {
        // The result is keyed by name, so comparing two of them also fails when one object lacks a
        // property that the other has.
        QMap<QString, int> counts;
        for (const auto &[name, spy] : m_spies)
            counts.insert(name, int(spy->count()));
        return counts;
    }

    // Returns -1 for a name that had no property when the spies were made, which keeps "no such
    // property" apart from 0, "never notified".
    int Count(const QString &name) const
    {
        const auto it = m_spies.find(name);
        return it == m_spies.end() ? -1 : int(it->second->count());
    }

private:
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved into
    // the map.
    std::map<QString, std::unique_ptr<QSignalSpy>> m_spies;
};

// One step on a property map.
struct Op
{
    // Picks the fields that count: Insert uses key and value, ClearOne the key, Batch the hash,
    // and ClearAll none of them. The builder functions below leave the rest empty.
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
// Clears one key; the step may also name a key that was never set, which both maps must take
// alike.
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
    // Holds just the refused names that the test steps use. Clearing such a name is not looked at,
    // so Erase("keys") is expected to pass without a warning.
    static const QStringList refused{"keys", "valueChanged", "QObject", "destroyed", "deleteLater"};
    if (op.kind == Op::Insert && refused.contains(op.key))
        return op.key;
    // A hash has no fixed order, so a batch with two refused names would report either one. The
    // steps therefore put at most one into a batch.
    if (op.kind == Op::Batch) {
        for (auto it = op.batch.cbegin(); it != op.batch.cend(); ++it) {
            if (refused.contains(it.key()))
                return it.key();
        }
    }
    return {};
}

// The reference side of a step. QQmlPropertyMap has no call that clears everything, so ClearAll is
// spelled out here key by key.
void Apply(QQmlPropertyMap &map, const Op &op)
{
    switch (op.kind) {
    case Op::Insert: map.insert(op.key, op.value); break;
    case Op::ClearOne: map.clear(op.key); break;
    case Op::ClearAll:
        for (const QString &key : map.keys()) {
            // The key name is spared because the live object's Clear() keeps it as well; without
            // this test the two would differ after the first ClearAll.
            if (key != DeviceLiveData::s_szKeyName)
                map.clear(key);
        }
        break;
    case Op::Batch: map.insert(op.batch); break;
    }
}

// The live object's side of the same step. Both overloads must handle every kind, or the
// comparison after the step means nothing.
void Apply(DeviceLiveData &data, const Op &op)
{
    switch (op.kind) {
    case Op::Insert: data.insert(op.key, op.value); break;
    case Op::ClearOne: data.clear(op.key); break;
    case Op::ClearAll: data.Clear(); break;
    case Op::Batch: data.insert(op.batch); break;
    }
}

// Key order is not part of what the tests compare, so lists are sorted before they meet. The list
// is taken by value, which leaves the caller's own untouched.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Builds a model row whose "modelUuid" is the key that the vaults look up. "other" is a role that
// no vault here mirrors, so a change of it must stay unnoticed.
QVariantMap Row(const QString &uuid, const QVariant &name, const QVariant &level, const QVariant &other = 0)
{
    return QVariantMap{{"modelUuid", uuid}, {"name", name}, {"level", level}, {"other", other}};
}

// Delivers the pending deleteLater() calls of all objects, which would otherwise wait for an event
// loop that these tests never run. Call it after the last check-in and after the last use of a
// checked-out pointer.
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
    // A plain member and not a property, so QML has nothing to bind to and counting cannot trigger
    // another evaluation.
    QMap<QString, int> hits;
};

} // namespace

// Lets a list of steps be a column of test data. The macro has to stand outside any namespace,
// which is why the unnamed one is closed before it and opened again after it.
Q_DECLARE_METATYPE(QList<Op>)

namespace {

// A QML document over a context property "live" (a DeviceLiveData), made in its own engine.
struct QmlView
{
    // The body is placed inside a QtObject, so it may hold properties and functions only. On a
    // compile error the object stays null and the error text is kept; tests check this before they
    // call anything.
    QmlView(QObject *live, const QByteArray &body, QObject *counter = nullptr)
    {
        // The context properties have to be set before create(), because the bindings of the body
        // are first evaluated there and already read "live" and "counter".
        engine.rootContext()->setContextProperty("live", live);
        engine.rootContext()->setContextProperty("counter", counter);
        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject {\n" + body + "\n}", QUrl(QStringLiteral("view.qml")));
        object.reset(component.create());
        if (!object)
            error = component.errorString();
    }

    // Calls a function of the document by name. An invalid argument means "no parameter", so
    // undefined cannot be passed in, and a call that fails gives an invalid result instead of an
    // error.
    QVariant Call(const char *function, const QVariant &argument = QVariant())
    {
        QVariant result;
        if (argument.isValid())
            QMetaObject::invokeMethod(object.get(), function, Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, argument));
        else
            QMetaObject::invokeMethod(object.get(), function, Q_RETURN_ARG(QVariant, result));
        // Script arrays and objects come back wrapped in a QJSValue. Unwrapping them gives plain
        // lists and maps that QCOMPARE can compare with expected values.
        return result.metaType() == QMetaType::fromType<QJSValue>() ? result.value<QJSValue>().toVariant() : result;
    }

    QVariant Get(const char *name) const { return object->property(name); }

    // Declared before the object so that it is destroyed after it: members go in reverse order,
    // and the QML object needs its engine to the end.
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    QString error;
};

// Without a requested value the key "requestedValue" is left out altogether, not stored as
// undefined. "valueType" is always "int", also for texts, since no test here depends on it
// matching the value.
QVariantMap Attribute(const QVariant &value, const QVariant &requested = QVariant(), const QString &type = "config")
{
    QVariantMap map{{"attributeType", type}, {"value", value}, {"valueType", "int"}};
    if (requested.isValid())
        map.insert("requestedValue", requested);
    return map;
}

} // namespace

// Each slot whose name ends in _data fills the table for the slot of the same name, which then
// runs once per row. The remaining slots run once. The slots share no members, so each builds its
// own model, vault or live object.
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
        // The last step inserts undefined under a name not seen before, to show whether the name
        // still becomes a key.
        QTest::newRow("insert, same, changed, undefined") << QList<Op>{
            Put("a", 1), Put("a", 1), Put("a", 2), Put("a", QVariant()), Put("a", 3), Put("b", QVariant())};
        // "b" is cleared before it was ever inserted, then inserted twice with the same value. The
        // clear must not leave anything behind that changes how the later inserts count or notify.
        QTest::newRow("clear present, again, absent")
            << QList<Op>{Put("a", 1), Erase("a"), Erase("a"), Erase("b"), Put("b", 2), Put("b", 2)};
        QTest::newRow("attribute maps") << QList<Op>{
            Put("m", QVariantMap{{"value", 1}}), Put("m", QVariantMap{{"value", 1}}),
            Put("m", QVariantMap{{"value", 2}}), Put("m", QVariantMap{{"value", 2}, {"requestedValue", 3}})};
        // The last two steps go from an empty text to a null one, a pair that is easy to treat
        // differently by accident.
        QTest::newRow("texts") << QList<Op>{Put("s", "a"), Put("s", "a"), Put("s", "b"), Put("s", ""),
                                            Put("s", QString())};
        // "dataVaultId" is overwritten with "other" before the last clear. The reference skips
        // that key, so the live object must still read "other" afterwards and not return to "k1".
        QTest::newRow("clear all keeps the key") << QList<Op>{
            Put("a", 1), Put("b", "x"), EraseAll(), EraseAll(), Put("a", 1), Put("dataVaultId", "other"), EraseAll()};
        // "objectName" is no refused name although QObject has a property called so, and no
        // warning is expected for it. The plain "a" at the end shows that inserts still work after
        // the refusals.
        QTest::newRow("refused names") << QList<Op>{
            Put("keys", 1),        Put("valueChanged", 1), Put("QObject", 1),    Put("destroyed", 1),
            Put("deleteLater", 1), Erase("keys"),          Put("objectName", 2), Put("a", 1)};
        // The first batch mixes a good name with a refused one; the reference decides what becomes
        // of "x". The third changes "y" alone, so "x" must stay silent, and the last is empty.
        QTest::newRow("batches") << QList<Op>{PutAll({{"x", 1}, {"keys", 2}}), PutAll({{"x", 1}, {"y", 2}}),
                                              PutAll({{"x", 1}, {"y", 3}}), PutAll({})};
    }

    void behavesLikeAPropertyMap()
    {
        QFETCH(QList<Op>, ops);
        QQmlPropertyMap reference;
        // The live object has its key from the constructor, while the reference must be given it
        // by hand, or the two would differ in keys and count from the start.
        reference.insert(DeviceLiveData::s_szKeyName, "k1");
        DeviceLiveData data("k1", nullptr);
        // "absent" is never inserted, so after each step both maps are also asked for a key that
        // they do not have.
        QStringList names{"absent"};
        for (const Op &op : ops) {
            // Names pile up over the steps, so keys touched earlier are checked again after later
            // ones. Steps without a key add an empty name, which both maps are asked about too.
            names << op.key << op.batch.keys();
            // Taken before the step, so a property that the step itself creates is not spied on.
            // New spies for each step make the counts those of this step alone.
            const QStringList before = reference.keys();
            NotifySpies referenceSpies(&reference, before);
            NotifySpies dataSpies(&data, before);
            const QString refused = RefusedName(op);
            if (!refused.isEmpty()) {
                const QString warning = QStringLiteral("Creating property with name \"%1\" is not permitted, conflicts "
                                                       "with internal symbols.")
                                            .arg(refused);
                // Registered twice, once for each map, because one registration covers one
                // message. QtTest fails the test if an expected message does not come, so this
                // also proves that both maps warn.
                QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
                QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
            }
            Apply(reference, op);
            Apply(data, op);
            // Compares names and counts together: a key of the reference for which the live object
            // has no property fails here, even if nothing was notified.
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
        // "kept" is what the object must hold after the second insert. When nothing is notified
        // that is the first value with its first type, so 5 followed by 5.0 still reads as an int.
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<bool>("notified");
        QTest::addColumn<QVariant>("kept");
        QTest::newRow("same int") << QVariant(5) << QVariant(5) << false << QVariant(5);
        QTest::newRow("int, equal real") << QVariant(5) << QVariant(5.0) << false << QVariant(5);
        QTest::newRow("int, unsigned") << QVariant(5) << QVariant(5u) << false << QVariant(5);
        QTest::newRow("int, text") << QVariant(5) << QVariant("5") << true << QVariant("5");
        QTest::newRow("bool, int") << QVariant(true) << QVariant(1) << true << QVariant(1);
        // Plain comparison finds NaN unequal to itself, so without a rule of its own a reading
        // that stays NaN would notify on each insert.
        QTest::newRow("not a number twice") << QVariant(qQNaN()) << QVariant(qQNaN()) << false << QVariant(qQNaN());
        QTest::newRow("map, map with text")
            << QVariant(QVariantMap{{"value", 1}}) << QVariant(QVariantMap{{"value", "1"}}) << true
            << QVariant(QVariantMap{{"value", "1"}});
        QTest::newRow("value, undefined") << QVariant(1) << QVariant() << true << QVariant();
        // Attribute maps, compared entry by entry.
        const QVariantMap attribute{{"attributeType", "status"}, {"value", 3u}, {"valueType", 2}};
        // The keys are rebuilt from their raw characters and share no storage with those of the
        // first map, so equality has to come from the contents and not from shared data.
        QVariantMap equal;
        for (auto it = attribute.cbegin(); it != attribute.cend(); ++it)
            equal.insert(QString(it.key().constData(), it.key().size()), it.value());
        QVariantMap other = attribute;
        other.insert("value", 4u);
        // All three entries of the first map are in this one with equal values. Only the fourth
        // tells them apart, so a comparison that walks just the shorter map would miss it.
        QVariantMap wider = attribute;
        wider.insert("requestedValue", 3u);
        // "valueTypf" has the length of "valueType" and differs in the last letter, and the number
        // of entries stays three, so neither lengths nor counts give the difference away.
        QVariantMap renamed = attribute;
        renamed.remove("valueType");
        renamed.insert("valueTypf", 2);
        QVariantMap numeric = attribute;
        numeric.insert("value", 3.0);
        QVariantMap textual = attribute;
        textual.insert("value", "3");
        // Puts a NaN and a map inside a list inside the map, so the value rule has to hold at
        // depth and not just for the direct entries.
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
        // Each number has another type than in the first list: 3.0 for 3u, 1.0 for 1 and 2 for 2u.
        // The whole still counts as equal, and the first list is kept with its types.
        const QVariantList listNumeric{numeric, QVariantList{1.0, "a"}, 2};
        QTest::newRow("list, equal list") << QVariant(list) << QVariant(listAgain) << false << QVariant(list);
        QTest::newRow("list, other element") << QVariant(list) << QVariant(listOther) << true << QVariant(listOther);
        QTest::newRow("list, shorter") << QVariant(list) << QVariant(listShorter) << true << QVariant(listShorter);
        QTest::newRow("list, equal numbers") << QVariant(list) << QVariant(listNumeric) << false << QVariant(list);
        // A list of variants and a list of strings are compared element by element. As they are
        // equal, the stored value does not turn into a QStringList.
        QTest::newRow("list, texts") << QVariant(QVariantList{"a", "b"}) << QVariant(QStringList{"a", "b"}) << false
                                     << QVariant(QVariantList{"a", "b"});
        // The entries of a map by kind: reals, texts, booleans and nested maps, each against an equal
        // value with its own data and against one that differs in one field.
        const QVariantMap meter{
            {"level", -12.5},
            {"name", "Lead vocal"},
            {"muted", false},
            {"nan", qQNaN()},
            {"zero", 0.0},
            {"sub", QVariantMap{{"gain", 3.25}, {"mode", "auto"}, {"deep", QVariantMap{{"x", 1.5}}}}}};
        QVariantMap meterAgain;
        meterAgain.insert("level", -12.5);
        // Copies exactly the ten characters of "Lead vocal" into a string of its own.
        meterAgain.insert("name", QString(QStringLiteral("Lead vocal").constData(), 10));
        meterAgain.insert("muted", false);
        meterAgain.insert("nan", qQNaN());
        // Minus zero has other bits than the 0.0 of the first map but is the same number, so this
        // row fails if reals are compared by their bytes.
        meterAgain.insert("zero", -0.0);
        meterAgain.insert(
            "sub", QVariantMap{{"gain", 3.25}, {"mode", QString("au") + "to"}, {"deep", QVariantMap{{"x", 1.5}}}});
        // Gives a copy of the map with one entry replaced. Copying detaches on the insert, so
        // "meter" itself stays as it is for the rows that follow.
        const auto changed = [&meter](const QString &key, const QVariant &value) {
            QVariantMap map = meter;
            map.insert(key, value);
            return QVariant(map);
        };
        // Differs three maps down: "x" inside "deep" inside "sub" goes from 1.5 to 1.75, while all
        // entries above it look alike.
        QVariantMap deeper = meter.value("sub").toMap();
        deeper.insert("deep", QVariantMap{{"x", 1.75}});
        QTest::newRow("same shared map") << QVariant(meter) << QVariant(meter) << false << QVariant(meter);
        QTest::newRow("entries, equal copy") << QVariant(meter) << QVariant(meterAgain) << false << QVariant(meter);
        QTest::newRow("entries, other real")
            << QVariant(meter) << changed("level", -12.0) << true << changed("level", -12.0);
        // One NaN against a real number is a change; only two of them count as the same.
        QTest::newRow("entries, real and number")
            << QVariant(meter) << changed("level", qQNaN()) << true << changed("level", qQNaN());
        QTest::newRow("entries, real and text")
            << QVariant(meter) << changed("level", "-12.5") << true << changed("level", "-12.5");
        QTest::newRow("entries, other text")
            << QVariant(meter) << changed("name", "Lead vocaL") << true << changed("name", "Lead vocaL");
        QTest::newRow("entries, boolean and number")
            << QVariant(meter) << changed("muted", 0) << true << changed("muted", 0);
        QTest::newRow("entries, other boolean")
            << QVariant(meter) << changed("muted", true) << true << changed("muted", true);
        QTest::newRow("entries, nested field")
            << QVariant(meter) << changed("sub", deeper) << true << changed("sub", deeper);
        // The container type alone is no change: a hash with equal entries is taken as the same
        // value, and the object keeps the map.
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
        // The first insert comes before the spies, as the property must exist for them; otherwise
        // the count would be -1 and not 0 or 1.
        data.insert("v", first);
        NotifySpies spies(&data, {"v"});
        data.insert("v", second);
        QCOMPARE(spies.Count("v"), notified ? 1 : 0);
        const QVariant value = data.value("v");
        // The type is checked separately, because values such as 5 and 5.0 pass as the same under
        // the value rule and a wrongly replaced value would go unseen.
        QCOMPARE(value.metaType(), kept.metaType());
        // The value rule decides, and the rule of its own equality agrees with it.
        QVERIFY(Utils::IsSameValue(first, second) != notified);
        // Compared by the value rule and not with QCOMPARE on the variants, so that the NaN rows
        // can match.
        QVERIFY(Utils::IsSameValue(value, kept));
    }

    // The objects of a vault share one meta-object, and so does every vault with the same roles;
    // each object is still a DeviceLiveData with its own values.
    void objectsOfAVaultShareTheirMetaObject()
    {
        QSListModel model;
        model.append(Row("u1", "first", 1));
        model.append(Row("u2", "second", 2));
        // "name" is listed twice on purpose. The repeat must add no property, so this vault ends
        // up with the same layout as its twin below.
        auto *vault = new UiModelObjectVault(&model, {"name", "level", "name"}, "modelUuid");
        auto *twin = new UiModelObjectVault(&model, {"name", "level"}, "modelUuid");
        QObject *one = vault->CheckOut("u1");
        QObject *two = vault->CheckOut("u2");
        QObject *other = twin->CheckOut("u1");
        // These compare addresses: the objects must use one and the same meta-object, not two with
        // equal contents.
        QCOMPARE(one->metaObject(), two->metaObject());
        QCOMPARE(one->metaObject(), other->metaObject());
        QVERIFY(qobject_cast<DeviceLiveData *>(one));
        QVERIFY(one->inherits("Orvo::DeviceLiveData"));
        QCOMPARE(one->property("name"), QVariant("first"));
        QCOMPARE(two->property("name"), QVariant("second"));
        QCOMPARE(one->property("dataVaultId"), QVariant("u1"));
        // The row has a value for "other", but the vault was not asked to mirror it, so the object
        // has no such property at all, not merely an undefined one.
        QVERIFY(!one->property("other").isValid());
        QCOMPARE(one->metaObject()->indexOfProperty("other"), -1);
        // "dataVaultId" and the two roles, each readable and writable with its own notify signal.
        const QMetaObject *meta = one->metaObject();
        // The offset is subtracted to count only the properties that this meta-object adds. Those
        // inherited from the base classes would otherwise be in the sum.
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
        // Reads the three counts in a fixed order: name, level, dataVaultId. They are running
        // totals, so each check below shows what the step before it added.
        const auto counts = [&spies] {
            return QList<int>{spies.Count("name"), spies.Count("level"), spies.Count("dataVaultId")};
        };

        // The row had level 1 and name "first". Only the level differs, so its count goes to 1
        // while the name, written with its old value, stays at 0.
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"level", 5}, {"name", "first"}}));
        QCOMPARE(counts(), QList<int>({0, 1, 0}));
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"level", 5}}));
        QCOMPARE(counts(), QList<int>({0, 1, 0}));
        // "other" is a role that is not mirrored, and the next line changes a row that belongs to
        // another key. Neither may reach this object.
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"other", 9}}));
        QVERIFY(Utils::SetModelValue(&model, "u2", QVariantMap{{"level", 9}, {"name", "x"}}));
        QCOMPARE(counts(), QList<int>({0, 1, 0}));
        // A dataChanged that names a role whose value stayed.
        emit model.dataChanged(model.index(0), model.index(1), {model.getRole("name"), model.getRole("level")});
        // dataChanged only says that a role may have changed. The object must compare the value
        // itself, or it would report both roles here.
        QCOMPARE(counts(), QList<int>({0, 1, 0}));

        // Removed: each property with a value notifies once; re-added: once more.
        Utils::RemoveFromModel(&model, "u1");
        // Name and level both become undefined, which is a change for each: {0, 1, 0} turns into
        // {1, 2, 0}. The key does not change, as it outlives the row.
        QCOMPARE(counts(), QList<int>({1, 2, 0}));
        // The level comes back with the 5 it had before the removal. It still notifies, because
        // the object read undefined in between.
        model.append(Row("u1", "back", 5));
        QCOMPARE(counts(), QList<int>({2, 3, 0}));
        QCOMPARE(data->value("level"), QVariant(5));

        // Reset: a kept row notifies what changed; a row that is gone empties the object.
        model.setStorage(QVariantList{Row("u1", "back", 6), Row("u2", "second", 2)});
        QCOMPARE(counts(), QList<int>({2, 4, 0}));
        model.setStorage(QVariantList{Row("u2", "second", 2)});
        QCOMPARE(counts(), QList<int>({3, 5, 0}));
        QVERIFY(!data->value("name").isValid());
        // The object is still checked out and keeps its key, so it can be filled again if the row
        // returns, and can be checked in by that key.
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
        // This row lacks the role "name" entirely. The vault below also asks for "missing", a role
        // that no row has, so both kinds of gap are covered.
        model.append(QVariantMap{{"modelUuid", "sparse"}, {"level", 3}});
        auto *vault = new UiModelObjectVault(&model, {"name", "level", "missing"}, "modelUuid");
        auto *full = qobject_cast<DeviceLiveData *>(vault->CheckOut("u1"));
        auto *sparse = qobject_cast<DeviceLiveData *>(vault->CheckOut("sparse"));
        // A key without a row still gives an object and not null, so that callers can bind to it
        // before the row arrives.
        auto *none = qobject_cast<DeviceLiveData *>(vault->CheckOut("nobody"));
        QCOMPARE(Sorted(full->keys()), QStringList({"dataVaultId", "level", "name"}));
        QCOMPARE(Sorted(sparse->keys()), QStringList({"dataVaultId", "level"}));
        QCOMPARE(none->keys(), QStringList{"dataVaultId"});
        // The role is part of the vault's layout, yet it is no key of the object until the row
        // brings a value. Having a property and having a key are two different things here.
        QVERIFY(!sparse->contains("name"));
        QVERIFY(!sparse->value("name").isValid());
        QVERIFY(!full->contains("missing"));
        // The roles that the row lacks arrive when a change brings them.
        QVERIFY(Utils::SetModelValue(&model, "sparse", QVariantMap{{"name", "now"}}));
        QCOMPARE(sparse->value("name"), QVariant("now"));
        QVERIFY(sparse->contains("name"));
        // Every check-out needs its check-in, also the one whose row never existed.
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
        // Kept for comparison by address: the insert below must give this object another
        // meta-object, leaving the shared one to the other users of the layout.
        const QMetaObject *shared = data->metaObject();
        // "late" is neither the key nor a mirrored role, so the present layout has no place for
        // it.
        data->insert("late", 4);
        QVERIFY(data->metaObject() != shared);
        QCOMPARE(data->value("late"), QVariant(4));
        QCOMPARE(data->value("name"), QVariant("first"));
        QCOMPARE(data->property("late"), QVariant(4));
        // The move must not cut the object off from its vault: a later change of the row still
        // arrives under the mirrored name.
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
        // The view checks out in a binding on "uuid", so a new uuid checks out another object by
        // itself. It does not check the old one in; the test has to do that. The two counted
        // bindings record their evaluations, one reading by name and one by key.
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
        // The test borrows the pointer and returns it at once. The object lives on through the
        // check-out made by the view, which is the one use left.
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
        // A role that is not mirrored reads as undefined in QML, and that reaches C++ as an
        // invalid variant.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "read", Q_RETURN_ARG(QVariant, read), Q_ARG(QVariant, "other")));
        QVERIFY(!read.isValid());
        // A snapshot to measure from. How often a binding runs while the document is built is not
        // asserted, only what each change adds.
        const QMap<QString, int> first = counter.hits;

        // A change of the level re-evaluates the level's binding only; an equal value none.
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"level", 2}}));
        QCOMPARE(view->property("level"), QVariant(2));
        // Exactly one more evaluation for the level and none for the name, so a change does not
        // wake the bindings of the whole object.
        QCOMPARE(counter.hits.value("level"), first.value("level") + 1);
        QCOMPARE(counter.hits.value("name"), first.value("name"));
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"level", 2}, {"name", "first"}}));
        QCOMPARE(counter.hits.value("level"), first.value("level") + 1);
        QCOMPARE(counter.hits.value("name"), first.value("name"));

        // The row goes: undefined, the key stays; it comes back: the bindings follow.
        Utils::RemoveFromModel(&model, "u1");
        // The view still holds the same object. Its properties read undefined, so no binding is
        // left with a stale name or level.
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
        // The object that the view already holds is filled in. Nothing is checked out again, so
        // the bindings can follow only through its notifications.
        model.append(Row("u9", "ninth", 9));
        QCOMPARE(view->property("name"), QVariant("ninth"));
        QCOMPARE(view->property("level"), QVariant(9));

        // QML checks in by "dataVaultId".
        auto *ninth = qobject_cast<DeviceLiveData *>(vault->CheckOut("u9"));
        // One use from the view and one from the line above. The view's own checkIn() takes it
        // from 2 to 1, which proves that the key it read is the right one.
        QCOMPARE(ninth->GetUseCount(), 2);
        QVERIFY(QMetaObject::invokeMethod(view.get(), "checkIn"));
        QCOMPARE(ninth->GetUseCount(), 1);
        vault->CheckIn("u9");
        // The view goes before the last check-in, so no binding is left to read an object that the
        // deferred deletes may destroy.
        view.reset();
        vault->CheckIn("u1");
        ProcessDeferredDeletes();
    }

    // QML reads a map-valued property as one entry object, the same on every read and across
    // changes, removal and return of the row, whose sub-items follow the map; C++ reads the map.
    void qmlReadsAMapAsOneEntry()
    {
        QSListModel model;
        // The level has value 3 and requested value 5, so it starts with a request pending; the
        // name has no requested value.
        model.append(QVariantMap{{"modelUuid", "u1"}, {"name", Attribute("Lead")}, {"level", Attribute(3, 5)}});
        auto *vault = new UiModelObjectVault(&model, {"name", "level"}, "modelUuid");
        auto *data = qobject_cast<DeviceLiveData *>(vault->CheckOut("u1"));
        // Declared before the view and so destroyed after it, since the view's bindings call into
        // it.
        EvaluationCounter counter;
        // The tests such as "held ? held.value" are needed because a property reads undefined
        // while its row is gone, and reading a sub-item of undefined would throw.
        QmlView view(data, R"(
            property var first: live.name
            property var value: { counter.Hit("value"); return live.name ? live.name.value : "none" }
            property var held: live.level
            property var heldValue: held ? held.value : "none"
            property var requested: held ? held.requestedValue : "none"
            property bool pending: held ? held.requestPending : false
            property bool config: held ? held.isConfig : false
            function same() { return live.name === first && live.name === live["name"] }
            function missing() { return live.name.valueMax === undefined && live.name.lengthMax === undefined }
            function typeOf() { return typeof live.name }
            function keyCount() { return live.keys().length })",
                     &counter);
        QVERIFY2(view.object, qPrintable(view.error));
        QCOMPARE(view.Call("same"), QVariant(true));
        QCOMPARE(view.Call("missing"), QVariant(true));
        QCOMPARE(view.Call("typeOf"), QVariant("object"));
        QCOMPARE(view.Get("value"), QVariant("Lead"));
        QCOMPARE(view.Get("heldValue"), QVariant(3));
        QCOMPARE(view.Get("requested"), QVariant(5));
        QCOMPARE(view.Get("pending"), QVariant(true));
        QCOMPARE(view.Get("config"), QVariant(true));
        // C++ reads the plain map, through the property too.
        QCOMPARE(data->value("name"), QVariant(Attribute("Lead")));
        QCOMPARE(data->property("name"), QVariant(Attribute("Lead")));
        // The type is checked too: only QML gets the entry object, while C++ sees a plain
        // QVariantMap even when it reads through the property system.
        QCOMPARE(data->property("name").metaType(), QMetaType::fromType<QVariantMap>());
        auto *entry = qobject_cast<LiveAttribute *>(view.Get("first").value<QObject *>());
        QVERIFY(entry);
        // An object handed to QML from a call or property may otherwise end up owned by the
        // engine. C++ ownership stops the garbage collector from deleting an entry that the live
        // object still uses.
        QCOMPARE(QQmlEngine::objectOwnership(entry), QQmlEngine::CppOwnership);

        // A change: the same entry, its bindings follow, each evaluated once (as on the copies that
        // QML read before).
        const int before = counter.hits.value("value");
        QVERIFY(
            Utils::SetModelValue(&model, "u1", QVariantMap{{"name", Attribute("Vox")}, {"level", Attribute(5, 5)}}));
        // The binding reads both the property and the entry's value. It must still run once for
        // the change, not once for each of the two.
        QCOMPARE(counter.hits.value("value"), before + 1);
        QCOMPARE(view.Get("value"), QVariant("Vox"));
        QCOMPARE(view.Get("heldValue"), QVariant(5));
        // Value and requested value are now both 5, so the request no longer counts as pending.
        QCOMPARE(view.Get("pending"), QVariant(false));
        QCOMPARE(view.Call("same"), QVariant(true));
        // The address is unchanged, so QML code that stored the entry in a variable goes on seeing
        // the current values.
        QCOMPARE(view.Get("first").value<QObject *>(), entry);
        // An equal map notifies nothing.
        const int hits = counter.hits.value("value");
        QVERIFY(Utils::SetModelValue(&model, "u1", QVariantMap{{"name", Attribute("Vox")}}));
        QCOMPARE(counter.hits.value("value"), hits);

        // The row goes: the property reads undefined, the held entry's sub-items too.
        Utils::RemoveFromModel(&model, "u1");
        QCOMPARE(view.Get("value"), QVariant("none"));
        QCOMPARE(view.Get("heldValue"), QVariant("none"));
        // The entry is read through the pointer taken before the removal: it has to outlive the
        // map it stood for and be empty meanwhile.
        QVERIFY(!entry->value().isValid());
        QVERIFY(!entry->IsConfig());
        // It comes back: the same entry again.
        model.append(QVariantMap{{"modelUuid", "u1"}, {"name", Attribute("Back")}, {"level", Attribute(7)}});
        QCOMPARE(view.Get("value"), QVariant("Back"));
        QCOMPARE(view.Get("heldValue"), QVariant(7));
        QCOMPARE(view.Call("same"), QVariant(true));
        QCOMPARE(entry->value(), QVariant("Back"));
        QCOMPARE(view.Call("keyCount"), QVariant(3));
        // The QML object is released first, because its bindings still refer to the live object
        // that the check-in gives up.
        view.object.reset();
        vault->CheckIn("u1");
        ProcessDeferredDeletes();
    }

    // The entry's "requestPending" and "isConfig" are what QML's own test on the sub-items that it
    // reads gives: requestedValue neither undefined nor null and !== value; attributeType === "config".
    void entryFlagsAgreeWithQml_data()
    {
        // The table holds inputs only. The expected flags are not written down but computed by QML
        // in the test, so a new row needs no result.
        QTest::addColumn<QVariant>("requested");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("type");
        const QDateTime time(QDate(2024, 5, 1), QTime(12, 0));
        // An invalid variant reads as undefined in QML and a nullptr variant as null. Both mean
        // that nothing is requested, yet they are different values to a strict comparison.
        const QVariant absent;
        const QVariant null = QVariant::fromValue(nullptr);
        QTest::newRow("none") << absent << QVariant(5) << QVariant("config");
        QTest::newRow("null") << null << QVariant(5) << QVariant("config");
        QTest::newRow("equal ints") << QVariant(5) << QVariant(5) << QVariant("config");
        // QML has a single number type, so 5 and 5.0 are strictly equal although the C++ types
        // differ. The following rows repeat this with other widths and signs.
        QTest::newRow("int, real") << QVariant(5) << QVariant(5.0) << QVariant("config");
        QTest::newRow("unsigned, int") << QVariant(5u) << QVariant(5) << QVariant("config");
        QTest::newRow("long long, real") << QVariant(qlonglong(7)) << QVariant(7.0) << QVariant("config");
        QTest::newRow("unsigned long long, float") << QVariant(qulonglong(2)) << QVariant(2.0f) << QVariant("config");
        QTest::newRow("short, unsigned short")
            << QVariant::fromValue(short(-3)) << QVariant::fromValue(ushort(3)) << QVariant("config");
        QTest::newRow("other number") << QVariant(6) << QVariant(5) << QVariant("config");
        // Strict comparison converts nothing: "5" !== 5 holds, so this request is pending.
        QTest::newRow("text, number") << QVariant("5") << QVariant(5) << QVariant("config");
        QTest::newRow("equal texts") << QVariant("a") << QVariant(QString("a")) << QVariant("config");
        QTest::newRow("other texts") << QVariant("a") << QVariant("b") << QVariant("status");
        // An empty text is neither undefined nor null, so it counts as a request, and it differs
        // from the undefined value.
        QTest::newRow("empty text, none") << QVariant("") << absent << QVariant("config");
        QTest::newRow("bool, int") << QVariant(true) << QVariant(1) << QVariant("config");
        QTest::newRow("equal bools") << QVariant(false) << QVariant(false) << QVariant("property");
        // NaN !== NaN holds in QML, so this is a pending request, although inserting NaN twice
        // into a live object counts as no change.
        QTest::newRow("not a number twice") << QVariant(qQNaN()) << QVariant(qQNaN()) << QVariant("config");
        QTest::newRow("infinities") << QVariant(qInf()) << QVariant(qInf()) << QVariant("config");
        QTest::newRow("zero, minus zero") << QVariant(0.0) << QVariant(-0.0) << QVariant("config");
        QTest::newRow("requested, value null") << QVariant(1) << null << QVariant("config");
        // Lists and maps are objects in QML, and === compares those by identity. Equal contents
        // therefore do not settle the result, and the entry must agree with QML here as well.
        QTest::newRow("equal lists") << QVariant(QVariantList{1}) << QVariant(QVariantList{1}) << QVariant("config");
        QTest::newRow("equal maps") << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"a", 1}})
                                    << QVariant("config");
        QTest::newRow("equal dates") << QVariant(time) << QVariant(time) << QVariant("config");
        QTest::newRow("bytes, text") << QVariant(QByteArray("5")) << QVariant("5") << QVariant("config");
        QTest::newRow("type as bytes") << QVariant(1) << QVariant(2) << QVariant(QByteArray("config"));
        QTest::newRow("type in capitals") << QVariant(1) << QVariant(2) << QVariant("Config");
        QTest::newRow("type missing") << QVariant(1) << QVariant(2) << absent;
        QTest::newRow("type a number") << QVariant(1) << QVariant(2) << QVariant(3);
    }

    void entryFlagsAgreeWithQml()
    {
        QFETCH(QVariant, requested);
        QFETCH(QVariant, value);
        QFETCH(QVariant, type);
        // All three keys are always present. In rows without a requested value or type the entry
        // holds undefined instead of lacking the key.
        QVariantMap map{{"value", value}, {"requestedValue", requested}, {"attributeType", type}};
        DeviceLiveData data("k", nullptr);
        data.insert("a", map);
        // Each flag is computed twice in the same engine, once from the sub-items with the strict
        // test and once by reading the entry's own property.
        QmlView view(&data, R"(
            function pendingInQml() {
                const a = live.a
                const requested = a["requestedValue"]
                return requested !== undefined && requested !== null && requested !== a["value"]
            }
            function pendingOfEntry() { return live.a.requestPending }
            function configInQml() { return live.a["attributeType"] === "config" }
            function configOfEntry() { return live.a.isConfig })");
        QVERIFY2(view.object, qPrintable(view.error));
        const QVariant pending = view.Call("pendingInQml");
        // Makes sure that the script really returned a boolean. Had both calls failed, they would
        // give two invalid results, and the comparison below would pass.
        QCOMPARE(pending.metaType(), QMetaType::fromType<bool>());
        QCOMPARE(view.Call("pendingOfEntry"), pending);
        QCOMPARE(view.Call("configOfEntry"), view.Call("configInQml"));
        // The flag needs both halves. With nothing requested and value 5 the two differ strictly,
        // since undefined !== 5, but the request is not valid, so nothing is pending.
        QCOMPARE(LiveAttribute::DifferStrictlyInQml(requested, value) && LiveAttribute::IsValidInQml(requested),
                 pending.toBool());
    }

    // A list-valued property reads as one script array while the list keeps its shape, whose map
    // elements are element objects that follow their index; a new shape gives a new array.
    void qmlReadsAListAsElementObjects()
    {
        // An element is a map whose entries are attribute maps themselves, so QML has to go
        // through list, element and entry to reach a value.
        const auto element = [](const QString &id, int rssi) {
            return QVariantMap{{"id", Attribute(id, QVariant(), "property")},
                               {"rssi", Attribute(rssi, QVariant(), "status")}};
        };
        DeviceLiveData data("k", nullptr);
        data.insert("list", QVariantList{element("A", -40), element("B", -50)});
        data.insert("texts", QVariantList{"x", "y"});
        // "held" is a binding and moves on to a new array, while "kept" is assigned once by keep()
        // and stays with the array read at that moment. Comparing the two shows when the array was
        // replaced and what an old one still reads.
        QmlView view(&data, R"(
            property var held: live.list
            property var kept
            property var firstRssi: live.list && live.list[0] ? live.list[0].rssi.value : "none"
            property var heldSecond: held && held[1] ? held[1].rssi.value : "none"
            function keptSecond() { return kept[1].rssi.value }
            property int length: live.list ? live.list.length : -1
            property var text: live.texts ? live.texts[1] : "none"
            function keep() { kept = live.list }
            function same() { return live.list === held && live.list[0] === held[0] && live.texts === live.texts }
            function sameAsKept() { return live.list === kept }
            function sameFirstAsKept() { return live.list[0] === kept[0] }
            function isArray() { return Array.isArray(live.list) }
            function ids() {
                const list = live.list
                const ids = []
                for (let i = 0; i < list.length; ++i)
                    ids.push(list[i].id.value)
                return ids.join(",")
            }
            function keys() { return live.keys().join(",") })");
        QVERIFY2(view.object, qPrintable(view.error));
        // Must run before the first change; the checks through "kept" refer to the array of this
        // moment.
        view.Call("keep");
        QCOMPARE(view.Call("same"), QVariant(true));
        QCOMPARE(view.Call("sameAsKept"), QVariant(true));
        QCOMPARE(view.Call("isArray"), QVariant(true));
        QCOMPARE(view.Call("ids"), QVariant("A,B"));
        QCOMPARE(view.Get("firstRssi"), QVariant(-40));
        QCOMPARE(view.Get("heldSecond"), QVariant(-50));
        QCOMPARE(view.Call("keptSecond"), QVariant(-50));
        QCOMPARE(view.Get("length"), QVariant(2));
        QCOMPARE(view.Get("text"), QVariant("y"));
        QCOMPARE(data.property("list").metaType(), QMetaType::fromType<QVariantList>());

        // New readings, same shape: the same array and elements, the bindings follow.
        data.insert("list", QVariantList{element("A", -41), element("B", -51)});
        // Neither the array nor its first element was replaced, so the new readings can have
        // reached the bindings only through the entries inside.
        QCOMPARE(view.Call("same"), QVariant(true));
        QCOMPARE(view.Call("sameAsKept"), QVariant(true));
        QCOMPARE(view.Get("firstRssi"), QVariant(-41));
        QCOMPARE(view.Get("heldSecond"), QVariant(-51));
        QCOMPARE(view.Call("keptSecond"), QVariant(-51));
        // Shorter: a new array with the same first element; the one past the end keeps its entries.
        data.insert("list", QVariantList{element("B", -52)});
        QCOMPARE(view.Get("length"), QVariant(1));
        QCOMPARE(view.Call("ids"), QVariant("B"));
        QCOMPARE(view.Get("firstRssi"), QVariant(-52));
        QCOMPARE(view.Get("heldSecond"), QVariant("none"));
        // The kept array still has its second element, which no longer has a map to follow and
        // stays at -51. The bound array has no index 1 any more and gives "none".
        QCOMPARE(view.Call("keptSecond"), QVariant(-51));
        QCOMPARE(view.Call("sameAsKept"), QVariant(false));
        // Element objects belong to an index and not to an id: the first one is the same object
        // although it now shows "B" instead of "A".
        QCOMPARE(view.Call("sameFirstAsKept"), QVariant(true));
        QCOMPARE(view.Call("same"), QVariant(true));
        // Same length but another text. Texts have no element object that could notify, so the
        // binding can follow only through the list property.
        data.insert("texts", QVariantList{"x", "z"});
        QCOMPARE(view.Get("text"), QVariant("z"));
        // Gone: undefined, and back.
        data.Clear();
        QCOMPARE(view.Get("length"), QVariant(-1));
        QCOMPARE(view.Get("firstRssi"), QVariant("none"));
        data.insert("list", QVariantList{element("C", -60), element("D", -61), element("E", -62)});
        QCOMPARE(view.Call("ids"), QVariant("C,D,E"));
        QCOMPARE(view.Get("length"), QVariant(3));
        // The element at index 1 of the old array is in use again for the new list's second map,
        // so it reads -61 and not the -51 it kept.
        QCOMPARE(view.Call("keptSecond"), QVariant(-61));
        // "texts" was cleared and not set again, yet it is still listed: clearing takes the value
        // and leaves the key.
        QCOMPARE(view.Call("keys"), QVariant("dataVaultId,list,texts"));
    }

    // An element object follows the keys of the map at its index as they come and go: the entries of
    // a map with the keys of the one before take its values, a key that the map lost reads undefined,
    // a key that it lists again reads again, and names that no property may have are left out.
    void elementObjectsFollowTheKeysOfTheirMaps_data()
    {
        // The map that replaces {id, level, rssi}. Maps are sorted by key, so the rows can lose,
        // add or swap a key at a chosen position.
        QTest::addColumn<QVariantMap>("next");
        QTest::newRow("the same keys") << QVariantMap{{"id", "A"}, {"level", 3}, {"rssi", -41}};
        QTest::newRow("the same values") << QVariantMap{{"id", "A"}, {"level", 2}, {"rssi", -40}};
        QTest::newRow("a key lost") << QVariantMap{{"id", "A"}, {"rssi", -42}};
        // With the first key gone the others move up by one, so values matched by position would
        // land under the wrong names.
        QTest::newRow("the first key lost") << QVariantMap{{"level", 4}, {"rssi", -42}};
        QTest::newRow("a key added") << QVariantMap{{"id", "A"}, {"level", 3}, {"rssi", -43}, {"zone", 1}};
        // "led" takes the place of "level": the map keeps its size and "rssi" its position. Only
        // comparing the names shows that "level" must now read undefined.
        QTest::newRow("a key in place of another") << QVariantMap{{"id", "A"}, {"led", 3}, {"rssi", -44}};
        QTest::newRow("a name refused") << QVariantMap{{"id", "B"}, {"keys", 1}, {"rssi", -45}};
        // The element has a "dataVaultId" of its own, and the "x" in this map must not replace it;
        // the test reads the key back after the change.
        QTest::newRow("the key name") << QVariantMap{{"dataVaultId", "x"}, {"id", "C"}, {"rssi", -46}};
        QTest::newRow("empty") << QVariantMap();
    }
    void elementObjectsFollowTheKeysOfTheirMaps()
    {
        QFETCH(QVariantMap, next);
        const QVariantMap first{{"id", "A"}, {"level", 2}, {"rssi", -40}};
        DeviceLiveData data("k", nullptr);
        data.insert("list", QVariantList{first});
        // Turns undefined into the text "undefined", so that a lost key gives a result that can be
        // compared like any other.
        QmlView view(&data, R"(
            function entry(key) { const value = live.list[0][key]; return value === undefined ? "undefined" : value }
            function key() { return live.list[0].dataVaultId })");
        QVERIFY2(view.object, qPrintable(view.error));
        // Reading every entry first makes sure that QML has already used the element when its map
        // is replaced.
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            QCOMPARE(view.Call("entry", it.key()), it.value());

        data.insert("list", QVariantList{next});
        // Goes through the keys of the first map only: a lost one must read undefined, a kept one
        // its new value. Keys that only the new map has are not checked here.
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            QCOMPARE(view.Call("entry", it.key()),
                     next.contains(it.key()) ? next.value(it.key()) : QVariant("undefined"));
        QCOMPARE(view.Call("key"), QVariant(""));
        // Back to the first map: every entry reads again.
        data.insert("list", QVariantList{first});
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            QCOMPARE(view.Call("entry", it.key()), it.value());
    }

    // What QML writes into a live object: an entry that it read goes in as the map it stands for,
    // and a list's array as a copy of the list, as the copies that QML read before went in.
    void qmlWritesEntriesBackAsMaps()
    {
        DeviceLiveData data("k", nullptr);
        data.insert("name", Attribute("Lead"));
        data.insert("list", QVariantList{QVariantMap{{"rssi", Attribute(-40)}}});
        // The three targets are made beforehand, as undefined, so the writes from QML meet
        // existing properties.
        data.insert("copy", QVariant());
        data.insert("copies", QVariant());
        data.insert("element", QVariant());
        QmlView view(&data, R"(
            function copy() { live.copy = live.name; live.copies = live.list; live.element = live.list[0] }
            function copiedElement() { return live.copies[0] !== live.list[0] && live.copies[0].rssi.value === -40 })");
        QVERIFY2(view.object, qPrintable(view.error));
        // Made after the preparing inserts, so that it counts the writes from QML alone: one each
        // for "copy", "copies" and "element".
        QSignalSpy changed(&data, &DeviceLiveData::valueChanged);
        view.Call("copy");
        QCOMPARE(changed.count(), 3);
        // What is stored is the plain attribute map and not a pointer to the entry, so later
        // changes of "name" do not show through "copy".
        QCOMPARE(data.value("copy"), QVariant(Attribute("Lead")));
        QCOMPARE(data.value("element"), QVariant(QVariantMap{{"rssi", Attribute(-40)}}));
        // A script array is written as a script value (as Qt writes any): a copy of the list's maps.
        const QVariant copies = data.value("copies");
        QCOMPARE(copies.metaType(), QMetaType::fromType<QJSValue>());
        QCOMPARE(copies.value<QJSValue>().toVariant(), QVariant(QVariantList{QVariantMap{{"rssi", Attribute(-40)}}}));
        // The elements of the stored array are separate from those of "list" but hold the same
        // reading.
        QCOMPARE(view.Call("copiedElement"), QVariant(true));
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
        // The same value is written twice. The second write changes nothing, so a single
        // valueChanged with the key and the new value is expected.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "put", Q_ARG(QVariant, 4)));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "put", Q_ARG(QVariant, 4)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0), QVariant("level"));
        QCOMPARE(changed.first().at(1), QVariant(4));
        QCOMPARE(data.value("level"), QVariant(4));
        // The write went to the live object and not to the view's own property, so the view's
        // binding is intact and brings the 4 back.
        QCOMPARE(view->property("level"), QVariant(4));
    }
};

// Runs the tests with a QCoreApplication and no display, which is enough for the QML engine and
// for posting deletions. The moc output is included below because classes with Q_OBJECT are
// defined in this source file itself.
QTEST_GUILESS_MAIN(TestLiveData)
#include "tst_live_data.moc"
