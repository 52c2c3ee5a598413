/*
 * Tests QXlsx::Document by creating, editing and reading workbook files and checking the results
 * from two sides: with a second Document, and with Python scripts that look into the saved
 * package. Input files come from Document itself, from openpyxl scripts, or from XML parts held
 * here as text and zipped by a script, with one part swapped to get the variant a test needs. The
 * test functions share one temporary folder and keep apart by using different file names in it.
 * Script failures reach the tests as false or as an empty JSON object, so a result has to be
 * checked before it is relied on.
 */
#include "tests/support/PythonWorkbooks.h"

#include "lib/xlsx/Document.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

namespace {

// Takes the target path and a JSON array of [name, text] pairs. Entries are written in array order
// and under the given names, including ones with a leading slash or "..", which hostilePackages()
// depends on.
const char *s_makeZip = R"PY(
import json, sys, zipfile
parts = json.loads(sys.argv[2])
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts:
        z.writestr(name, text.encode("utf-8"))
)PY";

// Shared strings have no Override here, so their declared type is the plain application/xml
// default. cellKinds() still expects the strings to be found, through the workbook's
// relationships.
const QString s_types = QString::fromUtf8(
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)");
// The target is relative to the package root. unusualPackageLayout() rewrites it to move the
// workbook to another folder.
const QString s_rootRels = QString::fromUtf8(
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
// Tests derive variants by replacing "<workbook ", "</sheets>" or sheetId="1" in this text.
// QString::replace() does nothing when the pattern is absent, so changing any of these pieces here
// would quietly turn a variant back into the ordinary workbook.
const QString s_workbook = QString::fromUtf8(
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)");
// Targets are relative to the folder of the workbook part: with xl/workbook.xml the sheet is
// xl/worksheets/sheet1.xml. rId1 is the id the sheet element in s_workbook refers to.
const QString s_workbookRels = QString::fromUtf8(
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)");
// Leaves sheetData open. MinimalParts() puts the rows after it and closes the elements with
// s_sheetTail.
const QString s_sheetHead = QString::fromUtf8(
    R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)");
const QString s_sheetTail = QStringLiteral("</sheetData></worksheet>");
// Index 0 is "plain". Index 1 is made of two runs, "rich " and "text", that join to "rich text";
// the phonetic run after them must not become part of the value.
const QString s_sharedStrings = QString::fromUtf8(
    R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>plain</t></si><si><r><rPr><b/></rPr><t>rich </t></r><r><t>text</t></r><rPh><t>PHONETIC</t></rPh></si></sst>)");

using Parts = QList<QPair<QString, QString>>;

// Builds the smallest package the tests load. The sheetData text is inserted as it stands, so it
// must already be well-formed row elements. The worksheet has to stay the last entry, because the
// missingPart case drops it with removeLast().
Parts MinimalParts(const QString &sheetData)
{
    return {{QStringLiteral("[Content_Types].xml"), s_types},
            {QStringLiteral("_rels/.rels"), s_rootRels},
            {QStringLiteral("xl/workbook.xml"), s_workbook},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), s_workbookRels},
            {QStringLiteral("xl/sharedStrings.xml"), s_sharedStrings},
            {QStringLiteral("xl/worksheets/sheet1.xml"), s_sheetHead + sheetData + s_sheetTail}};
}

// Works on its own copy of the list, so the caller's parts stay usable for the next variant, and
// keeps the entry order. Names are compared with case; a name that matches nothing gives back the
// list unchanged, without a warning.
Parts Replaced(Parts parts, const QString &name, const QString &content)
{
    for (auto &part : parts) {
        if (part.first == name)
            part.second = content;
    }
    return parts;
}

// Passes the whole package to Python as one JSON argument, so its size is limited by what the
// platform accepts on a command line. The 80 MiB entry is therefore generated inside its own
// script rather than sent through here.
bool MakeZip(const QString &path, const Parts &parts)
{
    QJsonArray list;
    // An array of pairs keeps the order of the parts and would keep repeated names; a QJsonObject
    // sorts its keys and holds each once.
    for (const auto &part : parts)
        list.append(QJsonArray{part.first, part.second});
    QByteArray output;
    QString failure;
    const bool ok =
        RunPython(QString::fromUtf8(s_makeZip),
                  {path, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))}, &output, &failure);
    if (!ok)
        qWarning().noquote() << failure;
    return ok;
}

// For scripts whose effect is the file they write: the standard output is dropped, and just the
// failure text is logged. Callers wrap the result in QVERIFY so that a test stops before opening a
// file that was not made.
bool RunScript(const QString &script, const QStringList &arguments)
{
    QByteArray output;
    QString failure;
    const bool ok = RunPython(script, arguments, &output, &failure);
    if (!ok)
        qWarning().noquote() << failure;
    return ok;
}

// Gives an empty object both when the script fails and when its output is not a JSON object.
// Looking up a key in an empty object yields an undefined value, and two undefined values compare
// equal, so a before-and-after comparison needs a check that the first object is not empty.
QJsonObject Json(const char *script, const QString &path)
{
    bool ok = false;
    const QJsonValue value = RunPythonJson(QString::fromUtf8(script), {path}, &ok);
    return ok ? value.toObject() : QJsonObject();
}

