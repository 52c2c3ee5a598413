#include "core/ModelUtils.h"
#include "core/qml/DeviceLiveData.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"
#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/ListModelTestCase.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QPair>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using namespace Orvo;

namespace {

// The shape in which attribute changes travel: a path into nested lists, an attribute id and the
// attribute's sub-item map.
struct TestView
{
    QList<QPair<QString, QString>> path;
    QString item;
    QVariant value;
};

QVariantMap Row(const QString &uuid, const QVariant &name, const QVariant &level, const QVariant &other = 0)
{
    return QVariantMap{{"modelUuid", uuid}, {"name", name}, {"level", level}, {"other", other}};
}

void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

DeviceLiveData *LiveData(QObject *object)
{
    return qobject_cast<DeviceLiveData *>(object);
}

// The notify signal of one of a live object's properties, as QML connects to it.
QMetaMethod NotifyOf(const DeviceLiveData *object, const char *szName)
{
    const QMetaObject *meta = object->metaObject();
    return meta->property(meta->indexOfProperty(szName)).notifySignal();
}

// A binding that takes 2 ms to evaluate; the first evaluation also asks for something that waits for
// the event loop.
class SlowBinding : public QObject
{
    Q_OBJECT

public:
    QStringList order;

public Q_SLOTS:
    void Evaluate()
    {
        if (order.isEmpty())
            QTimer::singleShot(0, this, [this]() { order << QStringLiteral("other"); });
        QTest::qSleep(2);
        order << QStringLiteral("write");
    }
};

// A slot that runs a function, for a dynamic signal.
class Callback : public QObject
{
    Q_OBJECT

public:
    std::function<void()> run;
    bool fRan = false;

    // Runs the function on the first notification of the object's property only.
    bool RunOnFirstNotify(DeviceLiveData *object, const char *szName)
    {
        return connect(object, NotifyOf(object, szName), this,
                       metaObject()->method(metaObject()->indexOfSlot("Once()")));
    }

public Q_SLOTS:
    void Run() { run(); }
    void Once()
    {
        if (!std::exchange(fRan, true))
            run();
    }
};

// Live frames of the given interval for the life of a test, for the vault given.
struct LiveFrames
{
    LiveFrames(int nMs, UiModelObjectVault *vault)
    {
        UiModelObjectVault::SetLiveFrameInterval(nMs);
        vault->SetLiveFramed(true);
    }
    ~LiveFrames() { UiModelObjectVault::SetLiveFrameInterval(0); }
};

} // namespace

class TestVault : public TestSupport::ListModelTestCase
{
    Q_OBJECT

private:
    UiModelObjectVault *m_vault = nullptr;
    QStringList m_checkedOut;

    // A check-out that the test's clean-up returns.
    DeviceLiveData *Take(const QString &key)
    {
        m_checkedOut << key;
        return LiveData(m_vault->CheckOut(key));
    }

private Q_SLOTS:
    void init()
    {
        CreateModel();
        m_vault = new UiModelObjectVault(m_model.get(), {"name", "level"}, "modelUuid");
        m_model->append(Row("u1", "first", 1));
        m_model->append(Row("u2", "second", 2));
    }

    void cleanup()
    {
        for (const QString &key : std::as_const(m_checkedOut))
            m_vault->CheckIn(key);
        m_checkedOut.clear();
        DestroyModel();
        ProcessDeferredDeletes();
    }

    void vaultIsChildOfModel() { QCOMPARE(m_vault->parent(), m_model.get()); }

    void checkOutCountsUses()
    {
        QObject *first = Take("u1");
        QObject *second = Take("u1");
        QVERIFY(first);
        QCOMPARE(first, second);
        DeviceLiveData *data = LiveData(first);
        QVERIFY(data);
        QCOMPARE(data->GetUseCount(), 2);
        QVERIFY(data->IsActive());
        QCOMPARE(data->GetUuid(), QStringLiteral("u1"));
        QCOMPARE(data->parent(), m_vault);
        QCOMPARE(QJSEngine::objectOwnership(data), QJSEngine::CppOwnership);

        QPointer<DeviceLiveData> watched(data);
        m_vault->CheckIn("u1");
        ProcessDeferredDeletes();
        QVERIFY(watched);
        QCOMPARE(data->GetUseCount(), 1);

        m_vault->CheckIn("u1");
        QVERIFY(watched); // deleted later, not at once
        QCOMPARE(data->GetUseCount(), 0);
        ProcessDeferredDeletes();
        QVERIFY(!watched);

        // A third check-in and a check-in of an unknown key are ignored.
        m_vault->CheckIn("u1");
        m_vault->CheckIn("nobody");

        // The next check-out makes a fresh object.
        DeviceLiveData *fresh = Take("u1");
        QCOMPARE(fresh->GetUseCount(), 1);
        QCOMPARE(fresh->value("name"), QVariant("first"));
    }

    void objectMirrorsOnlyItsRoles()
    {
        DeviceLiveData *data = Take("u2");
        QCOMPARE(data->value("dataVaultId"), QVariant("u2"));
        QCOMPARE(data->value("name"), QVariant("second"));
        QCOMPARE(data->value("level"), QVariant(2));
        QVERIFY(!data->contains("other"));
        QVERIFY(!data->contains("modelUuid"));
        QCOMPARE(data->count(), 3);
    }

