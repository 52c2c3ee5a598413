#include "core/JsonReader.h"

#include "core/Hydrator.h"
#include "core/MapAttributeItem.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtAlgorithms>
#include <QVariantList>
#include <QVariantMap>
#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orvo {
namespace Json {

namespace {

// Deeper texts are left to QJsonDocument, which has a nesting limit of its own.
constexpr int nMaxDepth = 512;
// Strings up to this many bytes are looked up among the ones read before.
constexpr size_t nMaxSharedLength = 32;
// Slots of the small table of texts read last, in front of the table of all of them.
constexpr size_t nRecentSlots = 509;
// Objects of plain members up to this many members are looked up among the ones read before.
constexpr size_t nMaxSharedMembers = 16;

const QString &sValueTypeKey = MapAttributeItem::Item::SubItem::sValueType;

// The texts of the attribute trees' own that their files repeat in every sub-item map: the names of
// the sub-items and the attribute types. Read as these very strings, they compare with the trees'
// keys and kinds at once (equal data), where a text of its own is compared character by character.
struct TreeTexts_t
{
    std::vector<const QString *> texts;
    // The texts in Latin-1, the form in which the reader finds them in the document.
    std::vector<QByteArray> latin1;

    static const TreeTexts_t &Get()
    {
        static const TreeTexts_t s_texts = [] {
            using Item = MapAttributeItem::Item;
            TreeTexts_t made;
            made.texts = {&Item::sId,
                          &Item::SubItem::sValue,
                          &Item::SubItem::sAttributeType,
                          &Item::SubItem::sValueType,
                          &Item::SubItem::sRequestedValue,
                          &Item::SubItem::sFailedRequestValue,
                          &Item::SubItem::sLengthMax,
                          &Item::SubItem::sValueMax,
                          &Item::SubItem::sValueMin,
                          &Item::SubItem::sValueStep,
                          &Item::AttributeType::sConfig,
                          &Item::AttributeType::sProperty,
                          &Item::AttributeType::sStatus,
                          &Item::AttributeType::sCommand};
            for (const QString *pText : made.texts)
                made.latin1.push_back(pText->toLatin1());
            return made;
        }();
        return s_texts;
    }
};

// A "valueType" member's value as ValueTypes_e::Unsigned reads it: a whole number in the range of a
// uint becomes that uint; anything else stays as it is.
void ToUnsignedValueType(QVariant &value)
{
    if (value.typeId() != QMetaType::LongLong)
        return;
    const qlonglong nValue = *static_cast<const qlonglong *>(value.constData());
    if (nValue >= 0 && nValue <= qlonglong(std::numeric_limits<uint>::max()))
        value = QVariant(static_cast<uint>(nValue));
}

using Member_t = std::pair<QString, QVariant>;

inline bool IsSameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Whether a map read before holds exactly these members, in this order: the same keys, values of
// the same kinds and bits.
template <typename Members> bool HoldsMembers(const QVariantMap &object, const Members &members)
{
    if (object.size() != members.size())
        return false;
    auto it = object.cbegin();
    for (const Member_t &member : members) {
        // Keys and short texts are shared as read: the same text is most often the same data.
        if (!IsSameText(it.key(), member.first))
            return false;
        const QVariant &held = it.value();
        const QVariant &element = member.second;
        const int nType = element.typeId();
        if (held.typeId() != nType)
            return false;
        switch (nType) {
        case QMetaType::QString:
            if (!IsSameText(*static_cast<const QString *>(held.constData()),
                            *static_cast<const QString *>(element.constData())))
                return false;
            break;
        case QMetaType::Bool:
            if (*static_cast<const bool *>(held.constData()) != *static_cast<const bool *>(element.constData()))
                return false;
            break;
        case QMetaType::UInt:
            if (*static_cast<const uint *>(held.constData()) != *static_cast<const uint *>(element.constData()))
                return false;
            break;
        case QMetaType::LongLong:
        case QMetaType::Double:
            if (std::memcmp(held.constData(), element.constData(), sizeof(quint64)) != 0)
                return false;
            break;
        default: break;
        }
        ++it;
    }
    return true;
}

// The objects of plain members that a reader has read, found by the hash of their members: a table
// of open addressing (a power of two of slots, linear probing, at most half of them in use), whose
// look-up touches a slot or two in a row rather than a chain of nodes. Entries are never removed.
class ObjectTable
{
public:
    // The map read before that holds exactly these members, or null.
    template <typename Members> const QVariantMap *Find(size_t nHash, const Members &members) const
    {
        if (m_slots.empty())
            return nullptr;
        const size_t nMask = m_slots.size() - 1;
        for (size_t nSlot = SlotOf(nHash);; nSlot = (nSlot + 1) & nMask) {
            const Slot_t &slot = m_slots[nSlot];
            if (!slot.fUsed)
                return nullptr;
            if (slot.nHash == nHash && HoldsMembers(slot.object, members))
                return &slot.object;
        }
    }

