#pragma once

#include "lib/sortfilterproxymodel/RoleSorter.h"

#include <QCollator>

namespace qqsfpm {

// Orders rows by the text form of a role's value (or of its sub-key entry) with locale-aware
// collation. In numeric mode two numbers (numeric values, or texts that are plain decimal numbers)
// compare as numbers ("470.05" before "470.1"), and in other texts runs of digits compare by their
// value ("ch2" before "ch10"), whatever the process locale: the collation of the C locale knows no
// numeric mode, and where the collator still ignores it the digit runs are compared here.
// Used on the thread that owns the proxy; nothing fails (values without a text form are empty).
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

    // Two texts with their runs of ASCII digits compared by value and the text between the runs
    // by the collator: -1, 0 or 1. Texts that differ only in how a number is written ("ch7",
    // "ch007") go by the collator as a whole.
    static int compareDigitRuns(const QString &left, const QString &right, const QCollator &collator);

    // Whether the collator orders "2" before "10" by itself.
    static bool collatorHasNumericMode(const QCollator &collator);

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
    // The collator compares whole texts in numeric mode itself; false: digit runs are split here.
    bool m_collatorNumeric = false;
};

} // namespace qqsfpm
