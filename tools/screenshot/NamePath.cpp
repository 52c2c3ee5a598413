/*
 * Turns a textual path into parts and resolves it against live Qt Quick windows, one part at a
 * time. ParseNamePath first splits the text at the slashes and then reads name, filters and index
 * out of each piece. FindAll runs one Walk per part: the first starts at the visible windows, and
 * each later one starts at the matches of the part before, so the last list is the result. Filters
 * are read through ReadProperty and compared as text. Nothing is cached between calls, so a result
 * describes the trees only at the moment of the search.
 */
#include "tools/screenshot/NamePath.h"

#include "tools/screenshot/PropertyPath.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QVariant>
#include <QWindow>

namespace Orvo::Screenshot {

namespace {

bool IsPopup(const QObject *pObject)
{
    // The test goes by class name, so it also holds for classes derived from QQuickPopup and needs
    // no header of that class.
    return pObject->inherits("QQuickPopup");
}

// A popup's own item: the parent of its content item (or of its background).
QQuickItem *PopupItemOf(const QObject *pPopup)
{
    for (const char *szProperty : {"contentItem", "background"}) {
        auto *pItem = pPopup->property(szProperty).value<QQuickItem *>();
        if (pItem && pItem->parentItem())
            return pItem->parentItem();
    }
    return nullptr;
}

// Collects the matches of one part, in the order visited. One Walk serves all anchors of that
// part, so its two sets hold across them: when one anchor lies inside another, the inner one's
// descendants were already reached from the outer one and are not listed twice. The part and the
// match list are references and must outlive the walk.
class Walk
{
public:
    Walk(const NamePart_t &part, QList<QObject *> &matches) : m_part(part), m_matches(matches) {}

    // The strict descendants of an anchor.
    void Below(QObject *pAnchor)
    {
        if (auto *pWindow = qobject_cast<QQuickWindow *>(pAnchor)) {
            Item(pWindow->contentItem());
        } else if (auto *pItem = qobject_cast<QQuickItem *>(pAnchor)) {
            Children(pItem);
        } else if (IsPopup(pAnchor)) {
            if (QQuickItem *pPopupItem = PopupItemOf(pAnchor))
                Item(pPopupItem);
        }
    }

    void Consider(QObject *pObject)
    {
        if (!m_seen.contains(pObject) && Matches(pObject)) {
            m_seen.insert(pObject);
            m_matches.append(pObject);
        }
    }

private:
    bool Matches(QObject *pObject) const
    {
        // "*" counts only as the whole name; "row*" is compared literally. Name and visibility are
        // tested first, so properties are read only from shown objects that fit the name.
        if (m_part.sName != QLatin1String("*") && pObject->objectName() != m_part.sName)
            return false;
        if (!IsShown(pObject))
            return false;
        for (const NameFilter_t &filter : m_part.filters) {
            QVariant value;
            QString sError;
            // A property that cannot be read is a plain mismatch and its reason is dropped, so
            // "*{text=OK}" passes over objects without a text.
            if (!ReadProperty(pObject, filter.sProperty, value, sError) || Text(value) != filter.sValue)
                return false;
        }
        return true;
    }

    void Item(QQuickItem *pItem)
    {
        if (!pItem || m_walked.contains(pItem))
            return;
        m_walked.insert(pItem);
        Consider(pItem);
        if (pItem->isVisible()) {
            Children(pItem);
            return;
        }
        // A hidden item hides its child items, not the popups declared in it.
        for (QObject *pChild : pItem->children()) {
            if (IsPopup(pChild))
                Popup(pChild);
        }
    }

    void Children(QQuickItem *pItem)
    {
        // Child items come before the popups declared in the same item, and this order decides
        // what an index selects. Popups are not items, so they are found only among the QObject
        // children.
        const QList<QQuickItem *> childItems = pItem->childItems();
        for (QQuickItem *pChild : childItems)
            Item(pChild);
        for (QObject *pChild : pItem->children()) {
            if (IsPopup(pChild))
                Popup(pChild);
        }
    }

    void Popup(QObject *pPopup)
    {
        if (m_walked.contains(pPopup) || !IsShown(pPopup))
            return;
        m_walked.insert(pPopup);
        Consider(pPopup);
        Item(PopupItemOf(pPopup));
    }

