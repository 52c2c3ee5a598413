// The program's incubation controller: objects made asynchronously are built in slices, and the
// garbage collections that the slices' allocations call for run mostly before a slice instead of
// within one; slices that make no garbage get none.

#include "app/startup/SlicedIncubationController.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QtTest>

#include <memory>

namespace {

// Made by the documents below.
class CollectionProbe : public QObject
{
    Q_OBJECT

public:
    static inline int s_nBuilt = 0;

    explicit CollectionProbe(QObject *pParent = nullptr) : QObject(pParent) { ++s_nBuilt; }
};

// Each object makes garbage in its binding: 100 new texts, kept by nothing once it has its value.
const char s_szGarbageMaker[] = R"(
import QtQml
import Probes
QtObject {
    property list<QtObject> parts: [
        %1
    ]
}
)";

const char s_szPart[] = R"(CollectionProbe {
            property int made: {
                const texts = []
                for (let i = 0; i < 100; ++i)
                    texts.push("text " + i + " of " + objectName)
                return texts.length
            }
        })";

const char s_szPlainPart[] = "CollectionProbe {}";

QByteArray Document(const char *szPart, int nParts)
{
    QByteArray parts;
    for (int n = 0; n < nParts; ++n) {
        if (n > 0)
            parts += ",\n        ";
        parts += szPart;
    }
    return QByteArray(s_szGarbageMaker).replace("%1", parts);
}

} // namespace

class TestSlicedIncubation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qmlRegisterType<CollectionProbe>("Probes", 1, 0, "CollectionProbe"); }

    void init() { CollectionProbe::s_nBuilt = 0; }

    void collectsBeforeTheSlicesThatCallForIt_data()
    {
        QTest::addColumn<bool>("makesGarbage");
        QTest::addColumn<int>("parts");
        // 200000 texts made and dropped: the slices call for collections.
        QTest::newRow("garbage") << true << 2000;
        QTest::newRow("no garbage") << false << 400;
    }

    void collectsBeforeTheSlicesThatCallForIt()
    {
        QFETCH(bool, makesGarbage);
        QFETCH(int, parts);
        QQmlEngine engine;
        Orvo::SlicedIncubationController controller;
        engine.setIncubationController(&controller);
        QQmlComponent component(&engine);
        component.setData(Document(makesGarbage ? s_szPart : s_szPlainPart, parts), QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // A heap of the size of the program's: 200000 texts kept.
        QJSValue kept = engine.evaluate(QStringLiteral("(function () { const kept = []; for (let i = 0; i < 200000; "
                                                       "++i) kept.push('kept ' + i); return kept })()"));
        QVERIFY(kept.isArray());
        engine.collectGarbage();

        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QVERIFY(incubator.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 60000);
        std::unique_ptr<QObject> pObject(incubator.object());

        QCOMPARE(CollectionProbe::s_nBuilt, parts);
        if (makesGarbage) {
            // Most of them before a slice: one within comes when a slice makes more than the
            // recent ones did (or before there are any).
            QVERIFY2(controller.CollectionsBeforeSlices() > controller.CollectionsInSlices(),
                     qPrintable(QStringLiteral("%1 before slices, %2 within")
                                    .arg(controller.CollectionsBeforeSlices())
                                    .arg(controller.CollectionsInSlices())));
            QVERIFY(controller.LongestCollectionMs() > 0);
        } else {
            QCOMPARE(controller.CollectionsBeforeSlices(), 0);
            QCOMPARE(controller.CollectionsInSlices(), 0);
            QCOMPARE(controller.LongestCollectionMs(), 0.0);
        }
        // The slices are timed; a reset forgets them.
        QVERIFY(controller.LongestSliceMs() > 0);
        controller.ResetLongest();
        QCOMPARE(controller.LongestSliceMs(), 0.0);
        QCOMPARE(controller.LongestCollectionMs(), 0.0);
    }

    // Objects made at once (not incubated) are left to the engine.
    void leavesSynchronousCreationAlone()
    {
        QQmlEngine engine;
        Orvo::SlicedIncubationController controller;
        engine.setIncubationController(&controller);
        QQmlComponent component(&engine);
        component.setData(Document(s_szPlainPart, 3), QUrl());
        std::unique_ptr<QObject> pObject(component.create());
        QVERIFY(pObject);
        QCOMPARE(CollectionProbe::s_nBuilt, 3);
        QCOMPARE(controller.CollectionsBeforeSlices(), 0);
    }
};

QTEST_MAIN(TestSlicedIncubation)
#include "tst_sliced_incubation.moc"
