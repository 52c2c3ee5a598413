#include "tools/screenshot/NamePath.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QVariant>
#include <QWindow>

namespace Orvo::Screenshot {

namespace {

bool IsPopup(const QObject *pObject)
{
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

class Walk
{
public:
    Walk(const QString &sName, QList<QObject *> &matches) : m_sName(sName), m_matches(matches) {}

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
        if (!m_seen.contains(pObject) && pObject->objectName() == m_sName && IsShown(pObject)) {
            m_seen.insert(pObject);
            m_matches.append(pObject);
        }
    }

private:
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

    const QString &m_sName;
    QList<QObject *> &m_matches;
    QSet<QObject *> m_walked;
    QSet<QObject *> m_seen;
};

} // namespace

bool ParseNamePath(const QString &sPath, QList<NamePart_t> &parts, QString &sError)
{
    parts.clear();
    if (sPath.isEmpty()) {
        sError = QStringLiteral("an empty name");
        return false;
    }
    for (const QString &sPart : sPath.split(QLatin1Char('/'))) {
        NamePart_t part;
        part.sName = sPart;
        const qsizetype nOpen = sPart.indexOf(QLatin1Char('['));
        if (nOpen >= 0) {
            bool fNumber = false;
            const QString sIndex = sPart.mid(nOpen + 1, sPart.size() - nOpen - 2);
            part.nIndex = sIndex.toInt(&fNumber);
            if (!sPart.endsWith(QLatin1Char(']')) || !fNumber || part.nIndex < 0 || sIndex.startsWith(QLatin1Char('+'))
                || sIndex.trimmed() != sIndex) {
                sError = QStringLiteral("the index of \"%1\" is no whole number in brackets at its end").arg(sPart);
                return false;
            }
            part.sName = sPart.left(nOpen);
        }
        if (part.sName.isEmpty()) {
            sError = QStringLiteral("an empty part in the name \"%1\"").arg(sPath);
            return false;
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
        Walk walk(parts.at(i).sName, matches);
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
    return IsPopup(pObject) && pObject->property("visible").toBool();
}

} // namespace Orvo::Screenshot
