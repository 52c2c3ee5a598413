#pragma once

#include <QString>

#include <vector>

namespace Orvo {

// The hash of the look-up tables below: FNV-1a over the UTF-16 units, folded, so that the low bits
// that pick a slot depend on every unit.
inline size_t TextHash(const QString &sText)
{
    quint64 nHash = 14695981039346656037ull;
    for (const QChar c : sText) {
        nHash ^= c.unicode();
        nHash *= 1099511628211ull;
    }
    return size_t(nHash ^ (nHash >> 29));
}

// A look-up table from texts to small values, for the ids and role names that hot paths look up by
// text: open addressing with linear probing, at most half full, and a hash of its own (FNV-1a over
// the UTF-16 units). QHash's hash of a text costs more on its own than the comparisons of an ordered
// map on the machines measured, where this one costs a few instructions per character.
//
// Ownership and thread: a plain value, used by whoever holds it; not shared between threads. It
// keeps its own copies of the texts, so a text that changes after it went in changes nothing here.
// Entries are only added, or all removed at once: a holder that removes one builds the table anew.
// It never fails; a value found is a copy of the one inserted.
template <typename Value> class TextIndex
{
public:
    bool IsEmpty() const { return m_nUsed == 0; }

    void Clear()
    {
        m_slots.clear();
        m_nUsed = 0;
    }

    // Makes room for nCount entries in all, so that inserting them moves nothing.
    void Reserve(size_t nCount)
    {
        if (2 * nCount <= m_slots.size())
            return;
        size_t nSlots = 32;
        while (nSlots < 2 * nCount)
            nSlots *= 2;
        std::vector<Slot_t> old;
        old.swap(m_slots);
        m_slots.resize(nSlots);
        m_nUsed = 0;
        for (Slot_t &slot : old) {
            if (slot.fUsed)
                Place(std::move(slot.text), std::move(slot.value));
        }
    }

    // Adds the text, or gives it the value when it is there already.
    void Insert(const QString &sText, const Value &value)
    {
        if (Value *pFound = FindSlot(sText)) {
            *pFound = value;
            return;
        }
        Reserve(m_nUsed + 1);
        Place(sText, value);
    }

    // The value of the text, or null.
    const Value *Find(const QString &sText) const { return const_cast<TextIndex *>(this)->FindSlot(sText); }

private:
    struct Slot_t
    {
        QString text;
        Value value{};
        bool fUsed = false;
    };

    static size_t Hash(const QString &sText) { return TextHash(sText); }

    Value *FindSlot(const QString &sText)
    {
        if (m_slots.empty())
            return nullptr;
        const size_t nMask = m_slots.size() - 1;
        for (size_t nSlot = Hash(sText) & nMask;; nSlot = (nSlot + 1) & nMask) {
            Slot_t &slot = m_slots[nSlot];
            if (!slot.fUsed)
                return nullptr;
            if (slot.text == sText)
                return &slot.value;
        }
    }

    void Place(QString sText, Value value)
    {
        const size_t nMask = m_slots.size() - 1;
        size_t nSlot = Hash(sText) & nMask;
        while (m_slots[nSlot].fUsed)
            nSlot = (nSlot + 1) & nMask;
        m_slots[nSlot] = Slot_t{std::move(sText), std::move(value), true};
        ++m_nUsed;
    }

    std::vector<Slot_t> m_slots;
    size_t m_nUsed = 0;
};

} // namespace Orvo
