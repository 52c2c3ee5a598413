#include "app/startup/Startup.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QMetaProperty>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include <set>

namespace Orvo {

namespace {

// The fonts as the style names them: resource, family, and whether the file is the bold face.
struct FontFile
{
    const char *path;
    const char *family;
    bool bold;
};

const FontFile sFontFiles[] = {
    {":/Fonts/BankGothic-Regular.tff", "BankGothic", false},
    {":/Fonts/OpenSans-Regular.ttf", "Open Sans", false},
    {":/Fonts/OpenSans-Bold.ttf", "Open Sans", true},
    {":/Fonts/Play-Regular.ttf", "Play", false},
    {":/Fonts/Play-Bold.ttf", "Play", true},
    {":/Fonts/Font Awesome 5 Free-Solid-900.otf", "Font Awesome 5 Free", false},
    {":/Fonts/Font Awesome 5 Brands-Regular-400.otf", "Font Awesome 5 Brands", false},
    {":/Fonts/OrvoIconFont.ttf", "OrvoIconFont", false},
};

const char *const sIconFont = ":/Fonts/OrvoIconFont.ttf";
const char *const sSolidFont = ":/Fonts/Font Awesome 5 Free-Solid-900.otf";
const char *const sBrandsFont = ":/Fonts/Font Awesome 5 Brands-Regular-400.otf";

// The program's own glyphs: the eleven icons and the space, nothing else.
const std::set<char32_t> sIconFontCodePoints{0x20,   0xE000, 0xE001, 0xE002, 0xE003, 0xE004,
                                             0xE005, 0xE006, 0xE007, 0xE008, 0xE009, 0xE010};

// Every icon the views draw: its member of Style.icons, its code point and the font of its set.
struct Icon
{
    const char *member;
    char32_t codePoint;
    const char *font;
};

const Icon sIcons[] = {
    {"triangleDown", 0xE000, sIconFont},  {"notification", 0xE001, sIconFont}, {"quickAddPanel", 0xE002, sIconFont},
    {"groupControl", 0xE003, sIconFont},  {"showConfig", 0xE004, sIconFont},   {"hideRx", 0xE005, sIconFont},
    {"showRx", 0xE006, sIconFont},        {"triangleUp", 0xE007, sIconFont},   {"triangleLeft", 0xE008, sIconFont},
    {"triangleRight", 0xE009, sIconFont}, {"panelSort", 0xE010, sIconFont},    {"bolt", 0xF0E7, sSolidFont},
    {"caretDown", 0xF0D7, sSolidFont},    {"caretLeft", 0xF0D9, sSolidFont},   {"caretRight", 0xF0DA, sSolidFont},
    {"check", 0xF00C, sSolidFont},        {"circle", 0xF111, sSolidFont},      {"ellipsisV", 0xF142, sSolidFont},
    {"gear", 0xF013, sSolidFont},         {"home", 0xF015, sSolidFont},        {"infoCircle", 0xF05A, sSolidFont},
    {"lightbulbO", 0xF0EB, sSolidFont},   {"link", 0xF0C1, sSolidFont},        {"lock", 0xF023, sSolidFont},
    {"lockOpen", 0xF3C1, sSolidFont},     {"navicon", 0xF0C9, sSolidFont},     {"plusSquare", 0xF0FE, sSolidFont},
    {"signal", 0xF012, sSolidFont},       {"thumbTack", 0xF08D, sSolidFont},   {"timesCircle", 0xF057, sSolidFont},
    {"trash", 0xF1F8, sSolidFont},        {"trashAlt", 0xF2ED, sSolidFont},    {"editPencil", 0xF304, sSolidFont},
    {"ethernet", 0xF6FF, sSolidFont},     {"usb", 0xF287, sBrandsFont},
};

// The text members of Style.icons, read through a QML engine with the program's import paths.
QMap<QString, QString> StyleIcons()
{
    QQmlEngine engine;
    AddImportPaths(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport OrvoStyle\nQtObject { property QtObject icons: Style.icons }", QUrl());
    std::unique_ptr<QObject> pHolder(component.create());
    if (!pHolder) {
        qWarning() << component.errors();
        return {};
    }
    const QObject *pIcons = pHolder->property("icons").value<QObject *>();
    QMap<QString, QString> icons;
    if (!pIcons)
        return icons;
    const QMetaObject *pMeta = pIcons->metaObject();
    for (int index = QObject::staticMetaObject.propertyCount(); index < pMeta->propertyCount(); ++index) {
        const QMetaProperty property = pMeta->property(index);
        if (property.metaType() == QMetaType::fromType<QString>())
            icons.insert(QString::fromUtf8(property.name()), property.read(pIcons).toString());
    }
    return icons;
}

QRawFont RawFont(const char *path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return QRawFont();
    return QRawFont(file.readAll(), 16);
}

} // namespace

class TestFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The families resolve only once registered, as the entry point does before any document.
        LoadApplicationFonts();
    }