    // A row's roles arrive in one batch; one that the property map refuses as a name is left out
    // (with Qt's warning) and the others still arrive, with their values, and follow their row.
    void checkOutOfAWideRow()
    {
        QStringList roles;
        QVariantMap row{{"modelUuid", "wide"}, {"keys", 7}};
        for (int i = 0; i < 88; ++i) {
            const QString role = QStringLiteral("role%1").arg(i, 2, 10, QLatin1Char('0'));
            roles << role;
            row.insert(role, QVariantMap{{"value", i}});
        }
        auto *vault = new UiModelObjectVault(m_model.get(), roles + QStringList{"keys"}, "modelUuid");
        m_model->append(row);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Creating property with name.*keys")));
        DeviceLiveData *data = LiveData(vault->CheckOut("wide"));
        QCOMPARE(data->count(), 89);
        QVERIFY(!data->contains("keys"));
        for (int i = 0; i < 88; ++i)
            QCOMPARE(data->value(roles.at(i)), QVariant(QVariantMap{{"value", i}}));
        QVERIFY(Utils::SetModelValue(m_model.get(), "wide", QVariantMap{{"role42", QVariantMap{{"value", -1}}}}));
        QCOMPARE(data->value("role42"), QVariant(QVariantMap{{"value", -1}}));
        vault->CheckIn("wide");
    }

    void checkOutBeforeRowExists()
    {
        DeviceLiveData *data = Take("u3");
        QCOMPARE(data->keys(), QStringList{"dataVaultId"});
        QCOMPARE(data->value("dataVaultId"), QVariant("u3"));

        m_model->append(Row("u3", "third", 3));
        QCOMPARE(data->value("name"), QVariant("third"));
        QCOMPARE(data->value("level"), QVariant(3));

        // Also the empty key is a key.
        DeviceLiveData *empty = Take(QString());
        QCOMPARE(empty->value("dataVaultId"), QVariant(QString()));
        QCOMPARE(empty->count(), 1);
    }

    void dataChangedUpdatesMirroredRoles()
    {
        DeviceLiveData *data = Take("u1");
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        m_model->setProperty(0, "level", 42);
        QCOMPARE(data->value("level"), QVariant(42));

        // A role that is not mirrored leaves the object as it is.
        m_model->setProperty(0, "other", 7);
        QVERIFY(!data->contains("other"));
        QCOMPARE(data->count(), 3);

        // Another row's change does not reach this object.
        m_model->setProperty(1, "level", 99);
        QCOMPARE(data->value("level"), QVariant(42));

        // A role added after the vault was made is mirrored once its name is in the list.
        m_model->set(0, QVariantMap{{"name", "renamed"}, {"level", 42}});
        QCOMPARE(data->value("name"), QVariant("renamed"));
        QCOMPARE(changed.count(), 4);
    }

