/*
 * Reads a spreadsheet package, lets sheets be added, renamed, deleted and filled, and writes the
 * result as a new package. The parts read from the file stay unchanged in memory; the sheet list
 * records what was done in the session, and saving combines the two into a fresh list of parts.
 * Cells of a file's sheet are parsed when first asked for and cannot be written, so writing needs
 * a sheet added before. Calls on cells work on the current sheet, and failures are kept as text
 * for errorString().
 */
#include "lib/xlsx/Document.h"

#include "lib/xlsx/SheetXml.h"
#include "lib/xlsx/XmlNode.h"
#include "lib/xlsx/ZipPackage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace QXlsx {

using Detail::PackagePart;
using Detail::SheetContent;
using Detail::XmlDocument;
using Detail::XmlNode;

namespace {

const QString s_contentTypesPart = QStringLiteral("[Content_Types].xml");
const QString s_packageRelsPart = QStringLiteral("_rels/.rels");
const QString s_relationshipNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString s_packageRelationshipNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString s_contentTypesNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString s_mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString s_worksheetContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString s_stylesContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
const QString s_workbookContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
const QString s_relationshipsContentType = QStringLiteral("application/vnd.openxmlformats-package.relationships+xml");

// This limit and the next are compared with QString::size(), so they count UTF-16 units: a
// character outside the basic plane counts as two.
constexpr int s_maximumSheetNameLength = 31;
constexpr int s_maximumTextLength = 32767;
constexpr double s_maximumColumnWidth = 255.0;

// The element order of a style sheet; missing lists are inserted where they belong.
const QStringList s_styleSheetOrder = {
    QStringLiteral("numFmts"),      QStringLiteral("fonts"),   QStringLiteral("fills"),      QStringLiteral("borders"),
    QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"), QStringLiteral("cellStyles"), QStringLiteral("dxfs"),
    QStringLiteral("tableStyles"),  QStringLiteral("colors"),  QStringLiteral("extLst")};

// The folder keeps its trailing slash: "xl/workbook.xml" gives "xl/". Without a slash
// lastIndexOf() returns -1 and the result is empty, which stands for the package root.
QString FolderOf(const QString &part)
{
    return part.left(part.lastIndexOf(QLatin1Char('/')) + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root gets its "_rels/"
// folder at the root.
QString RelationshipsPartOf(const QString &part)
{
    const int slash = static_cast<int>(part.lastIndexOf(QLatin1Char('/')));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// The part a relationship target names, resolved against the folder of the part that holds the
// relationship; a null string for a target that leaves the package or is not a plain path.
QString ResolveTarget(const QString &sourcePart, const QString &target)
{
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    const int fragment = static_cast<int>(path.indexOf(QLatin1Char('#')));
    if (fragment >= 0)
        path.truncate(fragment);
    if (path.isEmpty() || path.contains(QLatin1Char('\\')) || path.contains(QLatin1String("://")))
        return QString();
    // A leading slash means the target counts from the package root, otherwise from the folder of
    // the source part.
    if (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    else
        path = FolderOf(sourcePart) + path;
    QStringList segments;
    // From "xl/worksheets/sheet1.xml" the target "../styles.xml" becomes
    // "xl/worksheets/../styles.xml" and ends as "xl/styles.xml". A ".." with no segment left to
    // remove would climb out of the package, so the target is refused.
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (segments.isEmpty())
                return QString();
            segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    const QString resolved = segments.join(QLatin1Char('/'));
    return Detail::ZipPackage::IsAcceptablePartName(resolved) ? resolved : QString();
}

// The reverse of ResolveTarget for targets that are written. From "xl/workbook.xml" the part
// "xl/worksheets/sheet1.xml" becomes "worksheets/sheet1.xml"; a part outside that folder gets the
// absolute form with a leading slash.
QString RelativeTarget(const QString &sourcePart, const QString &targetPart)
{
    const QString folder = FolderOf(sourcePart);
    if (!folder.isEmpty() && targetPart.startsWith(folder))
        return targetPart.mid(folder.size());
    return folder.isEmpty() ? targetPart : QLatin1Char('/') + targetPart;
}

// Judges the name by itself; whether another sheet already has it is checked by the callers
// through IndexOf.
bool IsAcceptableSheetName(const QString &name)
{
    if (name.isEmpty() || name.size() > s_maximumSheetNameLength)
        return false;
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    for (const QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// The sibling only lends its namespace for the new name, so elements added to a file that writes
// its names with a prefix match their surroundings. The node is returned on its own and the caller
// places it.
XmlNode MakeElement(const XmlNode &sibling, const QString &localName,
                    const QList<QPair<QString, QString>> &attributes = {})
{
    XmlNode node = XmlNode::Element(sibling.SameNamespaceName(localName));
    node.attributes = attributes;
    return node;
}

// One entry of a relationships part. The target is the text as written in the file and must go
// through ResolveTarget before it can name a part; an external target names nothing inside the
// package.
struct Relationship
{
    QString id;
    QString type;
    QString target;
    bool external = false;
};

QList<Relationship> ReadRelationships(const XmlDocument &document)
{
    QList<Relationship> result;
    for (const XmlNode *node : document.root.Children(QStringLiteral("Relationship"))) {
        result.append(
            {node->Attribute(QStringLiteral("Id")), node->Attribute(QStringLiteral("Type")),
             node->Attribute(QStringLiteral("Target")),
             node->Attribute(QStringLiteral("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive)
                 == 0});
    }
    return result;
}

// Looks at the last segment of the type alone, because the namespace before it differs between the
// variants of the format. The slash keeps a type that merely ends in the same letters from
// matching.
bool HasTypeSuffix(const QString &type, const char *suffix)
{
    return type.endsWith(QLatin1Char('/') + QLatin1String(suffix));
}

// Declares the workbook part alone; Build adds an override for each new sheet and for a new style
// sheet.
QByteArray BlankContentTypes()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<Types xmlns=\"%1\"><Default Extension=\"rels\" ContentType=\"%2\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"%3\"/></Types>")
        .arg(s_contentTypesNamespace, s_relationshipsContentType, s_workbookContentType)
        .toUtf8();
}

// Load finds the workbook through this officeDocument relationship, so its target must match the
// part name used in LoadBlank.
QByteArray BlankPackageRelationships()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<Relationships xmlns=\"%1\"><Relationship Id=\"rId1\" Type=\"%2/officeDocument\" "
                          "Target=\"xl/workbook.xml\"/></Relationships>")
        .arg(s_packageRelationshipNamespace, s_relationshipNamespace)
        .toUtf8();
}

// The empty sheets element has to be there: Load and Build both fail on a workbook without one.
QByteArray BlankWorkbook()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/></bookViews>"
                          "<sheets/></workbook>")
        .arg(s_mainNamespace, s_relationshipNamespace)
        .toUtf8();
}

QByteArray BlankWorkbookRelationships()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<Relationships xmlns=\"%1\"/>")
        .arg(s_packageRelationshipNamespace)
        .toUtf8();
}

// The caller passes the workbook's own main namespace, so the new part is of the same variant of
// the format. The first entry of cellXfs is the plain style, number 0, which cells without bold
// text refer to. The first two fills are the ones the format reserves, none and gray125.
QByteArray BlankStyles(const QString &mainNamespace)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<styleSheet xmlns=\"%1\">"
               "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
               "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
               "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
               "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
               "</styleSheet>")
        .arg(mainNamespace)
        .toUtf8();
}

