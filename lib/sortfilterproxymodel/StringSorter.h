#pragma once

#include "lib/sortfilterproxymodel/RoleSorter.h"

#include <QCollator>

namespace qqsfpm {

// Orders rows by the text form of a role's value (or of its sub-key entry) with locale-aware
// collation. In numeric mode runs of digits compare by their value ("ch2" before "ch10"), and two
// texts that are both plain decimal numbers compare as numbers ("470.05" before "470.1").
class StringSorter : public qqsfpm::RoleSorter
{
    Q_OBJECT
    Q_PROPERTY(
        Qt::CaseSensitivity caseSensitivity READ caseSensitivity WRITE setCaseSensitivity NOTIFY caseSensitivityChanged)
    Q_PROPERTY(bool ignorePunctuation READ ignorePunctuation WRITE setIgnorePunctuation NOTIFY ignorePunctuationChanged)
    Q_PROPERTY(bool numericMode READ numericMode WRITE setNumericMode NOTIFY numericModeChanged)

public:
    explicit StringSorter(QObject *parent = nullptr);

    Qt::CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(Qt::CaseSensitivity caseSensitivity);

    bool ignorePunctuation() const;
    void setIgnorePunctuation(bool ignorePunctuation);

    bool numericMode() const;
    void setNumericMode(bool numericMode);

    // The locale the collator works with: the default locale, or English when the default is the
    // C locale, whose collation knows no numeric mode.
    static QLocale collationLocale();

    // Exact comparison of two plain decimal numbers given as text ("-12", "470.05", ".5"): -1, 0
    // or 1 in *result, and false when either text is not such a number.
    static bool compareDecimalTexts(const QString &left, const QString &right, int *result);

Q_SIGNALS:
    void caseSensitivityChanged();
    void ignorePunctuationChanged();
    void numericModeChanged();

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const SortFilterProxyModel &proxyModel) const override;

private:
    void updateCollator();

    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseInsensitive;
    bool m_ignorePunctuation = false;
    bool m_numericMode = false;
    QCollator m_collator;
};

} // namespace qqsfpm
