#include "grapheme-clusters.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;

// ICU's character rules over length code units (at most INT32_MAX) from units; null when ICU
// cannot open them. The root locale's rules: the same clusters whatever the machine's locale.
BreakIterator characterIterator(const UChar* units, qsizetype length) {
    UErrorCode status = U_ZERO_ERROR;
    BreakIterator iterator(
        ubrk_open(UBRK_CHARACTER, "", units, static_cast<int32_t>(length), &status));
    if (U_FAILURE(status)) {
        iterator.reset();
    }
    return iterator;
}

// Code points one by one: only when ICU cannot open its character rules.
void appendCodePointEnds(const QString& text, qsizetype start, qsizetype length,
                         std::vector<qsizetype>& ends) {
    const qsizetype limit = start + length;
    for (qsizetype i = start; i < limit;) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < limit && text.at(i + 1).isLowSurrogate();
        i += pair ? 2 : 1;
        ends.push_back(i);
    }
}

} // namespace

std::vector<qsizetype> graphemeClusterEnds(const QString& text) {
    std::vector<qsizetype> ends;
    const auto* units = reinterpret_cast<const UChar*>(text.constData());
    // ICU takes int32_t lengths: a longer text is read in pieces, each starting at the last
    // cluster end of the piece before, which is read again in case it continues.
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype length = std::min<qsizetype>(text.size() - start, INT32_MAX);
        const bool lastPiece = start + length == text.size();
        const std::size_t before = ends.size();
        const BreakIterator iterator = characterIterator(units + start, length);
        if (!iterator) {
            appendCodePointEnds(text, start, length, ends);
        } else {
            for (int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE;
                 end = ubrk_next(iterator.get())) {
                ends.push_back(start + end);
            }
        }
        if (!lastPiece && ends.size() > before + 1) {
            ends.pop_back();
        }
        start = ends.empty() ? text.size() : ends.back();
    }
    return ends;
}

qsizetype lastGraphemeClusterStart(const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    // A text longer than ICU reads at once: its last INT32_MAX code units.
    const qsizetype length = std::min<qsizetype>(text.size(), INT32_MAX);
    const qsizetype start = text.size() - length;
    const BreakIterator iterator =
        characterIterator(reinterpret_cast<const UChar*>(text.constData()) + start, length);
    if (!iterator) {
        const bool pair = text.size() >= 2 && text.back().isLowSurrogate() &&
                          text.at(text.size() - 2).isHighSurrogate();
        return text.size() - (pair ? 2 : 1);
    }
    ubrk_last(iterator.get());
    const int32_t previous = ubrk_previous(iterator.get());
    return start + (previous == UBRK_DONE ? 0 : previous);
}