// A list of the style sheet (fonts, fills, ...) holding at least one entry, created where missing.
XmlNode *EnsureStyleList(XmlNode &root, const QString &listName, const QString &entryName, const XmlNode &defaultEntry)
{
    XmlNode *list = root.Child(listName);
    if (!list)
        list = root.InsertInOrder(MakeElement(root, listName), s_styleSheetOrder);
    // A list that exists but is empty gets the default entry too, since style entries refer to
    // index 0 of each list.
    if (list->CountChildren(entryName) == 0) {
        list->Append(defaultEntry);
        list->SetAttribute(QStringLiteral("count"), QString::number(list->CountChildren(entryName)));
    }
    return list;
}

// Index of the entry with that content in the list, appended (and the count updated) when absent.
int FindOrAppend(XmlNode &list, const QString &entryName, const XmlNode &entry, bool *changed)
{
    // The pointers in entries may go stale once the list grows, so after the append only their
    // number is used. With three entries the new one has index 3 and the count becomes 4.
    const auto entries = list.Children(entryName);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->SameContent(entry))
            return static_cast<int>(i);
    }
    list.Append(entry);
    list.SetAttribute(QStringLiteral("count"), QString::number(entries.size() + 1));
    *changed = true;
    return static_cast<int>(entries.size());
}

// The cell style of bold text in the workbook's default font, added to the style sheet unless it is
// there already (a workbook exported to again gains no further styles). -1 when the part is not a
// style sheet.
int EnsureBoldStyle(XmlDocument &styles, bool *changed)
{
    XmlNode &root = styles.root;
    // Tested before anything is changed, so a part of another kind is left as it was.
    if (root.LocalName() != QLatin1String("styleSheet"))
        return -1;
    // Used only where the style sheet has no font at all; otherwise the file's first font is the
    // default one.
    const auto defaultFont = [&] {
        XmlNode font = MakeElement(root, QStringLiteral("font"));
        font.Append(MakeElement(root, QStringLiteral("sz"), {{QStringLiteral("val"), QStringLiteral("11")}}));
        font.Append(MakeElement(root, QStringLiteral("name"), {{QStringLiteral("val"), QStringLiteral("Calibri")}}));
        return font;
    }();
    XmlNode fill = MakeElement(root, QStringLiteral("fill"));
    fill.Append(
        MakeElement(root, QStringLiteral("patternFill"), {{QStringLiteral("patternType"), QStringLiteral("none")}}));
    const XmlNode border = MakeElement(root, QStringLiteral("border"));
    const XmlNode plainXf = MakeElement(root, QStringLiteral("xf"),
                                        {{QStringLiteral("numFmtId"), QStringLiteral("0")},
                                         {QStringLiteral("fontId"), QStringLiteral("0")},
                                         {QStringLiteral("fillId"), QStringLiteral("0")},
                                         {QStringLiteral("borderId"), QStringLiteral("0")}});
    // EnsureStyleList does not report whether it added anything, so the serialized text before and
    // after decides. FindOrAppend further down can only turn the flag on.
    const QByteArray before = styles.Serialize();
    // Each list is completed before the next is looked up: inserting into the root moves its children.
    EnsureStyleList(root, QStringLiteral("fonts"), QStringLiteral("font"), defaultFont);
    EnsureStyleList(root, QStringLiteral("fills"), QStringLiteral("fill"), fill);
    EnsureStyleList(root, QStringLiteral("borders"), QStringLiteral("border"), border);
    EnsureStyleList(root, QStringLiteral("cellXfs"), QStringLiteral("xf"), plainXf);
    *changed = styles.Serialize() != before;

    // Looked up after the last insertion into the root, so the pointer stays good. EnsureStyleList
    // has made sure that there is a first font to copy.
    XmlNode *fonts = root.Child(QStringLiteral("fonts"));
    XmlNode boldFont = *fonts->Children(QStringLiteral("font")).front();
    // An existing b element may also switch bold off by its value, so it is removed before a plain
    // one goes in front. The rest of the font, such as its size and name, is kept.
    boldFont.RemoveChildren(QStringLiteral("b"));
    boldFont.children.insert(boldFont.children.begin(), MakeElement(boldFont, QStringLiteral("b")));
    const int fontId = FindOrAppend(*fonts, QStringLiteral("font"), boldFont, changed);

    // An xfId must point at an entry of cellStyleXfs, so it is written only where that list has
    // one.
    const XmlNode *cellStyleXfs = root.Child(QStringLiteral("cellStyleXfs"));
    QList<QPair<QString, QString>> attributes = {{QStringLiteral("numFmtId"), QStringLiteral("0")},
                                                 {QStringLiteral("fontId"), QString::number(fontId)},
                                                 {QStringLiteral("fillId"), QStringLiteral("0")},
                                                 {QStringLiteral("borderId"), QStringLiteral("0")}};
    if (cellStyleXfs && cellStyleXfs->CountChildren(QStringLiteral("xf")) > 0)
        attributes.append({QStringLiteral("xfId"), QStringLiteral("0")});
    attributes.append({QStringLiteral("applyFont"), QStringLiteral("1")});
    XmlNode *cellXfs = root.Child(QStringLiteral("cellXfs"));
    // The index in cellXfs is the style number that cells carry, which is why it is what the
    // caller gets.
    return FindOrAppend(*cellXfs, QStringLiteral("xf"), MakeElement(*cellXfs, QStringLiteral("xf"), attributes),
                        changed);
}

