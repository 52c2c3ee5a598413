/*
 * Checks the Excel import and export of Utils with workbooks written and read back through the
 * Python helpers of TestSupport, so that the exported files are judged by openpyxl and not only by
 * the import. The cases share one temporary directory, where each works on file names of its own,
 * and one MessageCatcher, which is set up before the first case and emptied before each. A case
 * can therefore compare the complete list of warnings, and not just look for one. Cases of a
 * refused export also compare the file byte for byte with what it held before.
 */
#include "core/excel/ExcelUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/PythonWorkbooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Orvo;
using namespace TestSupport;

namespace {

// The text of a warning as Utils::LogWarning puts it on the Qt message stream.
QString Warning(const QStringList &parts)
{
    // The quotation marks are part of the text, as QDebug puts them around a QString. The parts
    // {"No data to export", "a.xlsx"} give "[WRN] No data to export - a.xlsx", with the marks
    // included.
    return QStringLiteral("\"[WRN] ") + parts.join(QStringLiteral(" - ")) + QLatin1Char('"');
}

// Has a Python script describe the workbook: the sheet names in order and, for each sheet, rows,
// bold flags and column widths. A failed run gives an empty object; QJsonArray::at then yields an
// undefined value, so a comparison fails without a crash.
QJsonObject Describe(const QString &path)
{
    bool ok = false;
    const QJsonValue value = RunPythonJson(QString::fromUtf8(DescribeWorkbookScript()), {path}, &ok);
    return ok ? value.toObject() : QJsonObject();
}

// Gives one digest for each sheet, under the sheet's name, so that two states of a workbook can be
// compared sheet by sheet.
QJsonObject SheetDigests(const QString &path)
{
    bool ok = false;
    const QJsonValue value = RunPythonJson(QString::fromUtf8(SheetDigestsScript()), {path}, &ok);
    return ok ? value.toObject() : QJsonObject();
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds the sheet by its exact name, wherever it stands in the workbook. An unknown name gives an
// empty array, which differs from any expected rows that hold a header.
QJsonArray SheetRows(const QJsonObject &workbook, const QString &name)
{
    for (const QJsonValue &sheet : workbook[QStringLiteral("sheets")].toArray()) {
        if (sheet[QStringLiteral("name")].toString() == name)
            return sheet[QStringLiteral("rows")].toArray();
    }
    return {};
}

} // namespace

// The files written by one case stay until the object goes, so a new case needs a file name that
// no other case relies on.
class TestExcelUtils : public QObject
{
    Q_OBJECT

private:
    // Deletes the directory with all its files when the test object is destroyed.
    QTemporaryDir m_dir;
    // Optional, so that catching begins only once the preconditions in initTestCase hold and ends
    // at a chosen moment, not with the object's lifetime.
    std::optional<MessageCatcher> m_catcher;
    // Only builds the full path; it creates neither the file nor a folder named in it.
    QString Path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to hold before anything else, since all paths are built on this directory.
        QVERIFY(m_dir.isValid());
        REQUIRE_OPENPYXL();
        // Warnings are caught for the checks; other messages still reach the test log.
        m_catcher.emplace(MessageCatcher::PassOn::AllButWarnings);
    }
    // Works also when initTestCase ended before the catcher was made, as resetting an empty
    // optional does nothing.
    void cleanupTestCase() { m_catcher.reset(); }
    // Runs before each test function and each data row. It relies on the catcher from
    // initTestCase; when that fails, Qt Test runs no test function and does not get here.
    void init() { m_catcher->Clear(); }

