// Program: the lines of a run as offsets into text kept once, lexed on demand, and
// the searches over them (labels, block ends, the repeat above an until).
#include "program.h"
#include "linecells.h"
#include "parser.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace Vesk {

// Lines are stored as packed offsets in blocks of 1024, and their tokens are made again on each
// request. Loading goes through addLine, which picks the block and its form; reading goes through
// where(), which unpacks the position for text, tokens and lexInto. The searches first compare raw
// text and lex only the lines that pass. Adding a line invalidates the label table, which
// labelLine rebuilds when next asked. Marks and notes sit in the blocks, and touched_ lists the
// blocks forgetRuns must reset.
void Program::clear() {
    main_.clear();
    included_.clear();
    lexed_.clear();
    blocks_.clear();
    // These are indexes into blocks_, so they go with it; otherwise forgetRuns would reach blocks
    // that are gone.
    touched_.clear();
    count_ = 0;
    hasDirectives_ = false;
    labelsReady_ = false;
}

void Program::reserveMainText(std::size_t bytes) {
    // A size beyond what an offset can address is ignored, as is one that already fits.
    if (bytes > main_.capacity() && bytes <= kOffsetMask)
        main_.reserve(bytes);
}

void Program::addLine(Source source, std::size_t offset) {
    // Offsets have 30 bits: far above the bound on the text of one load, reached
    // only by an interactive session that has taken in a gigabyte.
    if (offset > kOffsetMask)
        throw std::bad_alloc();
    std::size_t k = count_ & kBlockMask;
    if (k == 0) {
        blocks_.push_back(std::make_unique<Block>());
        Block &b = *blocks_.back();
        b.base = static_cast<std::uint32_t>(offset);
        b.source = source;
        // Left uninitialised: an entry is written before count_ grows to cover it.
        b.narrow = std::unique_ptr<std::uint16_t[]>(new std::uint16_t[kBlockSize]);
    }
    Block &b = *blocks_.back();
    // With base 100, offset 65635 still fits (difference 65535) and 65636 does not. The first line
    // of a block has difference 0, so a change of form happens only from the second on.
    if (b.narrow && (source != b.source || offset < b.base || offset - b.base > 0xFFFF)) {
        // The line does not fit the narrow form: the block takes the wide one.
        b.wide = std::unique_ptr<std::uint32_t[]>(new std::uint32_t[kBlockSize]);
        for (std::size_t j = 0; j < k; ++j)
            b.wide[j] = static_cast<std::uint32_t>(b.source) << kOffsetBits |
                        (b.base + b.narrow[j]);
        // where() takes a non-null narrow as the sign of the narrow form, so it is dropped once
        // the earlier entries are copied. The block then stays wide.
        b.narrow.reset();
    }
    if (b.narrow)
        b.narrow[k] = static_cast<std::uint16_t>(offset - b.base);
    else
        b.wide[k] =
            static_cast<std::uint32_t>(source) << kOffsetBits | static_cast<std::uint32_t>(offset);
    ++count_;
    labelsReady_ = false;
}

void Program::addMainLine(std::string_view text, bool kept) {
    std::size_t offset = main_.size();
    main_ += text;
    main_ += '\n';
    // A directive's text stays in main_ for a reload but gets no line number.
    if (kept)
        addLine(InMain, offset);
}

void Program::addIncludedLine(std::string_view text) {
    std::size_t offset = included_.size();
    included_ += text;
    included_ += '\n';
    addLine(InIncluded, offset);
}

void Program::addLexedLine(ZorvicLine tokens) {
    lexed_.push_back(std::move(tokens));
    addLine(Lexed, lexed_.size() - 1);
}

// The view points into main_ or included_, so it lasts only until that text is changed.
std::string_view Program::text(std::size_t at) const {
    auto [source, offset] = where(at);
    if (source == Lexed)
        return {};
    const std::string &all = source == InMain ? main_ : included_;
    // Every line of the texts ends with a line feed.
    const void *end = std::memchr(all.data() + offset, '\n', all.size() - offset);
    return {all.data() + offset, static_cast<std::size_t>(static_cast<const char *>(end) -
                                                          (all.data() + offset))};
}

ZorvicLine Program::tokens(std::size_t at) const {
    if (auto [source, offset] = where(at); source == Lexed)
        return lexed_[offset];
    // scratch_ is shared by the const lexing methods, so two threads must not lex from one Program
    // at once.
    scratch_.assign(text(at));
    return parser_.tokenize(scratch_);
}