// A value as the sheet stores it: QString, double, bool or invalid; false when it has no such form.
bool NormalisedValue(const QVariant &value, QVariant *result)
{
    // Decides what write() can store. The stored kinds are fewer than the accepted ones, so a
    // value may be read back with another type: an int 5 comes back as the double 5.0.
    switch (value.typeId()) {
    case QMetaType::UnknownType: *result = QVariant(); return true;
    case QMetaType::Bool: *result = value.toBool(); return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const double number = value.toDouble();
        // Infinity and NaN have no form in a cell; write() reports them as a failure.
        if (!std::isfinite(number))
            return false;
        *result = number;
        return true;
    }
    // Dates and times are stored as ISO text, so they come back from the sheet as strings.
    case QMetaType::QDateTime: *result = value.toDateTime().toString(Qt::ISODateWithMs); return true;
    case QMetaType::QDate: *result = value.toDate().toString(Qt::ISODate); return true;
    case QMetaType::QTime: *result = value.toTime().toString(Qt::ISODateWithMs); return true;
    default: {
        // QVariant::convert changes the variant in place, hence the copy. Types without a
        // conversion to text are refused.
        QVariant text = value;
        if (!text.convert(QMetaType::fromType<QString>()))
            return false;
        *result = text;
        return true;
    }
    }
}

} // namespace

// A sheet from the file or from this session. A new sheet has no element, part name or
// relationship id here: Build chooses them at each save and does not store them.
struct SheetEntry
{
    QString name;
    XmlNode element;        // the sheet's entry in the workbook part, for a sheet read from the file
    int originalIndex = -1; // its position in the file, -1 for a sheet added in this session
    // Spelled as in the package, so it is empty only for a new sheet; Load refuses a file whose
    // sheet has no part.
    QString partName;
    QString relationshipId;
    // False for other kinds of sheet, such as chart sheets. They keep their place in the list and
    // their part, but read as having no cells.
    bool worksheet = true;
    bool read = false; // the cells of a sheet from the file have been read
    // Held by pointer, so a copy of an entry shares its cells, and moving an entry within the list
    // leaves the cells where they are.
    std::shared_ptr<SheetContent> content = std::make_shared<SheetContent>();

    bool IsNew() const { return originalIndex < 0; }
};

// The state behind a document. After loading, the parts and the three parsed documents stay as
// read; edits live in sheets, deleted and structureChanged. Build turns both into output without
// changing either, so a document can be saved repeatedly and edited in between.
struct Document::Private
{
    QString filePath;
    bool loaded = false;
    // Mutable because saving is const and can fail. A later success does not clear it, so it holds
    // the last failure and means something only after a call that failed.
    mutable QString error;

    QList<PackagePart> parts;
    QHash<QString, int> partIndex; // lower-case part name -> index in parts
    QString contentTypesPart;
    QString workbookPart;
    QString workbookRelationshipsPart;
    // Empty when the workbook names no style sheet or the named part is absent; Build then makes a
    // new one if bold text needs it.
    QString stylesPart;
    QString sharedStringsPart;
    QString relationshipNamespace = s_relationshipNamespace;
    QString mainNamespace = s_mainNamespace;
    XmlDocument contentTypes;
    XmlDocument workbook;
    XmlDocument workbookRelationships;

    // Set at the first attempt, whether or not it succeeds, so the strings are parsed at most
    // once.
    bool sharedStringsRead = false;
    QStringList sharedStrings;

    std::vector<SheetEntry> sheets;
    // Kept because Build needs their part names and relationship ids to remove them, and their
    // sheet ids so as not to give them out again.
    std::vector<SheetEntry> deleted; // sheets of the file deleted in this session
    // Index into sheets, or -1 while there is no sheet. Every change of the list has to keep it in
    // step.
    int current = -1;
    // Set when a sheet is added, renamed or deleted. It makes Build write the workbook part anew
    // even if no new sheet is left.
    bool structureChanged = false;

    // The pointer leads into parts and lasts only while that list is unchanged; null when there is
    // no such part. Letter case is ignored, as part names in a package are.
    const QByteArray *Part(const QString &name) const
    {
        const auto it = partIndex.constFind(name.toLower());
        return it == partIndex.constEnd() ? nullptr : &parts.at(it.value()).data;
    }
    // Gives the spelling used in the package, or an empty string when the part is absent, so it
    // serves as a test for existence too.
    QString ActualPartName(const QString &name) const
    {
        const auto it = partIndex.constFind(name.toLower());
        return it == partIndex.constEnd() ? QString() : parts.at(it.value()).name;
    }

    bool Load(const QList<PackagePart> &packageParts, QString *why);
    void LoadBlank();
    int IndexOf(const QString &name, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) const;
    SheetContent *Content(int index);
    SheetContent *WritableContent();
    // Records the reason and returns false, so that a caller can return the result directly.
    bool Fail(const QString &why) const
    {
        error = why;
        return false;
    }
    bool Build(QList<PackagePart> *result) const;
};