    // The rows are given as lists of cells, the first one being the header, and a null JSON value
    // stands for an empty cell. Each expected map is one record, keyed by header text.
    void importSheet_data()
    {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<QList<QVariantMap>>("expected");

        const QString a = QStringLiteral("name"), b = QStringLiteral("frequency");
        // A header without records is a valid sheet: the result is empty and no warning is logged.
        QTest::newRow("header only") << QJsonArray{QJsonArray{a, b}} << QList<QVariantMap>{};
        // The last row does have a value, but in the third column, which has no header. It does
        // not count, so the row is empty like the one before it.
        QTest::newRow("records all empty")
            << QJsonArray{QJsonArray{a, b}, QJsonArray{QJsonValue(), QJsonValue()},
                          QJsonArray{QJsonValue(), QJsonValue(), QStringLiteral("under no header")}}
            << QList<QVariantMap>{};
        // One value is enough to keep a row. The empty cell still appears in the record, as an
        // invalid QVariant under its header.
        QTest::newRow("one value in a row") << QJsonArray{QJsonArray{a, b}, QJsonArray{QJsonValue(), 614.125}}
                                            << QList<QVariantMap>{{{a, QVariant()}, {b, 614.125}}};
        // A number as header becomes text, so 5 is found under the key "5". The bool below it
        // stays a bool.
        QTest::newRow("numeric header") << QJsonArray{QJsonArray{a, 5}, QJsonArray{QStringLiteral("x"), true}}
                                        << QList<QVariantMap>{{{a, QStringLiteral("x")}, {QStringLiteral("5"), true}}};
        QTest::newRow("empty rows skipped")
            << QJsonArray{QJsonArray{a}, QJsonArray{QStringLiteral("one")}, QJsonArray{QJsonValue()},
                          QJsonArray{QStringLiteral("Bühne 舞台")}}
            << QList<QVariantMap>{{{a, QStringLiteral("one")}}, {{a, QStringLiteral("Bühne 舞台")}}};
        // The 2 stands under an empty header cell and is dropped, but the columns after the gap
        // are still read. Whole numbers arrive as double, hence 1.0 and 3.0.
        QTest::newRow("headless column skipped") << QJsonArray{QJsonArray{a, QJsonValue(), b}, QJsonArray{1, 2, 3}}
                                                 << QList<QVariantMap>{{{a, 1.0}, {b, 3.0}}};
        // A record can hold a name only once, so of two equal headers the column further right
        // overwrites the other.
        QTest::newRow("later header of one name wins")
            << QJsonArray{QJsonArray{a, a}, QJsonArray{QStringLiteral("first"), QStringLiteral("second")}}
            << QList<QVariantMap>{{{a, QStringLiteral("second")}}};
    }

    void importSheet()
    {
        QFETCH(QJsonArray, rows);
        QFETCH(QList<QVariantMap>, expected);
        const QString path = Path(QStringLiteral("import.xlsx"));
        // The wanted sheet is the second one, so an import that simply took the first would be
        // noticed.
        QVERIFY(WriteWorkbook(path, QJsonArray{QJsonArray{QStringLiteral("other"), QJsonArray{QJsonArray{1}}},
                                               QJsonArray{QStringLiteral("channelInventory"), rows}}));
        const QList<QVariantMap> records = Utils::ImportExcelFileSheet(path, QStringLiteral("channelInventory"));
        QCOMPARE(records, expected);
        // QVariant treats an int 1 and a double 1.0 as equal, so the comparison above would let a
        // wrong number type pass; the types are compared here one by one. Both lists have the same
        // size by now, so the index is valid in both.
        for (int i = 0; i < records.size(); ++i) {
            for (auto it = records.at(i).cbegin(); it != records.at(i).cend(); ++it)
                QCOMPARE(it.value().typeId(), expected.at(i).value(it.key()).typeId());
        }
        QCOMPARE(m_catcher->Warnings(), QStringList{});
    }

    // A small file with one value in the last cell of the sheet: the import's cost follows the cells
    // the file holds, not the used range (over 17 billion cells here), and the far cells are read.
    void farCellWorkbook()
    {
        const QString path = Path(QStringLiteral("far.xlsx"));
        // XFD is column 16384 and 1048576 the last row, which makes 16384 x 1048576 = 17179869184
        // cells in the used range, although only six are filled. C1048575 stands under no header,
        // so its row must not become a record.
        const char *script = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "channelInventory"
ws["A1"] = "name"
ws["XFD1"] = "far"
ws["A2"] = "one"
ws["XFD1048576"] = "last"
ws["C1048575"] = "under no header"
wb.save(sys.argv[1])
)PY";
        QByteArray output;
        QString failure;
        QVERIFY2(RunPython(QString::fromUtf8(script), {path}, &output, &failure), qPrintable(failure));
        // Makes sure that the file holds just the few cells and no filled-up range; otherwise the
        // case would not show what it is meant to show.
        QVERIFY(QFileInfo(path).size() < 16 * 1024);