    void Insert(size_t nHash, const QVariantMap &object)
    {
        if (2 * (m_nUsed + 1) > m_slots.size())
            Grow();
        Place(nHash, object);
        ++m_nUsed;
    }

private:
    struct Slot_t
    {
        size_t nHash = 0;
        QVariantMap object;
        bool fUsed = false;
    };

    void Place(size_t nHash, QVariantMap object)
    {
        const size_t nMask = m_slots.size() - 1;
        size_t nSlot = SlotOf(nHash);
        while (m_slots[nSlot].fUsed)
            nSlot = (nSlot + 1) & nMask;
        Slot_t &slot = m_slots[nSlot];
        slot.nHash = nHash;
        slot.object = std::move(object);
        slot.fUsed = true;
    }

    // The slot of a hash from its high bits after a multiplication, so that hashes that differ in a
    // few bits anywhere land apart.
    size_t SlotOf(size_t nHash) const { return size_t((quint64(nHash) * 0x9e3779b97f4a7c15ull) >> m_nShift); }

    void Grow()
    {
        std::vector<Slot_t> previous(m_slots.empty() ? nFirstSlots : 2 * m_slots.size());
        previous.swap(m_slots);
        m_nShift = 64 - qCountTrailingZeroBits(quint64(m_slots.size()));
        for (Slot_t &slot : previous) {
            if (slot.fUsed)
                Place(slot.nHash, std::move(slot.object));
        }
    }

    static constexpr size_t nFirstSlots = 256;
    std::vector<Slot_t> m_slots;
    size_t m_nUsed = 0;
    unsigned m_nShift = 64;
};

// A recursive-descent reader of RFC 8259 JSON that gives up (returns false) on anything it does
// not read exactly as QJsonDocument and Hydrator::FromJson would.
class Reader
{
public:
    Reader(const QByteArray &json, ValueTypes_e valueTypes)
        : m_p(json.constData()),
          m_pEnd(json.constData() + json.size()),
          m_fUnsignedValueTypes(valueTypes == ValueTypes_e::Unsigned)
    {
        if (!m_fUnsignedValueTypes)
            return;
        const TreeTexts_t &tree = TreeTexts_t::Get();
        for (size_t i = 0; i < tree.texts.size(); ++i)
            m_shared.emplace(std::string_view(tree.latin1[i].constData(), size_t(tree.latin1[i].size())),
                             *tree.texts[i]);
    }