// Follows the chain of the format: content types, package relationships, workbook, workbook
// relationships, sheets. Each step needs the one before it. A failure returns with the members
// partly filled, and the constructor then calls LoadBlank to put them in order.
bool Document::Private::Load(const QList<PackagePart> &packageParts, QString *why)
{
    parts = packageParts;
    partIndex.clear();
    for (int i = 0; i < parts.size(); ++i)
        partIndex.insert(parts.at(i).name.toLower(), i);

    contentTypesPart = ActualPartName(s_contentTypesPart);
    const QByteArray *types = Part(s_contentTypesPart);
    // The order of the tests matters: the root is looked at only after the part was found and
    // parsed.
    if (!types || !contentTypes.Parse(*types, why) || contentTypes.root.LocalName() != QLatin1String("Types")) {
        *why = QStringLiteral("no readable content types: ") + *why;
        return false;
    }
    XmlDocument packageRelationships;
    const QByteArray *rootRels = Part(s_packageRelsPart);
    if (!rootRels || !packageRelationships.Parse(*rootRels, why)) {
        *why = QStringLiteral("no readable package relationships: ") + *why;
        return false;
    }
    for (const Relationship &relationship : ReadRelationships(packageRelationships)) {
        if (!relationship.external && HasTypeSuffix(relationship.type, "officeDocument")) {
            workbookPart = ActualPartName(ResolveTarget(QString(), relationship.target));
            // The relationship types and the r: attributes share one namespace per variant of the format.
            relationshipNamespace = relationship.type.left(relationship.type.lastIndexOf(QLatin1Char('/')));
            break;
        }
    }
    // Also catches a relationship whose workbook is absent from the package, since ActualPartName
    // gives an empty name then. The lookup of the workbook's data below relies on this.
    if (workbookPart.isEmpty()) {
        *why = QStringLiteral("no workbook part");
        return false;
    }
    if (!workbook.Parse(*Part(workbookPart), why) || workbook.root.LocalName() != QLatin1String("workbook")) {
        *why = QStringLiteral("unreadable workbook part: ") + *why;
        return false;
    }
    mainNamespace = workbook.RootNamespace();
    if (mainNamespace.isEmpty())
        mainNamespace = s_mainNamespace;
    workbookRelationshipsPart = RelationshipsPartOf(workbookPart);
    const QByteArray *wbRels = Part(workbookRelationshipsPart);
    if (!wbRels || !workbookRelationships.Parse(*wbRels, why)) {
        *why = QStringLiteral("no readable workbook relationships: ") + *why;
        return false;
    }
    // From here on the package's own spelling is needed, because Build replaces parts by exact
    // name.
    workbookRelationshipsPart = ActualPartName(workbookRelationshipsPart);

    QHash<QString, Relationship> relationships;
    for (const Relationship &relationship : ReadRelationships(workbookRelationships)) {
        // External relationships are recorded as well, so that a sheet pointing at one is
        // recognised and refused below.
        relationships.insert(relationship.id, relationship);
        if (relationship.external)
            continue;
        if (HasTypeSuffix(relationship.type, "styles"))
            stylesPart = ActualPartName(ResolveTarget(workbookPart, relationship.target));
        else if (HasTypeSuffix(relationship.type, "sharedStrings"))
            sharedStringsPart = ActualPartName(ResolveTarget(workbookPart, relationship.target));
    }

    sheets.clear();
    const XmlNode *sheetList = workbook.root.Child(QStringLiteral("sheets"));
    if (!sheetList) {
        *why = QStringLiteral("workbook without a sheet list");
        return false;
    }
    for (const XmlNode *node : sheetList->Children(QStringLiteral("sheet"))) {
        SheetEntry entry;
        entry.name = node->Attribute(QStringLiteral("name"));
        // The whole element is copied so that its other attributes, such as the sheet's id,
        // survive a save; Build sets only the name again.
        entry.element = *node;
        // Equals the position in the file, as every sheet element before this one was either added
        // or ended the load. Build uses it to move references to sheet positions.
        entry.originalIndex = static_cast<int>(sheets.size());
        entry.relationshipId = node->PrefixedAttribute(QStringLiteral("id"));
        const auto relationship = relationships.constFind(entry.relationshipId);
        // Names must differ by more than letter case. The sheets read so far are searched, so the
        // second of two equal names is the one reported.
        if (entry.name.isEmpty() || IndexOf(entry.name, Qt::CaseInsensitive) >= 0) {
            *why = QStringLiteral("sheet without a name or with a name taken: ") + entry.name;
            return false;
        }
        if (relationship == relationships.constEnd() || relationship->external) {
            *why = QStringLiteral("sheet without a part: ") + entry.name;
            return false;
        }
        entry.partName = ActualPartName(ResolveTarget(workbookPart, relationship->target));
        if (entry.partName.isEmpty()) {
            *why = QStringLiteral("sheet part missing or outside the package: ") + entry.name;
            return false;
        }
        // Decided by the relationship, not by the part's content; Content parses worksheets only.
        entry.worksheet = HasTypeSuffix(relationship->type, "worksheet");
        sheets.push_back(std::move(entry));
    }
    current = sheets.empty() ? -1 : 0;
    return true;
}

// Sets up an empty workbook by running built-in parts through Load, so a new document and a read
// one go through the same code. It has no sheet, hence no current one, and addSheet must come
// before the first write.
void Document::Private::LoadBlank()
{
    const QList<PackagePart> blank = {{s_contentTypesPart, BlankContentTypes()},
                                      {s_packageRelsPart, BlankPackageRelationships()},
                                      {QStringLiteral("xl/workbook.xml"), BlankWorkbook()},
                                      {QStringLiteral("xl/_rels/workbook.xml.rels"), BlankWorkbookRelationships()}};
    QString ignored;
    // Load sets these names only where it finds a matching relationship, so what a failed load
    // left behind has to be cleared first.
    workbookPart.clear();
    stylesPart.clear();
    sharedStringsPart.clear();
    relationshipNamespace = s_relationshipNamespace;
    Load(blank, &ignored);
    // A blank workbook has no shared strings part, so there is nothing left to read.
    sharedStringsRead = true;
    sharedStrings.clear();
    deleted.clear();
    structureChanged = false;
}

// Selecting, renaming and deleting look a name up exactly as written; checks for a taken name
// ignore letter case, because two names that differ only in case may not stand side by side.
int Document::Private::IndexOf(const QString &name, Qt::CaseSensitivity sensitivity) const
{
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].name.compare(name, sensitivity) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Gives the cells of a sheet and parses them at the first request. Const methods of the document
// can call it, since their constness does not extend to what d points to. Null for an index
// outside the list, which covers a document without sheets.
SheetContent *Document::Private::Content(int index)
{
    if (index < 0 || index >= static_cast<int>(sheets.size()))
        return nullptr;
    SheetEntry &entry = sheets[static_cast<size_t>(index)];
    if (!entry.IsNew() && !entry.read) {
        // Marked before parsing, so a sheet that cannot be read is not tried again at each cell
        // access.
        entry.read = true;
        if (entry.worksheet) {
            // Shared strings must be there before the worksheet is parsed, as its text cells refer
            // to them by index. They are read here, not in Load, so a document whose cells nobody
            // asks for never parses them.
            if (!sharedStringsRead) {
                sharedStringsRead = true;
                QString why;
                const QByteArray *data = sharedStringsPart.isEmpty() ? nullptr : Part(sharedStringsPart);
                if (data && !Detail::ReadSharedStrings(*data, &sharedStrings, &why))
                    error = QStringLiteral("unreadable shared strings: ") + why; // their cells read as empty
            }
            QString why;
            const QByteArray *data = Part(entry.partName);
            if (data && !Detail::ReadWorksheet(*data, sharedStrings, entry.content.get(), &why))
                error = QStringLiteral("unreadable sheet %1: %2").arg(entry.name, why); // it reads as empty
        }
    }
    return entry.content.get();
}

