// The step runner's reading of its steps: name paths (parts, filters, indexes) and what they find
// in a window of items and popups, the dotted property paths, the words of a step and its
// "VALUE [MS]" tail.

#include "tools/screenshot/NamePath.h"
#include "tools/screenshot/PropertyPath.h"
#include "tools/screenshot/StepRunner.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using namespace Orvo::Screenshot;

// QTest::addColumn and QFETCH carry the expected parts in a QVariant, so the list type is declared
// to the meta-type system, at global scope and ahead of its first use.
Q_DECLARE_METATYPE(QList<Orvo::Screenshot::NamePart_t>)

namespace {

// An index of -1 stands for a part written without "[n]", so "label" and "label[0]" parse to
// different parts.
NamePart_t Part(const QString &sName, int nIndex = -1, const QList<NameFilter_t> &filters = {})
{
    NamePart_t part;
    part.sName = sName;
    part.nIndex = nIndex;
    part.filters = filters;
    return part;
}

// Rows of labels, a hidden branch, a label behind a slash in its text and a popup, in one window.
const char *const s_szWindow = R"(
import QtQuick
import QtQuick.Controls
Window {
    objectName: "testWindow"
    width: 300; height: 200
    visible: true
    property alias panel: panel
    Item {
        objectName: "row"
        Item { objectName: "label"; property string text: "a" }
        Item { objectName: "label"; property string text: "b"; visible: false }
    }
    Item {
        objectName: "row"
        property var info: ({ name: { value: "Lead vocal" }, list: [4, 5] })
        Item { objectName: "label"; property string text: "c" }
        Item { Item { objectName: "label"; property string text: "d/e" } }
    }
    Item {
        visible: false
        Item { objectName: "hiddenDeep" }
    }
    Item {
        objectName: "host"
        Popup {
            id: panel
            objectName: "panel"
            width: 100; height: 50
            Item { objectName: "inPanel"; width: 10; height: 10 }
        }
    }
})";

} // namespace

