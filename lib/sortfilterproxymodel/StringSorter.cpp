/*
 * Compares two rows by the text of their role values, using locale collation and, in numeric mode,
 * ordering numbers by value. The comparison tries the strictest reading first: both values held as
 * numbers, then both texts as plain decimal numbers, then digit runs inside longer texts, and last
 * the collator alone. The steps on texts work on the digit characters without converting them to a
 * number type. The setters rebuild the collator before they signal and ask for a new sort, and
 * each rebuild probes whether the collator handles digit runs by itself.
 */
#include "lib/sortfilterproxymodel/StringSorter.h"

namespace qqsfpm {

namespace {

// A number split into sign and digits. The views point into the parsed text, which must outlive
// this struct. "007.50" gives "7" and "5"; zero in any spelling leaves both views empty.
struct DecimalText
{
    bool negative = false;
    QStringView integerDigits;  // without leading zeros
    QStringView fractionDigits; // without trailing zeros
    bool IsZero() const { return integerDigits.isEmpty() && fractionDigits.isEmpty(); }
};

// Digits of other scripts are not accepted, because the comparisons below rely on character order
// from '0' to '9'.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Accepts an optional sign, then digits with an optional fraction ("12", "12.", "12.5", ".5").
bool ParseDecimalText(QStringView text, DecimalText *number)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        number->negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    const qsizetype integerStart = i;
    while (i < text.size() && IsAsciiDigit(text.at(i)))
        ++i;
    const qsizetype integerEnd = i;
    qsizetype fractionStart = i;
    qsizetype fractionEnd = i;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        fractionStart = i;
        while (i < text.size() && IsAsciiDigit(text.at(i)))
            ++i;
        fractionEnd = i;
    }
    // The whole text must be used up and hold at least one digit, so "", "-", ".", "1e5" and " 12"
    // are refused.
    if (i != text.size() || (integerEnd == integerStart && fractionEnd == fractionStart))
        return false;

    // Zeros that do not change the value are cut here; CompareMagnitudes needs this to compare
    // integer parts by length.
    qsizetype firstSignificant = integerStart;
    while (firstSignificant < integerEnd && text.at(firstSignificant) == QLatin1Char('0'))
        ++firstSignificant;
    qsizetype lastSignificant = fractionEnd;
    while (lastSignificant > fractionStart && text.at(lastSignificant - 1) == QLatin1Char('0'))
        --lastSignificant;
    number->integerDigits = text.mid(firstSignificant, integerEnd - firstSignificant);
    number->fractionDigits = text.mid(fractionStart, lastSignificant - fractionStart);
    return true;
}

// Compares without regard to sign. Both arguments must come from ParseDecimalText, as 9 and 10 are
// told apart by their digit counts alone.
int CompareMagnitudes(const DecimalText &left, const DecimalText &right)
{
    if (left.integerDigits.size() != right.integerDigits.size())
        return left.integerDigits.size() < right.integerDigits.size() ? -1 : 1;
    // Digit strings of equal length order like their values; fractions without trailing zeros
    // order like their values digit by digit.
    const int integerOrder = left.integerDigits.compare(right.integerDigits);
    if (integerOrder != 0)
        return integerOrder < 0 ? -1 : 1;
    const int fractionOrder = left.fractionDigits.compare(right.fractionDigits);
    return fractionOrder < 0 ? -1 : (fractionOrder > 0 ? 1 : 0);
}

int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The run of digits, or of other characters, that starts at position i.
QStringView RunAt(const QString &text, qsizetype i)
{
    // Position i must lie inside the text, so a run has at least one character and the caller's
    // loop always advances.
    const bool digits = IsAsciiDigit(text.at(i));
    qsizetype end = i + 1;
    while (end < text.size() && IsAsciiDigit(text.at(end)) == digits)
        ++end;
    return QStringView(text).mid(i, end - i);
}

// Leading zeros are dropped first: "007" against "10" becomes one digit against two and comes
// first. Runs of zeros alone become empty and are equal.
int CompareDigitValues(QStringView left, QStringView right)
{
    while (!left.isEmpty() && left.front() == QLatin1Char('0'))
        left = left.mid(1);
    while (!right.isEmpty() && right.front() == QLatin1Char('0'))
        right = right.mid(1);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return Sign(left.compare(right));
}

} // namespace

StringSorter::StringSorter(QObject *parent) : RoleSorter(parent)
{
    updateCollator();
}

Qt::CaseSensitivity StringSorter::caseSensitivity() const
{
    return m_caseSensitivity;
}

void StringSorter::setCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    if (m_caseSensitivity == caseSensitivity)
        return;
    // The collator is rebuilt before the signal and invalidate(), so whoever reacts to either
    // already compares by the new setting.
    m_caseSensitivity = caseSensitivity;
    updateCollator();
    Q_EMIT caseSensitivityChanged();
    invalidate();
}