// Every method that changes cells, row formats or column widths goes through here, which keeps the
// sheets of the file read-only. Null comes with the reason already recorded.
SheetContent *Document::Private::WritableContent()
{
    if (current < 0) {
        Fail(QStringLiteral("no current sheet"));
        return nullptr;
    }
    if (!sheets[static_cast<size_t>(current)].IsNew()) {
        // Sheets of the file are kept as they were; only sheets added in this session are written.
        Fail(QStringLiteral("sheet read from the file: it is kept as it is"));
        return nullptr;
    }
    return sheets[static_cast<size_t>(current)].content.get();
}

// Assembles the parts to save from copies of the loaded state. Deleted sheets go first, then the
// bold style is settled because new worksheets need its number, then new sheets are written, and
// last the shared parts are replaced. Since result is filled only at the end, a failure leaves it
// alone.
bool Document::Private::Build(QList<PackagePart> *result) const
{
    QList<PackagePart> output = parts;
    QSet<QString> takenNames; // every part name of the file, so that no new part reuses one
    for (const PackagePart &part : parts)
        takenNames.insert(part.name.toLower());
    QSet<QString> removed;

    XmlDocument types = contentTypes;
    XmlDocument book = workbook;
    XmlDocument bookRelationships = workbookRelationships;
    // Only a part whose flag is set is serialized again; the others go out byte for byte as they
    // were read.
    bool typesChanged = false, bookChanged = structureChanged, relationshipsChanged = false;

    // Content types name parts with a leading slash, hence the one added for the comparison.
    const auto removeOverride = [&](const QString &part) {
        auto &children = types.root.children;
        const auto before = children.size();
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [&](const XmlNode &node) {
                                          return node.IsElement() && node.LocalName() == QLatin1String("Override")
                                                 && node.Attribute(QStringLiteral("PartName"))
                                                            .compare(QLatin1Char('/') + part, Qt::CaseInsensitive)
                                                        == 0;
                                      }),
                       children.end());
        typesChanged = typesChanged || children.size() != before;
    };
    const auto addOverride = [&](const QString &part, const QString &contentType) {
        // An older override for the same name goes first, so that a part never has two content
        // types.
        removeOverride(part);
        types.root.Append(MakeElement(
            types.root, QStringLiteral("Override"),
            {{QStringLiteral("PartName"), QLatin1Char('/') + part}, {QStringLiteral("ContentType"), contentType}}));
        typesChanged = true;
    };
    const auto removeRelationship = [&](const std::function<bool(const XmlNode &)> &match) {
        auto &children = bookRelationships.root.children;
        const auto before = children.size();
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [&](const XmlNode &node) { return node.IsElement() && match(node); }),
                       children.end());
        relationshipsChanged = relationshipsChanged || children.size() != before;
    };
    // Holds the ids of the file, including those removed above all else in this save, so a removed
    // id is not given to a new part.
    QSet<QString> relationshipIds;
    for (const Relationship &relationship : ReadRelationships(workbookRelationships))
        relationshipIds.insert(relationship.id);
    // Takes the lowest free id. With rId1 and rId3 in the file, the first new part gets rId2 and
    // the next one rId4. The id is returned for the sheet element that refers to it.
    const auto addRelationship = [&](const char *typeSuffix, const QString &part) {
        QString id;
        for (int n = 1; id.isEmpty() || relationshipIds.contains(id); ++n)
            id = QStringLiteral("rId") + QString::number(n);
        relationshipIds.insert(id);
        bookRelationships.root.Append(
            MakeElement(bookRelationships.root, QStringLiteral("Relationship"),
                        {{QStringLiteral("Id"), id},
                         {QStringLiteral("Type"), relationshipNamespace + QLatin1Char('/') + QLatin1String(typeSuffix)},
                         {QStringLiteral("Target"), RelativeTarget(workbookPart, part)}}));
        relationshipsChanged = true;
        return id;
    };
    // The stem holds a %1 for the number. With the workbook in "xl/" and sheet1 taken, the result
    // is "xl/worksheets/sheet2.xml". A name is passed over as well when a relationships part for
    // it exists, since that would otherwise attach itself to the new part.
    const auto freePartName = [&](const QString &stem) {
        QString name;
        for (int n = 1; name.isEmpty() || takenNames.contains(name.toLower())
                        || takenNames.contains(RelationshipsPartOf(name).toLower());
             ++n)
            name = FolderOf(workbookPart) + stem.arg(n);
        takenNames.insert(name.toLower());
        return name;
    };

    // Sheets deleted from the file take their part and its relationships with them, unless a sheet
    // that stays shares them (a hand-made file may point two sheets at one part).
    const auto stillUsed = [&](const SheetEntry &gone) {
        return std::any_of(sheets.cbegin(), sheets.cend(), [&](const SheetEntry &kept) {
            return !kept.IsNew()
                   && (kept.relationshipId == gone.relationshipId
                       || kept.partName.compare(gone.partName, Qt::CaseInsensitive) == 0);
        });
    };
    for (const SheetEntry &entry : deleted) {
        if (stillUsed(entry))
            continue;
        // Names are only noted here, in lower case, and filtered out in the last loop. A worksheet
        // need not have a relationships part; a name that matches nothing has no effect.
        removed.insert(entry.partName.toLower());
        removed.insert(RelationshipsPartOf(entry.partName).toLower());
        removeOverride(entry.partName);
        const QString id = entry.relationshipId;
        removeRelationship([&](const XmlNode &node) { return node.Attribute(QStringLiteral("Id")) == id; });
    }
    // The calculation chain may name cells of a deleted sheet; the application rebuilds it when absent.
    if (!deleted.empty()) {
        // Reads the loaded relationships, not the copy being edited, so removing entries inside
        // the loop does not disturb it.
        for (const Relationship &relationship : ReadRelationships(workbookRelationships)) {
            if (relationship.external || !HasTypeSuffix(relationship.type, "calcChain"))
                continue;
            const QString part = ResolveTarget(workbookPart, relationship.target);
            if (!part.isEmpty()) {
                removed.insert(part.toLower());
                removeOverride(part);
            }
            const QString id = relationship.id;
            removeRelationship([&](const XmlNode &node) { return node.Attribute(QStringLiteral("Id")) == id; });
        }
    }

    // The style of bold cells, when a new sheet has any.
    bool needBold = false;
    for (const SheetEntry &entry : sheets) {
        if (!entry.IsNew())
            continue;
        // A bold row format counts even if the row has no cells. Sheets of the file are skipped
        // above, as their parts are not written again.
        for (const auto &format : entry.content->rowFormats)
            needBold = needBold || format.second.fontBold();
        for (const auto &row : entry.content->rows) {
            for (const auto &cell : row.second)
                needBold = needBold || cell.second.format().fontBold();
        }
    }
    int boldStyle = 0;
    if (needBold) {
        XmlDocument styles;
        QString why;
        QString part = stylesPart;
        if (part.isEmpty()) {
            part = FolderOf(workbookPart) + QStringLiteral("styles.xml");
            // The package may hold a styles.xml that no relationship names; the new part must not
            // take its place, so it gets a numbered name instead.
            if (takenNames.contains(part.toLower()))
                part = freePartName(QStringLiteral("styles%1.xml"));
            takenNames.insert(part.toLower());
            styles.Parse(BlankStyles(mainNamespace), &why);
            // A styles relationship whose part is missing gives way to the new one.
            removeRelationship(
                [](const XmlNode &node) { return HasTypeSuffix(node.Attribute(QStringLiteral("Type")), "styles"); });
            addRelationship("styles", part);
            addOverride(part, s_stylesContentType);
        } else if (!styles.Parse(*Part(part), &why)) {
            // Replacing styles that cannot be read would break the sheets that refer to them by
            // number, so the save fails instead.
            return Fail(QStringLiteral("unreadable styles: ") + why);
        }
        bool changed = stylesPart.isEmpty();
        boldStyle = EnsureBoldStyle(styles, &changed);
        if (boldStyle < 0)
            return Fail(QStringLiteral("styles part is not a style sheet"));
        if (changed) {
            const QByteArray data = styles.Serialize();
            bool replaced = false;
            // A style sheet from the file is replaced in its place in the list; a new one is not
            // found and is appended.
            for (PackagePart &existing : output) {
                if (existing.name == part) {
                    existing.data = data;
                    replaced = true;
                }
            }
            if (!replaced)
                output.append({part, data});
        }
    }
    // Turns a format into a style number for the worksheet writer. Bold is the one property told
    // apart; anything else becomes style 0, the workbook's default.
    const auto styleOf = [boldStyle](const Format &format) { return format.fontBold() ? boldStyle : 0; };

    // New sheets get a part, a relationship and an id that no sheet of the file had: one above the
    // highest, or, when a file already uses the highest id there is (ids are unsigned 32-bit
    // numbers), the lowest free one.
    std::set<quint32> takenSheetIds;
    // Deleted sheets count too, so a new sheet never takes over the id of one that was in the
    // file. Ids that are not numbers are passed over.
    const auto considerId = [&](const SheetEntry &entry) {
        bool ok = false;
        const quint32 id = entry.element.Attribute(QStringLiteral("sheetId")).toUInt(&ok);
        if (!entry.IsNew() && ok)
            takenSheetIds.insert(id);
    };
    std::for_each(sheets.cbegin(), sheets.cend(), considerId);
    std::for_each(deleted.cbegin(), deleted.cend(), considerId);
    const auto freeSheetId = [&takenSheetIds]() {
        // The set is sorted, so its last element is the highest id. From 1, 2 and 7 the next is 8.
        // If 1 and 4294967295 are taken, adding one would wrap to 0, so the search starts at 1 and
        // ends at 2. Each id is recorded at once for the next new sheet.
        quint32 id = takenSheetIds.empty() || *takenSheetIds.rbegin() == std::numeric_limits<quint32>::max()
                         ? 1
                         : *takenSheetIds.rbegin() + 1;
        while (takenSheetIds.count(id) != 0)
            ++id;
        takenSheetIds.insert(id);
        return id;
    };
    XmlNode *sheetList = book.root.Child(QStringLiteral("sheets"));
    if (!sheetList)
        return Fail(QStringLiteral("workbook without a sheet list"));
    // The file may bind this namespace to a prefix other than r, so the returned prefix is used
    // for the id attribute. The copy is written only if the workbook changed, so the declaration
    // does not touch an unchanged one.
    const QString relationshipPrefix = book.DeclareNamespace(relationshipNamespace, QStringLiteral("r"));
    std::vector<XmlNode> sheetElements;
    for (const SheetEntry &entry : sheets) {
        if (!entry.IsNew()) {
            // The element from the file keeps its id and relationship; setting the name is what
            // carries out a rename.
            XmlNode element = entry.element;
            element.SetAttribute(QStringLiteral("name"), entry.name);
            sheetElements.push_back(std::move(element));
            continue;
        }
        // A new sheet needs four things that agree: a part, a content type for it, a relationship
        // to it, and a sheet element that carries the relationship's id.
        const QString part = freePartName(QStringLiteral("worksheets/sheet%1.xml"));
        output.append({part, Detail::WriteWorksheet(*entry.content, mainNamespace, styleOf)});
        addOverride(part, s_worksheetContentType);
        const QString id = addRelationship("worksheet", part);
        sheetElements.push_back(MakeElement(*sheetList, QStringLiteral("sheet"),
                                            {{QStringLiteral("name"), entry.name},
                                             {QStringLiteral("sheetId"), QString::number(freeSheetId())},
                                             {relationshipPrefix + QStringLiteral(":id"), id}}));
        bookChanged = true;
    }

    if (bookChanged) {
        sheetList->children = std::move(sheetElements);
        // Sheet positions elsewhere in the workbook follow the sheets to their new places.
        std::map<int, int> newIndex;
        // Maps old positions to new ones. If the second of three sheets was deleted, the map holds
        // 0 to 0 and 2 to 1, and position 1 is absent.
        for (size_t i = 0; i < sheets.size(); ++i) {
            if (!sheets[i].IsNew())
                newIndex[sheets[i].originalIndex] = static_cast<int>(i);
        }
        if (XmlNode *names = book.root.Child(QStringLiteral("definedNames"))) {
            auto &children = names->children;
            children.erase(
                std::remove_if(children.begin(), children.end(),
                               [&](XmlNode &node) {
                                   // A name without localSheetId belongs to the whole workbook and
                                   // is kept as it is.
                                   if (!node.IsElement() || !node.HasAttribute(QStringLiteral("localSheetId")))
                                       return false;
                                   const auto it =
                                       newIndex.find(node.Attribute(QStringLiteral("localSheetId")).toInt());
                                   if (it == newIndex.end())
                                       return true; // a name local to a deleted sheet
                                   node.SetAttribute(QStringLiteral("localSheetId"), QString::number(it->second));
                                   return false;
                               }),
                children.end());
            // No empty list is left behind when the last name is gone.
            if (names->CountChildren(QStringLiteral("definedName")) == 0)
                book.root.RemoveChildren(QStringLiteral("definedNames"));
        }
        if (XmlNode *views = book.root.Child(QStringLiteral("bookViews"))) {
            for (XmlNode *view : views->Children(QStringLiteral("workbookView"))) {
                for (const QString &attribute : {QStringLiteral("activeTab"), QStringLiteral("firstSheet")}) {
                    // An absent attribute means the first sheet and may stay absent, since new
                    // sheets are added at the end.
                    if (!view->HasAttribute(attribute))
                        continue;
                    const auto it = newIndex.find(view->Attribute(attribute).toInt());
                    // A view that pointed at a deleted sheet falls back to the first one, so that
                    // the position stays inside the list.
                    view->SetAttribute(attribute, QString::number(it == newIndex.end() ? 0 : it->second));
                }
            }
        }
    }

    // Compares names exactly, which works because Load stores them in the package's spelling.
    const auto replace = [&](const QString &name, const QByteArray &data) {
        for (PackagePart &part : output) {
            if (part.name == name)
                part.data = data;
        }
    };
    if (bookChanged)
        replace(workbookPart, book.Serialize());
    if (relationshipsChanged)
        replace(workbookRelationshipsPart, bookRelationships.Serialize());
    if (typesChanged)
        replace(contentTypesPart, types.Serialize());

    // The content types come first, as readers of the format expect.
    result->clear();
    // Except for the content types, the parts keep their order, with new ones behind those of the
    // file.
    for (const PackagePart &part : output) {
        if (part.name == contentTypesPart)
            result->prepend(part);
        else if (!removed.contains(part.name.toLower()))
            result->append(part);
    }
    return true;
}