    // The entry point registers exactly the resources of the style's table, in its order.
    void resourcesInLoadOrder()
    {
        QStringList expected;
        for (const FontFile &font : sFontFiles)
            expected << QString::fromUtf8(font.path);
        QCOMPARE(s_ApplicationFonts, expected);
    }

    void familyResolvesByName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        for (const FontFile &font : sFontFiles)
            QTest::newRow(font.path) << QString::fromUtf8(font.path) << QString::fromUtf8(font.family) << font.bold;
    }

    // Each file carries its family under the exact name the style asks for, and a document asking
    // for that family (bold or not) gets it, not a substitute.
    void familyResolvesByName()
    {
        QFETCH(QString, path);
        QFETCH(QString, family);
        QFETCH(bool, bold);

        QVERIFY2(QFile::exists(path), qPrintable(path));
        const int id = QFontDatabase::addApplicationFont(path);
        QVERIFY(id >= 0);
        QVERIFY2(QFontDatabase::applicationFontFamilies(id).contains(family),
                 qPrintable(QFontDatabase::applicationFontFamilies(id).join(", ")));

        QFont font(family);
        font.setBold(bold);
        const QFontInfo info(font);
        QCOMPARE(info.family(), family);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(RawFont(path.toUtf8().constData()).familyName(), family);
    }

    // Bold text in the paragraph and heading families picks the family's bold file.
    void boldPicksTheBoldFile_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Open Sans") << "Open Sans";
        QTest::newRow("Play") << "Play";
    }

    void boldPicksTheBoldFile()
    {
        QFETCH(QString, family);
        QFont regular(family);
        regular.setPixelSize(20);
        QFont bold = regular;
        bold.setBold(true);
        QVERIFY(QFontInfo(bold).bold());
        QVERIFY(!QFontInfo(regular).bold());
        // A synthesised bold would keep the regular outlines; the bold file draws wider glyphs.
        QVERIFY(QFontMetricsF(bold).horizontalAdvance("Channel") > QFontMetricsF(regular).horizontalAdvance("Channel"));
        QVERIFY(QFontDatabase::styles(family).contains("Bold"));
    }

    // The icon font holds the space and the eleven icons and nothing else: U+E00A to U+E00F stay
    // empty, so a wrong code point shows no glyph instead of another icon.
    void iconFontHoldsExactlyItsGlyphs()
    {
        const QRawFont font = RawFont(sIconFont);
        QVERIFY(font.isValid());
        // Qt shows a tab and a no-break space with the space's glyph; those are no glyphs of the font.
        const quint32 spaceGlyph = font.glyphIndexesForString(" ").value(0);
        std::set<char32_t> supported;
        for (char32_t codePoint = 0; codePoint <= 0xFFFF; ++codePoint) {
            if (!font.supportsCharacter(codePoint))
                continue;
            const quint32 glyph = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1)).value(0);
            if (codePoint == 0x20 || glyph != spaceGlyph)
                supported.insert(codePoint);
        }
        QStringList extra;
        for (char32_t codePoint : supported) {
            if (!sIconFontCodePoints.count(codePoint))
                extra << QString::number(codePoint, 16);
        }
        QVERIFY2(extra.isEmpty(), qPrintable("also in the font: " + extra.join(", ")));
        QCOMPARE(supported.size(), sIconFontCodePoints.size());
        for (char32_t codePoint = 0xE00A; codePoint <= 0xE00F; ++codePoint)
            QVERIFY(!font.supportsCharacter(codePoint));
    }

    void iconFontGlyphsAreDrawn_data()
    {
        QTest::addColumn<uint>("codePoint");
        for (char32_t codePoint : sIconFontCodePoints) {
            if (codePoint != 0x20)
                QTest::newRow(qPrintable(QString::number(codePoint, 16))) << uint(codePoint);
        }
    }

    // Each icon has an outline of its own.
    void iconFontGlyphsAreDrawn()
    {
        QFETCH(uint, codePoint);
        const QRawFont font = RawFont(sIconFont);
        const QString text = QString::fromUcs4(reinterpret_cast<const char32_t *>(&codePoint), 1);
        const QList<quint32> glyphs = font.glyphIndexesForString(text);
        QCOMPARE(glyphs.size(), 1);
        QVERIFY(glyphs.first() != 0);
        const QPainterPath outline = font.pathForGlyph(glyphs.first());
        QVERIFY(!outline.isEmpty());
        QVERIFY(outline.boundingRect().width() > 4 && outline.boundingRect().height() > 4);
    }

    // Style.icons has exactly the icons of the table: a new member needs its set named here.
    void styleHasTheIcons()
    {
        const QMap<QString, QString> icons = StyleIcons();
        QStringList expected;
        for (const Icon &icon : sIcons)
            expected << QString::fromUtf8(icon.member);
        expected.sort();
        QCOMPARE(icons.keys(), expected);
    }

    void styleIconsAreInTheirFonts_data()
    {
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<QString>("path");
        const QMap<QString, QString> icons = StyleIcons();
        for (const Icon &icon : sIcons)
            QTest::newRow(icon.member) << icons.value(QString::fromUtf8(icon.member)) << uint(icon.codePoint)
                                       << QString::fromUtf8(icon.font);
    }

    // Each icon the views take from the style is the code point of its glyph, and the face its set
    // is drawn with has that glyph.
    void styleIconsAreInTheirFonts()
    {
        QFETCH(QString, glyph);
        QFETCH(uint, codePoint);
        QFETCH(QString, path);
        const char32_t expected = codePoint;
        QCOMPARE(glyph, QString::fromUcs4(&expected, 1));
        const QRawFont font = RawFont(path.toUtf8().constData());
        QVERIFY(font.isValid());
        QVERIFY(font.supportsCharacter(expected));
    }

    void ownIconsNotInTextFonts_data()
    {
        QTest::addColumn<QString>("path");
        // The Font Awesome faces have icons of their own in the private use area (at U+E005 and
        // U+E007, among others); a document shows an icon only with its set's family beside it.
        for (const FontFile &font : sFontFiles) {
            if (QByteArray(font.path) != sIconFont && QByteArray(font.path) != sSolidFont
                && QByteArray(font.path) != sBrandsFont)
                QTest::newRow(font.path) << QString::fromUtf8(font.path);
        }
    }

    // The program's icons show only in the icon family: the title, paragraph and heading fonts
    // have no glyph at their code points, so the icon text in those families shows none of them.
    void ownIconsNotInTextFonts()
    {
        QFETCH(QString, path);
        const QRawFont font = RawFont(path.toUtf8().constData());
        QVERIFY(font.isValid());
        for (char32_t codePoint : sIconFontCodePoints) {
            if (codePoint != 0x20)
                QVERIFY2(!font.supportsCharacter(codePoint), qPrintable(QString::number(codePoint, 16)));
        }
    }

    void iconTextDrawsFromTheIconFont_data()
    {
        QTest::addColumn<uint>("codePoint");
        for (char32_t codePoint : sIconFontCodePoints) {
            if (codePoint != 0x20)
                QTest::newRow(qPrintable(QString::number(codePoint, 16))) << uint(codePoint);
        }
    }

    // An icon laid out as text in the family the style names is drawn with the icon font's own
    // glyph, as the documents draw it.
    void iconTextDrawsFromTheIconFont()
    {
        QFETCH(uint, codePoint);
        const char32_t character = codePoint;
        QTextLayout layout(QString::fromUcs4(&character, 1), QFont(QStringLiteral("OrvoIconFont")));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().rawFont().familyName(), QStringLiteral("OrvoIconFont"));
        QCOMPARE(runs.first().glyphIndexes().size(), 1);
        QCOMPARE(runs.first().glyphIndexes().first(),
                 RawFont(sIconFont).glyphIndexesForString(QString::fromUcs4(&character, 1)).first());
    }
};

} // namespace Orvo

QTEST_MAIN(Orvo::TestFonts)
#include "tst_fonts.moc"