    bool ReadDocument(QVariant &content)
    {
        SkipSpace();
        if (m_p == m_pEnd || (*m_p != '{' && *m_p != '['))
            return false;
        if (!ReadValue(content, 0))
            return false;
        SkipSpace();
        return m_p == m_pEnd;
    }

private:
    void SkipSpace()
    {
        while (m_p != m_pEnd && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool Literal(std::string_view word)
    {
        if (static_cast<size_t>(m_pEnd - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    bool ReadValue(QVariant &value, int depth)
    {
        if (m_p == m_pEnd)
            return false;
        switch (*m_p) {
        case '{': return ReadObject(value, depth + 1);
        case '[': return ReadArray(value, depth + 1);
        case '"': {
            QString text;
            if (!ReadString(text))
                return false;
            value = QVariant(text);
            return true;
        }
        case 't': value = QVariant(true); return Literal("true");
        case 'f': value = QVariant(false); return Literal("false");
        case 'n': value = QVariant(); return Literal("null");
        default: return ReadNumber(value);
        }
    }

    bool ReadObject(QVariant &value, int depth)
    {
        if (depth > nMaxDepth)
            return false;
        ++m_p;
        SkipSpace();
        if (m_p != m_pEnd && *m_p == '}') {
            ++m_p;
            value = QVariant(QVariantMap());
            return true;
        }
        // The members first, then the map: an object of plain members only (no object or array in
        // it) that the text held before is that same map, shared. The sub-item maps of a session
        // come round again and again.
        QVarLengthArray<Member_t, nMaxSharedMembers> members;
        bool fPlain = true;
        for (;;) {
            SkipSpace();
            if (m_p == m_pEnd || *m_p != '"')
                return false;
            Member_t member;
            if (!ReadString(member.first))
                return false;
            SkipSpace();
            if (m_p == m_pEnd || *m_p != ':')
                return false;
            ++m_p;
            SkipSpace();
            if (!ReadValue(member.second, depth))
                return false;
            // The key is the tree's own text, unless it was written with an escape.
            if (m_fUnsignedValueTypes && member.first.size() == sValueTypeKey.size()
                && (member.first.constData() == sValueTypeKey.constData() || member.first == sValueTypeKey))
                ToUnsignedValueType(member.second);
            const int nType = member.second.typeId();
            if (nType == QMetaType::QVariantMap || nType == QMetaType::QVariantList)
                fPlain = false;
            members.push_back(std::move(member));
            SkipSpace();
            if (m_p == m_pEnd)
                return false;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != '}')
                return false;
            ++m_p;
            break;
        }
        const bool fShared = fPlain && members.size() <= qsizetype(nMaxSharedMembers);
        size_t nHash = 0;
        if (fShared) {
            nHash = HashOfMembers(members);
            if (const QVariantMap *pHeld = m_objects.Find(nHash, members)) {
                value = QVariant(*pHeld);
                return true;
            }
        }
        // Built as the map that QVariantMap wraps, so that keys and values move into their nodes.
        std::map<QString, QVariant> map;
        for (Member_t &member : members) {
            // The writer puts the keys in order, so the end is the place of each; a repeated key is
            // left to QJsonDocument.
            const size_t nBefore = map.size();
            map.emplace_hint(map.cend(), std::move(member.first), std::move(member.second));
            if (map.size() == nBefore)
                return false;
        }
        const QVariantMap object(std::move(map));
        if (fShared)
            m_objects.Insert(nHash, object);
        value = QVariant(object);
        return true;
    }

    // Texts that the reader shares (plain and short) are told apart by their data alone; others by
    // their characters.
    static size_t HashOfText(const QString &text)
    {
        if (text.size() <= qsizetype(nMaxSharedLength))
            return size_t(reinterpret_cast<quintptr>(text.constData()));
        return size_t(qHash(text));
    }

    // A hash of plain members, as read: keys, kinds and bits of the values.
    template <typename Members> static size_t HashOfMembers(const Members &members)
    {
        size_t nHash = size_t(members.size());
        const auto mix = [&nHash](size_t nPart) {
            nHash ^= nPart + 0x9e3779b97f4a7c15ull + (nHash << 6) + (nHash >> 2);
        };
        for (const Member_t &member : members) {
            mix(HashOfText(member.first));
            const QVariant &element = member.second;
            const int nType = element.typeId();
            mix(size_t(nType));
            switch (nType) {
            case QMetaType::QString: mix(HashOfText(*static_cast<const QString *>(element.constData()))); break;
            case QMetaType::Bool: mix(size_t(*static_cast<const bool *>(element.constData()))); break;
            case QMetaType::UInt: mix(size_t(*static_cast<const uint *>(element.constData()))); break;
            case QMetaType::LongLong:
            case QMetaType::Double: {
                quint64 nBits = 0;
                std::memcpy(&nBits, element.constData(), sizeof(nBits));
                mix(size_t(nBits));
                break;
            }
            default: break;
            }
        }
        return nHash;
    }

    bool ReadArray(QVariant &value, int depth)
    {
        if (depth > nMaxDepth)
            return false;
        ++m_p;
        QVariantList list;
        SkipSpace();
        if (m_p != m_pEnd && *m_p == ']') {
            ++m_p;
            value = QVariant(list);
            return true;
        }
        for (;;) {
            SkipSpace();
            QVariant element;
            if (!ReadValue(element, depth))
                return false;
            list.append(std::move(element));
            SkipSpace();
            if (m_p == m_pEnd)
                return false;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != ']')
                return false;
            ++m_p;
            value = QVariant(list);
            return true;
        }
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // A string from its opening quote on. Plain ASCII without escapes is looked up among the
    // strings read before; escapes other than of a surrogate and valid UTF-8 are decoded.
    bool ReadString(QString &text)
    {
        ++m_p;
        const char *pStart = m_p;
        bool fPlain = true;
        SkipPlainCharacters();
        while (m_p != m_pEnd && *m_p != '"') {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c < 0x20)
                return false;
            if (c == '\\') {
                fPlain = false;
                ++m_p;
                if (m_p == m_pEnd)
                    return false;
            } else if (c >= 0x80) {
                fPlain = false;
            }
            ++m_p;
        }
        if (m_p == m_pEnd)
            return false;
        const std::string_view raw(pStart, static_cast<size_t>(m_p - pStart));
        ++m_p;
        if (fPlain)
            return PlainString(raw, text);
        return DecodeString(raw, text);
    }

    // Moves on over the characters of a string that need no look, eight at a time: none is a quote, a
    // backslash, a control character or a byte of a multi-byte character.
    void SkipPlainCharacters()
    {
        constexpr quint64 nOnes = 0x0101010101010101ull;
        constexpr quint64 nHighBits = 0x8080808080808080ull;
        while (m_pEnd - m_p >= 8) {
            quint64 nWord = 0;
            std::memcpy(&nWord, m_p, sizeof(nWord));
            // A byte below 0x20, one equal to '"' or '\\' (a zero byte after the exclusive or), or one
            // with its high bit set, makes its high bit show in the mask.
            const quint64 nQuote = nWord ^ (nOnes * '"');
            const quint64 nBackslash = nWord ^ (nOnes * '\\');
            const quint64 nMask =
                ((nWord - nOnes * 0x20) | (nQuote - nOnes) | (nBackslash - nOnes) | nWord) & nHighBits;
            if (nMask != 0)
                return;
            m_p += 8;
        }
    }

    bool PlainString(std::string_view raw, QString &text)
    {
        if (raw.size() > nMaxSharedLength) {
            text = QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
            return true;
        }
        // The keys of the sub-item maps come round again and again: most are found in their slot of
        // the small table at once, without hashing the text.
        Recent_t *pRecent = nullptr;
        if (!raw.empty()) {
            pRecent = &m_recent[SlotOf(raw)];
            if (pRecent->nSize == raw.size() && std::memcmp(pRecent->bytes, raw.data(), raw.size()) == 0) {
                text = pRecent->text;
                return true;
            }
        }
        const auto found = m_shared.find(raw);
        if (found != m_shared.end()) {
            text = found->second;
        } else {
            text = QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
            m_shared.emplace(raw, text);
        }
        if (pRecent) {
            std::memcpy(pRecent->bytes, raw.data(), raw.size());
            pRecent->nSize = raw.size();
            pRecent->text = text;
        }
        return true;
    }

    // A slot from the length and the first and last two characters.
    static size_t SlotOf(std::string_view raw)
    {
        const size_t nSize = raw.size();
        const auto at = [&raw](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(raw[i])); };
        const size_t nHash = nSize * 131 + at(0) * 31 + at(nSize / 2) * 7 + at(nSize - 1);
        return nHash % nRecentSlots;
    }

    static bool DecodeString(std::string_view raw, QString &text)
    {
        QByteArray utf8;
        utf8.reserve(static_cast<qsizetype>(raw.size()));
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c != '\\') {
                utf8.append(c);
                continue;
            }
            ++i;
            switch (raw[i]) {
            case '"': utf8.append('"'); break;
            case '\\': utf8.append('\\'); break;
            case '/': utf8.append('/'); break;
            case 'b': utf8.append('\b'); break;
            case 'f': utf8.append('\f'); break;
            case 'n': utf8.append('\n'); break;
            case 'r': utf8.append('\r'); break;
            case 't': utf8.append('\t'); break;
            case 'u': {
                if (raw.size() - i < 5)
                    return false;
                char32_t nCode = 0;
                for (size_t n = 1; n <= 4; ++n) {
                    const int nDigit = HexDigit(raw[i + n]);
                    if (nDigit < 0)
                        return false;
                    nCode = nCode * 16 + static_cast<char32_t>(nDigit);
                }
                // Surrogates, paired or not, are left to QJsonDocument.
                if (nCode >= 0xD800 && nCode <= 0xDFFF)
                    return false;
                const QChar character(static_cast<char16_t>(nCode));
                utf8.append(QStringView(&character, 1).toUtf8());
                i += 4;
                break;
            }
            default: return false;
            }
        }
        if (!QByteArrayView(utf8).isValidUtf8())
            return false;
        text = QString::fromUtf8(utf8);
        return true;
    }