bool StringSorter::ignorePunctuation() const
{
    return m_ignorePunctuation;
}

void StringSorter::setIgnorePunctuation(bool ignorePunctuation)
{
    if (m_ignorePunctuation == ignorePunctuation)
        return;
    m_ignorePunctuation = ignorePunctuation;
    updateCollator();
    Q_EMIT ignorePunctuationChanged();
    invalidate();
}

bool StringSorter::numericMode() const
{
    return m_numericMode;
}

void StringSorter::setNumericMode(bool numericMode)
{
    if (m_numericMode == numericMode)
        return;
    m_numericMode = numericMode;
    updateCollator();
    Q_EMIT numericModeChanged();
    invalidate();
}

QLocale StringSorter::collationLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

bool StringSorter::compareDecimalTexts(const QString &left, const QString &right, int *result)
{
    DecimalText l;
    DecimalText r;
    if (!ParseDecimalText(left, &l) || !ParseDecimalText(right, &r))
        return false;
    // -0 and 0 are the same number.
    const bool leftNegative = l.negative && !l.IsZero();
    const bool rightNegative = r.negative && !r.IsZero();
    int order;
    // Opposite signs decide at once. For two negatives the larger magnitude is the smaller number:
    // -12 against -5 gives 1 for the magnitudes, hence -1.
    if (leftNegative != rightNegative)
        order = leftNegative ? -1 : 1;
    else
        order = leftNegative ? -CompareMagnitudes(l, r) : CompareMagnitudes(l, r);
    if (result != nullptr)
        *result = order;
    return true;
}

int StringSorter::compareDigitRuns(const QString &left, const QString &right, const QCollator &collator)
{
    qsizetype l = 0;
    qsizetype r = 0;
    while (l < left.size() && r < right.size()) {
        const QStringView leftRun = RunAt(left, l);
        const QStringView rightRun = RunAt(right, r);
        const bool leftDigits = IsAsciiDigit(leftRun.front());
        const bool rightDigits = IsAsciiDigit(rightRun.front());
        // Only two digit runs compare by value. A digit run against other characters goes to the
        // collator, as do two runs without digits.
        const int order = leftDigits && rightDigits ? CompareDigitValues(leftRun, rightRun)
                                                    : Sign(collator.compare(leftRun, rightRun));
        if (order != 0)
            return order;
        l += leftRun.size();
        r += rightRun.size();
    }
    // The runs so far are equal, so the text that still has characters left comes second.
    if (l < left.size() || r < right.size())
        return l < left.size() ? 1 : -1;
    return Sign(collator.compare(left, right));
}

bool StringSorter::collatorHasNumericMode(const QCollator &collator)
{
    return collator.compare(QStringLiteral("2"), QStringLiteral("10")) < 0
           && collator.compare(QStringLiteral("ch2"), QStringLiteral("ch10")) < 0;
}

// A new QCollator starts with default options, so all three settings are applied again. The
// default locale is read here too, and the probe must come last because it tests the finished
// collator.
void StringSorter::updateCollator()
{
    m_collator = QCollator(collationLocale());
    m_collator.setCaseSensitivity(m_caseSensitivity);
    m_collator.setIgnorePunctuation(m_ignorePunctuation);
    m_collator.setNumericMode(m_numericMode);
    m_collatorNumeric = m_numericMode && collatorHasNumericMode(m_collator);
}

int StringSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                          const SortFilterProxyModel &proxyModel) const
{
    const QPair<QVariant, QVariant> values = sourceData(sourceLeft, sourceRight, proxyModel);
    if (m_numericMode && isNumber(values.first) && isNumber(values.second)) {
        // Frequencies and counts held as numbers: their text forms ("470.1", "1e+21") are no
        // guide to their order. Equal numbers tie; NaN goes on to the texts.
        int order = 0;
        if (compareNumbers(values.first, values.second, &order))
            return order;
    }
    const QString left = values.first.toString();
    const QString right = values.second.toString();
    if (m_numericMode) {
        // Collation compares the digits after a decimal point as one more number ("470.1" would
        // come before "470.05"), so numbers are compared as numbers; equal numbers written
        // differently ("7", "007") fall back to the collation.
        int order = 0;
        // An order of 0 is not returned here, so "7" and "007" still get a fixed order from the
        // steps below.
        if (compareDecimalTexts(left, right, &order) && order != 0)
            return order;
        if (!m_collatorNumeric)
            return compareDigitRuns(left, right, m_collator);
    }
    return Sign(m_collator.compare(left, right));
}

} // namespace qqsfpm