// An unreadable file and an empty one both give an empty array.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The row of None values still advances the append position, so "Ωmega" lands in row 4. None
// leaves no cell in the file, which is why openpyxlWorkbookImported() finds nothing at row 2,
// column 4.
const char *s_writeMixedWorkbook = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Liste ü"
ws.append(["name", "frequency", "locked", 7])
ws.append(["Mic 1", 614.125, True, None])
ws.append([None, None, None, None])
ws.append(["Ωmega", 2, False, "x"])
wb.create_sheet("Empty")
wb.save(sys.argv[1])
)PY";
// Builds 80 × 1024 × 1024 = 83,886,080 bytes of text in memory and lets deflate shrink them to a
// small file.
const char *s_writeBomb = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("xl/worksheets/sheet1.xml", b"<a>" + b"a" * (80 * 1024 * 1024) + b"</a>")
)PY";
// localSheetId counts sheets from zero, so 2 is "Gamma". Removing the sheet in front of it has to
// lower that number to 1. openpyxl numbers the worksheet parts in sheet order, which makes
// "channelInventory" xl/worksheets/sheet2.xml.
const char *s_writeThreeSheets = R"PY(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
a = wb.active
a.title = "Alpha"
a.append(["name", "value"])
a.append(["ä", 1])
b = wb.create_sheet("channelInventory")
b.append(["old"])
b.append(["stale"])
c = wb.create_sheet("Gamma")
c.append(["kept", True])
c.column_dimensions["A"].width = 33
wb.defined_names.append(DefinedName("gammaCell", localSheetId=2, attr_text="Gamma!$A$1"))
wb.save(sys.argv[1])
)PY";
// findall() returns the captured digits as strings, so the test compares with "1" and not with a
// number. The xf elements are counted inside cellXfs alone, because cellStyleXfs contains elements
// of the same name.
const char *s_describeEdits = R"PY(
import json, re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    book = z.read("xl/workbook.xml").decode()
    styles = z.read("xl/styles.xml").decode()
print(json.dumps({"local": re.findall(r'localSheetId="(\d+)"', book),
                  "fonts": len(re.findall(r"<font>|<font ", styles)),
                  "xfs": len(re.findall(r"<xf ", styles.split("<cellXfs")[1].split("</cellXfs>")[0]))}))
)PY";
// Row 1 gives a reference for each cell. The second row and its first three cells have none, so
// their places follow from the order: row 2, columns A, B and C. From there explicit references
// jump to F2, G2 and H2.
const char *s_cellKinds =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="str"><f>A1</f><v>formula text</v></c><c r="D1" t="e"><v>#DIV/0!</v></c></row><row><c t="b"><v>1</v></c><c t="inlineStr"><is><t>line_x000D_end</t></is></c><c><v>1.5E+3</v></c><c r="F2" s="3"/><c r="G2" t="s"><v>99</v></c><c r="H2"><v>notanumber</v></c></row>)";
// Looks entries up by exact name, letter case included, so a save that renamed one of them makes
// the script fail. The count matches "/styles" directly before the closing quote, which is the end
// of a relationship type and not the target styles.xml.
const char *s_describeLayout = R"PY(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps({"names": z.namelist(), "first": z.read("book/sheets/first.xml").decode(),
                      "types": z.read("[content_types].xml").decode(),
                      "styleRelationships": z.read("book/_rels/main.xml.rels").decode().count("/styles" + chr(34))}))
)PY";
const char *s_oneCell = R"(<row r="1"><c r="A1"><v>1</v></c></row>)";
// Replaces "</sheets>" and so brings the closing tag back itself. "DATA" differs from the existing
// "Data" in letter case alone.
const char *s_secondSheetSameName = R"(<sheet name="DATA" sheetId="2" r:id="rId1"/></sheets>)";
const char *s_noRelationships =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";

// The workbook part of a saved package, as text.
QByteArray RunPythonBook(const QString &path)
{
    QByteArray output;
    QString failure;
    // The entry name is fixed, so this serves packages that keep the workbook at xl/workbook.xml,
    // not the layout of unusualPackageLayout().
    const QString script =
        QStringLiteral("import sys, zipfile\n"
                       "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode())\n");
    if (!RunPython(script, {path}, &output, &failure))
        qWarning().noquote() << failure;
    return output;
}

} // namespace