    bool ReadNumber(QVariant &value)
    {
        const char *pStart = m_p;
        if (m_p != m_pEnd && *m_p == '-')
            ++m_p;
        if (m_p == m_pEnd)
            return false;
        if (*m_p == '0') {
            ++m_p;
        } else if (*m_p >= '1' && *m_p <= '9') {
            while (m_p != m_pEnd && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        } else {
            return false;
        }
        bool fInteger = true;
        if (m_p != m_pEnd && *m_p == '.') {
            fInteger = false;
            ++m_p;
            const char *pDigits = m_p;
            while (m_p != m_pEnd && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == pDigits)
                return false;
        }
        if (m_p != m_pEnd && (*m_p == 'e' || *m_p == 'E')) {
            fInteger = false;
            ++m_p;
            if (m_p != m_pEnd && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            const char *pDigits = m_p;
            while (m_p != m_pEnd && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == pDigits)
                return false;
        }
        const std::string_view token(pStart, static_cast<size_t>(m_p - pStart));
        if (fInteger) {
            qlonglong nValue = 0;
            const auto result = std::from_chars(token.data(), token.data() + token.size(), nValue);
            if (result.ec == std::errc() && result.ptr == token.data() + token.size()) {
                value = QVariant(nValue);
                return true;
            }
            // Beyond 64 bits: a real number, as for QJsonDocument.
        }
        double dValue = 0.0;
        const auto result = std::from_chars(token.data(), token.data() + token.size(), dValue);
        // Out of range (overflow or underflow) is left to QJsonDocument.
        if (result.ec != std::errc() || result.ptr != token.data() + token.size())
            return false;
        // A JSON value holds a whole number that a 64-bit integer can hold as that integer (a
        // negative zero as 0).
        constexpr double dLowest = -9223372036854775808.0;
        constexpr double dBeyond = 9223372036854775808.0;
        if (dValue >= dLowest && dValue < dBeyond && std::trunc(dValue) == dValue) {
            value = QVariant(static_cast<qlonglong>(dValue));
            return true;
        }
        value = QVariant(dValue);
        return true;
    }

    const char *m_p;
    const char *const m_pEnd;
    const bool m_fUnsignedValueTypes;
    std::unordered_map<std::string_view, QString> m_shared;
    // The objects of plain members read so far, by HashOfMembers.
    ObjectTable m_objects;
    // The text last read for each slot, with a copy of its bytes (compared at hand rather than where
    // the document held them, far back; empty slots have size 0).
    struct Recent_t
    {
        char bytes[nMaxSharedLength] = {};
        size_t nSize = 0;
        QString text;
    };
    std::array<Recent_t, nRecentSlots> m_recent;
};

} // namespace

bool ReadDirect(const QByteArray &json, QVariant &content)
{
    return ReadDirect(json, content, ValueTypes_e::AsRead);
}

bool ReadDirect(const QByteArray &json, QVariant &content, ValueTypes_e valueTypes)
{
    Reader reader(json, valueTypes);
    QVariant read;
    if (!reader.ReadDocument(read))
        return false;
    content = read;
    return true;
}

bool Read(const QByteArray &json, QVariant &content, QJsonParseError &error)
{
    return Read(json, content, error, ValueTypes_e::AsRead);
}

bool Read(const QByteArray &json, QVariant &content, QJsonParseError &error, ValueTypes_e valueTypes)
{
    if (ReadDirect(json, content, valueTypes)) {
        error.error = QJsonParseError::NoError;
        error.offset = 0;
        return true;
    }
    if (!ReadThroughDocument(json, content, error))
        return false;
    ConvertValueTypes(content, valueTypes);
    return true;
}

void ConvertValueTypes(QVariant &content, ValueTypes_e valueTypes)
{
    if (valueTypes == ValueTypes_e::AsRead)
        return;
    switch (content.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = content.toMap();
        content = QVariant();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.key() == sValueTypeKey)
                ToUnsignedValueType(it.value());
            ConvertValueTypes(it.value(), valueTypes);
        }
        content = QVariant(map);
        break;
    }
    case QMetaType::QVariantList: {
        QVariantList list = content.toList();
        content = QVariant();
        for (QVariant &element : list)
            ConvertValueTypes(element, valueTypes);
        content = QVariant(list);
        break;
    }
    default: break;
    }
}

bool ReadThroughDocument(const QByteArray &json, QVariant &content, QJsonParseError &error)
{
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    content = document.isArray() ? Hydrator::FromJson(QJsonValue(document.array()))
                                 : Hydrator::FromJson(QJsonValue(document.object()));
    return true;
}

} // namespace Json
} // namespace Orvo