    const NamePart_t &m_part;
    QList<QObject *> &m_matches;
    QSet<QObject *> m_walked;
    QSet<QObject *> m_seen;
};

} // namespace

bool ParseNamePath(const QString &sPath, QList<NamePart_t> &parts, QString &sError)
{
    // After a failure the list may still hold the parts before the faulty one, so callers should
    // use it only on true.
    parts.clear();
    if (sPath.isEmpty()) {
        sError = QStringLiteral("an empty name");
        return false;
    }
    // The parts: "/" separates them outside braces.
    QStringList texts(QString{});
    bool fInBraces = false;
    for (qsizetype i = 0; i < sPath.size(); ++i) {
        const QChar c = sPath.at(i);
        // The escape is kept as two characters here, because the second pass resolves it.
        // "a{text=x\}y/z}/b" is cut into "a{text=x\}y/z}" and "b", and the filter value then
        // becomes "x}y/z".
        if (fInBraces && c == QLatin1Char('\\') && i + 1 < sPath.size()) {
            texts.last() += c;
            texts.last() += sPath.at(++i);
            continue;
        }
        if (c == QLatin1Char('{'))
            fInBraces = true;
        else if (c == QLatin1Char('}'))
            fInBraces = false;
        if (c == QLatin1Char('/') && !fInBraces)
            texts.append(QString());
        else
            texts.last() += c;
    }
    for (const QString &sPart : std::as_const(texts)) {
        NamePart_t part;
        qsizetype i = 0;
        // The name ends at the first "{" or "[", so an objectName holding one of these, or a
        // slash, cannot be written in a path.
        while (i < sPart.size() && sPart.at(i) != QLatin1Char('{') && sPart.at(i) != QLatin1Char('['))
            part.sName += sPart.at(i++);
        if (part.sName.isEmpty()) {
            sError = QStringLiteral("a part without a name in \"%1\" (\"*\" names any object)").arg(sPath);
            return false;
        }
        while (i < sPart.size() && sPart.at(i) == QLatin1Char('{')) {
            NameFilter_t filter;
            ++i;
            // The property ends at the first "=", and later ones belong to the value: "{text=a=b}"
            // compares text with "a=b".
            while (i < sPart.size() && sPart.at(i) != QLatin1Char('=') && sPart.at(i) != QLatin1Char('}'))
                filter.sProperty += sPart.at(i++);
            if (i >= sPart.size() || sPart.at(i) != QLatin1Char('=') || filter.sProperty.isEmpty()) {
                sError = QStringLiteral("the filter of \"%1\" is no {PROPERTY=VALUE}").arg(sPart);
                return false;
            }
            ++i;
            bool fClosed = false;
            for (; i < sPart.size(); ++i) {
                const QChar c = sPart.at(i);
                if (c == QLatin1Char('\\') && i + 1 < sPart.size()) {
                    filter.sValue += sPart.at(++i);
                } else if (c == QLatin1Char('}')) {
                    fClosed = true;
                    ++i;
                    break;
                } else {
                    filter.sValue += c;
                }
            }
            if (!fClosed) {
                sError = QStringLiteral("the filter of \"%1\" has no closing brace").arg(sPart);
                return false;
            }
            part.filters.append(filter);
        }
        if (i < sPart.size()) {
            bool fNumber = false;
            // For "row[2]", i is 3 and the size 6, so mid(4, 1) gives "2". toInt alone would also
            // take "+2" or " 2", which the checks below refuse.
            const QString sIndex = sPart.mid(i + 1, sPart.size() - i - 2);
            part.nIndex = sIndex.toInt(&fNumber);
            if (sPart.at(i) != QLatin1Char('[') || !sPart.endsWith(QLatin1Char(']')) || !fNumber || part.nIndex < 0
                || sIndex.startsWith(QLatin1Char('+')) || sIndex.trimmed() != sIndex) {
                sError = QStringLiteral("the index of \"%1\" is no whole number in brackets at its end").arg(sPart);
                return false;
            }
        }
        parts.append(part);
    }
    return true;
}

QList<QObject *> FindAll(const QList<QWindow *> &windows, const QList<NamePart_t> &parts)
{
    QList<QObject *> anchors;
    for (int i = 0; i < parts.size(); ++i) {
        QList<QObject *> matches;
        Walk walk(parts.at(i), matches);
        if (i == 0) {
            for (QWindow *pWindow : windows) {
                if (!pWindow->isVisible())
                    continue;
                walk.Consider(pWindow);
                walk.Below(pWindow);
            }
        } else {
            for (QObject *pAnchor : std::as_const(anchors))
                walk.Below(pAnchor);
        }
        // The index counts over the matches from all anchors together, not within each one. If two
        // rows hold one label each, "row/label[1]" is the label of the second row. An index past
        // the end leaves no match and ends the search.
        const int nIndex = parts.at(i).nIndex;
        if (nIndex >= 0)
            matches = nIndex < matches.size() ? QList<QObject *>{matches.at(nIndex)} : QList<QObject *>();
        if (matches.isEmpty())
            return matches;
        anchors = matches;
    }
    return anchors;
}

QObject *FindPath(const QList<QWindow *> &windows, const QString &sPath)
{
    QList<NamePart_t> parts;
    QString sError;
    if (!ParseNamePath(sPath, parts, sError))
        return nullptr;
    // The whole path is searched before the first match is taken. A caller that needs the reason
    // for a bad path has to call ParseNamePath itself.
    const QList<QObject *> matches = FindAll(windows, parts);
    return matches.isEmpty() ? nullptr : matches.first();
}

QQuickItem *ItemOf(QObject *pObject)
{
    if (!pObject)
        return nullptr;
    if (auto *pItem = qobject_cast<QQuickItem *>(pObject))
        return pItem;
    if (auto *pWindow = qobject_cast<QQuickWindow *>(pObject))
        return pWindow->contentItem();
    if (IsPopup(pObject))
        return PopupItemOf(pObject);
    return nullptr;
}

bool IsShown(QObject *pObject)
{
    if (auto *pItem = qobject_cast<QQuickItem *>(pObject))
        return pItem->isVisible();
    if (auto *pWindow = qobject_cast<QWindow *>(pObject))
        return pWindow->isVisible();
    // An object that is no item, window or popup is never shown, and so never matches a part, not
    // even "*".
    return IsPopup(pObject) && pObject->property("visible").toBool();
}

} // namespace Orvo::Screenshot