    // Roles in any order, repeated, unknown or not mirrored: each mirrored one is written with its row's
    // value, also after the model named its roles anew.
    void dataChangedInAnyRoleOrder()
    {
        DeviceLiveData *data = Take("u1");
        const int level = m_model->getRole("level");
        const int name = m_model->getRole("name");
        const int other = m_model->getRole("other");
        QVERIFY(level >= 0 && name >= 0 && other >= 0);

        // Written into the rows unannounced, then announced in the order name, level, other, name
        // again and two roles that no name has.
        m_model->blockSignals(true);
        m_model->setProperties(0, QVariantMap{{"level", 6}, {"name", "sixth"}, {"other", 1}});
        m_model->setProperty(1, "level", 60);
        m_model->blockSignals(false);
        QCOMPARE(data->value("level"), QVariant(1));
        emit m_model->dataChanged(m_model->index(0), m_model->index(1), {name, level, other, name, 999, 3});
        QCOMPARE(data->value("level"), QVariant(6));
        QCOMPARE(data->value("name"), QVariant("sixth"));
        QVERIFY(!data->contains("other"));
        QCOMPARE(data->count(), 3);

        // The roles named anew: "name" and "level" swap their numbers.
        QStringList names;
        for (int role = Qt::UserRole; !m_model->getRoleName(role).isEmpty(); ++role)
            names << m_model->getRoleName(role);
        names.swapItemsAt(names.indexOf("name"), names.indexOf("level"));
        m_model->setRoleNames(names);
        QCOMPARE(m_model->getRole("level"), name);
        QCOMPARE(m_model->getRole("name"), level);
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        m_model->setProperties(0, QVariantMap{{"level", 7}, {"name", "seventh"}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>({name, level}));
        QCOMPARE(data->value("level"), QVariant(7));
        QCOMPARE(data->value("name"), QVariant("seventh"));

        // Announced by its new number only, a role is written under its new name.
        m_model->blockSignals(true);
        m_model->setProperties(0, QVariantMap{{"level", 8}, {"name", "eighth"}});
        m_model->blockSignals(false);
        emit m_model->dataChanged(m_model->index(0), m_model->index(0), {name});
        QCOMPARE(data->value("level"), QVariant(8));
        QCOMPARE(data->value("name"), QVariant("seventh"));
    }

    // Rows that lack keys of the role table, or have all of them: every update leaves each live object
    // with the values of its row, whatever place a key has in its row.
    void dataChangedInRowsWithAndWithoutKeys()
    {
        auto *vault = new UiModelObjectVault(m_model.get(), {"a", "b", "c", "d", "name", "level"}, "modelUuid");
        m_model->append(QVariantMap{{"modelUuid", "full"}, {"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
        m_model->append(QVariantMap{{"modelUuid", "sparse"}, {"c", 30}});
        DeviceLiveData *full = LiveData(vault->CheckOut("full"));
        DeviceLiveData *sparse = LiveData(vault->CheckOut("sparse"));
        const auto follows = [this](DeviceLiveData *data, int row) {
            const QVariantMap values = m_model->get(row);
            for (const char *key : {"a", "b", "c", "d"}) {
                if (data->value(key) != values.value(key))
                    return false;
            }
            return true;
        };
        QVERIFY(follows(full, 2));
        QVERIFY(follows(sparse, 3));
        const QList<QVariantMap> updates{
            {{"a", 10}, {"d", 40}}, {{"b", 20}, {"c", 31}}, {{"d", 41}}, {{"a", 11}, {"b", 21}, {"c", 32}, {"d", 42}}};
        for (const QVariantMap &update : updates) {
            QVERIFY(Utils::SetModelValue(m_model.get(), "full", update));
            QVERIFY(Utils::SetModelValue(m_model.get(), "sparse", update));
            QVERIFY(follows(full, 2));
            QVERIFY(follows(sparse, 3));
        }
        QCOMPARE(sparse->value("a"), QVariant(11));
        QCOMPARE(full->value("d"), QVariant(42));
        vault->CheckIn("full");
        vault->CheckIn("sparse");
    }

    // A receiver of the model's dataChanged that runs before the vault and changes the model while it
    // handles the signal of a row update: the live objects end with what their rows hold afterwards,
    // never with the values of the update that the change overtook, nor with those of another row.
    void changesDuringTheSignalOfAnUpdate_data()
    {
        QTest::addColumn<std::function<void(QSListModel &)>>("change");
        using Change = std::function<void(QSListModel &)>;
        const auto row = [](QSListModel &model, const QString &uuid) { return model.indexOf("modelUuid", uuid); };
        QTest::newRow("nothing") << Change([](QSListModel &) {});
        QTest::newRow("the same row updated again") << Change([row](QSListModel &model) {
            model.setProperties(row(model, "u1"), {{"level", 70}});
        });
        QTest::newRow("the same row merged into") << Change([row](QSListModel &model) {
            model.set(row(model, "u1"), {{"name", "merged"}, {"level", 71}});
        });
        QTest::newRow("another row updated") << Change([row](QSListModel &model) {
            model.setProperties(row(model, "u2"), {{"level", 72}});
        });
        QTest::newRow("the row removed") << Change([row](QSListModel &model) { model.remove(row(model, "u1")); });
        QTest::newRow("a row appended") << Change([](QSListModel &model) { model.append(Row("u0", "zeroth", 73)); });
        QTest::newRow("the rows replaced") << Change([](QSListModel &model) {
            model.setStorage({Row("u2", "second again", 74), Row("u1", "first again", 75)});
        });
        QTest::newRow("the rows cleared") << Change([](QSListModel &model) { model.clear(); });
    }
    void changesDuringTheSignalOfAnUpdate()
    {
        QFETCH(std::function<void(QSListModel &)>, change);
        QSListModel model("modelUuid", nullptr);
        model.append(Row("u1", "first", 1));
        model.append(Row("u2", "second", 2));
        // Connected before the vault is made, so it runs first; it changes the model once.
        bool fChanged = false;
        connect(&model, &QAbstractItemModel::dataChanged, &model, [&]() {
            if (!std::exchange(fChanged, true))
                change(model);
        });
        auto *vault = new UiModelObjectVault(&model, {"name", "level"}, "modelUuid");
        DeviceLiveData *first = LiveData(vault->CheckOut("u1"));
        DeviceLiveData *second = LiveData(vault->CheckOut("u2"));
        DeviceLiveData *zeroth = LiveData(vault->CheckOut("u0"));

        const QList<TestView> views{{{}, "name", "renamed"}, {{}, "level", 10}};
        QVERIFY(Utils::SetModelValue(&model, "u1", views));
        QVERIFY(fChanged);

        for (DeviceLiveData *object : {first, second, zeroth}) {
            const int row = model.indexOf("modelUuid", object->GetUuid());
            const QVariantMap values = row >= 0 ? model.get(row) : QVariantMap();
            for (const char *key : {"name", "level"})
                QVERIFY2(Utils::IsSameValue(object->value(key), values.value(key)),
                         qPrintable(object->GetUuid() + QStringLiteral(" ") + QLatin1String(key)));
        }
        for (const char *key : {"u1", "u2", "u0"})
            vault->CheckIn(key);
        ProcessDeferredDeletes();
    }

    // A binding that a write into the live object runs changes the row again, while the vault still
    // writes the update: the object ends with what the row holds.
    void changeFromABindingDuringTheWrites_data()
    {
        QTest::addColumn<QString>("written");
        QTest::newRow("a role still to be written") << "name";
        QTest::newRow("the role just written") << "level";
    }
    void changeFromABindingDuringTheWrites()
    {
        QFETCH(QString, written);
        DeviceLiveData *data = Take("u1");
        // "level" comes before "name" in the update: its notify runs the binding first, once.
        Callback binding;
        binding.run = [&]() {
            const QVariant value = written == "name" ? QVariant("bound") : QVariant(77);
            QVERIFY(Utils::SetModelValue(m_model.get(), "u1", QVariantMap{{written, value}}));
        };
        QVERIFY(binding.RunOnFirstNotify(data, "level"));
        QVERIFY(Utils::SetModelValue(m_model.get(), "u1", QList<TestView>{{{}, "level", 10}, {{}, "name", "renamed"}}));
        QVERIFY(binding.fRan);
        const QVariantMap values = m_model->get(0);
        QCOMPARE(data->value("level"), values.value("level"));
        QCOMPARE(data->value("name"), values.value("name"));
    }

    // The same update told by a dataChanged of someone else (the same roles, but not the model's own
    // signal of an update): the object reads its row.
    void dataChangedOfAnotherSender()
    {
        DeviceLiveData *data = Take("u1");
        QVERIFY(Utils::SetModelValue(m_model.get(), "u1", QVariantMap{{"level", 3}}));
        m_model->blockSignals(true);
        QVERIFY(Utils::SetModelValue(m_model.get(), "u1", QVariantMap{{"level", 4}}));
        m_model->blockSignals(false);
        const QList<int> roles{m_model->getRole("level")};
        emit m_model->dataChanged(m_model->index(0), m_model->index(0), roles);
        QCOMPARE(data->value("level"), QVariant(4));
    }

    void emptyRoleListUpdatesNothing()
    {
        DeviceLiveData *data = Take("u1");
        m_vault->OnDataChanged(m_model->index(0), m_model->index(1), {});
        QCOMPARE(data->value("level"), QVariant(1));
    }

    void removedRowEmptiesAndReAddedRowRefills()
    {
        DeviceLiveData *data = Take("u1");
        QVERIFY(Utils::SetModelValue(m_model.get(), "u1", QVariantMap{{"level", 5}}));
        QCOMPARE(data->value("level"), QVariant(5));

        Utils::RemoveFromModel(m_model.get(), "u1");
        QCOMPARE(m_model->count(), 1);
        QCOMPARE(m_model->indexOf("modelUuid", "u2"), 0);
        QVERIFY(data->contains("name"));
        QVERIFY(!data->value("name").isValid());
        QVERIFY(!data->value("level").isValid());
        QCOMPARE(data->value("dataVaultId"), QVariant("u1"));
        QCOMPARE(data->GetUseCount(), 1);

        m_model->insert(0, Row("u1", "back", 8));
        QCOMPARE(data->value("name"), QVariant("back"));
        QCOMPARE(data->value("level"), QVariant(8));

        m_model->clear();
        QVERIFY(!data->value("name").isValid());
        m_model->insert(0, QVariantList{Row("x", "x", 0), Row("u1", "list", 9)});
        QCOMPARE(data->value("name"), QVariant("list"));
    }

    void moveLeavesObjects()
    {
        DeviceLiveData *data = Take("u1");
        m_model->move(0, 1, 1);
        QCOMPARE(m_model->indexOf("modelUuid", "u1"), 1);
        QCOMPARE(data->value("name"), QVariant("first"));
        m_model->setProperty(1, "level", 3);
        QCOMPARE(data->value("level"), QVariant(3));
    }

    void storageReplacementRefreshesObjects()
    {
        DeviceLiveData *kept = Take("u1");
        DeviceLiveData *gone = Take("u2");
        DeviceLiveData *arriving = Take("u3");

        m_model->setStorage(QVariantList{QVariantMap{{"modelUuid", "u1"}, {"level", 10}}, Row("u3", "third", 3)});
        QCOMPARE(kept->value("level"), QVariant(10));
        QVERIFY(!kept->value("name").isValid());
        QVERIFY(!gone->value("name").isValid());
        QVERIFY(!gone->value("level").isValid());
        QCOMPARE(gone->value("dataVaultId"), QVariant("u2"));
        QCOMPARE(arriving->value("name"), QVariant("third"));
    }

    // With live frames, the changes of a row between two frames reach its object together at the next
    // frame: each role once, with the value its row holds then.
    void liveFramesPassChangesOnTogether()
    {
        LiveFrames frames(40, m_vault);
        DeviceLiveData *first = Take("u1");
        DeviceLiveData *second = Take("u2");
        QSignalSpy levelChanged(first, NotifyOf(first, "level"));
        QSignalSpy nameChanged(first, NotifyOf(first, "name"));

        m_model->setProperty(0, "level", 5);
        m_model->setProperty(0, "level", 7);
        m_model->setProperty(0, "name", "renamed");
        m_model->setProperty(1, "level", 20);
        // Nothing yet: the frame is still to come.
        QCOMPARE(first->value("level"), QVariant(1));
        QCOMPARE(second->value("level"), QVariant(2));
        QVERIFY(m_vault->HasHeldChanges());

        QTRY_COMPARE(first->value("level"), QVariant(7));
        QCOMPARE(first->value("name"), QVariant("renamed"));
        QCOMPARE(second->value("level"), QVariant(20));
        QCOMPARE(levelChanged.count(), 1);
        QCOMPARE(nameChanged.count(), 1);
        QVERIFY(!m_vault->HasHeldChanges());

        // A change back to the value the object shows before the frame passes nothing on.
        m_model->setProperty(0, "level", 8);
        m_model->setProperty(0, "level", 7);
        QTRY_VERIFY(!m_vault->HasHeldChanges());
        QCOMPARE(levelChanged.count(), 1);
    }

    // A few roles of a wide row (a heartbeat that changed little), passed on at once with the update's
    // values, at once from the row, or in a live frame: every change reaches the object, each value
    // that of its row.
    void fewRolesOfAWideRow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        for (const char *path : {"update", "row", "frame"}) {
            const QByteArray name(path);
            QTest::newRow(name + ", one role") << path << QStringList{"k07"};
            QTest::newRow(name + ", two far apart") << path << QStringList{"k02", "k37"};
            QTest::newRow(name + ", three") << path << QStringList{"k00", "k19", "k39"};
            QTest::newRow(name + ", one the row lacked") << path << QStringList{"k05", "new"};
            QTest::newRow(name + ", many") << path << QStringList{"k01", "k03", "k05", "k07", "k09", "k11"};
        }
    }
    void fewRolesOfAWideRow()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        QSListModel model("modelUuid", nullptr);
        QVariantMap row{{"modelUuid", "w"}};
        QStringList mirrored{"new"};
        for (int i = 0; i < 40; ++i) {
            const QString key = QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0'));
            row.insert(key, i);
            mirrored << key;
        }
        model.append(row);
        auto *vault = new UiModelObjectVault(&model, mirrored, "modelUuid");
        std::unique_ptr<LiveFrames> frames;
        if (path == "frame")
            frames = std::make_unique<LiveFrames>(20, vault);
        DeviceLiveData *data = LiveData(vault->CheckOut("w"));
        for (int round = 1; round <= 3; ++round) {
            QVariantMap update;
            for (const QString &key : keys)
                update.insert(key, 100 * round + int(keys.indexOf(key)));
            if (path == "row") {
                // Written unannounced, then told by a signal of its own.
                model.blockSignals(true);
                QVERIFY(Utils::SetModelValue(&model, "w", update));
                model.blockSignals(false);
                QList<int> roles;
                for (const QString &key : keys)
                    roles << model.getRole(key);
                emit model.dataChanged(model.index(0), model.index(0), roles);
            } else {
                QVERIFY(Utils::SetModelValue(&model, "w", update));
            }
            if (path == "frame")
                QTRY_VERIFY(!vault->HasHeldChanges());
            const QVariantMap values = model.get(0);
            for (const QString &key : std::as_const(mirrored))
                QVERIFY2(Utils::IsSameValue(data->value(key), values.value(key)), qPrintable(key));
        }
        vault->CheckIn("w");
        ProcessDeferredDeletes();
    }

    // A vault that is not one of device data passes every change on at once, live frames or not.
    void vaultWithoutLiveFramesPassesChangesOnAtOnce()
    {
        UiModelObjectVault::SetLiveFrameInterval(40);
        auto *other = new UiModelObjectVault(m_model.get(), {"name", "level"}, "modelUuid");
        DeviceLiveData *data = LiveData(other->CheckOut("u1"));
        m_model->setProperty(0, "level", 5);
        QCOMPARE(data->value("level"), QVariant(5));
        QVERIFY(!other->HasHeldChanges());
        // Held changes go on when a vault stops taking them in live frames.
        other->SetLiveFramed(true);
        m_model->setProperty(0, "level", 6);
        QCOMPARE(data->value("level"), QVariant(5));
        other->SetLiveFramed(false);
        QCOMPARE(data->value("level"), QVariant(6));
        UiModelObjectVault::SetLiveFrameInterval(0);
        other->CheckIn("u1");
        delete other;
    }

    // What happens to a row between a change and the frame decides what the object shows: the row's
    // life cycle is passed on at once, and the held change never brings back an older value.
    void liveFramesAndTheRowsLifeCycle_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QVariant>("level");
        QTest::addColumn<QVariant>("name");
        QTest::newRow("row removed") << "remove" << QVariant() << QVariant();
        QTest::newRow("row removed and added again") << "re-add" << QVariant(30) << QVariant("again");
        QTest::newRow("rows replaced") << "reset" << QVariant(40) << QVariant();
        QTest::newRow("checked out again") << "check-out" << QVariant(5) << QVariant("first");
        QTest::newRow("held changes passed on by hand") << "pass-on" << QVariant(5) << QVariant("first");
    }

    void liveFramesAndTheRowsLifeCycle()
    {
        QFETCH(QString, event);
        QFETCH(QVariant, level);
        QFETCH(QVariant, name);
        LiveFrames frames(40, m_vault);
        DeviceLiveData *data = Take("u1");
        m_model->setProperty(0, "level", 5);
        QCOMPARE(data->value("level"), QVariant(1));

        if (event == "remove" || event == "re-add") {
            Utils::RemoveFromModel(m_model.get(), "u1");
            if (event == "re-add")
                m_model->insert(0, Row("u1", "again", 30));
        } else if (event == "reset") {
            m_model->setStorage(QVariantList{QVariantMap{{"modelUuid", "u1"}, {"level", 40}}});
        } else if (event == "check-out") {
            QCOMPARE(Take("u1"), data);
        } else {
            m_vault->PassHeldChangesOn();
        }
        QCOMPARE(data->value("level"), level);
        QCOMPARE(data->value("name"), name);
        QVERIFY(!m_vault->HasHeldChanges());
        // The frame that was due changes nothing afterwards.
        QTest::qWait(100);
        QCOMPARE(data->value("level"), level);
        QCOMPARE(data->value("name"), name);
    }

    // An object checked in for good before its frame is gone; its held change goes with it.
    void liveFrameAfterTheLastCheckIn()
    {
        LiveFrames frames(40, m_vault);
        QPointer<DeviceLiveData> data = LiveData(m_vault->CheckOut("u1"));
        m_model->setProperty(0, "level", 5);
        m_vault->CheckIn("u1");
        QVERIFY(!m_vault->HasHeldChanges());
        ProcessDeferredDeletes();
        QVERIFY(data.isNull());
        QTest::qWait(100);
        // A new object shows the row as it is.
        QCOMPARE(Take("u1")->value("level"), QVariant(5));
    }

    // A frame whose bindings take long passes on part of its changes and lets the event loop run before
    // the rest, which follows without waiting for the next frame.
    void longLiveFrameLetsTheEventLoopRun()
    {
        LiveFrames frames(40, m_vault);
        constexpr int kRows = 12;
        SlowBinding binding;
        QList<DeviceLiveData *> objects;
        for (int i = 0; i < kRows; ++i) {
            const QString key = QStringLiteral("slow%1").arg(i);
            m_model->append(Row(key, key, 0));
            DeviceLiveData *object = Take(key);
            objects << object;
            connect(object, NotifyOf(object, "level"), &binding,
                    binding.metaObject()->method(binding.metaObject()->indexOfSlot("Evaluate()")));
        }
        for (int i = 0; i < kRows; ++i)
            m_model->setProperty(m_model->indexOf("modelUuid", QStringLiteral("slow%1").arg(i)), "level", 1);

        QTRY_COMPARE(binding.order.count(QStringLiteral("write")), kRows);
        QTRY_VERIFY(binding.order.contains("other"));
        const QString order = binding.order.join(' ');
        QVERIFY2(binding.order.indexOf("other") < binding.order.lastIndexOf("write"), qPrintable(order));
        for (DeviceLiveData *object : std::as_const(objects))
            QCOMPARE(object->value("level"), QVariant(1));
    }

    // Whatever a row goes through between two frames, its object shows at the frame what the row
    // holds then, and notifies a property only when that differs from what it showed before: a value
    // changed twice, a map whose sub-item changed, a list whose element changed, changes taken back,
    // and changes that the model tells without their values (a merge).
    void liveFramesPassEveryKindOfChange_data()
    {
        using Step = std::function<void(QSListModel &)>;
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("nameNotifies");
        QTest::addColumn<int>("levelNotifies");
        const auto name = [](const QString &value) {
            return QVariantMap{{"attributeType", "config"}, {"value", value}, {"valueType", 4}};
        };
        const auto level = [](int first, int second) {
            return QVariantList{QVariantMap{{"id", "1"}, {"rssi", QVariantMap{{"value", first}}}},
                                QVariantMap{{"id", "2"}, {"rssi", QVariantMap{{"value", second}}}}};
        };
        const auto put = [](const QString &key, const QVariant &value) {
            return Step([key, value](QSListModel &model) { model.setProperties(0, QVariantMap{{key, value}}); });
        };
        const auto merge = [](const QString &key, const QVariant &value) {
            return Step([key, value](QSListModel &model) { model.set(0, QVariantMap{{key, value}}); });
        };
        QTest::newRow("a sub-item changed") << QList<Step>{put("name", name("B"))} << 1 << 0;
        QTest::newRow("a sub-item changed twice")
            << QList<Step>{put("name", name("B")), put("name", name("C"))} << 1 << 0;
        QTest::newRow("a sub-item changed and back")
            << QList<Step>{put("name", name("B")), put("name", name("A"))} << 0 << 0;
        QTest::newRow("an equal map written") << QList<Step>{put("name", name("A"))} << 0 << 0;
        QTest::newRow("a list's element changed") << QList<Step>{put("level", level(-40, -55))} << 0 << 1;
        QTest::newRow("a list's element changed twice")
            << QList<Step>{put("level", level(-41, -50)), put("level", level(-42, -50))} << 0 << 1;
        QTest::newRow("a list's element changed and back")
            << QList<Step>{put("level", level(-41, -50)), put("level", level(-40, -50))} << 0 << 0;
        QTest::newRow("a list grown") << QList<Step>{put("level",
                                                         level(-40, -50) + QVariantList{QVariantMap{{"id", "3"}}})}
                                      << 0 << 1;
        QTest::newRow("both changed, one of them back")
            << QList<Step>{put("name", name("B")), put("level", level(-41, -50)), put("name", name("A"))} << 0 << 1;
        QTest::newRow("merged") << QList<Step>{merge("name", name("B")), merge("level", level(-40, -51))} << 1 << 1;
        QTest::newRow("written, then merged") << QList<Step>{put("name", name("B")), merge("name", name("C")),
                                                             put("level", level(-1, -2)), merge("level", level(-3, -4))}
                                              << 1 << 1;
        QTest::newRow("merged, then written")
            << QList<Step>{merge("name", name("B")), put("name", name("C"))} << 1 << 0;
        QTest::newRow("taken away") << QList<Step>{put("name", QVariant())} << 1 << 0;
    }
    void liveFramesPassEveryKindOfChange()
    {
        using Step = std::function<void(QSListModel &)>;
        QFETCH(QList<Step>, steps);
        QFETCH(int, nameNotifies);
        QFETCH(int, levelNotifies);
        QSListModel model("modelUuid", nullptr);
        const QVariantMap name{{"attributeType", "config"}, {"value", "A"}, {"valueType", 4}};
        const QVariantList level{QVariantMap{{"id", "1"}, {"rssi", QVariantMap{{"value", -40}}}},
                                 QVariantMap{{"id", "2"}, {"rssi", QVariantMap{{"value", -50}}}}};
        model.append(QVariantMap{{"modelUuid", "u1"}, {"name", name}, {"level", level}, {"other", 0}});
        auto *vault = new UiModelObjectVault(&model, {"name", "level"}, "modelUuid");
        LiveFrames frames(40, vault);
        DeviceLiveData *data = LiveData(vault->CheckOut("u1"));
        QSignalSpy nameChanged(data, NotifyOf(data, "name"));
        QSignalSpy levelChanged(data, NotifyOf(data, "level"));

        for (const Step &step : steps)
            step(model);
        // Nothing before the frame.
        QCOMPARE(data->value("name"), QVariant(name));
        QCOMPARE(data->value("level"), QVariant(level));
        QCOMPARE(nameChanged.count(), 0);
        QCOMPARE(levelChanged.count(), 0);

        QTRY_VERIFY(!vault->HasHeldChanges());
        const QVariantMap row = model.get(0);
        for (const char *key : {"name", "level"})
            QVERIFY2(Utils::IsSameValue(data->value(key), row.value(key)), key);
        QCOMPARE(nameChanged.count(), nameNotifies);
        QCOMPARE(levelChanged.count(), levelNotifies);
        vault->CheckIn("u1");
        ProcessDeferredDeletes();
    }

    // A binding that a frame's write runs changes the row again, removes it or checks the object out
    // again, while the frame still writes the object's held values: the object ends with what the row
    // holds (nothing, when the row went).
    void liveFrameWhoseBindingChangesTheRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a role still to be written") << "name";
        QTest::newRow("the role just written") << "level";
        QTest::newRow("a role still to be written, then checked out") << "name,check-out";
        QTest::newRow("the role just written, then checked out") << "level,check-out";
        QTest::newRow("the row removed") << "remove";
    }
    void liveFrameWhoseBindingChangesTheRow()
    {
        QFETCH(QString, change);
        LiveFrames frames(40, m_vault);
        DeviceLiveData *data = Take("u1");
        Callback binding;
        binding.run = [&]() {
            if (change == "remove") {
                Utils::RemoveFromModel(m_model.get(), "u1");
                return;
            }
            const QString role = change.section(',', 0, 0);
            QVERIFY(Utils::SetModelValue(m_model.get(), "u1",
                                         QVariantMap{{role, role == "name" ? QVariant("bound") : QVariant(77)}}));
            if (change.endsWith("check-out"))
                QCOMPARE(Take("u1"), data);
        };
        QVERIFY(binding.RunOnFirstNotify(data, "level"));
        // "level" is held first: its write runs the binding while "name" is still to be written.
        m_model->setProperty(0, "level", 10);
        m_model->setProperty(0, "name", "renamed");
        QTRY_VERIFY(binding.fRan);
        QTRY_VERIFY(!m_vault->HasHeldChanges());
        const int row = m_model->indexOf("modelUuid", "u1");
        const QVariantMap values = row >= 0 ? m_model->get(row) : QVariantMap();
        QCOMPARE(data->value("level"), values.value("level"));
        QCOMPARE(data->value("name"), values.value("name"));
    }

