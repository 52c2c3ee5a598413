#pragma once

// Runs Debian's python3 with openpyxl as an independent reader and writer of workbooks: the tests make
// their fixture files with it and check with it what the project wrote.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace TestSupport {

inline const QString &Python()
{
    static const QString path = QStringLiteral("/usr/bin/python3");
    return path;
}

// Runs the script with the arguments (sys.argv[1:]); false with the error output on failure.
inline bool RunPython(const QString &script, const QStringList &arguments, QByteArray *output, QString *failure)
{
    QProcess process;
    QStringList all{QStringLiteral("-c"), script};
    all += arguments;
    process.start(Python(), all);
    if (!process.waitForFinished(60000)) {
        *failure = QStringLiteral("python did not finish: ") + process.errorString();
        process.kill();
        process.waitForFinished();
        return false;
    }
    *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *failure = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

// The script's standard output parsed as JSON (the script prints json.dumps(...)).
inline QJsonValue RunPythonJson(const QString &script, const QStringList &arguments, bool *ok)
{
    QByteArray output;
    QString failure;
    *ok = RunPython(script, arguments, &output, &failure);
    if (!*ok) {
        qWarning().noquote() << "python failed:" << failure;
        return QJsonValue();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("{\"v\":") + output + "}", &error);
    *ok = error.error == QJsonParseError::NoError;
    if (!*ok)
        qWarning().noquote() << "python printed no JSON:" << output;
    return document[QStringLiteral("v")];
}

// Writes a workbook with openpyxl: sheets is a JSON list of [sheet name, rows], each row a list of
// cell values (null leaves the cell empty). False, with python's error output logged, on failure.
inline bool WriteWorkbook(const QString &path, const QJsonArray &sheets)
{
    static const char *const s_writeSheets = R"PY(
import json, sys, openpyxl
wb = openpyxl.Workbook()
wb.remove(wb.active)
for name, rows in json.loads(sys.argv[2]):
    ws = wb.create_sheet(name)
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row, start=1):
            if value is not None:
                ws.cell(row=r, column=c, value=value)
wb.save(sys.argv[1])
)PY";
    QByteArray output;
    QString failure;
    if (RunPython(QString::fromUtf8(s_writeSheets),
                  {path, QString::fromUtf8(QJsonDocument(sheets).toJson(QJsonDocument::Compact))}, &output, &failure))
        return true;
    qWarning().noquote() << failure;
    return false;
}

// Fails the calling test clearly when openpyxl is missing (scripts/setup installs python3-openpyxl).
#define REQUIRE_OPENPYXL()                                                                                             \
    do {                                                                                                               \
        QByteArray output_;                                                                                            \
        QString failure_;                                                                                              \
        if (!TestSupport::RunPython(QStringLiteral("import openpyxl"), {}, &output_, &failure_))                       \
            QFAIL(qPrintable(QStringLiteral("/usr/bin/python3 cannot import openpyxl (install python3-openpyxl, "      \
                                            "see scripts/setup): ")                                                    \
                             + failure_));                                                                             \
    } while (false)

// Prints {sheet name: [[cell values row by row]]} of a workbook, in sheet order as a list of pairs,
// with the bold flag of A1 and the width of column A for each sheet.
inline const char *DescribeWorkbookScript()
{
    return R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = [[c.value for c in row] for row in ws.iter_rows()]
    a1 = ws.cell(row=1, column=1)
    widths = [ws.column_dimensions[openpyxl.utils.get_column_letter(i)].width for i in range(1, ws.max_column + 1)]
    bold = [bool(ws.cell(row=1, column=i).font.b) for i in range(1, ws.max_column + 1)]
    out.append({"name": ws.title, "rows": rows, "headerBold": bold, "widths": widths,
                "secondRowBold": [bool(ws.cell(row=2, column=i).font.b) for i in range(1, ws.max_column + 1)]})
print(json.dumps({"sheets": out, "names": wb.sheetnames}))
)PY";
}

// Prints {part name: sha256 of its uncompressed bytes} and checks the zip's integrity.
inline const char *PartDigestsScript()
{
    return R"PY(
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad is not None:
        raise SystemExit("corrupt entry " + bad)
    print(json.dumps({n: hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist()}))
)PY";
}

// Prints {sheet name: sha256 of its worksheet part}, the parts found through the workbook's relationships.
inline const char *SheetDigestsScript()
{
    return R"PY(
import hashlib, json, posixpath, sys, zipfile
import xml.etree.ElementTree as ET
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
with zipfile.ZipFile(sys.argv[1]) as z:
    targets = {r.get("Id"): r.get("Target") for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))}
    out = {}
    for sheet in ET.fromstring(z.read("xl/workbook.xml")).iter(MAIN + "sheet"):
        target = targets[sheet.get(REL + "id")]
        part = target[1:] if target.startswith("/") else posixpath.normpath("xl/" + target)
        out[sheet.get("name")] = hashlib.sha256(z.read(part)).hexdigest()
    print(json.dumps(out))
)PY";
}

} // namespace TestSupport