// Qt Test runs the private slots as tests, initTestCase() first; a slot ending in _data supplies
// the rows for the slot it is named after. QVERIFY and QCOMPARE return from the slot on failure,
// so later lines may rely on what earlier ones checked.
class TestDocument : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and removes the folder with its contents on destruction.
    // Rows of one data-driven test may write the same file name again, so no test may count on a
    // file being absent unless the name is its own.
    QTemporaryDir m_dir;
    QString Path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // When a check fails here, Qt Test skips the test functions, so they need not check the folder
    // again.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        REQUIRE_OPENPYXL();
    }

    // The two columns differ where a cell cannot keep the type that was written: numbers come back
    // as double and dates as text.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("text") << QVariant(QStringLiteral("Lead vocal")) << QVariant(QStringLiteral("Lead vocal"));
        QTest::newRow("non-ASCII text") << QVariant(QStringLiteral("Bühne – 舞台 🎤 Ωmega"))
                                        << QVariant(QStringLiteral("Bühne – 舞台 🎤 Ωmega"));
        QTest::newRow("spaces kept") << QVariant(QStringLiteral("  padded  "))
                                     << QVariant(QStringLiteral("  padded  "));
        QTest::newRow("markup characters")
            << QVariant(QStringLiteral("<a & \"b\">")) << QVariant(QStringLiteral("<a & \"b\">"));
        // XML 1.0 cannot hold U+0001 even as a character reference, so the value survives only if
        // it is written in the _xHHHH_ escape form and decoded on reading.
        QTest::newRow("control character") << QVariant(QStringLiteral("a\x01z")) << QVariant(QStringLiteral("a\x01z"));
        // Written unchanged, this text would be decoded to "A" on reading, since 0x41 is that
        // letter. The writer has to escape the leading underscore to keep it literal.
        QTest::newRow("escape-like text") << QVariant(QStringLiteral("_x0041_")) << QVariant(QStringLiteral("_x0041_"));
        QTest::newRow("line break") << QVariant(QStringLiteral("one\ntwo")) << QVariant(QStringLiteral("one\ntwo"));
        QTest::newRow("integer becomes double") << QVariant(42) << QVariant(42.0);
        QTest::newRow("unsigned") << QVariant(614125000u) << QVariant(614125000.0);
        QTest::newRow("real") << QVariant(518.125) << QVariant(518.125);
        // 0.1 has no exact binary form; the stored digits must lead back to the very same double.
        QTest::newRow("shortest real") << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("negative") << QVariant(-3.5) << QVariant(-3.5);
        QTest::newRow("true") << QVariant(true) << QVariant(true);
        QTest::newRow("false") << QVariant(false) << QVariant(false);
        QTest::newRow("date as text") << QVariant(QDate(2024, 5, 17)) << QVariant(QStringLiteral("2024-05-17"));
    }

    // Writes one value to row 2, column 3 of a new workbook, saves it, and reads it back with a
    // separate Document, so that nothing held in memory by the first can answer for the file.
    void valuesRoundTrip()
    {
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        const QString path = Path(QStringLiteral("roundtrip.xlsx"));
        {
            QXlsx::Document document;
            // isLoadPackage() tells whether a file was read, so a newly made workbook reports
            // false although it is usable.
            QVERIFY(!document.isLoadPackage());
            QVERIFY(document.addSheet(QStringLiteral("Values")));
            QVERIFY(document.write(2, 3, written));
            QVERIFY(document.saveAs(path));
        }
        QXlsx::Document document(path);
        QVERIFY2(document.isLoadPackage(), qPrintable(document.errorString()));
        QCOMPARE(document.sheetNames(), QStringList{QStringLiteral("Values")});
        QVERIFY(document.selectSheet(QStringLiteral("Values")));
        const QXlsx::Cell *cell = document.cellAt(2, 3);
        QVERIFY(cell);
        // The type is compared separately because QVariant treats equal numbers of different types
        // as equal: 42 and 42.0 would pass the value comparison alone.
        QCOMPARE(cell->value().typeId(), expected.typeId());
        QCOMPARE(cell->value(), expected);
        // A position without a stored cell gives a null pointer, not an empty cell.
        QVERIFY(!document.cellAt(1, 1));
        // The range encloses the stored cells and does not start at A1: one cell at row 2, column
        // 3 gives 2 to 2 and 3 to 3.
        const QXlsx::CellRange range = document.dimension();
        QCOMPARE(range.firstRow(), 2);
        QCOMPARE(range.lastRow(), 2);
        QCOMPARE(range.firstColumn(), 3);
        QCOMPARE(range.lastColumn(), 3);
    }

    // The stored cells in row order and, within a row, in column order; nothing of the empty range
    // between them.
    void storedCellsAreVisitedInOrder()
    {
        QXlsx::Document document;
        QVERIFY(document.addSheet(QStringLiteral("Sparse")));
        // This is the last position of the grid. With a cell in row 1 as well, a walk over the
        // enclosing range would visit about 1048576 × 16384, or 17 billion, positions, so the test
        // finishes in reasonable time only if stored cells alone are visited. Writing it first
        // also shows that the order is not the order of writing.
        QVERIFY(document.write(1048576, 16384, QStringLiteral("last")));
        QVERIFY(document.write(3, 2, 2.5));
        QVERIFY(document.write(1, 7, QStringLiteral("g1")));
        QVERIFY(document.write(3, 1, true));
        QStringList visited;
        document.forEachCell([&](int row, int column, const QXlsx::Cell &cell) {
            visited.append(QStringLiteral("%1,%2=%3").arg(row).arg(column).arg(cell.value().toString()));
        });
        QCOMPARE(visited, (QStringList{QStringLiteral("1,7=g1"), QStringLiteral("3,1=true"), QStringLiteral("3,2=2.5"),
                                       QStringLiteral("1048576,16384=last")}));
        QXlsx::Document empty;
        // With no sheet the callback must not run. QFAIL inside a lambda returns from the lambda
        // alone, but the failure is still recorded for the test.
        empty.forEachCell([&](int, int, const QXlsx::Cell &) { QFAIL("a new workbook has no cells"); });
    }

    // Each limit is tested just outside its range, and the text length also on its last allowed
    // value. A refused write returns false and leaves the document usable, as the successful write
    // further down shows.
    void refusedWrites()
    {
        QXlsx::Document document;
        QVERIFY(!document.write(1, 1, 1)); // no sheet yet
        QVERIFY(document.addSheet(QStringLiteral("S")));
        // Rows and columns count from 1, so 0 is out of range; the largest valid ones are 1048576
        // and 16384.
        QVERIFY(!document.write(0, 1, 1));
        QVERIFY(!document.write(1, 16385, 1));
        QVERIFY(!document.write(1048577, 1, 1));
        // A numeric cell has no way to represent NaN.
        QVERIFY(!document.write(1, 1, std::numeric_limits<double>::quiet_NaN()));
        // A cell holds at most 32767 characters: one more is refused, and exactly that many are
        // accepted.
        QVERIFY(!document.write(1, 1, QString(32768, QLatin1Char('x'))));
        QVERIFY(document.write(1, 1, QString(32767, QLatin1Char('x'))));
        // A list is neither text, number, truth value nor date, so there is no cell type to store
        // it as.
        QVERIFY(!document.write(1, 2, QVariantList{1, 2}));
        QVERIFY(!document.setColumnWidth(1, 0.0));
        // The first column lies after the last. Such a range is refused, not swapped.
        QVERIFY(!document.setColumnWidth(3, 2, 10.0));
    }

    // The steps build on each other: later checks use the names and the current sheet that earlier
    // calls left behind.
    void sheetOperations()
    {
        QXlsx::Document document;
        QVERIFY(document.sheetNames().isEmpty());
        QVERIFY(!document.saveAs(Path(QStringLiteral("nosheets.xlsx")))); // a workbook needs a sheet
        QVERIFY(!QFile::exists(Path(QStringLiteral("nosheets.xlsx"))));
        // Without an argument the sheet gets a generated name, and a newly added sheet becomes the
        // current one that writes go to.
        QVERIFY(document.addSheet());
        QCOMPARE(document.currentSheetName(), QStringLiteral("Sheet1"));
        QVERIFY(document.addSheet(QStringLiteral("Inventory")));
        QVERIFY(!document.addSheet(QStringLiteral("inventory"))); // names are unique regardless of case
        QVERIFY(!document.addSheet(QStringLiteral("bad/name")));
        // An apostrophe is not allowed at the start or end of a sheet name.
        QVERIFY(!document.addSheet(QStringLiteral("'quoted'")));
        // Sheet names may have up to 31 characters; 32 fail here and 31 pass on the next line.
        QVERIFY(!document.addSheet(QString(32, QLatin1Char('n'))));
        QVERIFY(document.addSheet(QString(31, QLatin1Char('n'))));
        // Changing just the letter case must work, so the uniqueness check has to leave out the
        // sheet being renamed. The next line shows that a clash with a different sheet is still
        // found.
        QVERIFY(document.renameSheet(QStringLiteral("Inventory"), QStringLiteral("INVENTORY")));
        QVERIFY(!document.renameSheet(QStringLiteral("INVENTORY"), QStringLiteral("sheet1")));
        QVERIFY(!document.renameSheet(QStringLiteral("missing"), QStringLiteral("x")));
        QVERIFY(!document.selectSheet(QStringLiteral("inventory"))); // selection is case-sensitive
        QVERIFY(document.deleteSheet(QStringLiteral("Sheet1")));
        QVERIFY(document.deleteSheet(QString(31, QLatin1Char('n'))));
        QCOMPARE(document.sheetNames(), QStringList{QStringLiteral("INVENTORY")});
        QVERIFY(!document.deleteSheet(QStringLiteral("INVENTORY"))); // the only sheet stays
    }

    // Saves a new workbook and has openpyxl describe it, so that a mistake made alike by this
    // library's writer and reader would not go unnoticed.
    void newWorkbookReadByOpenpyxl()
    {
        const QString path = Path(QStringLiteral("new.xlsx"));
        QXlsx::Document document;
        QVERIFY(document.addSheet(QStringLiteral("Frequencies")));
        QXlsx::Format bold;
        bold.setFontBold(true);
        // The format is given to the row before its cells exist. The cells written to row 1
        // afterwards carry no format of their own and are still expected to read as bold.
        QVERIFY(document.setRowFormat(1, bold));
        // The arguments are first column, last column and width, so both columns get 20.
        QVERIFY(document.setColumnWidth(1, 2, 20.0));
        QVERIFY(document.write(1, 1, QStringLiteral("name")));
        QVERIFY(document.write(1, 2, QStringLiteral("fréquence")));
        QVERIFY(document.write(2, 1, QStringLiteral("Ansage Bühne")));
        QVERIFY(document.write(2, 2, 606.5));
        QVERIFY(document.write(3, 1, true));
        QVERIFY(document.write(3, 2, QVariant())); // a blank cell
        QVERIFY(document.saveAs(path));

        const QJsonObject digests = Json(PartDigestsScript(), path); // also a zip integrity check
        QVERIFY(digests.contains(QStringLiteral("[Content_Types].xml")));
        const QJsonObject workbook = Json(DescribeWorkbookScript(), path);
        QCOMPARE(workbook[QStringLiteral("names")].toArray(), QJsonArray{QStringLiteral("Frequencies")});
        const QJsonObject sheet = workbook[QStringLiteral("sheets")].toArray().at(0).toObject();
        const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toArray(), (QJsonArray{QStringLiteral("name"), QStringLiteral("fréquence")}));
        QCOMPARE(rows.at(1).toArray(), (QJsonArray{QStringLiteral("Ansage Bühne"), 606.5}));
        // A default-constructed QJsonValue is JSON null, which is what the script reports for a
        // cell without a value.
        QCOMPARE(rows.at(2).toArray(), (QJsonArray{true, QJsonValue()}));
        QCOMPARE(sheet[QStringLiteral("headerBold")].toArray(), (QJsonArray{true, true}));
        QCOMPARE(sheet[QStringLiteral("secondRowBold")].toArray(), (QJsonArray{false, false}));
        QCOMPARE(sheet[QStringLiteral("widths")].toArray(), (QJsonArray{20.0, 20.0}));
    }

    // Reads a file made by another library, with a non-ASCII sheet name, gaps in the rows and a
    // sheet without cells.
    void openpyxlWorkbookImported()
    {
        const QString path = Path(QStringLiteral("fromPython.xlsx"));
        QVERIFY(RunScript(QString::fromUtf8(s_writeMixedWorkbook), {path}));
        QXlsx::Document document(path);
        QVERIFY2(document.isLoadPackage(), qPrintable(document.errorString()));
        QCOMPARE(document.sheetNames(), (QStringList{QStringLiteral("Liste ü"), QStringLiteral("Empty")}));
        QVERIFY(document.selectSheet(QStringLiteral("Liste ü")));
        QCOMPARE(document.read(1, 1), QVariant(QStringLiteral("name")));
        // Written by Python as the integer 7; numbers are read as double.
        QCOMPARE(document.read(1, 4), QVariant(7.0));
        QCOMPARE(document.read(2, 1), QVariant(QStringLiteral("Mic 1")));
        QCOMPARE(document.read(2, 2), QVariant(614.125));
        QCOMPARE(document.read(2, 3), QVariant(true));
        QVERIFY(!document.cellAt(2, 4));
        QVERIFY(!document.cellAt(3, 1));
        QCOMPARE(document.read(4, 1), QVariant(QStringLiteral("Ωmega")));
        QCOMPARE(document.read(4, 3), QVariant(false));
        // Gaps inside do not shrink the range: D comes from the 7 in row 1, and 4 from the last
        // appended row.
        QCOMPARE(document.dimension().toString(), QStringLiteral("A1:D4"));
        QVERIFY(document.selectSheet(QStringLiteral("Empty")));
        QVERIFY(!document.dimension().isValid());
        QVERIFY(!document.cellAt(1, 1));
        // Changed content goes into a newly added sheet, after which the old one is deleted, as
        // editKeepsOtherSheets() does.
        QVERIFY(!document.write(1, 1, 1)); // a sheet of the file is not rewritten
    }

    // Covers the cell types of the format and cells without a usable value, using XML written by
    // hand to control the exact form of each cell.
    void cellKinds()
    {
        const QString path = Path(QStringLiteral("kinds.xlsx"));
        QVERIFY(MakeZip(path, MinimalParts(QString::fromUtf8(s_cellKinds))));
        QXlsx::Document document(path);
        QVERIFY2(document.isLoadPackage(), qPrintable(document.errorString()));
        QCOMPARE(document.read(1, 1), QVariant(QStringLiteral("plain")));
        QCOMPARE(document.read(1, 2), QVariant(QStringLiteral("rich text")));
        // For a formula the stored result is read, not the expression "A1".
        QCOMPARE(document.read(1, 3), QVariant(QStringLiteral("formula text")));
        QCOMPARE(document.read(1, 4), QVariant(QStringLiteral("#DIV/0!")));
        QCOMPARE(document.read(2, 1), QVariant(true));
        // _x000D_ stands for a carriage return (0x0D) in spreadsheet text.
        QCOMPARE(document.read(2, 2), QVariant(QStringLiteral("line\rend")));
        QCOMPARE(document.read(2, 3), QVariant(1500.0));
        QVERIFY(!document.cellAt(2, 6)); // formatted but blank
        QVERIFY(!document.cellAt(2, 7)); // shared string index past the table
        // The text of a numeric cell that does not parse as a number leaves the cell out, not set
        // to 0.
        QVERIFY(!document.cellAt(2, 8));
        // F2, G2 and H2 yield no cells and so do not widen the range. Column D comes from row 1,
        // and row 2 from A2 to C2.
        QCOMPARE(document.dimension().toString(), QStringLiteral("A1:D2"));
    }

    // Each kind is matched by name with a branch in hostilePackages() that builds the file, so a
    // new row needs a new branch as well.
    void hostilePackages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a zip") << "text";
        QTest::newRow("truncated zip") << "truncated";
        QTest::newRow("entry outside the package") << "traversal";
        QTest::newRow("absolute entry name") << "absolute";
        QTest::newRow("entries differing in case only") << "duplicate";
        QTest::newRow("sheet target leaving the package") << "escapingTarget";
        QTest::newRow("sheet part missing") << "missingPart";
        QTest::newRow("document type declaration") << "dtd";
        QTest::newRow("two sheets of one name") << "sameNames";
        QTest::newRow("no workbook relationship") << "noWorkbook";
        QTest::newRow("decompresses past the bound") << "bomb";
    }

    // The branches that start from the good parts change one thing each, so that this change is
    // the reason the file is refused. The checks at the end are the same for all kinds.
    void hostilePackages()
    {
        QFETCH(QString, kind);
        const QString path = Path(QStringLiteral("hostile-%1.xlsx").arg(kind));
        const Parts good = MinimalParts(QString::fromUtf8(s_oneCell));
        if (kind == QLatin1String("text")) {
            // The file object goes out of scope at the end of the branch, which flushes and closes
            // it before Document opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("name,frequency\nMic,614\n");
        } else if (kind == QLatin1String("truncated")) {
            QVERIFY(MakeZip(path, good));
            // The bytes must be read before the file is reopened, because Truncate empties it. A
            // zip archive keeps its directory at the end, so the first half has lost it.
            QByteArray bytes = FileBytes(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes.left(bytes.size() / 2));
        } else if (kind == QLatin1String("traversal")) {
            // The << operator changes the list on its left, so it works on a copy and the shared
            // parts stay as they are.
            QVERIFY(MakeZip(path, Parts(good) << qMakePair(QStringLiteral("../outside.xml"), QStringLiteral("<a/>"))));
        } else if (kind == QLatin1String("absolute")) {
            QVERIFY(
                MakeZip(path, Parts(good) << qMakePair(QStringLiteral("/etc/outside.xml"), QStringLiteral("<a/>"))));
        } else if (kind == QLatin1String("duplicate")) {
            // Package part names are equivalent regardless of ASCII letter case, so this entry and
            // xl/workbook.xml name the same part.
            QVERIFY(MakeZip(path, Parts(good) << qMakePair(QStringLiteral("XL/Workbook.xml"), s_workbook)));
        } else if (kind == QLatin1String("escapingTarget")) {
            QString rels = s_workbookRels;
            // Relative to xl/, the first ".." reaches the package root and the other two go above
            // it.
            rels.replace(QStringLiteral("worksheets/sheet1.xml"), QStringLiteral("../../../etc/passwd"));
            QVERIFY(MakeZip(path, Replaced(good, QStringLiteral("xl/_rels/workbook.xml.rels"), rels)));
        } else if (kind == QLatin1String("missingPart")) {
            Parts parts = good;
            // Removes the worksheet, while the workbook and its relationships still refer to it.
            parts.removeLast();
            QVERIFY(MakeZip(path, parts));
        } else if (kind == QLatin1String("dtd")) {
            QString workbook = s_workbook;
            // A document type declaration has to stand before the root element. The entity is
            // never used, so the declaration alone must be enough for the file to be refused.
            workbook.replace(QStringLiteral("<workbook "),
                             QStringLiteral("<!DOCTYPE workbook [<!ENTITY a \"aaaa\">]><workbook "));
            QVERIFY(MakeZip(path, Replaced(good, QStringLiteral("xl/workbook.xml"), workbook)));
        } else if (kind == QLatin1String("sameNames")) {
            QString workbook = s_workbook;
            workbook.replace(QStringLiteral("</sheets>"), QString::fromUtf8(s_secondSheetSameName));
            QVERIFY(MakeZip(path, Replaced(good, QStringLiteral("xl/workbook.xml"), workbook)));
        } else if (kind == QLatin1String("noWorkbook")) {
            QVERIFY(MakeZip(path, Replaced(good, QStringLiteral("_rels/.rels"), QString::fromUtf8(s_noRelationships))));
        } else if (kind == QLatin1String("bomb")) {
            // 80 MiB of one character deflate to well under a megabyte.
            QVERIFY(RunScript(QString::fromUtf8(s_writeBomb), {path}));
        }
        // A failed load is reported through isLoadPackage() and errorString(), not by an
        // exception.
        QXlsx::Document document(path);
        QVERIFY(!document.isLoadPackage());
        QVERIFY(!document.errorString().isEmpty());
        QVERIFY(document.sheetNames().isEmpty()); // a new, empty workbook instead
    }

    // Replaces one of three sheets, twice in a row on the same file, and compares digests of
    // sheets and parts from before and after to show that nothing else was touched.
    void editKeepsOtherSheets()
    {
        const QString path = Path(QStringLiteral("edit.xlsx"));
        QVERIFY(RunScript(QString::fromUtf8(s_writeThreeSheets), {path}));
        const QJsonObject sheetsBefore = Json(SheetDigestsScript(), path);
        const QJsonObject partsBefore = Json(PartDigestsScript(), path);
        // An empty object would mean that the script failed, and the comparisons further down
        // would then mean nothing.
        QVERIFY(!sheetsBefore.isEmpty());

        // The second round opens what the first one saved and replaces the sheet that the first
        // one added, so leftovers of repeated exports would show up.
        for (int round = 0; round < 2; ++round) {
            QXlsx::Document document(path);
            QVERIFY2(document.isLoadPackage(), qPrintable(document.errorString()));
            const QString replaced =
                round == 0 ? QStringLiteral("channelInventory") : QStringLiteral("channelInventory");
            // The old sheet gives up its name first, because addSheet() refuses a name in use. It
            // is deleted only after its successor has been written.
            QVERIFY(document.renameSheet(replaced, QStringLiteral("old copy")));
            // The new sheet becomes the current one, so the row format and the writes below go to
            // it and not to the renamed sheet.
            QVERIFY(document.addSheet(QStringLiteral("channelInventory")));
            QXlsx::Format bold;
            bold.setFontBold(true);
            QVERIFY(document.setRowFormat(1, bold));
            QVERIFY(document.write(1, 1, QStringLiteral("name")));
            QVERIFY(document.write(2, 1, QStringLiteral("new %1").arg(round)));
            QVERIFY(document.deleteSheet(QStringLiteral("old copy")));
            QVERIFY(document.saveAs(path));
        }

        const QJsonObject workbook = Json(DescribeWorkbookScript(), path);
        // A new sheet goes to the end and does not take the place of the one it replaces.
        QCOMPARE(workbook[QStringLiteral("names")].toArray(),
                 (QJsonArray{QStringLiteral("Alpha"), QStringLiteral("Gamma"), QStringLiteral("channelInventory")}));
        const QJsonArray sheets = workbook[QStringLiteral("sheets")].toArray();
        // "new 1" comes from the second round, so the sheet of the first round is gone.
        QCOMPARE(sheets.at(2).toObject()[QStringLiteral("rows")].toArray(),
                 (QJsonArray{QJsonArray{QStringLiteral("name")}, QJsonArray{QStringLiteral("new 1")}}));
        QCOMPARE(sheets.at(2).toObject()[QStringLiteral("headerBold")].toArray(), QJsonArray{true});
        QCOMPARE(sheets.at(0).toObject()[QStringLiteral("rows")].toArray().at(1).toArray(),
                 (QJsonArray{QStringLiteral("ä"), 1}));

        // The sheets that were not replaced are the very parts they were.
        const QJsonObject sheetsAfter = Json(SheetDigestsScript(), path);
        QCOMPARE(sheetsAfter[QStringLiteral("Alpha")], sheetsBefore[QStringLiteral("Alpha")]);
        QCOMPARE(sheetsAfter[QStringLiteral("Gamma")], sheetsBefore[QStringLiteral("Gamma")]);
        QVERIFY(sheetsAfter[QStringLiteral("channelInventory")] != sheetsBefore[QStringLiteral("channelInventory")]);
        // Every part apart from the edited ones and the replaced sheet is unchanged.
        const QJsonObject partsAfter = Json(PartDigestsScript(), path);
        // These parts list or describe the sheets and styles and must change with an edit;
        // sheet2.xml belonged to the replaced sheet. Anything else that differs is reported under
        // its name by the loop below.
        const QStringList edited = {QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/workbook.xml"),
                                    QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl/styles.xml"),
                                    QStringLiteral("xl/worksheets/sheet2.xml")};
        // Walks over the parts of the original file. A part missing afterwards yields an undefined
        // value and fails the comparison too.
        for (auto it = partsBefore.begin(); it != partsBefore.end(); ++it) {
            if (edited.contains(it.key()))
                continue;
            QVERIFY2(partsAfter.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        // The replaced sheet's parts went with it: three sheets, three worksheet parts.
        const QStringList partNames = partsAfter.keys();
        // [^/]+ admits no further folder, so relationship files under xl/worksheets/_rels are not
        // counted.
        QCOMPARE(partNames.filter(QRegularExpression(QStringLiteral("^xl/worksheets/[^/]+\\.xml$"))).size(), 3);

        // The name local to "Gamma" follows it from position 2 to 1; the second export added no style.
        bool ok = false;
        const QJsonValue details = RunPythonJson(QString::fromUtf8(s_describeEdits), {path}, &ok);
        QVERIFY(ok);
        // Alpha, channelInventory, Gamma became Alpha, Gamma, channelInventory, so Gamma's
        // zero-based position is now 1. The second round removes a sheet behind it, which leaves
        // that number alone.
        QCOMPARE(details[QStringLiteral("local")].toArray(), QJsonArray{QStringLiteral("1")});
        QXlsx::Document reread(path);
        QVERIFY(reread.isLoadPackage());
        QVERIFY(reread.selectSheet(QStringLiteral("channelInventory")));
        QCOMPARE(reread.read(2, 1), QVariant(QStringLiteral("new 1")));

        // A third export finds the bold style in place and leaves the style sheet as it is.
        const QJsonValue stylesBefore = Json(PartDigestsScript(), path)[QStringLiteral("xl/styles.xml")];
        {
            // The inner scope ends the Document before the saved file is examined again.
            QXlsx::Document document(path);
            QVERIFY(document.addSheet(QStringLiteral("More")));
            QXlsx::Format bold;
            bold.setFontBold(true);
            QVERIFY(document.write(1, 1, QStringLiteral("h"), bold));
            QVERIFY(document.saveAs(path));
        }
        // Equal digests mean that the part has the same content, not merely an equivalent set of
        // styles.
        QCOMPARE(Json(PartDigestsScript(), path)[QStringLiteral("xl/styles.xml")], stylesBefore);
    }

    void deletedSheetKeepsThePartAnotherSheetShares()
    {
        // Two sheets of a hand-made file point at one part; replacing one of them by a new sheet
        // must leave the other readable.
        const QString path = Path(QStringLiteral("shared-part.xlsx"));
        QString workbook = s_workbook;
        // The second sheet uses r:id="rId1" like the first, which makes both refer to
        // xl/worksheets/sheet1.xml.
        workbook.replace(QStringLiteral("</sheets>"),
                         QStringLiteral(R"(<sheet name="Twin" sheetId="2" r:id="rId1"/></sheets>)"));
        QVERIFY(MakeZip(
            path, Replaced(MinimalParts(QString::fromUtf8(s_oneCell)), QStringLiteral("xl/workbook.xml"), workbook)));
        {
            QXlsx::Document document(path);
            QVERIFY2(document.isLoadPackage(), qPrintable(document.errorString()));
            QCOMPARE(document.sheetNames(), (QStringList{QStringLiteral("Data"), QStringLiteral("Twin")}));
            // Deleting and adding under the same name must give the new sheet a part of its own.
            // Removing or overwriting the old part would take away the content of "Data".
            QVERIFY(document.deleteSheet(QStringLiteral("Twin")));
            QVERIFY(document.addSheet(QStringLiteral("Twin")));
            QVERIFY(document.write(1, 1, QStringLiteral("new")));
            QVERIFY2(document.saveAs(path), qPrintable(document.errorString()));
        }
        QXlsx::Document reread(path);
        QVERIFY2(reread.isLoadPackage(), qPrintable(reread.errorString()));
        QCOMPARE(reread.sheetNames(), (QStringList{QStringLiteral("Data"), QStringLiteral("Twin")}));
        QVERIFY(reread.selectSheet(QStringLiteral("Data")));
        // The 1 from the original part, not the "new" written to the other sheet.
        QCOMPARE(reread.read(1, 1), QVariant(1.0));
        QVERIFY(reread.selectSheet(QStringLiteral("Twin")));
        QCOMPARE(reread.read(1, 1), QVariant(QStringLiteral("new")));
    }

    void newSheetIdsAtTheTopOfTheRange_data()
    {
        QTest::addColumn<QString>("sheetId");
        QTest::addColumn<QStringList>("expected");
        // One above the highest id while that fits; past the top of the unsigned 32-bit range, the
        // lowest free ids. The highest signed id once overflowed the counter.
        QTest::newRow("highest signed id")
            << QStringLiteral("2147483647")
            << QStringList{QStringLiteral("2147483647"), QStringLiteral("2147483648"), QStringLiteral("2147483649")};
        // 4294967295 is 2^32 - 1, so one more does not fit and the search for free ids starts at
        // 1.
        QTest::newRow("highest unsigned id")
            << QStringLiteral("4294967295")
            << QStringList{QStringLiteral("4294967295"), QStringLiteral("1"), QStringLiteral("2")};
        // An id that is not a number is kept as it is and does not count as taken, so the new
        // sheets get 1 and 2.
        QTest::newRow("no number") << QStringLiteral("x")
                                   << QStringList{QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("2")};
    }
    // Gives the existing sheet the id under test, adds two sheets, and reads the ids from the
    // saved XML, since Document is used here for names and not for ids.
    void newSheetIdsAtTheTopOfTheRange()
    {
        QFETCH(QString, sheetId);
        QFETCH(QStringList, expected);
        const QString path = Path(QStringLiteral("sheet-ids.xlsx"));
        QString workbook = s_workbook;
        workbook.replace(QStringLiteral("sheetId=\"1\""), QStringLiteral("sheetId=\"%1\"").arg(sheetId));
        QVERIFY(MakeZip(
            path, Replaced(MinimalParts(QString::fromUtf8(s_oneCell)), QStringLiteral("xl/workbook.xml"), workbook)));
        {
            QXlsx::Document document(path);
            QVERIFY2(document.isLoadPackage(), qPrintable(document.errorString()));
            QVERIFY(document.addSheet(QStringLiteral("One")));
            // Added before anything is saved, so its id must also take account of the one just
            // given to "One".
            QVERIFY(document.addSheet(QStringLiteral("Two")));
            QVERIFY(document.write(1, 1, QStringLiteral("x")));
            QVERIFY2(document.saveAs(path), qPrintable(document.errorString()));
        }
        QXlsx::Document reread(path);
        QVERIFY(reread.isLoadPackage());
        QCOMPARE(reread.sheetNames(),
                 (QStringList{QStringLiteral("Data"), QStringLiteral("One"), QStringLiteral("Two")}));
        const QByteArray book = RunPythonBook(path);
        QStringList ids;
        // Captures whatever stands between the quotes, so that the id "x" is found like the
        // numeric ones.
        const QRegularExpression idPattern(QStringLiteral("sheetId=\"([^\"]*)\""));
        // Matches come in text order, which is the order of the sheet elements, so the list can be
        // compared position by position.
        for (auto it = idPattern.globalMatch(QString::fromUtf8(book)); it.hasNext();)
            ids.append(it.next().captured(1));
        QCOMPARE(ids, expected);
    }

    void unusualPackageLayout()
    {
        // Part names in another letter case, the workbook in its own folder, an absolute sheet target and no
        // style sheet: the edit follows the package's own names and adds what is missing.
        const QString path = Path(QStringLiteral("layout.xlsx"));
        QString types = s_types;
        // The content types have to name the moved parts as well, with their full path from the
        // package root and a leading slash.
        types.replace(QStringLiteral("/xl/workbook.xml"), QStringLiteral("/book/main.xml"))
            .replace(QStringLiteral("/xl/worksheets/sheet1.xml"), QStringLiteral("/book/sheets/first.xml"));
        QString rootRels = s_rootRels;
        rootRels.replace(QStringLiteral("xl/workbook.xml"), QStringLiteral("book/main.xml"));
        QString rels = s_workbookRels;
        rels.replace(QStringLiteral("worksheets/sheet1.xml"), QStringLiteral("/book/sheets/first.xml"));
        const QString sheet = s_sheetHead + QString::fromUtf8(s_oneCell) + s_sheetTail;
        // The shared strings target was left relative, so it now resolves to
        // book/sharedStrings.xml beside the moved workbook.
        QVERIFY(MakeZip(path, {{QStringLiteral("[content_types].xml"), types},
                               {QStringLiteral("_rels/.rels"), rootRels},
                               {QStringLiteral("book/main.xml"), s_workbook},
                               {QStringLiteral("book/_rels/main.xml.rels"), rels},
                               {QStringLiteral("book/sharedStrings.xml"), s_sharedStrings},
                               {QStringLiteral("book/sheets/first.xml"), sheet}}));
        {
            QXlsx::Document document(path);
            QVERIFY2(document.isLoadPackage(), qPrintable(document.errorString()));
            QVERIFY(document.selectSheet(QStringLiteral("Data")));
            QCOMPARE(document.read(1, 1), QVariant(1.0));
            QVERIFY(document.addSheet(QStringLiteral("Added")));
            QXlsx::Format bold;
            bold.setFontBold(true);
            // A bold cell needs a style, which the package has no part for yet. Saving must create
            // the part, declare its content type and relate it to the workbook.
            QVERIFY(document.write(1, 1, QStringLiteral("head"), bold));
            QVERIFY(document.saveAs(path));
        }
        QXlsx::Document document(path);
        QVERIFY2(document.isLoadPackage(), qPrintable(document.errorString()));
        QCOMPARE(document.sheetNames(), (QStringList{QStringLiteral("Data"), QStringLiteral("Added")}));
        QVERIFY(document.selectSheet(QStringLiteral("Added")));
        QCOMPARE(document.read(1, 1), QVariant(QStringLiteral("head")));

        bool ok = false;
        const QJsonObject package = RunPythonJson(QString::fromUtf8(s_describeLayout), {path}, &ok).toObject();
        QVERIFY(ok);
        // Compares the order too: the original entries come first under their own spelling,
        // followed by the added ones. These are placed relative to the workbook's folder, and
        // sheet1.xml is free there because the existing sheet lies in book/sheets.
        QCOMPARE(package[QStringLiteral("names")].toArray(),
                 (QJsonArray{QStringLiteral("[content_types].xml"), QStringLiteral("_rels/.rels"),
                             QStringLiteral("book/main.xml"), QStringLiteral("book/_rels/main.xml.rels"),
                             QStringLiteral("book/sharedStrings.xml"), QStringLiteral("book/sheets/first.xml"),
                             QStringLiteral("book/styles.xml"), QStringLiteral("book/worksheets/sheet1.xml")}));
        // The untouched sheet keeps its text character for character.
        QCOMPARE(package[QStringLiteral("first")].toString(), sheet);
        QVERIFY(package[QStringLiteral("types")].toString().contains(QStringLiteral("/book/worksheets/sheet1.xml")));
        QVERIFY(package[QStringLiteral("types")].toString().contains(QStringLiteral("/book/styles.xml")));
        // Exactly one: the relationship was added, and not added twice.
        QCOMPARE(package[QStringLiteral("styleRelationships")].toInt(), 1);
    }

    // Saves repeatedly into a folder of its own, so that a leftover file there can only come from
    // saving.
    void saveIsAtomic()
    {
        const QString folder = Path(QStringLiteral("atomic"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/book.xlsx");
        QXlsx::Document document;
        QVERIFY(document.addSheet(QStringLiteral("S")));
        QVERIFY(document.write(1, 1, 1));
        QVERIFY(document.saveAs(path));
        // The second save meets an existing file, which it has to replace. The same Document can
        // be saved more than once.
        QVERIFY(document.saveAs(path));
        // Nothing but the workbook is left in the folder: the temporary file was renamed over it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xlsx")});
        // A missing target folder is not created; the save fails and sets the error text.
        QVERIFY(!document.saveAs(folder + QStringLiteral("/missing/book.xlsx")));
        QVERIFY(!document.errorString().isEmpty());
        // A folder in the way is not replaced.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/taken.xlsx")));
        QVERIFY(!document.saveAs(folder + QStringLiteral("/taken.xlsx")));
        QVERIFY(QFileInfo(folder + QStringLiteral("/taken.xlsx")).isDir());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file included below is
// required because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