// The tests share one window and run in the order of their declaration. One that opens the popup
// or hides the window must put it back, since later lookups count on a visible window and a closed
// popup.
class TestSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check here keeps the other tests from running, so they use m_pWindow without
    // testing it for null.
    void initTestCase()
    {
        m_pComponent = std::make_unique<QQmlComponent>(&m_engine);
        // The source is the string itself; the URL only gives it a name for error messages and a
        // base for relative references.
        m_pComponent->setData(s_szWindow, QUrl(QStringLiteral("qrc:/TestWindow.qml")));
        m_pWindow.reset(qobject_cast<QQuickWindow *>(m_pComponent->create()));
        QVERIFY2(m_pWindow, qPrintable(m_pComponent->errorString()));
        QVERIFY(m_pWindow->isVisible());
    }

    // The window goes while the component and the engine that made it are still alive.
    void cleanupTestCase() { m_pWindow.reset(); }

    void parsesPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<NamePart_t>>("parts");
        QTest::newRow("one name") << "sortButton" << QList<NamePart_t>{Part("sortButton")};
        QTest::newRow("path and index") << "strip_3/gainControl[2]"
                                        << QList<NamePart_t>{Part("strip_3"), Part("gainControl", 2)};
        QTest::newRow("any object with a filter")
            << "*{text=Save}" << QList<NamePart_t>{Part("*", -1, {{"text", "Save"}})};
        // Within braces a slash does not end the part and a blank is plain text, so this gives two
        // parts, not three. The dotted key stays one string, to be read as a property path when
        // the filter is applied.
        QTest::newRow("slash and blank in a filter, then an index")
            << "channelStrip{name.value=Stage-D1 / 1}[1]/gain"
            << QList<NamePart_t>{Part("channelStrip", 1, {{"name.value", "Stage-D1 / 1"}}), Part("gain")};
        // The path text is x{a=b\}c}{d=}: the escaped brace loses its backslash and joins the
        // value, giving "b}c", and the next bare brace closes the filter. An empty value is
        // allowed; an empty key is not, as "a{=c}" among the refused paths shows.
        QTest::newRow("two filters, an escaped brace, an empty value")
            << "x{a=b\\}c}{d=}" << QList<NamePart_t>{Part("x", -1, {{"a", "b}c"}, {"d", ""}})};
    }

    void parsesPaths()
    {
        QFETCH(QString, path);
        QFETCH(QList<NamePart_t>, parts);
        QList<NamePart_t> parsed;
        QString sError;
        QVERIFY2(ParseNamePath(path, parsed, sError), qPrintable(sError));
        QCOMPARE(parsed, parts);
    }

    void refusesBrokenPaths_data()
    {
        QTest::addColumn<QString>("path");
        // In turn: empty names, indexes that are unclosed or not plain digits (a sign is refused
        // even in "+1"), an index without a name or with text behind it, and filters lacking "=",
        // the closing brace, the key or the name. The last has its filter behind the index; only
        // the order name, filters, index is taken.
        for (const char *szPath : {"", "a//b", "/a", "a/", "a[", "a[x]", "a[-1]", "a[+1]", "[2]", "a[1]x", "a{b}",
                                   "a{b=c", "a{=c}", "{b=c}", "a[1]{b=c}"})
            QTest::newRow(szPath) << QString::fromLatin1(szPath);
    }

    void refusesBrokenPaths()
    {
        QFETCH(QString, path);
        QList<NamePart_t> parts;
        QString sError;
        QVERIFY(!ParseNamePath(path, parts, sError));
        QVERIFY(!sError.isEmpty());
    }

    void findsVisibleItems_data()
    {
        QTest::addColumn<QString>("path");
        // The "text" of what it finds; empty: nothing.
        QTest::addColumn<QString>("found");
        QTest::newRow("first match") << "label"
                                     << "a";
        // The labels are a, b, c and d/e in document order. Since b is hidden, a counts as 0, c as
        // 1 and d/e as 2.
        QTest::newRow("an index passes over hidden items") << "label[1]"
                                                           << "c";
        // The index applies to the outer part first: row[1] is the second row, and its first label
        // is c.
        QTest::newRow("an index on the outer part") << "row[1]/label"
                                                    << "c";
        // Without an index on "row", the labels of both rows are counted in one sequence: a, c,
        // d/e. The last of them lies inside a nameless item, so a part matches at any depth below
        // the one before it, not just among direct children.
        QTest::newRow("an index across every outer match") << "row/label[2]"
                                                           << "d/e";
        QTest::newRow("an index past the matches") << "label[3]"
                                                   << "";
        // The first row has no "info" property at all; that fails the filter and the search goes
        // on to the second row.
        QTest::newRow("a filter on a map in a script value") << "row{info.name.value=Lead vocal}/label"
                                                             << "c";
        QTest::newRow("a filter that nothing passes") << "row{info.name.value=Bass}/label"
                                                      << "";
        QTest::newRow("any object by its text") << "*{text=d/e}"
                                                << "d/e";
        QTest::newRow("the window as the first part") << "testWindow/row[1]/label"
                                                      << "c";
        // The item does not set "visible" itself; it is hidden through its parent.
        QTest::newRow("below a hidden item") << "hiddenDeep"
                                             << "";
        QTest::newRow("no such name") << "nothing"
                                      << "";
        QTest::newRow("a closed popup") << "panel/inPanel"
                                        << "";
    }

    void findsVisibleItems()
    {
        QFETCH(QString, path);
        QFETCH(QString, found);
        QObject *pFound = FindPath({m_pWindow.get()}, path);
        QCOMPARE(pFound ? pFound->property("text").toString() : QString(), found);
        // An object without a "text" property also reads as an empty string, so the comparison
        // above would let a wrong match pass where nothing should be found.
        QCOMPARE(pFound != nullptr, !found.isEmpty());
    }

    void findsOpenPopups()
    {
        // The alias reaches the popup without FindPath, which gives the search result something
        // independent to be compared with.
        QObject *pPanel = m_pWindow->property("panel").value<QObject *>();
        QVERIFY(pPanel);
        QMetaObject::invokeMethod(pPanel, "open");
        // An open popup is drawn in the window's overlay, not below "host", yet the path follows
        // the place where it is declared. Opening may take a few turns of the event loop, hence
        // the retry.
        QTRY_VERIFY(FindPath({m_pWindow.get()}, QStringLiteral("host/panel")) == pPanel);
        QObject *pInPanel = FindPath({m_pWindow.get()}, QStringLiteral("panel/inPanel"));
        QVERIFY(pInPanel);
        // The popup's own item stands for it on the screen, above its content.
        QQuickItem *pPopupItem = ItemOf(pPanel);
        QVERIFY(pPopupItem);
        QVERIFY(pPopupItem->isAncestorOf(qobject_cast<QQuickItem *>(pInPanel)));
        QMetaObject::invokeMethod(pPanel, "close");
        // This also waits until the popup is really gone, which leaves the shared window as it
        // was.
        QTRY_VERIFY(!FindPath({m_pWindow.get()}, QStringLiteral("panel")));
    }

    void passesOverHiddenWindows()
    {
        // Hiding a window does not change the "visible" of its items, so the search has to look at
        // the window's own state as well.
        m_pWindow->hide();
        QVERIFY(!FindPath({m_pWindow.get()}, QStringLiteral("label")));
        m_pWindow->show();
        QVERIFY(FindPath({m_pWindow.get()}, QStringLiteral("label")));
    }

    void readsPropertyPaths_data()
    {
        QTest::addColumn<QString>("path");
        // Empty: no such path.
        QTest::addColumn<QString>("text");
        QTest::newRow("a property") << "objectName"
                                    << "row";
        QTest::newRow("a key of a script object") << "info.name.value"
                                                  << "Lead vocal";
        QTest::newRow("a script array's length") << "info.list.length"
                                                 << "2";
        QTest::newRow("an index") << "info.list.1"
                                  << "5";
        QTest::newRow("a bool") << "visible"
                                << "true";
        QTest::newRow("a missing property") << "nothing"
                                            << "";
        QTest::newRow("a missing key") << "info.name.other"
                                       << "";
        // The list is [4, 5], so its valid indexes are 0 and 1; one past the end is an error, not
        // an empty value.
        QTest::newRow("past the end of a list") << "info.list.2"
                                                << "";
        QTest::newRow("an empty path") << ""
                                       << "";
    }

    void readsPropertyPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QObject *pRow = FindPath({m_pWindow.get()}, QStringLiteral("row[1]"));
        QVERIFY(pRow);
        QVariant value;
        QString sError;
        const bool fRead = ReadProperty(pRow, path, value, sError);
        // An empty expected text means that the read must fail, so a row here cannot expect a
        // property that is readable but empty.
        QCOMPARE(fRead, !text.isEmpty());
        if (fRead)
            QCOMPARE(Text(value), text);
        else
            QVERIFY(!sError.isEmpty());
    }

    void readsMapsListsAndModels()
    {
        QObject holder;
        // A map within a hash checks that each step of the path copes with either container; these
        // are C++ values, unlike the script objects in the window.
        holder.setProperty("map", QVariantMap{{"inner", QVariantHash{{"n", 2.5}}}});
        holder.setProperty("list", QVariantList{"x", true});
        QStandardItemModel model(3, 1);
        // The model is stored as a plain QObject pointer, so the reader has to find out for itself
        // that it is an item model.
        holder.setProperty("model", QVariant::fromValue<QObject *>(&model));
        QVariant value;
        QString sError;
        QVERIFY(ReadProperty(&holder, "map.inner.n", value, sError));
        QCOMPARE(Text(value), QStringLiteral("2.5"));
        QVERIFY(ReadProperty(&holder, "list.1", value, sError));
        QCOMPARE(Text(value), QStringLiteral("true"));
        QVERIFY(ReadProperty(&holder, "list.count", value, sError));
        QCOMPARE(Text(value), QStringLiteral("2"));
        // An item model without a count property counts its rows.
        QVERIFY(ReadProperty(&holder, "model.count", value, sError));
        QCOMPARE(Text(value), QStringLiteral("3"));
    }

    void splitsWords_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("restAfterTwo");
        QTest::newRow("blanks") << "click  a/b[1]   " << QStringList{"click", "a/b[1]"} << "";
        // The blank inside the braces does not end the word, while the ones after the closing
        // brace do.
        QTest::newRow("a filter holds its blanks")
            << "expectitem strip{name=Lead vocal}/gain value 3"
            << QStringList{"expectitem", "strip{name=Lead vocal}/gain", "value", "3"} << "value 3";
        // The escaped brace leaves the filter open, so the blank after it still belongs to the
        // word. The backslash stays in the word, because removing it is left to the parsing of the
        // name path.
        QTest::newRow("an escaped brace in a filter")
            << "click *{text=a\\} b}" << QStringList{"click", "*{text=a\\} b}"} << "";
        // The rest is cut from the line itself rather than joined from words, so both blanks
        // before the 1 survive.
        QTest::newRow("the rest keeps inner blanks")
            << "action Name [{\"a\":  1}]" << QStringList{"action", "Name", "[{\"a\":  1}]"} << "[{\"a\":  1}]";
    }

    void splitsWords()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QFETCH(QString, restAfterTwo);
        QCOMPARE(StepRunner::Words(line), words);
        QCOMPARE(StepRunner::RestAfter(line, 2), restAfterTwo);
    }

    void splitsValueAndTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("a word") << "Lead" << true << "Lead" << -1;
        // A lone number is never taken for a time-out, since that would leave no value.
        QTest::newRow("a number alone is the value") << "5" << true << "5" << -1;
        QTest::newRow("a value and a time-out") << "5 2000" << true << "5" << 2000;
        QTest::newRow("words") << "Stage-D1 / A" << true << "Stage-D1 / A" << -1;
        // Words that end in a number are a value and a time-out, unless they are quoted.
        QTest::newRow("quoted words that end in a number") << "\"Stage-D1 / 1\"" << true << "Stage-D1 / 1" << -1;
        QTest::newRow("words and a time-out") << "Lead vocal 500" << true << "Lead vocal" << 500;
        QTest::newRow("quoted, with a number in it") << "\"Mic 2\"" << true << "Mic 2" << -1;
        // The text is "a \"b\" \\" 300 with its quotes: a backslash escapes a quote or another
        // backslash, so the quote after the double backslash is the closing one and 300 is the
        // time-out.
        QTest::newRow("quoted, then a time-out") << "\"a \\\"b\\\" \\\\\" 300" << true << "a \"b\" \\" << 300;
        // Quotes are the way to give an empty value; blanks alone are refused, as the last row
        // shows.
        QTest::newRow("the empty text") << "\"\"" << true << "" << -1;
        QTest::newRow("no closing quote") << "\"Lead" << false << "" << -1;
        QTest::newRow("words after the quotes") << "\"Lead\" vocal" << false << "" << -1;
        QTest::newRow("nothing") << "  " << false << "" << -1;
    }

    void splitsValueAndTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        QFETCH(int, ms);
        QString sValue;
        QString sError;
        // Starts at a value other than -1, so a missing time-out passes only if the call itself
        // writes -1.
        int nMs = 0;
        QCOMPARE(StepRunner::SplitValueAndTime(text, sValue, nMs, sError), ok);
        // For refused texts the value and time columns are mere fillers and are not compared.
        if (!ok) {
            QVERIFY(!sError.isEmpty());
            return;
        }
        QCOMPARE(sValue, value);
        QCOMPARE(nMs, ms);
    }

private:
    // Members are destroyed in reverse order, so the engine, declared first, outlives the
    // component and the window.
    QQmlEngine m_engine;
    std::unique_ptr<QQmlComponent> m_pComponent;
    std::unique_ptr<QQuickWindow> m_pWindow;
};

// A QQuickWindow needs a GUI application object, which the guiless main would not create.
QTEST_MAIN(TestSteps)
#include "tst_steps.moc"