// Starts without a file path, so save() fails on such a document and saveAs() is the way to store
// it.
Document::Document() : d(std::make_unique<Private>())
{
    d->LoadBlank();
}

Document::Document(const QString &filePath) : d(std::make_unique<Private>())
{
    d->filePath = filePath;
    QList<PackagePart> parts;
    QString why;
    if (Detail::ZipPackage::Read(filePath, &parts, &why) && d->Load(parts, &why)) {
        d->loaded = true;
        return;
    }
    // The reason is kept and the document becomes a blank workbook. isLoadPackage() stays false,
    // which tells it from a file that was read.
    d->error = why;
    d->LoadBlank();
}

// Defaulted here, where Private is a complete type, as destroying it requires.
Document::~Document() = default;

bool Document::isLoadPackage() const
{
    return d->loaded;
}

QString Document::errorString() const
{
    return d->error;
}

QStringList Document::sheetNames() const
{
    QStringList names;
    for (const SheetEntry &entry : d->sheets)
        names.append(entry.name);
    return names;
}

QString Document::currentSheetName() const
{
    return d->current < 0 ? QString() : d->sheets[static_cast<size_t>(d->current)].name;
}

// The name must match in letter case. On failure the sheet selected before stays current.
bool Document::selectSheet(const QString &name)
{
    const int index = d->IndexOf(name);
    if (index < 0)
        return d->Fail(QStringLiteral("no sheet named ") + name);
    d->current = index;
    return true;
}