void Program::lexInto(std::size_t at, LineCells &cells) const {
    if (auto [source, offset] = where(at); source == Lexed) {
        // Given as tokens: they are the line's cells.
        cells.reserve(lexed_[offset].size());
        for (const Token &t : lexed_[offset])
            cells.add(t);
        return;
    }
    scratch_.assign(text(at));
    parser_.tokenizeInto(scratch_, cells);
}

ZorvicFile Program::lexAll() const {
    ZorvicFile all;
    all.reserve(count_);
    for (std::size_t at = 0; at < count_; ++at)
        all.push_back(tokens(at));
    return all;
}

bool startsAfterSpace(std::string_view line, std::string_view word) {
    // White space: ' ' and '\t' to '\r' (tab, line feed, vertical tab, form feed,
    // carriage return).
    std::size_t k = 0;
    while (k < line.size() && (line[k] == ' ' || (line[k] >= '\t' && line[k] <= '\r')))
        ++k;
    // This tests a prefix, not a whole word: "  endless" passes for "end". A blank line fails for
    // every word.
    return k < line.size() && line.substr(k, word.size()) == word;
}

bool Program::mayStartWith(std::size_t at, std::string_view word) const {
    // A line given as tokens has no text to rule it out, so it passes and its tokens decide.
    return where(at).source == Lexed || startsAfterSpace(text(at), word);
}

bool Program::startsWith(std::size_t at, const char *keyword) const {
    // The range check comes first, because where() indexes blocks_ unchecked.
    if (at >= count_ || !mayStartWith(at, keyword))
        return false;
    ZorvicLine l = tokens(at);
    return !l.empty() && l.front().isFunctionName(keyword);
}

bool Program::isTarget(std::size_t at) const {
    return mayStartWith(at, "label") || mayStartWith(at, "procedure");
}

namespace {
// The name a label or procedure line names, or null for other lines.
const std::string *targetName(const ZorvicLine &l) {
    if (l.size() >= 2 && (l[0].isFunctionName("label") || l[0].isFunctionName("procedure")) &&
        l[1].kind == String)
        return &l[1].text;
    return nullptr;
}
} // namespace

std::size_t Program::labelLine(const std::string &name) {
    if (!labelsReady_) {
        labels_.clear();
        for (std::size_t at = 0; at < count_; ++at) {
            if (!isTarget(at))
                continue;
            ZorvicLine l = tokens(at);
            if (const std::string *found = targetName(l))
                labels_[*found] = at;
        }
        labelsReady_ = true;
        ++labelsVersion_;
    }
    auto it = labels_.find(name);
    return it == labels_.end() ? count_ : it->second;
}

// With begins at 4 and 5 and ends at 7 and 9, depth goes 1, 2, 1, 0 and the result is 9. depthLeft
// is written only when no closing end is found.
std::size_t Program::blockEnd(std::size_t at, int &depthLeft) const {
    int depth = 1;
    for (std::size_t k = at + 1; k < count_; ++k) {
        if (startsWith(k, "begin"))
            ++depth;
        else if (startsWith(k, "end") && --depth == 0)
            return k;
    }
    depthLeft = depth;
    return count_;
}

std::size_t Program::repeatAbove(std::size_t from) const {
    // The until at `from` counts as the first open level. From 8, with an until at 6 and repeats
    // at 5 and 3, depth goes 2, 1, 0 and the search stops at 3.
    int depth = 1;
    std::size_t at = from;
    while (at > 0) {
        --at;
        if (at == 0)
            break; // the first line is never examined
        if (startsWith(at, "until"))
            ++depth;
        else if (startsWith(at, "repeat") && --depth == 0)
            break;
    }
    return at;
}

void Program::touch(std::size_t block) {
    Block &b = *blocks_[block];
    // The flag keeps a block from being listed twice, however many of its lines are marked.
    if (!b.touched) {
        b.touched = true;
        touched_.push_back(block);
    }
}

void Program::markSeen(std::size_t at) {
    touch(at >> kBlockBits);
    blocks_[at >> kBlockBits]->seen[(at & kBlockMask) >> 6] |= std::uint64_t{1} << (at & 63);
}

void Program::setNote(std::size_t at, std::uint32_t value) {
    Block &b = *blocks_[at >> kBlockBits];
    if (!b.notes)
        b.notes = std::make_unique<std::uint32_t[]>(kBlockSize); // zeroed
    touch(at >> kBlockBits);
    b.notes[at & kBlockMask] = value;
}

void Program::forgetRuns() {
    for (std::size_t block : touched_) {
        Block &b = *blocks_[block];
        std::fill(std::begin(b.seen), std::end(b.seen), 0);
        // Without the array, note() gives 0 for every line of the block.
        b.notes.reset();
        b.touched = false;
    }
    touched_.clear();
}

} // namespace Vesk
