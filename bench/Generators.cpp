/*
 * Generates deterministic synthetic inputs for the benchmark: C-like source, minified JSON, XML,
 * HTML, logs, markdown, CSV, INI, diffs and 8-bit encoded byte text. Every public generator passes
 * a step callback to Grow. Grow seeds a fresh Random with the same constant and calls the step
 * until the output reaches the requested size, so each call with the same arguments returns the
 * same text. Steps pick words from the shared kNames table through Random::Below. They write
 * either to std::string or to std::wstring, which Append fills from narrow text.
 */
#include "Generators.h"

#include <cstdint>
#include <random>
#include <string_view>

namespace orlix::bench {

namespace {

constexpr std::uint32_t kSeed = 20261216;

// A small deterministic generator (the standard distributions are not portable across
// library versions, this is).
class Random {
public:
    // std::mt19937 produces the same sequence for a given seed in every conforming library, unlike
    // the standard distributions.
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // Returns a value from 0 to n - 1 by taking the remainder. n must not be zero.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }

private:
    std::mt19937 engine_;
};

// 14 names. The calls to Below(14) depend on this count.
constexpr std::string_view kNames[] = {"count", "buffer", "index", "node", "value", "result", "length",
                                       "offset", "table", "item", "left", "right", "state", "flags"};

template <typename S>
void Append(S& out, std::string_view text)
{
    // Widens each char on its own when S is std::wstring, so only ASCII text reaches the result
    // unchanged.
    out.append(text.begin(), text.end());
}

// Text of at least size units: out, then pieces from step until it is long enough, all drawn
// from the fixed seed.
template <typename S, typename Step>
S Grow(S out, size_t size, Step step)
{
    // A new Random for every call restarts the sequence, so a shorter request returns a prefix of
    // a longer one built by the same steps.
    Random random(kSeed);
    // The extra 256 units leave room for the last step. The loop appends whole steps, so the
    // result usually ends beyond size.
    out.reserve(size + 256);
    while (out.size() < size) step(out, random);
    return out;
}

template <typename S>
S Brace(size_t size, const char* lineEnd)
{
    // Nesting depth, captured by reference so that it carries over from one step to the next; it
    // indents each line by four spaces per level.
    int depth = 0;
    return Grow(S(), size, [&](S& out, Random& random) {
        const std::string_view a = kNames[random.Below(14)], b = kNames[random.Below(14)];
        std::string text;
        switch (random.Below(12)) {
        case 0: text = "/* " + std::string(a) + " holds the " + std::string(b) + " of the current pass */"; break;
        case 1: text = "int " + std::string(a) + " = " + std::to_string(random.Below(100000)) + ";"; break;
        case 2: text = "if (" + std::string(a) + " > " + std::string(b) + ") {"; ++depth; break;
        case 3: text = "printf(\"" + std::string(a) + " = %d\\n\", " + std::string(b) + ");"; break;
        case 4: text = std::string(a) + "[" + std::string(b) + "] = 0x" + std::to_string(random.Below(0xFFFF)) + ";"; break;
        case 5: text = "// " + std::string(b) + ": see " + std::string(a) + " above"; break;
        case 6: text = "for (size_t i = 0; i < " + std::string(a) + "; ++i) {"; ++depth; break;
        // Index 10 is the space between the quotes, so the character literal becomes a random
        // lower-case letter, for example char c = 'q';.
        case 7: text = "char c = ' ';"; text[10] = char('a' + random.Below(26)); break;
        case 8: text = "return " + std::string(a) + " + " + std::string(b) + " * 2.5e3;"; break;
        case 9: text = "#define " + std::string(a) + "_MAX " + std::to_string(random.Below(999)); break;
        // Cases 10 and 11 fall here, so one step in six closes a brace when any is open, or else
        // opens a new function.
        default:
            if (depth > 0) {
                --depth;
                text = "}";
            } else {
                text = "static void " + std::string(a) + "_" + std::string(b) + "(void) {";
                ++depth;
            }
        }
        // The cap applies after an opening line has been counted, so indentation never goes beyond
        // 12 levels. A line opened past the cap has no matching close.
        if (depth > 12) depth = 12;
        for (int i = 0; i < depth; ++i) Append(out, "    ");
        Append(out, text);
        Append(out, lineEnd);
    });
}

} // namespace

// Both sizes use the same steps and seed, so the wide text has the same characters as the narrow
// one.
std::string BraceSource(size_t bytes, const char* lineEnd) { return Brace<std::string>(bytes, lineEnd); }
std::wstring BraceSourceWide(size_t chars, const char* lineEnd) { return Brace<std::wstring>(chars, lineEnd); }

std::wstring MinifiedJson(size_t chars)
{
    // One array of objects on a single line. Each object ends in a comma, and the closing {}] ends
    // the array after the last one.
    std::wstring text = Grow(std::wstring(L"["), chars, [](std::wstring& out, Random& random) {
        const std::string_view a = kNames[random.Below(14)];
        Append(out, "{\"");
        Append(out, a);
        Append(out, "\":");
        Append(out, std::to_string(random.Below(1000000)));
        Append(out, ",\"name\":\"item \\\"");
        Append(out, kNames[random.Below(14)]);
        Append(out, "\\\"\",\"tags\":[\"x\",\"y\",true,null,1.5e3],\"child\":{\"ok\":false,\"list\":[]}},");
    });
    text += L"{}]";
    return text;
}

std::wstring PrettyXml(size_t chars)
{
    std::wstring text = Grow(std::wstring(L"<?xml version=\"1.0\"?>\n<root>\n"), chars, [](std::wstring& out, Random& random) {
        const std::string_view a = kNames[random.Below(14)];
        Append(out, "  <item id=\"");
        Append(out, std::to_string(random.Below(100000)));
        Append(out, "\" kind=\"");
        Append(out, a);
        Append(out, "\">\n    <name>Entry &amp; ");
        Append(out, a);
        Append(out, "</name>\n    <!-- a comment -->\n");
        if (random.Below(4) == 0) {
            Append(out, "    <script>\n      var x = \"<\" + 1; /* not a tag */\n      if (x) { f(x); }\n    </script>\n");
        }
        Append(out, "  </item>\n");
    });
    // The closing tag is appended after Grow, so the result is slightly longer than the size asked
    // for.
    Append(text, "</root>\n");
    return text;
}

std::wstring UnclosedHtml(size_t chars)
{
    // Paragraphs, spans, list items and cells are never closed, and every fifth choice on average
    // is a script holding a less-than sign.
    return Grow(std::wstring(L"<html><body>\n"), chars, [](std::wstring& out, Random& random) {
        switch (random.Below(5)) {
        case 0: Append(out, "<p>An open paragraph with <b>bold text\n"); break;
        case 1: Append(out, "<div class=\"box\"><span>text<br>\n"); break;
        case 2: Append(out, "<li>item <a href=\"x.html\">link</a>\n"); break;
        case 3: Append(out, "<img src=\"a.png\" alt=\"x\"><td>cell\n"); break;
        default: Append(out, "<script>var a = 1 < 2;</script>\n");
        }
    });
}

// Pages shaped like the documentation that tools generate: paragraphs without </p> before
// headings and lists, list items, definition lists and table cells without their end tags, and
// now and then a page that closes everything.
std::wstring HtmlPages(size_t chars)
{
    return Grow(std::wstring(), chars, [](std::wstring& out, Random& random) {
        const std::string_view a = kNames[random.Below(14)], b = kNames[random.Below(14)];
        // One page in four closes its paragraphs, list items and definition entries; the rest
        // leave those end tags out.
        const bool closed = random.Below(4) == 0;
        const std::string_view endP = closed ? "</p>" : "", endLi = closed ? "</li>" : "";
        Append(out, "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>The ");
        Append(out, a);
        Append(out, " manual</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n");
        Append(out, "<h1 class=\"title\"><a name=\"top\"></a>The ");
        Append(out, a);
        Append(out, " of the ");
        Append(out, b);
        Append(out, "</h1>\n");
        // Each page has 2 to 5 sections, and each section ends in a list, a definition list, a
        // table or a preformatted block, picked with equal odds.
        for (std::uint32_t section = 0, sections = 2 + random.Below(4); section < sections; ++section) {
            Append(out, "<h2>Section on the ");
            Append(out, kNames[random.Below(14)]);
            Append(out, "</h2>\n<p>This section describes how the <code>");
            Append(out, kNames[random.Below(14)]);
            Append(out, "</code> is kept, with a <a href=\"other.html#x\">link</a> to more.\n");
            Append(out, endP);
            Append(out, "<p>A second paragraph that runs over\ntwo lines of the page.\n");
            Append(out, endP);
            switch (random.Below(4)) {
            case 0:
                Append(out, "<ul>\n");
                for (std::uint32_t k = 0, n = 3 + random.Below(6); k < n; ++k) {
                    Append(out, "<li>An item about the <b>");
                    Append(out, kNames[random.Below(14)]);
                    Append(out, "</b>\n");
                    // The second item of each list holds a nested list, so it is closed only after
                    // the nested list ends.
                    if (k == 1) {
                        Append(out, "<ul><li>nested one");
                        Append(out, endLi);
                        Append(out, "<li>nested two");
                        Append(out, endLi);
                        Append(out, "</ul>\n");
                    }
                    Append(out, endLi);
                }
                Append(out, "</ul>\n");
                break;
            case 1:
                Append(out, "<dl>\n");
                for (std::uint32_t k = 0, n = 2 + random.Below(5); k < n; ++k) {
                    Append(out, "<dt><code>--");
                    Append(out, kNames[random.Below(14)]);
                    Append(out, closed ? "</code></dt>\n<dd>" : "</code>\n<dd>");
                    Append(out, "Sets the option of the same name.\n");
                    Append(out, closed ? "</dd>\n" : "");
                }
                Append(out, "</dl>\n");
                break;
            case 2:
                // Header and data cells are never closed, on closed pages as well.
                Append(out, "<table border=\"1\">\n<tr><th>Name<th>Value\n");
                for (std::uint32_t k = 0, n = 2 + random.Below(6); k < n; ++k) {
                    Append(out, "<tr><td>");
                    Append(out, kNames[random.Below(14)]);
                    Append(out, "<td>");
                    Append(out, std::to_string(random.Below(1000)));
                    Append(out, "\n");
                }
                Append(out, "</table>\n");
                break;
            default:
                Append(out, "<pre>\n  example --");
                Append(out, kNames[random.Below(14)]);
                Append(out, " file\n</pre>\n");
            }
        }
        Append(out, "<hr>\n<p>Generated for the ");
        Append(out, b);
        Append(out, " project.\n</body>\n</html>\n");
    });
}

std::wstring LogText(size_t chars)
{
    return Grow(std::wstring(), chars, [](std::wstring& out, Random& random) {
        // INFO fills three of the six slots, so about half the lines are INFO; DEBUG, WARN and
        // ERROR take a sixth each.
        static constexpr std::string_view kLevels[] = {"INFO", "DEBUG", "WARN", "ERROR", "INFO", "INFO"};
        // Each line has a fixed timestamp prefix with minutes from 10 to 59, a worker number from
        // 0 to 15, the level and a quoted ok.
        Append(out, "2026-12-16 06:");
        Append(out, std::to_string(10 + random.Below(50)));
        Append(out, ":00.123 [worker-");
        Append(out, std::to_string(random.Below(16)));
        Append(out, "] ");
        Append(out, kLevels[random.Below(6)]);
        Append(out, " ");
        Append(out, kNames[random.Below(14)]);
        Append(out, " finished in ");
        Append(out, std::to_string(random.Below(5000)));
        Append(out, " ms \"ok\"\n");
    });
}

std::wstring MarkdownText(size_t chars)
{
    return Grow(std::wstring(), chars, [](std::wstring& out, Random& random) {
        const std::string_view a = kNames[random.Below(14)], b = kNames[random.Below(14)];
        // Choices 0 to 5 are headings, list items, links, fenced code, quotes and table rows; only
        // 6 falls to the plain text line.
        switch (random.Below(7)) {
        case 0: Append(out, "## The "); Append(out, a); Append(out, " section\n\n"); break;
        case 1: Append(out, "- a *list* item about `"); Append(out, b); Append(out, "` and **more**\n"); break;
        case 2: Append(out, "See [the "); Append(out, a); Append(out, "](https://example.org/"); Append(out, b);
                Append(out, ") or <https://example.org> for details.\n"); break;
        case 3: Append(out, "```c\nint "); Append(out, a); Append(out, " = 1;\n```\n"); break;
        case 4: Append(out, "> quoted text with _emphasis_ and a | pipe\n"); break;
        case 5: Append(out, "| "); Append(out, a); Append(out, " | "); Append(out, b); Append(out, " |\n|---|---|\n"); break;
        default: Append(out, "Plain running text about the "); Append(out, a); Append(out, " of the "); Append(out, b);
                 Append(out, ", with 3 numbers and an image ![x](y.png).\n");
        }
    });
}

std::wstring CsvText(size_t chars)
{
    // Fields are separated by semicolons, under a header line.
    return Grow(std::wstring(L"id;name;note;value;when\n"), chars, [](std::wstring& out, Random& random) {
        Append(out, std::to_string(random.Below(1000000)));
        Append(out, ";");
        Append(out, kNames[random.Below(14)]);
        // One row in ten has a quoted field with doubled quotes and a line break inside it, so
        // that record spans two lines. The other rows quote a field that contains the separator.
        Append(out, random.Below(10) == 0 ? ";\"a quoted \"\"note\"\"\nover two lines\";" : ";\"plain; quoted\";");
        Append(out, std::to_string(random.Below(1000)));
        Append(out, ".5;2026-12-16\n");
    });
}

std::wstring IniText(size_t chars)
{
    return Grow(std::wstring(), chars, [](std::wstring& out, Random& random) {
        const std::string_view a = kNames[random.Below(14)], b = kNames[random.Below(14)];
        switch (random.Below(8)) {
        // Sections are preceded by a blank line. Choices 5, 6 and 7 all fall to the default, so
        // three lines in eight are dotted key assignments.
        case 0: Append(out, "\n["); Append(out, a); Append(out, "]\n"); break;
        case 1: Append(out, "; the "); Append(out, b); Append(out, " of this section\n"); break;
        case 2: Append(out, a); Append(out, " = \""); Append(out, b); Append(out, " and more\"\n"); break;
        case 3: Append(out, a); Append(out, "_path = C:\\data\\"); Append(out, b); Append(out, ".txt\n"); break;
        case 4: Append(out, "# "); Append(out, a); Append(out, " off by default\n"); break;
        default: Append(out, a); Append(out, "."); Append(out, b); Append(out, " = ");
                 Append(out, std::to_string(random.Below(100000))); Append(out, "\n");
        }
    });
}

std::wstring DiffText(size_t chars)
{
    return Grow(std::wstring(), chars, [](std::wstring& out, Random& random) {
        const std::string_view a = kNames[random.Below(14)], b = kNames[random.Below(14)];
        // Each step writes one file's git header, a hunk header with random start lines, and a
        // hunk that removes one line and adds two.
        Append(out, "diff --git a/src/"); Append(out, a); Append(out, ".c b/src/"); Append(out, a); Append(out, ".c\n");
        Append(out, "--- a/src/"); Append(out, a); Append(out, ".c\n+++ b/src/"); Append(out, a); Append(out, ".c\n");
        Append(out, "@@ -"); Append(out, std::to_string(random.Below(5000))); Append(out, ",7 +");
        Append(out, std::to_string(random.Below(5000))); Append(out, ",8 @@ static int "); Append(out, b); Append(out, "(void)\n");
        Append(out, "     int "); Append(out, a); Append(out, " = 0;\n");
        Append(out, "-    "); Append(out, a); Append(out, " += "); Append(out, b); Append(out, ";\n");
        Append(out, "+    "); Append(out, a); Append(out, " -= "); Append(out, b); Append(out, "; /* changed */\n");
        Append(out, "+    return "); Append(out, a); Append(out, ";\n");
        Append(out, "     }\n \n");
    });
}

std::string Cp1251Text(size_t bytes)
{
    return Grow(std::string(), bytes, [](std::string& out, Random& random) {
        // Cyrillic letters (0xE0-0xFF lower case, sometimes capitalised) in words of 2-9 letters.
        const int length = 2 + static_cast<int>(random.Below(8));
        for (int i = 0; i < length; ++i)
            out += static_cast<char>(i == 0 && random.Below(5) == 0 ? 0xC0 + random.Below(32) : 0xE0 + random.Below(32));
        out += random.Below(12) == 0 ? ".\r\n" : " ";
    });
}

std::string ShiftJisText(size_t bytes)
{
    // Japanese-shaped text: words of kana and kanji, separated by the ideographic comma and
    // full stop, lines ending in CR LF.
    return Grow(std::string(), bytes, [](std::string& out, Random& random) {
        // Each word has 2 to 8 characters; half are hiragana, three in twenty katakana and the
        // rest kanji, each written as two bytes.
        const int length = 2 + static_cast<int>(random.Below(7));
        for (int i = 0; i < length; ++i) {
            const std::uint32_t kind = random.Below(20);
            if (kind < 10) {  // hiragana, the bulk of running text: 0x82 0x9F-0xF1
                out += static_cast<char>(0x82);
                out += static_cast<char>(0x9F + random.Below(0x53));
            } else if (kind < 13) {  // katakana: 0x83 0x40-0x96, no 0x7F
                out += static_cast<char>(0x83);
                const std::uint32_t trail = 0x40 + random.Below(0x56);
                out += static_cast<char>(trail == 0x7F ? 0x80 : trail);
            } else {  // first-level kanji, whose rows are full: lead 0x89-0x97, trail 0x40-0xFC, no 0x7F
                out += static_cast<char>(0x89 + random.Below(0x0F));
                const std::uint32_t trail = 0x40 + random.Below(0xBD);
                out += static_cast<char>(trail == 0x7F ? 0x80 : trail);
            }
        }
        // One word in eight ends a line with a full stop, one in eight ends with a full stop on
        // the same line, and the rest end with a comma.
        switch (random.Below(8)) {
        case 0: out += "\x81\x42\r\n"; break;          // full stop, line end
        case 1: out += "\x81\x42"; break;
        default: out += "\x81\x41";                       // ideographic comma
        }
    });
}

} // namespace orlix::bench