    // Values held when the frames stop (the interval set to 0) go on before the next change that is
    // passed on at once, never after it.
    void heldValuesGoBeforeTheChangesAfterTheFrames()
    {
        LiveFrames frames(40, m_vault);
        DeviceLiveData *data = Take("u1");
        m_model->setProperty(0, "name", "held");
        m_model->setProperty(0, "level", 5);
        UiModelObjectVault::SetLiveFrameInterval(0);
        m_model->setProperty(0, "level", 6);
        QCOMPARE(data->value("level"), QVariant(6));
        QCOMPARE(data->value("name"), QVariant("held"));
        QVERIFY(!m_vault->HasHeldChanges());
        // The frame that was due changes nothing afterwards.
        QTest::qWait(100);
        QCOMPARE(data->value("level"), QVariant(6));
        QCOMPARE(data->value("name"), QVariant("held"));
    }

    // The rows' changes reach the objects of their keys after whatever moved the rows, changed a row's
    // key or made and removed objects: at once and in live frames.
    void changesFindTheirObjectsAfterRowsChanged_data()
    {
        // An event returns the keys that it checked out.
        using Event = std::function<QStringList(UiModelObjectVault &, QSListModel &)>;
        QTest::addColumn<Event>("event");
        QTest::addColumn<bool>("framed");
        const QList<QPair<const char *, Event>> events{
            {"nothing", [](UiModelObjectVault &, QSListModel &) { return QStringList(); }},
            {"first row removed",
             [](UiModelObjectVault &, QSListModel &model) {
                 model.remove(0);
                 return QStringList();
             }},
            {"row inserted before",
             [](UiModelObjectVault &, QSListModel &model) {
                 model.insert(0, Row("u0", "zeroth", 0));
                 return QStringList();
             }},
            {"rows moved",
             [](UiModelObjectVault &, QSListModel &model) {
                 model.move(0, 2, 1);
                 return QStringList();
             }},
            {"rows replaced",
             [](UiModelObjectVault &, QSListModel &model) {
                 model.setStorage({Row("u3", "third", 3), Row("u2", "second", 2), Row("u1", "first", 1)});
                 return QStringList();
             }},
            {"row given another key",
             [](UiModelObjectVault &, QSListModel &model) {
                 model.set(0, QVariantMap{{"modelUuid", "u4"}});
                 return QStringList();
             }},
            {"object made for a row that had none",
             [](UiModelObjectVault &vault, QSListModel &) {
                 vault.CheckOut("u3");
                 return QStringList{"u3"};
             }},
            {"object checked in and out again",
             [](UiModelObjectVault &vault, QSListModel &) {
                 vault.CheckIn("u2");
                 ProcessDeferredDeletes();
                 vault.CheckOut("u2");
                 return QStringList();
             }},
        };
        for (const auto &[name, event] : events) {
            QTest::newRow(name) << event << false;
            QTest::newRow(QByteArray(name) + ", live frames") << event << true;
        }
    }
    void changesFindTheirObjectsAfterRowsChanged()
    {
        using Event = std::function<QStringList(UiModelObjectVault &, QSListModel &)>;
        QFETCH(Event, event);
        QFETCH(bool, framed);
        QSListModel model("modelUuid", nullptr);
        for (int i = 1; i <= 3; ++i)
            model.append(Row(QStringLiteral("u%1").arg(i), QStringLiteral("row %1").arg(i), i));
        auto *vault = new UiModelObjectVault(&model, {"name", "level"}, "modelUuid");
        std::unique_ptr<LiveFrames> frames;
        if (framed)
            frames = std::make_unique<LiveFrames>(20, vault);
        QStringList checkedOut{"u1", "u2", "u4"};
        for (const QString &key : std::as_const(checkedOut))
            vault->CheckOut(key);
        // Every row changed once, so that the vault has met every row before the event.
        for (int row = 0; row < model.count(); ++row)
            model.setProperty(row, "level", 10 + row);
        checkedOut << event(*vault, model);
        for (int round = 1; round <= 2; ++round) {
            for (int row = 0; row < model.count(); ++row) {
                model.setProperties(row, QVariantMap{{"level", 100 * round + row}});
                model.set(row, QVariantMap{{"name", QStringLiteral("round %1, row %2").arg(round).arg(row)}});
            }
            if (framed)
                QTRY_VERIFY(!vault->HasHeldChanges());
            for (const char *key : {"u1", "u2", "u3", "u4"}) {
                auto *object = qobject_cast<DeviceLiveData *>(vault->CheckOut(key));
                const int row = model.indexOf("modelUuid", key);
                const QVariantMap values = row >= 0 ? model.get(row) : QVariantMap();
                for (const char *role : {"name", "level"}) {
                    const QString what = QStringLiteral("%1 %2, round %3").arg(key, role).arg(round);
                    // An object without a row shows nothing of the rows of other keys.
                    if (row >= 0)
                        QVERIFY2(Utils::IsSameValue(object->value(role), values.value(role)), qPrintable(what));
                    else
                        QVERIFY2(!object->value(role).toString().startsWith("round"), qPrintable(what));
                }
                vault->CheckIn(key);
            }
        }
        for (const QString &key : std::as_const(checkedOut))
            vault->CheckIn(key);
        delete vault;
        ProcessDeferredDeletes();
    }