// The new sheet goes to the end and becomes the current one, ready for write(). An empty name asks
// for a generated one.
bool Document::addSheet(const QString &name)
{
    QString sheetName = name;
    // A given name enters the loop only if it is taken, and fails there. An empty one gets a
    // number: with two sheets the first try is "Sheet3", and if that is taken, "Sheet4".
    for (int n = static_cast<int>(d->sheets.size()) + 1;
         sheetName.isEmpty() || d->IndexOf(sheetName, Qt::CaseInsensitive) >= 0; ++n) {
        if (!name.isEmpty())
            return d->Fail(QStringLiteral("sheet name taken: ") + name);
        sheetName = QStringLiteral("Sheet") + QString::number(n);
    }
    if (!IsAcceptableSheetName(sheetName))
        return d->Fail(QStringLiteral("sheet name not allowed: ") + sheetName);
    SheetEntry entry;
    entry.name = sheetName;
    d->sheets.push_back(std::move(entry));
    d->current = static_cast<int>(d->sheets.size()) - 1;
    d->structureChanged = true;
    return true;
}

// Works for sheets of the file as well, since only the name in the workbook part changes and not
// the sheet's own part.
bool Document::renameSheet(const QString &oldName, const QString &newName)
{
    const int index = d->IndexOf(oldName);
    if (index < 0)
        return d->Fail(QStringLiteral("no sheet named ") + oldName);
    if (!IsAcceptableSheetName(newName))
        return d->Fail(QStringLiteral("sheet name not allowed: ") + newName);
    const int other = d->IndexOf(newName, Qt::CaseInsensitive);
    // Finding the sheet itself is no conflict, so "data" can be renamed to "Data".
    if (other >= 0 && other != index)
        return d->Fail(QStringLiteral("sheet name taken: ") + newName);
    d->sheets[static_cast<size_t>(index)].name = newName;
    d->structureChanged = true;
    return true;
}

// Takes effect in memory; the part of a sheet from the file is dropped when the document is saved.
bool Document::deleteSheet(const QString &name)
{
    const int index = d->IndexOf(name);
    if (index < 0)
        return d->Fail(QStringLiteral("no sheet named ") + name);
    if (d->sheets.size() == 1)
        return d->Fail(QStringLiteral("a workbook keeps at least one sheet"));
    auto it = d->sheets.begin() + index;
    // A sheet of the file moves to the deleted list for Build. One added in this session was never
    // in the package, so erasing it is enough.
    if (!it->IsNew())
        d->deleted.push_back(std::move(*it));
    d->sheets.erase(it);
    // If the current sheet goes, the first one takes over; it exists because the last sheet cannot
    // be deleted. If an earlier sheet goes, the index moves down: with current at 2, deleting
    // sheet 0 leaves 1, the same sheet as before.
    if (d->current == index)
        d->current = 0;
    else if (d->current > index)
        --d->current;
    d->structureChanged = true;
    return true;
}