        const QList<QVariantMap> records = Utils::ImportExcelFileSheet(path, QStringLiteral("channelInventory"));
        const QString name = QStringLiteral("name"), far = QStringLiteral("far");
        // Of more than a million rows two become records, one from row 2 and one from the last
        // row. Each has both keys, with an invalid value where the cell is empty.
        QCOMPARE(records, (QList<QVariantMap>{{{name, QStringLiteral("one")}, {far, QVariant()}},
                                              {{name, QVariant()}, {far, QStringLiteral("last")}}}));
        QCOMPARE(m_catcher->Warnings(), QStringList{});
    }

    void importFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("warning");

        QTest::newRow("missing file") << "missing.xlsx"
                                      << "channelInventory"
                                      << "File not exist";
        // A file that exists but cannot be read as a workbook gives the same warning as one that
        // is not there.
        QTest::newRow("not a workbook") << "text.xlsx"
                                        << "channelInventory"
                                        << "File not exist";
        // The import compares sheet names with regard to case, so a name that differs in one
        // letter's case is an unknown sheet.
        QTest::newRow("sheet name in another case") << "book.xlsx"
                                                    << "channelinventory"
                                                    << "Excel file sheet not exist";
        QTest::newRow("unknown sheet") << "book.xlsx"
                                       << "frequencyInventory"
                                       << "Excel file sheet not exist";
        // B1 and the second row hold data, but A1 is empty, and that alone makes the import refuse
        // the sheet.
        QTest::newRow("empty A1") << "book.xlsx"
                                  << "noA1"
                                  << "Invalid ExcelFile Sheet Format - No data in cell A1";
        // A sheet without any cell has no A1 either, so it ends in the same message and not in a
        // silent empty result.
        QTest::newRow("empty sheet") << "book.xlsx"
                                     << "empty"
                                     << "Invalid ExcelFile Sheet Format - No data in cell A1";
    }

    void importFailures()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QString, warning);
        // Written anew for each data row, also for the two rows that do not open it, so no row
        // depends on another having run.
        QVERIFY(WriteWorkbook(
            Path(QStringLiteral("book.xlsx")),
            QJsonArray{QJsonArray{QStringLiteral("channelInventory"),
                                  QJsonArray{QJsonArray{QStringLiteral("name")}, QJsonArray{1}}},
                       QJsonArray{QStringLiteral("noA1"), QJsonArray{QJsonArray{QJsonValue(), 1}, QJsonArray{2, 3}}},
                       QJsonArray{QStringLiteral("empty"), QJsonArray{}}}));
        // Plain text under an .xlsx name: the content decides whether it is a workbook, not the
        // suffix.
        QFile text(Path(QStringLiteral("text.xlsx")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("name\nMic 1\n");
        text.close();
        // Drops whatever the preparation may have logged, so that the list below holds the
        // import's warnings alone.
        m_catcher->Clear();
        // Each failure returns an empty list, which a header-only sheet does as well. Only the one
        // warning checked next tells the two apart.
        QCOMPARE(Utils::ImportExcelFileSheet(Path(file), sheet), QList<QVariantMap>{});
        QCOMPARE(m_catcher->Warnings(), QStringList{Warning({warning})});
    }

    void sheetNamesAndWholeWorkbook()
    {
        const QString path = Path(QStringLiteral("whole.xlsx"));
        QVERIFY(WriteWorkbook(
            path,
            QJsonArray{
                QJsonArray{QStringLiteral("Zeta"), QJsonArray{QJsonArray{QStringLiteral("k")}, QJsonArray{1}}},
                QJsonArray{QStringLiteral("Äpfel"), QJsonArray{QJsonArray{QStringLiteral("k")}}},
                QJsonArray{QStringLiteral("alpha"), QJsonArray{QJsonArray{QStringLiteral("v")}, QJsonArray{true}}}}));
        // The names come in the order of the workbook, not sorted: "Zeta" stays in front of
        // "alpha".
        QCOMPARE(Utils::GetExcelFileSheetsNames(path),
                 (QStringList{QStringLiteral("Zeta"), QStringLiteral("Äpfel"), QStringLiteral("alpha")}));
        const QMap<QString, QList<QVariantMap>> all = Utils::ImportExcelFile(path);
        // Needed for the header-only sheet: value() gives an empty list for a missing key too, so
        // only the count of three shows that "Äpfel" has an entry.
        QCOMPARE(all.keys().size(), 3);
        QCOMPARE(all.value(QStringLiteral("Zeta")), (QList<QVariantMap>{{{QStringLiteral("k"), 1.0}}}));
        QCOMPARE(all.value(QStringLiteral("Äpfel")), QList<QVariantMap>{});
        QCOMPARE(all.value(QStringLiteral("alpha")), (QList<QVariantMap>{{{QStringLiteral("v"), true}}}));
        QCOMPARE(m_catcher->Warnings(), QStringList{});

        const QString missing = Path(QStringLiteral("nothing.xlsx"));
        QCOMPARE(Utils::GetExcelFileSheetsNames(missing), QStringList{});
        QCOMPARE(Utils::ImportExcelFile(missing), (QMap<QString, QList<QVariantMap>>{}));
        // Two warnings, one from each of the two calls above; both return an empty result.
        QCOMPARE(m_catcher->Warnings(), (QStringList{Warning({QStringLiteral("File not exist")}),
                                                     Warning({QStringLiteral("File not exist")})}));
    }

    void exportNewWorkbook()
    {
        const QString path = Path(QStringLiteral("export-new.xlsx"));
        // This list alone decides which columns are written and in what order. The records are
        // maps and have no column order of their own.
        const QStringList columns = {QStringLiteral("name"), QStringLiteral("frequency"),
                                     QStringLiteral("settingsLock"), QStringLiteral("scenes")};
        // The records do not match the columns on purpose: "notAColumn" must be dropped, no record
        // has "scenes", and the second one lacks "frequency" too. Missing values become empty
        // cells.
        const QList<QVariantMap> records = {
            {{QStringLiteral("name"), QStringLiteral("Gesang – Bühne links")},
             {QStringLiteral("frequency"), 614125u},
             {QStringLiteral("settingsLock"), true},
             {QStringLiteral("notAColumn"), QStringLiteral("dropped")}},
            {{QStringLiteral("name"), QStringLiteral("舞台")}, {QStringLiteral("settingsLock"), false}},
        };
        QVERIFY(Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), columns, records));
        QCOMPARE(m_catcher->Warnings(), QStringList{});

        const QJsonObject workbook = Describe(path);
        // A new workbook holds the exported sheet and nothing else, in particular no default sheet
        // with a name of its own.
        QCOMPARE(workbook[QStringLiteral("names")].toArray(), QJsonArray{QStringLiteral("channelInventory")});
        const QJsonObject sheet = workbook[QStringLiteral("sheets")].toArray().at(0).toObject();
        QCOMPARE(sheet[QStringLiteral("rows")].toArray(),
                 (QJsonArray{QJsonArray{QStringLiteral("name"), QStringLiteral("frequency"),
                                        QStringLiteral("settingsLock"), QStringLiteral("scenes")},
                             QJsonArray{QStringLiteral("Gesang – Bühne links"), 614125, true, QJsonValue()},
                             QJsonArray{QStringLiteral("舞台"), QJsonValue(), false, QJsonValue()}}));
        // Only the header row is bold, in all four columns, the one without any values included.
        QCOMPARE(sheet[QStringLiteral("headerBold")].toArray(), (QJsonArray{true, true, true, true}));
        QCOMPARE(sheet[QStringLiteral("secondRowBold")].toArray(), (QJsonArray{false, false, false, false}));
        QCOMPARE(sheet[QStringLiteral("widths")].toArray(), (QJsonArray{20, 20, 20, 20}));

        // Read back, every record holds every column.
        const QList<QVariantMap> imported = Utils::ImportExcelFileSheet(path, QStringLiteral("channelInventory"));
        QCOMPARE(imported.size(), 2);
        QCOMPARE(imported.at(0), (QVariantMap{{QStringLiteral("name"), QStringLiteral("Gesang – Bühne links")},
                                              {QStringLiteral("frequency"), 614125.0},
                                              {QStringLiteral("settingsLock"), true},
                                              {QStringLiteral("scenes"), QVariant()}}));
        // An empty cell comes back as an invalid value, while false in the next check stays a real
        // false. The two must not be mixed up.
        QCOMPARE(imported.at(1).value(QStringLiteral("frequency")), QVariant());
        QCOMPARE(imported.at(1).value(QStringLiteral("settingsLock")), QVariant(false));
    }

    // Without records the export still succeeds and writes the header, and the import takes such a
    // sheet as valid but empty.
    void exportHeaderOnly()
    {
        const QString path = Path(QStringLiteral("export-header.xlsx"));
        QVERIFY(
            Utils::ExportExcelFileSheet(path, QStringLiteral("frequencyInventory"), {QStringLiteral("frequency")}, {}));
        const QJsonObject sheet = Describe(path)[QStringLiteral("sheets")].toArray().at(0).toObject();
        QCOMPARE(sheet[QStringLiteral("rows")].toArray(), QJsonArray{QJsonArray{QStringLiteral("frequency")}});
        QCOMPARE(sheet[QStringLiteral("headerBold")].toArray(), QJsonArray{true});
        QCOMPARE(Utils::ImportExcelFileSheet(path, QStringLiteral("frequencyInventory")), QList<QVariantMap>{});
    }

    void reexportReplacesSheet()
    {
        const QString path = Path(QStringLiteral("reexport.xlsx"));
        // The user's own sheet called "SheetToDelete" must survive the replacement of another sheet.
        QVERIFY(WriteWorkbook(
            path,
            QJsonArray{QJsonArray{QStringLiteral("Notes"), QJsonArray{QJsonArray{QStringLiteral("mine"), 1}}},
                       QJsonArray{QStringLiteral("channelInventory"),
                                  QJsonArray{QJsonArray{QStringLiteral("old")}, QJsonArray{1}}},
                       QJsonArray{QStringLiteral("SheetToDelete"), QJsonArray{QJsonArray{QStringLiteral("keep me")}}},
                       QJsonArray{QStringLiteral("Zuletzt"), QJsonArray{QJsonArray{QStringLiteral("z")}}}}));
        // Taken before the first export, as the reference for the sheets that must not change.
        const QJsonObject before = SheetDigests(path);

        // The first round replaces a sheet that came from elsewhere, the second one that the
        // export wrote itself. The rows must then show "round 2" alone, with nothing left of "old"
        // or "round 1".
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), {QStringLiteral("name")},
                                                {{{QStringLiteral("name"), QStringLiteral("round %1").arg(round)}}}));
        }
        QCOMPARE(m_catcher->Warnings(), QStringList{});
        const QJsonObject workbook = Describe(path);
        // The replaced sheet moves from second place to the end; the others keep their order among
        // themselves.
        QCOMPARE(workbook[QStringLiteral("names")].toArray(),
                 (QJsonArray{QStringLiteral("Notes"), QStringLiteral("SheetToDelete"), QStringLiteral("Zuletzt"),
                             QStringLiteral("channelInventory")}));
        QCOMPARE(SheetRows(workbook, QStringLiteral("channelInventory")),
                 (QJsonArray{QJsonArray{QStringLiteral("name")}, QJsonArray{QStringLiteral("round 2")}}));
        QCOMPARE(SheetRows(workbook, QStringLiteral("SheetToDelete")),
                 QJsonArray{QJsonArray{QStringLiteral("keep me")}});

        // The digests catch changes in the other sheets that names and rows alone might not show.
        const QJsonObject after = SheetDigests(path);
        for (const QString &kept :
             {QStringLiteral("Notes"), QStringLiteral("SheetToDelete"), QStringLiteral("Zuletzt")})
            QVERIFY2(after.value(kept) == before.value(kept), qPrintable(kept));
        QCOMPARE(Utils::GetExcelFileSheetsNames(path).last(), QStringLiteral("channelInventory"));
    }

    void exportWithoutColumns()
    {
        const QString existing = Path(QStringLiteral("untouched.xlsx"));
        QVERIFY(Utils::ExportExcelFileSheet(existing, QStringLiteral("a"), {QStringLiteral("x")}, {}));
        const QByteArray bytes = FileBytes(existing);
        m_catcher->Clear();
        // There is a record, but without columns nothing of it can be written. The export refuses
        // before it touches the file, so the old sheet stays.
        QVERIFY(!Utils::ExportExcelFileSheet(existing, QStringLiteral("a"), {}, {{{QStringLiteral("x"), 1}}}));
        QCOMPARE(m_catcher->Warnings(), QStringList{Warning({QStringLiteral("No data to export"), existing})});
        QCOMPARE(FileBytes(existing), bytes);

        const QString missing = Path(QStringLiteral("never.xlsx"));
        m_catcher->Clear();
        // The same refusal for a path without a file: no empty workbook may be left behind.
        QVERIFY(!Utils::ExportExcelFileSheet(missing, QStringLiteral("a"), {}, {}));
        QCOMPARE(m_catcher->Warnings(), QStringList{Warning({QStringLiteral("No data to export"), missing})});
        QVERIFY(!QFile::exists(missing));
    }

    void failedExportLeavesFile()
    {
        const QString path = Path(QStringLiteral("keep.xlsx"));
        QVERIFY(Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), {QStringLiteral("name")},
                                            {{{QStringLiteral("name"), QStringLiteral("kept")}}}));
        // Kept as the reference: after the failed export the file must match it byte for byte, not
        // merely hold the same cells.
        const QByteArray bytes = FileBytes(path);
        m_catcher->Clear();
        // A list has no cell form: the write fails and nothing is saved.
        QVERIFY(!Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), {QStringLiteral("name")},
                                             {{{QStringLiteral("name"), QVariantList{1, 2}}}}));
        QCOMPARE(m_catcher->Warnings(), QStringList{Warning({QStringLiteral("Eporting excel file is failed"), path})});
        QCOMPARE(FileBytes(path), bytes);
        // Looks for any file whose name starts with "keep", hidden ones too, so a temporary file
        // left beside the workbook would be found.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("keep*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("keep.xlsx")});
    }

    // Every step of the export is checked, not only the cell writes: here the column widths, for more
    // columns than a sheet has. The export ends there, with its message, and the file stays as it was.
    void failedStepEndsTheExport()
    {
        const QString path = Path(QStringLiteral("steps.xlsx"));
        QVERIFY(Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), {QStringLiteral("name")},
                                            {{{QStringLiteral("name"), QStringLiteral("kept")}}}));
        const QByteArray bytes = FileBytes(path);
        QStringList columns;
        // A sheet ends at column 16384 (XFD), so 16385 names are just one too many.
        for (int column = 1; column <= 16385; ++column)
            columns.append(QStringLiteral("c%1").arg(column));
        m_catcher->Clear();
        // A catcher for this call alone, which passes nothing on. Besides the warning it has to
        // hold the debug message that names the step.
        MessageCatcher details(MessageCatcher::PassOn::Nothing);
        QVERIFY(!Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), columns, {}));
        QCOMPARE(details.Warnings(), QStringList{Warning({QStringLiteral("Eporting excel file is failed"), path})});
        // The warning is the same for any failed step; only this debug message shows that the
        // column widths ended the export and not a cell write.
        QVERIFY(details.Contains({QStringLiteral("[DBG] Excel export step failed - column widths"),
                                  QStringLiteral("column outside the sheet")}));
        QCOMPARE(FileBytes(path), bytes);
    }

    void unreadableFileNotReplaced()
    {
        // A file that is there but no workbook is not overwritten by a new one-sheet workbook.
        const QString path = Path(QStringLiteral("precious.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a zip at all, but the user's data");
        file.close();
        const QByteArray bytes = FileBytes(path);
        // The export has to open an existing file to keep its other sheets. If it cannot, it must
        // stop here and not start from an empty workbook.
        QVERIFY(!Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), {QStringLiteral("name")}, {}));
        // This case is reported as a failed save, not as a failed export, which is the message for
        // errors while the sheet is being built.
        QCOMPARE(m_catcher->Warnings(), QStringList{Warning({QStringLiteral("Saving exported file is failed"), path})});
        QCOMPARE(FileBytes(path), bytes);
    }

    void saveFailureReported()
    {
        // The folder does not exist, and the export does not create it, so the new workbook cannot
        // be saved.
        const QString path = Path(QStringLiteral("no-such-folder/out.xlsx"));
        QVERIFY(!Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), {QStringLiteral("name")}, {}));
        QCOMPARE(m_catcher->Warnings(), QStringList{Warning({QStringLiteral("Saving exported file is failed"), path})});
    }

    void sheetNameDifferingInCase()
    {
        // The workbook format takes sheet names regardless of case: a second sheet "CHANNELINVENTORY" next to
        // "channelInventory" would make the file unreadable to spreadsheet programs, so the export refuses.
        const QString path = Path(QStringLiteral("case.xlsx"));
        QVERIFY(Utils::ExportExcelFileSheet(path, QStringLiteral("channelInventory"), {QStringLiteral("name")}, {}));
        const QByteArray bytes = FileBytes(path);
        m_catcher->Clear();
        // The name differs only in case, so the export neither replaces the existing sheet nor
        // adds a second one. It fails with a warning and leaves the bytes as they were.
        QVERIFY(!Utils::ExportExcelFileSheet(path, QStringLiteral("CHANNELINVENTORY"), {QStringLiteral("name")}, {}));
        QCOMPARE(m_catcher->Warnings(), QStringList{Warning({QStringLiteral("Eporting excel file is failed"), path})});
        QCOMPARE(FileBytes(path), bytes);
    }
};

// Runs the cases under a QCoreApplication; nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestExcelUtils)
#include "tst_excel_utils.moc"