    void checkInBelowZeroWarns()
    {
        DeviceLiveData data("k1", nullptr);
        QVERIFY(!data.IsActive());
        QTest::ignoreMessage(QtWarningMsg, "\"Attempting to check-in an inactive live data model.\" :  \"k1\"");
        data.CheckIn();
        QCOMPARE(data.GetUseCount(), 0);
        data.CheckOut();
        QVERIFY(data.IsActive());
    }

    void clearKeepsKey()
    {
        DeviceLiveData data("k1", nullptr);
        data.insert("a", 1);
        data.insert("b", "x");
        data.Clear();
        QCOMPARE(data.count(), 3);
        QVERIFY(!data.value("a").isValid());
        QVERIFY(!data.value("b").isValid());
        QCOMPARE(data.value("dataVaultId"), QVariant("k1"));
    }

    void destroyingVaultWarnsForActiveObjects()
    {
        QSListModel model;
        auto *vault = new UiModelObjectVault(&model, {"name"}, "modelUuid");
        QPointer<QObject> active = vault->CheckOut("busy");
        QPointer<QObject> returned = vault->CheckOut("idle");
        vault->CheckIn("idle");
        QTest::ignoreMessage(QtWarningMsg,
                             "The live data object with id ' \"busy\" ' is being deleted while still active.");
        delete vault;
        QVERIFY(!active);
        QVERIFY(!returned);
    }