// The pointer leads into the sheet's own cells. Deleting a sheet added in this session destroys
// them, so it must not be kept beyond that. Null for a position that has no cell.
const Cell *Document::cellAt(int row, int column) const
{
    const SheetContent *content = d->Content(d->current);
    if (!content)
        return nullptr;
    const auto cells = content->rows.find(row);
    if (cells == content->rows.end())
        return nullptr;
    const auto cell = cells->second.find(column);
    return cell == cells->second.end() ? nullptr : &cell->second;
}

// An invalid value may mean no cell or a blank one that only carries a format; cellAt() tells the
// two apart.
QVariant Document::read(int row, int column) const
{
    const Cell *cell = cellAt(row, column);
    return cell ? cell->value() : QVariant();
}

// The smallest rectangle around the existing cells, blank ones with a format included. Cells B2
// and D5 give rows 2 to 5 and columns 2 to 4. Row formats alone do not count.
CellRange Document::dimension() const
{
    const SheetContent *content = d->Content(d->current);
    if (!content)
        return CellRange();
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    for (const auto &[row, cells] : content->rows) {
        if (cells.empty())
            continue;
        // Rows count from 1, so 0 can stand for none found yet. The rows are visited in ascending
        // order, so the first one with cells is the top and the last one seen is the bottom.
        if (firstRow == 0)
            firstRow = row;
        lastRow = row;
        firstColumn = firstColumn == 0 ? cells.begin()->first : std::min(firstColumn, cells.begin()->first);
        lastColumn = std::max(lastColumn, cells.rbegin()->first);
    }
    return firstRow == 0 ? CellRange() : CellRange(firstRow, firstColumn, lastRow, lastColumn);
}

// Goes by rows and, within a row, by columns. Positions without a cell are skipped, while a blank
// cell that was written is visited with an invalid value.
void Document::forEachCell(const std::function<void(int row, int column, const Cell &cell)> &visit) const
{
    const SheetContent *content = d->Content(d->current);
    if (!content)
        return;
    for (const auto &[row, cells] : content->rows) {
        for (const auto &[column, cell] : cells)
            visit(row, column, cell);
    }
}

// Everything is checked before the cell is stored, so a refused write leaves the sheet as it was.
// Writing a position again replaces both value and format.
bool Document::write(int row, int column, const QVariant &value, const Format &format)
{
    SheetContent *content = d->WritableContent();
    if (!content)
        return false;
    if (row < 1 || row > s_maximumRow || column < 1 || column > s_maximumColumn)
        return d->Fail(QStringLiteral("cell position outside the sheet"));
    QVariant stored;
    if (!NormalisedValue(value, &stored))
        return d->Fail(QStringLiteral("value without a cell form: ") + QString::fromLatin1(value.typeName()));
    // The length is taken after conversion, so it applies to any value that ends up as text.
    if (stored.typeId() == QMetaType::QString && stored.toString().size() > s_maximumTextLength)
        return d->Fail(QStringLiteral("text longer than a cell holds"));
    Format effective = format;
    // A cell written without a format takes the one its row has at this moment. A row format set
    // later does not change the format stored in cells written before, so it should be set first.
    if (!effective.isValid()) {
        const auto rowFormat = content->rowFormats.find(row);
        if (rowFormat != content->rowFormats.end())
            effective = rowFormat->second;
    }
    content->rows[row][column] = Cell(stored, effective);
    return true;
}

bool Document::setRowFormat(int row, const Format &format)
{
    return setRowFormat(row, row, format);
}

bool Document::setRowFormat(int firstRow, int lastRow, const Format &format)
{
    SheetContent *content = d->WritableContent();
    if (!content)
        return false;
    // These three tests together keep both ends inside the sheet, so the loop runs at least once.
    // The row format is stored row by row.
    if (firstRow < 1 || lastRow > s_maximumRow || firstRow > lastRow)
        return d->Fail(QStringLiteral("row outside the sheet"));
    for (int row = firstRow; row <= lastRow; ++row)
        content->rowFormats[row] = format;
    return true;
}

bool Document::setColumnWidth(int column, double width)
{
    return setColumnWidth(column, column, width);
}

bool Document::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    SheetContent *content = d->WritableContent();
    if (!content)
        return false;
    if (firstColumn < 1 || lastColumn > s_maximumColumn || firstColumn > lastColumn)
        return d->Fail(QStringLiteral("column outside the sheet"));
    // Written as a negated range so that NaN, for which every comparison is false, is refused as
    // well.
    if (!(width > 0.0 && width <= s_maximumColumnWidth))
        return d->Fail(QStringLiteral("column width out of range"));
    for (int column = firstColumn; column <= lastColumn; ++column)
        content->columnWidths[column] = width;
    return true;
}

// Writes to the path given at construction; saveAs() does not change that path.
bool Document::save() const
{
    if (d->filePath.isEmpty())
        return d->Fail(QStringLiteral("no file path"));
    return saveAs(d->filePath);
}

bool Document::saveAs(const QString &filePath) const
{
    // A blank document has no sheet until addSheet() is called, and a workbook without sheets is
    // not valid.
    if (d->sheets.empty())
        return d->Fail(QStringLiteral("a workbook needs at least one sheet"));
    QList<PackagePart> parts;
    if (!d->Build(&parts))
        return false;
    // The whole package is built in memory before the target is opened, so a failure up to here
    // does not touch the file on disk.
    QByteArray zip;
    QString why;
    if (!Detail::ZipPackage::Write(parts, &zip, &why))
        return d->Fail(QStringLiteral("cannot build the zip package: ") + why);
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(). Until
    // then an existing file stays intact, even if it is the one this document was read from.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return d->Fail(file.errorString());
    if (file.write(zip) != zip.size()) {
        // The reason is fetched before the write is cancelled, so that it is still the one of the
        // failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        return d->Fail(reason);
    }
    // Errors may show up only now, when the data is flushed and the file renamed, so the save
    // counts as done only after this succeeds.
    if (!file.commit())
        return d->Fail(file.errorString());
    return true;
}

} // namespace QXlsx
