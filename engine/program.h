// Program: the loaded lines of one run. The text is kept once, a line is an offset
// into it, and a line is lexed only when something needs its tokens: running it, a
// search for a label or a block end, a host that looks at the whole program. Tokens
// are not kept, so a definition's reload only forgets what was worked out from them.
#pragma once

#include "token.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vesk {

class LineCells;
class Parser;

// Whether `line` starts with `word` after white space.
bool startsAfterSpace(std::string_view line, std::string_view word);

class Program {
public:
    explicit Program(const Parser &parser) : parser_(parser) {}

    // ---- Loading ----------------------------------------------------------------------
    // Forgets every line and the main text.
    void clear();
    // A line of the main program: it joins the main text (the text a reload reads
    // again) and the lines. `kept` false for a directive, which is no line.
    void addMainLine(std::string_view text, bool kept = true);
    // A line of an included file.
    void addIncludedLine(std::string_view text);
    // A line known only by its tokens (a program handed over already lexed).
    void addLexedLine(ZorvicLine tokens);
    // Whether forgetting the lexing is all a reload has to do: the main text holds
    // no directive, so loading it again would give the same lines from the same text.
    bool reloadsInPlace() const { return !hasDirectives_ && lexed_.empty(); }
    void noteDirective() { hasDirectives_ = true; }
    // The retained program text: the main program's lines (directives too), each
    // ended by a line feed. A reload loads it again.
    const std::string &programText() const { return main_; }
    // A program text for a reload of lines that were given lexed.
    void retainText(std::string text) { main_ = std::move(text); }
    // Room for a main text of about `bytes`, so that a long file is not copied as it
    // grows.
    void reserveMainText(std::size_t bytes);

    // ---- Lines ------------------------------------------------------------------------
    std::size_t size() const { return count_; }
    // The text of a line (none for a line known only by its tokens).
    std::string_view text(std::size_t at) const;
    // The tokens of a line, lexed now with the current tables.
    ZorvicLine tokens(std::size_t at) const;
    // The same tokens handed to a planner's cells as they are made.
    void lexInto(std::size_t at, LineCells &cells) const;
    // Every line lexed: what a host that inspects the whole program is given.
    ZorvicFile lexAll() const;

    // Whether the line may start with `word`: only a line whose text starts with it
    // (after white space) can, so other lines need not be lexed.
    bool mayStartWith(std::size_t at, std::string_view word) const;
    // Whether the line's first token is the function name `keyword`.
    bool startsWith(std::size_t at, const char *keyword) const;

    // ---- Searches ---------------------------------------------------------------------
    // The last `label` or `procedure` line named `name`; size() when there is none.
    // Found from a table built once and kept until the lines change.
    std::size_t labelLine(const std::string &name);
    // Grows whenever the label table is built again, so that a jump that kept its
    // target can tell it may be out of date.
    std::uint64_t labelsVersion() const { return labelsVersion_; }
    // Whether a target found at `version` is still the one labelLine would give.
    bool labelsUnchangedSince(std::uint64_t version) const {
        return labelsReady_ && version == labelsVersion_;
    }
    // The `end` that closes the `begin` at `at`: its position, or size() with
    // `depthLeft` the levels still open at the end of the program.
    std::size_t blockEnd(std::size_t at, int &depthLeft) const;
    // The line where the upward search for the repeat of the until at `from` stops.
    std::size_t repeatAbove(std::size_t from) const;

    // ---- What a run worked out from a line ---------------------------------------------
    // Whether the line has run since the last load or reload: one bit per line, so
    // that a line run only once costs nothing more.
    bool seen(std::size_t at) const {
        return blocks_[at >> kBlockBits]->seen[(at & kBlockMask) >> 6] >> (at & 63) & 1;
    }
    void markSeen(std::size_t at);
    // A number per line for the interpreter's own records (0: none), kept only for
    // the blocks of lines that have one.
    std::uint32_t note(std::size_t at) const {
        const Block &b = *blocks_[at >> kBlockBits];
        return b.notes ? b.notes[at & kBlockMask] : 0;
    }
    void setNote(std::size_t at, std::uint32_t value);
    // Every mark and note gone, in time proportional to the lines that had one.
    void forgetRuns();
    // The lines changed (lines added, or a reload): searches must look again.
    void linesChanged() { labelsReady_ = false; }

private:
    static constexpr unsigned kBlockBits = 10;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
    static constexpr std::size_t kBlockMask = kBlockSize - 1;
    // Where a line is: which text, and the offset in it (or the index of its tokens).
    static constexpr unsigned kOffsetBits = 30;
    static constexpr std::uint32_t kOffsetMask = (std::uint32_t{1} << kOffsetBits) - 1;
    enum Source : std::uint32_t { InMain = 0, InIncluded = 1, Lexed = 2 };
    struct Where {
        Source source;
        std::size_t offset;
    };
    // Lines in blocks, so that a long program is never copied while it loads. A block
    // whose lines all lie in one text within 64 KiB of its first (nearly every block)
    // keeps two bytes a line; others keep four (source and offset).
    struct Block {
        std::uint32_t base = 0; // offset of the first line, for the narrow form
        Source source = InMain; // of every line, for the narrow form
        std::unique_ptr<std::uint16_t[]> narrow;
        std::unique_ptr<std::uint32_t[]> wide;
        std::uint64_t seen[kBlockSize / 64] = {};
        std::unique_ptr<std::uint32_t[]> notes; // made when a line of it gets one
        bool touched = false;                   // a line of it is marked or noted
    };
    void touch(std::size_t block);

    void addLine(Source source, std::size_t offset);
    Where where(std::size_t at) const {
        const Block &b = *blocks_[at >> kBlockBits];
        std::size_t k = at & kBlockMask;
        if (b.narrow)
            return {b.source, std::size_t{b.base} + b.narrow[k]};
        return {static_cast<Source>(b.wide[k] >> kOffsetBits), b.wide[k] & kOffsetMask};
    }
    // Whether the line may be a label or procedure line (see mayStartWith).
    bool isTarget(std::size_t at) const;

    const Parser &parser_;
    std::string main_;     // the main text
    std::string included_; // the lines of included files, each ended by a line feed
    std::vector<ZorvicLine> lexed_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t count_ = 0;
    bool hasDirectives_ = false;
    std::vector<std::size_t> touched_; // blocks with marks or notes
    mutable std::string scratch_;      // a line's text, for the lexer

    std::unordered_map<std::string, std::size_t> labels_; // the last label of each name
    bool labelsReady_ = false;
    std::uint64_t labelsVersion_ = 1;
};

} // namespace Vesk