    void setModelValueWritesTopLevelViews()
    {
        DeviceLiveData *data = Take("u1");
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        const QVariantMap levelMap{{"value", 17}, {"attributeType", "status"}, {"valueType", 1u}};
        const QVariantMap nameMap{{"value", "mic"}, {"attributeType", "config"}, {"valueType", 4u}};
        const QList<TestView> views{
            {{}, "level", QVariantMap{{"value", 1}}},
            {{{"channels", "1"}, {"slots", "2"}}, "gain", QVariantMap{{"value", 3}}},
            {{}, "name", nameMap},
            {{}, "level", levelMap},
        };
        QTest::ignoreMessage(QtWarningMsg, "\"Ignoring nested attribute\" :  \"channels\"");
        QVERIFY(Utils::SetModelValue(m_model.get(), "u1", views));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(2).value<QList<int>>(),
                 QList<int>({m_model->getRole("level"), m_model->getRole("name")}));
        QCOMPARE(m_model->get(0).value("level"), QVariant(levelMap));
        QVERIFY(!m_model->get(0).contains("gain"));
        QCOMPARE(data->value("level"), QVariant(levelMap));
        QCOMPARE(data->value("name"), QVariant(nameMap));
    }

    void setModelValueUnknownRow()
    {
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(!Utils::SetModelValue(m_model.get(), "nobody", QList<TestView>{{{}, "level", 1}}));
        QVERIFY(!Utils::SetModelValue(m_model.get(), "nobody", QVariantMap{{"level", 1}}));
        QVERIFY(!Utils::SetModelValue(nullptr, "u1", QVariantMap{{"level", 1}}));
        QCOMPARE(changed.count(), 0);

        // A known row with nothing to write: true, and one dataChanged without roles.
        QVERIFY(Utils::SetModelValue(m_model.get(), "u2", QList<TestView>()));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>());
    }

    void removeFromModelUnknownRow()
    {
        QSignalSpy removing(m_model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
        Utils::RemoveFromModel(m_model.get(), "nobody");
        Utils::RemoveFromModel(nullptr, "u1");
        QCOMPARE(m_model->count(), 2);
        QCOMPARE(removing.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestVault)
#include "tst_vault.moc"
