/*
 * Adds outlines, links, document information and viewer settings to a finished PDF held in memory
 * and writes the result to disk. WritePdfWithExtras first lets Incremental::Update read the bytes;
 * if their layout suits it, Update appends new objects behind them. Otherwise qpdf parses the
 * document and AddOutlines and AddLinks change it before a full rewrite. Update::Read must succeed
 * before Write, which builds on the offsets, catalog and pages that Read collected. On both paths
 * positions arrive in inches from the page's top and leave as points from its bottom.
 */
#include "reports/PdfDocumentExtras.h"

// Only the std::shared_ptr forms of qpdf's interfaces are used.
#define POINTERHOLDER_TRANSITION 4

#include "app/FileUtils.h"
#include "gui/canvas/ShownText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <QString>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace App {

namespace {

using QH = QPDFObjectHandle;

// The page's height in points, from its media box.
double PageHeightPoints(QH page) {
    // The box's fourth number is the y of the upper edge, from which distances are measured down:
    // [0 0 612 792] gives 792. A page without a four-item box gets 842.
    QH box = page.getKey("/MediaBox");
    if (box.isArray() && box.getArrayNItems() == 4) return box.getArrayItem(3).getNumericValue();
    return 842.0;
}

// A page number out of range falls back to the first page, so the caller must make sure there is
// at least one.
QH Destination(const std::vector<QH>& pages, int page, double top) {
    const int index = page >= 0 && page < static_cast<int>(pages.size()) ? page : 0;
    QH target = pages[static_cast<std::size_t>(index)];
    // PDF's y grows upwards, while top is measured down: 1.5 inches on a page 842 points high
    // gives 842 - 108 = 734.
    const double y = PageHeightPoints(target) - top * 72.0;
    // In an XYZ destination a null means "leave as it is", so a jump keeps the viewer's horizontal
    // position and zoom and sets the height alone.
    return QH::newArray({target, QH::newName("/XYZ"), QH::newNull(), QH::newReal(y, 2), QH::newNull()});
}

void AddOutlines(QPDF& pdf, const std::vector<QH>& pages, const std::vector<PdfOutlineEntry>& entries) {
    if (entries.empty() || pages.empty()) return;
    QH root = pdf.makeIndirectObject(QH::newDictionary());
    root.replaceKey("/Type", QH::newName("/Outlines"));
    // Each entry gets its object before any linking, because the links between siblings, parents
    // and children need both ends to exist. items[i] belongs to entries[i].
    std::vector<QH> items;
    for (const PdfOutlineEntry& entry : entries) {
        QH item = pdf.makeIndirectObject(QH::newDictionary());
        item.replaceKey("/Title", QH::newUnicodeString(entry.title));
        item.replaceKey("/Dest", Destination(pages, entry.page, entry.top));
        items.push_back(item);
    }
    // Link each parent's children (the root's children are the top entries) in order.
    auto link = [&](QH parent, int parentIndex) {
        // Siblings form a doubly linked list. previous holds the last child met, which starts
        // empty, serves the Next and Prev links, and ends up as the parent's Last.
        QH previous;
        int count = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].parent != parentIndex) continue;
            QH item = items[i];
            item.replaceKey("/Parent", parent);
            if (count == 0) parent.replaceKey("/First", item);
            else {
                previous.replaceKey("/Next", item);
                item.replaceKey("/Prev", previous);
            }
            previous = item;
            ++count;
        }
        // A parent without children gets none of First, Last and Count.
        if (count > 0) {
            parent.replaceKey("/Last", previous);
            parent.replaceKey("/Count", QH::newInteger(count));
        }
    };
    // The root stands for parent index -1, the value looked for in top entries.
    link(root, -1);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].parent < 0) link(items[i], static_cast<int>(i));
    pdf.getRoot().replaceKey("/Outlines", root);
}

void AddLinks(QPDF& pdf, const std::vector<QH>& pages, const std::vector<PdfLink>& links) {
    for (const PdfLink& l : links) {
        // A link to a missing page is dropped, unlike an outline entry, which falls back to the
        // first page.
        if (l.page < 0 || l.page >= static_cast<int>(pages.size())) continue;
        QH page = pages[static_cast<std::size_t>(l.page)];
        const double height = PageHeightPoints(page);
        QH action = QH::newDictionary();
        action.replaceKey("/S", QH::newName("/URI"));
        action.replaceKey("/URI", QH::newString(l.uri));
        QH annot = pdf.makeIndirectObject(QH::newDictionary());
        annot.replaceKey("/Type", QH::newName("/Annot"));
        annot.replaceKey("/Subtype", QH::newName("/Link"));
        // The rectangle is given as left, lower, right, upper. The link's bottom is the larger
        // distance from the top, so after the flip it becomes the lower y.
        annot.replaceKey("/Rect", QH::newArray({QH::newReal(l.left * 72, 2), QH::newReal(height - l.bottom * 72, 2),
                                                QH::newReal(l.right * 72, 2), QH::newReal(height - l.top * 72, 2)}));
        // A zero border width keeps viewers from drawing a frame around the link.
        annot.replaceKey("/Border", QH::newArray({QH::newInteger(0), QH::newInteger(0), QH::newInteger(0)}));
        annot.replaceKey("/A", action);
        QH annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            // Handles share the object they refer to, so the append below reaches the array just
            // put into the page.
            annots = QH::newArray();
            page.replaceKey("/Annots", annots);
        }
        annots.appendItem(annot);
    }
}


// Formats with two decimals and a point whatever the locale, and without an exponent, which PDF
// numbers do not allow. A value too long for the buffer becomes "0".
std::string Real(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A text string as UTF-16BE with its byte-order mark, in hexadecimal: any text, no escapes.
std::string TextString(const std::string& utf8) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    const std::u16string text = Gui::ShownText(utf8).toStdU16String();
    // Each UTF-16 unit gives four digits, highest first: 0x00E9 becomes 00E9. A character outside
    // the basic plane is two units and so eight digits.
    for (const char16_t unit : text)
        for (const int shift : {12, 8, 4, 0}) out += digits[(unit >> shift) & 0xF];
    return out + ">";
}

// A byte string (a URI) as a literal string, with the characters that would end or break it escaped.
std::string ByteString(const std::string& bytes) {
    std::string out = "(";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Parentheses are escaped even when they are balanced, so the string's end does not depend
        // on counting them.
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            // A backslash, three octal digits and the terminating zero fill the five bytes
            // exactly: 0xE9 becomes \351. The fixed three digits keep a digit that follows from
            // being read as part of the escape.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", u);
            out += octal;
        } else {
            out += c;
        }
    }
    return out + ")";
}

// The extras appended to the drawn file as an incremental update: new objects, new revisions of the
// catalog, the document information and the annotation arrays of pages with links, and a
// cross-reference section pointing back at the file's own. The pages stay as written, byte for
// byte, so the update costs nothing for them. It is made only for the plain form the PDF engine
// writes (one cross-reference table, a flat page tree, dictionaries without streams); anything else
// gets the full rewrite below.
namespace Incremental {

// A half-open range [begin, end) of offsets into the lexer's text, so the token's own text is cut
// out with substr. A default token is End with an empty range.
struct Token {
    enum Kind { DictOpen, DictClose, ArrayOpen, ArrayClose, Name, String, Word, End } kind = End;
    std::size_t begin = 0, end = 0;
};

// The zero byte counts as white space in PDF, beside the usual characters.
bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) { return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }

// Splits PDF text into tokens without copying any of it. The state is a view and a position, so a
// copy of the lexer can read ahead while the original stays where it was.
class Lexer {
public:
    Lexer(std::string_view text, std::size_t at) : s(text), pos(at) {}
    std::size_t Position() const { return pos; }
    // The next token; End at the end of the text or at anything this reader does not take.
    Token Next() {
        // Comments run to the end of their line and are skipped like white space.
        while (pos < s.size() && (IsSpace(s[pos]) || s[pos] == '%')) {
            if (s[pos] == '%')
                while (pos < s.size() && s[pos] != '\n' && s[pos] != '\r') ++pos;
            else ++pos;
        }
        Token t;
        t.begin = pos;
        if (pos >= s.size()) return t;
        const char c = s[pos];
        // The doubled signs are tested before the single one, or "<<" would be taken for the start
        // of a hexadecimal string.
        if (c == '<' && pos + 1 < s.size() && s[pos + 1] == '<') {
            t.kind = Token::DictOpen;
            pos += 2;
        } else if (c == '>' && pos + 1 < s.size() && s[pos + 1] == '>') {
            t.kind = Token::DictClose;
            pos += 2;
        } else if (c == '[' || c == ']') {
            t.kind = c == '[' ? Token::ArrayOpen : Token::ArrayClose;
            ++pos;
        } else if (c == '(') {
            // Parentheses nest inside a literal string, so it ends where the depth returns to 0:
            // "(a(b)c)" is one token. A backslash skips the character after it, which keeps an
            // escaped parenthesis out of the count.
            int depth = 0;
            for (; pos < s.size(); ++pos) {
                if (s[pos] == '\\') ++pos;
                else if (s[pos] == '(') ++depth;
                else if (s[pos] == ')' && --depth == 0) break;
            }
            if (pos >= s.size()) return Token{};
            ++pos;
            t.kind = Token::String;
        } else if (c == '<') {
            // A hexadecimal string cannot contain '>', so the first one closes it.
            const std::size_t close = s.find('>', pos);
            if (close == std::string_view::npos) return Token{};
            pos = close + 1;
            t.kind = Token::String;
        } else if (c == '/' || !IsDelimiter(c)) {
            // Names keep their leading slash. Everything else that is no delimiter, such as
            // numbers, keywords and the R of a reference, is a Word.
            t.kind = c == '/' ? Token::Name : Token::Word;
            ++pos;
            while (pos < s.size() && !IsSpace(s[pos]) && !IsDelimiter(s[pos])) ++pos;
        } else {
            return Token{};
        }
        t.end = pos;
        return t;
    }

private:
    std::string_view s;
    std::size_t pos;
};

// The whole text must be one integer: "0000000017" gives 17, while "12.5", "+5" and an empty text
// give nullopt.
std::optional<long> Number(std::string_view text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// One object's text from the lexer's position: a single token, a balanced array or dictionary, or
// an indirect reference "n 0 R". Empty when it is not one of these.
std::string_view ReadValue(std::string_view s, Lexer& lexer, const Token& first) {
    // A closing bracket is no value; an empty result tells the callers to give up on the whole
    // container.
    if (first.kind == Token::End || first.kind == Token::DictClose || first.kind == Token::ArrayClose) return {};
    std::size_t end = first.end;
    if (first.kind == Token::DictOpen || first.kind == Token::ArrayOpen) {
        // Contents are passed over by depth alone and taken as they stand, so strings holding
        // brackets do no harm: the lexer has already made them single tokens.
        int depth = 1;
        while (depth > 0) {
            const Token t = lexer.Next();
            if (t.kind == Token::End) return {};
            if (t.kind == Token::DictOpen || t.kind == Token::ArrayOpen) ++depth;
            if (t.kind == Token::DictClose || t.kind == Token::ArrayClose) --depth;
            end = t.end;
        }
    } else if (first.kind == Token::Word && Number(s.substr(first.begin, first.end - first.begin))) {
        // "n g R": looked ahead on a copy, taken only when it is one.
        Lexer ahead = lexer;
        const Token gen = ahead.Next(), r = ahead.Next();
        if (gen.kind == Token::Word && r.kind == Token::Word && s.substr(r.begin, r.end - r.begin) == "R" &&
            Number(s.substr(gen.begin, gen.end - gen.begin))) {
            lexer = ahead;
            end = r.end;
        }
    }
    return s.substr(first.begin, end - first.begin);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The keys and values of a dictionary starting at `at`; nullopt when it is none.
std::optional<Pairs> ReadDictionary(std::string_view s, std::size_t at) {
    // Reading stops at the closing ">>" and whatever follows is ignored, which lets Read use this
    // on a trailer with startxref behind it.
    Lexer lexer(s, at);
    if (lexer.Next().kind != Token::DictOpen) return std::nullopt;
    Pairs pairs;
    for (;;) {
        const Token key = lexer.Next();
        if (key.kind == Token::DictClose) return pairs;
        // A key that is no name, or a key without a value, rejects the whole dictionary rather
        // than returning part of it.
        if (key.kind != Token::Name) return std::nullopt;
        const std::string_view value = ReadValue(s, lexer, lexer.Next());
        if (value.empty()) return std::nullopt;
        pairs.emplace_back(std::string(s.substr(key.begin, key.end - key.begin)), std::string(value));
    }
}

// The key includes its slash. The result points into pairs, so it must not be used after Put,
// which may overwrite the value or move the entries.
const std::string* Find(const Pairs& pairs, std::string_view key) {
    for (const auto& [k, v] : pairs)
        if (k == key) return &v;
    return nullptr;
}

// Replaces a value in its place or appends the key, so a revised dictionary keeps its order and
// does not gain a second copy of the key.
void Put(Pairs& pairs, const std::string& key, const std::string& value) {
    for (auto& [k, v] : pairs)
        if (k == key) {
            v = value;
            return;
        }
    pairs.emplace_back(key, value);
}

std::string Text(const Pairs& pairs) {
    std::string out = "<<";
    for (const auto& [k, v] : pairs) out += "\n" + k + " " + v;
    return out + "\n>>";
}

// The object number of "n 0 R"; nullopt for anything else.
std::optional<long> Reference(std::string_view text) {
    Lexer lexer(text, 0);
    const Token n = lexer.Next(), g = lexer.Next(), r = lexer.Next();
    // The fourth token must be End: "3 0 R" gives 3, but "3 0 R 4" is refused.
    if (n.kind != Token::Word || g.kind != Token::Word || r.kind != Token::Word || lexer.Next().kind != Token::End)
        return std::nullopt;
    // Generation 0 is required because references are written back with a fixed 0.
    if (text.substr(g.begin, g.end - g.begin) != "0" || text.substr(r.begin, r.end - r.begin) != "R") return std::nullopt;
    return Number(text.substr(n.begin, n.end - n.begin));
}

// The items of an array's text, each as its own text.
std::optional<std::vector<std::string>> ArrayItems(std::string_view text) {
    Lexer lexer(text, 0);
    if (lexer.Next().kind != Token::ArrayOpen) return std::nullopt;
    std::vector<std::string> items;
    for (;;) {
        const Token t = lexer.Next();
        // Text after the closing bracket makes the result nullopt, so the input must be exactly
        // one array.
        if (t.kind == Token::ArrayClose) return lexer.Next().kind == Token::End ? std::optional(items) : std::nullopt;
        const std::string_view item = ReadValue(text, lexer, t);
        if (item.empty()) return std::nullopt;
        items.emplace_back(item);
    }
}

// Reads a PDF through its cross-reference table and appends a revision to a copy of it. It keeps a
// view of the bytes, so they must outlive it. Call Read once, and Write once after Read returned
// true: Write uses the catalog without checking it and changes the page dictionaries and the list
// of written objects.
class Update {
public:
    explicit Update(std::string_view pdf) : s(pdf) {}

    // False when the file is not in the plain form; nothing is made then.
    bool Read() {
        // The last "startxref" counts, and it must begin within the final 1024 bytes.
        const std::size_t tail = s.size() > 1024 ? s.size() - 1024 : 0;
        const std::size_t start = s.rfind("startxref");
        if (start == std::string_view::npos || start < tail) return false;
        // The offset follows the nine characters of the keyword and must point before it.
        Lexer lexer(s, start + 9);
        const Token at = lexer.Next();
        const auto offset = Number(s.substr(at.begin, at.end - at.begin));
        if (at.kind != Token::Word || !offset || *offset < 0 || static_cast<std::size_t>(*offset) >= start) return false;
        xref_offset = *offset;
        if (s.substr(static_cast<std::size_t>(xref_offset), 4) != "xref") return false;
        Lexer table(s, static_cast<std::size_t>(xref_offset) + 4);
        // The table is a series of sections, each headed by its first object number and its count,
        // up to the word "trailer". A section "0 3" describes objects 0, 1 and 2.
        for (;;) {
            const Token first = table.Next();
            const std::string_view word = s.substr(first.begin, first.end - first.begin);
            if (word == "trailer") break;
            const Token count = table.Next();
            const auto from = Number(word), n = Number(s.substr(count.begin, count.end - count.begin));
            if (!from || !n || *from < 0 || *n < 0 || *n > 10'000'000) return false;
            // Sections may leave gaps, so new slots start at -1, meaning "no such object"; free
            // entries keep that value.
            if (offsets.size() < static_cast<std::size_t>(*from + *n)) offsets.resize(static_cast<std::size_t>(*from + *n), -1);
            for (long i = 0; i < *n; ++i) {
                const Token where = table.Next(), gen = table.Next(), use = table.Next();
                const auto w = Number(s.substr(where.begin, where.end - where.begin));
                const std::string_view g = s.substr(gen.begin, gen.end - gen.begin);
                const std::string_view u = s.substr(use.begin, use.end - use.begin);
                if (!w || (u != "n" && u != "f")) return false;
                if (u == "n") {
                    // An object in use with another generation would not match the "0" this class
                    // writes in object headers and references.
                    if (g != "00000" && g != "0") return false;
                    offsets[static_cast<std::size_t>(*from + i)] = *w;
                }
            }
        }
        const std::optional<Pairs> trailer = ReadDictionary(s, table.Position());
        // Prev and XRefStm name further cross-reference data that is not read here, so offsets
        // would be incomplete. Encrypt would require the appended strings to be encrypted as well.
        if (!trailer || Find(*trailer, "/Prev") || Find(*trailer, "/Encrypt") || Find(*trailer, "/XRefStm")) return false;
        const std::string *sizeText = Find(*trailer, "/Size"), *rootText = Find(*trailer, "/Root");
        if (!sizeText || !rootText) return false;
        const auto sizeValue = Number(*sizeText);
        const auto rootValue = Reference(*rootText);
        // Size must agree with the table, because Write hands out new object numbers from size
        // upwards and they must not meet one in use.
        if (!sizeValue || !rootValue || *sizeValue != static_cast<long>(offsets.size())) return false;
        size = *sizeValue;
        root = *rootValue;
        // The information dictionary is optional, and info stays -1 without one. If present, it
        // must be an indirect object, since a revision needs a number to replace.
        if (const std::string* infoText = Find(*trailer, "/Info")) {
            const auto infoValue = Reference(*infoText);
            if (!infoValue) return false;
            info = *infoValue;
        }
        catalog = Dictionary(root);
        if (!catalog) return false;
        const std::string* pagesText = Find(*catalog, "/Pages");
        const auto pagesRef = pagesText ? Reference(*pagesText) : std::nullopt;
        const auto pagesDict = pagesRef ? Dictionary(*pagesRef) : std::nullopt;
        const std::string* kidsText = pagesDict ? Find(*pagesDict, "/Kids") : nullptr;
        const auto kids = kidsText ? ArrayItems(*kidsText) : std::nullopt;
        if (!kids || kids->empty()) return false;
        // Every kid must itself be a page. A nested Pages node is refused, so a position in this
        // list is the page number used by outlines and links.
        for (const std::string& kid : *kids) {
            const auto number = Reference(kid);
            auto page = number ? Dictionary(*number) : std::nullopt;
            const std::string* type = page ? Find(*page, "/Type") : nullptr;
            if (!type || *type != "/Page") return false;
            const std::string* box = Find(*page, "/MediaBox");
            const auto corners = box ? ArrayItems(*box) : std::nullopt;
            // Used when the page has no box of four numbers of its own; it is the same height as
            // on the qpdf path.
            double height = 842.0;
            if (corners && corners->size() == 4) {
                const std::string& top = (*corners)[3];
                if (std::from_chars(top.data(), top.data() + top.size(), height).ec != std::errc()) return false;
            }
            pages.push_back(PageEntry{*number, height, std::move(*page)});
        }
        return true;
    }

    std::string Write(const PdfExtras& extras) {
        // The original bytes come first and keep their positions, so the offsets in the old table
        // stay valid.
        std::string out(s);
        if (!out.empty() && out.back() != '\n') out += '\n';
        auto add = [&](long number, const std::string& body) {
            // The offset is noted before the text is appended, because the cross-reference entry
            // must point at the object's number.
            written.emplace_back(number, static_cast<long>(out.size()));
            out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
        };
        long next = size;
        // The catalog is changed in a copy and added once, after the outlines have given it their
        // reference.
        Pairs newCatalog = *catalog;
        // Outlines: the root, then the entries in order.
        if (!extras.outlines.empty()) {
            std::vector<PdfPageRef> refs;
            for (const PageEntry& page : pages) refs.push_back(PdfPageRef{page.number, page.height});
            // AddPdfOutlines moves next past the numbers it takes, so the annotations below
            // continue from there.
            const long outlineRoot = AddPdfOutlines(extras.outlines, refs, next, add);
            Put(newCatalog, "/Outlines", std::to_string(outlineRoot) + " 0 R");
        }
        // Links: new annotations, and each page's annotation array in a new revision.
        std::map<std::size_t, std::vector<long>> annotations;
        for (const PdfLink& l : extras.links) {
            if (l.page < 0 || l.page >= static_cast<int>(pages.size())) continue;
            const double height = pages[static_cast<std::size_t>(l.page)].height;
            const long number = next++;
            // The annotation is a separate object; its number is collected per page, so that a
            // page with several links gets one new revision and not one for each link.
            add(number, PdfLinkAnnotation(l, height));
            annotations[static_cast<std::size_t>(l.page)].push_back(number);
        }
        for (const auto& [index, numbers] : annotations) {
            PageEntry& page = pages[index];
            std::vector<std::string> items;
            const std::string* annots = Find(page.dict, "/Annots");
            // The array may stand in the page or be an object of its own. Object numbers are
            // positive, so 0 says "none" (a plain number keeps GCC from a false warning).
            long arrayNumber = 0;
            if (annots)
                if (const auto reference = Reference(*annots)) arrayNumber = *reference;
            // Empty when there is no separate array or its object cannot be read. In both cases
            // the array is put into the page itself further down.
            const auto arrayBody = arrayNumber > 0 ? ObjectText(arrayNumber) : std::nullopt;
            if (arrayNumber > 0) {
                auto existing = arrayBody ? ArrayItems(*arrayBody) : std::nullopt;
                if (existing) items = std::move(*existing);
            } else if (annots) {
                auto existing = ArrayItems(*annots);
                if (existing) items = std::move(*existing);
            }
            // Existing annotations stay in front: "[7 0 R]" with new object 12 becomes "[ 7 0 R 12
            // 0 R ]".
            for (const long n : numbers) items.push_back(std::to_string(n) + " 0 R");
            std::string array = "[";
            for (const std::string& item : items) array += " " + item;
            array += " ]";
            // An array with its own object is revised under its number and the page object is left
            // alone. Otherwise the page is written again under its own number with the array
            // inside.
            if (arrayBody) {
                add(arrayNumber, array);
            } else {
                Put(page.dict, "/Annots", array);
                add(page.number, Text(page.dict));
            }
        }
        Put(newCatalog, "/ViewerPreferences", "<< /FitWindow true >>");
        Put(newCatalog, "/PageLayout", "/SinglePage");
        if (extras.useOutlines) Put(newCatalog, "/PageMode", "/UseOutlines");
        // Reusing the catalog's number replaces it: readers look in the newest cross-reference
        // section first and find this offset before the old one.
        add(root, Text(newCatalog));
        long infoNumber = info;
        bool anyInfo = false;
        // With nothing but empty values the information is left as it was, and no object is made
        // for it.
        for (const auto& entry : extras.info) anyInfo = anyInfo || !entry.second.empty();
        if (anyInfo) {
            Pairs infoDict;
            // Old entries are carried over, since the new revision replaces the whole dictionary;
            // keys not named in extras.info would be lost otherwise.
            if (info >= 0) {
                auto old = Dictionary(info);
                if (old) infoDict = std::move(*old);
            } else {
                infoNumber = next++;
            }
            for (const auto& [key, value] : extras.info)
                if (!value.empty()) Put(infoDict, "/" + key, PdfTextString(value));
            add(infoNumber, Text(infoDict));
        }
        // The cross-reference section of what was added, in runs of consecutive numbers.
        std::sort(written.begin(), written.end());
        const long xref = static_cast<long>(out.size());
        out += "xref\n";
        for (std::size_t i = 0; i < written.size();) {
            std::size_t j = i + 1;
            while (j < written.size() && written[j].first == written[j - 1].first + 1) ++j;
            out += std::to_string(written[i].first) + " " + std::to_string(j - i) + "\n";
            for (; i < j; ++i) {
                char entry[24];
                // Each entry must be exactly 20 bytes, the space before the line end included,
                // because readers compute an entry's position from its index.
                std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", written[i].second);
                out += entry;
            }
        }
        // Size is one more than the highest object number in the whole file, not the number of
        // objects added, and next has just that value.
        out += "trailer\n<<\n/Size " + std::to_string(next) + "\n/Root " + std::to_string(root) + " 0 R\n";
        // Readers take Root and Info from the newest trailer, so both are repeated even when the
        // information was not changed.
        if (infoNumber >= 0) out += "/Info " + std::to_string(infoNumber) + " 0 R\n";
        out += "/Prev " + std::to_string(xref_offset) + "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return out;
    }

private:
    // A page as Read found it: its object number, the y of its upper edge in points, and its
    // dictionary, which Write completes with the annotations.
    struct PageEntry {
        long number;
        double height;
        Pairs dict;
    };

    // The text of object `number`'s value when it is in use and holds no stream.
    std::optional<std::string_view> ObjectText(long number) const {
        if (number < 0 || number >= static_cast<long>(offsets.size()) || offsets[static_cast<std::size_t>(number)] < 0)
            return std::nullopt;
        const auto at = static_cast<std::size_t>(offsets[static_cast<std::size_t>(number)]);
        if (at >= s.size()) return std::nullopt;
        // The offset is believed only if "number 0 obj" really stands there, so a wrong table
        // leads to nullopt and not to another object's text.
        Lexer lexer(s, at);
        const Token n = lexer.Next(), g = lexer.Next(), obj = lexer.Next();
        if (n.kind != Token::Word || Number(s.substr(n.begin, n.end - n.begin)) != number ||
            s.substr(g.begin, g.end - g.begin) != "0" || s.substr(obj.begin, obj.end - obj.begin) != "obj")
            return std::nullopt;
        const std::string_view value = ReadValue(s, lexer, lexer.Next());
        const Token end = lexer.Next();
        // After a stream's dictionary comes the word "stream", so requiring "endobj" right behind
        // the value is what keeps streams out.
        if (value.empty() || s.substr(end.begin, end.end - end.begin) != "endobj") return std::nullopt;
        return value;
    }

    std::optional<Pairs> Dictionary(long number) const {
        const auto text = ObjectText(number);
        return text ? ReadDictionary(*text, 0) : std::nullopt;
    }

    // Views handed out by ObjectText point into these bytes.
    std::string_view s;
    // Indexed by object number; -1 marks a number that is free or not listed.
    std::vector<long> offsets;
    // A root or info of -1 means none was found.
    long xref_offset = 0, size = 0, root = -1, info = -1;
    std::optional<Pairs> catalog;
    std::vector<PageEntry> pages;
    std::vector<std::pair<long, long>> written;  // object number, offset
};

}  // namespace Incremental

}  // namespace

std::string PdfTextString(const std::string& utf8) { return TextString(utf8); }

// Gives the body without the object header, so the caller chooses the number. With pageHeight 842,
// a bottom of 2 inches becomes y = 842 - 144 = 698.
std::string PdfLinkAnnotation(const PdfLink& l, double pageHeight) {
    return "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" + Real(l.left * 72) + " " + Real(pageHeight - l.bottom * 72) + " " +
           Real(l.right * 72) + " " + Real(pageHeight - l.top * 72) + "]\n/Border [0 0 0]\n/A << /S /URI /URI " +
           ByteString(l.uri) + " >>\n>>";
}

// Returns the root's object number and advances next past all numbers used. If there are entries,
// pages must not be empty, since an entry with an invalid page goes to the first one; Update::Read
// ensures this by refusing a file without pages.
long AddPdfOutlines(const std::vector<PdfOutlineEntry>& entries, const std::vector<PdfPageRef>& pages, long& next,
                    const std::function<void(long, const std::string&)>& add) {
    const long outlineRoot = next++;
    // All numbers are reserved before any text is made, because entries refer to later siblings
    // and children. With next at 20 and three entries, the root is 20, the entries are 21 to 23
    // and next becomes 24.
    const long first = next;
    next += static_cast<long>(entries.size());
    auto numberOf = [&](std::size_t i) { return first + static_cast<long>(i); };
    auto ref = [](long n) { return std::to_string(n) + " 0 R"; };
    // Each parent's children in order (the root's are the top entries).
    std::vector<std::vector<std::size_t>> children(entries.size() + 1);
    // Slot 0 holds the root's children and slot i + 1 those of entry i. A parent index out of
    // range counts as the root, so each entry lands in exactly one slot and is written once.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int parent = entries[i].parent;
        const bool under = parent >= 0 && parent < static_cast<int>(entries.size());
        children[under ? static_cast<std::size_t>(parent) + 1 : 0].push_back(i);
    }
    auto linkChildren = [&](std::string& dict, const std::vector<std::size_t>& kids) {
        if (kids.empty()) return;
        dict += "\n/First " + ref(numberOf(kids.front())) + "\n/Last " + ref(numberOf(kids.back())) + "\n/Count " +
                std::to_string(kids.size());
    };
    std::string root = "<<\n/Type /Outlines";
    linkChildren(root, children[0]);
    add(outlineRoot, root + "\n>>");
    std::vector<std::pair<long, std::string>> itemsText;
    for (std::size_t k = 0; k <= entries.size(); ++k) {
        const std::vector<std::size_t>& kids = children[k];
        for (std::size_t j = 0; j < kids.size(); ++j) {
            const PdfOutlineEntry& entry = entries[kids[j]];
            const std::size_t index =
                entry.page >= 0 && entry.page < static_cast<int>(pages.size()) ? static_cast<std::size_t>(entry.page) : 0;
            // Slot k belongs to entry k - 1, so that entry is the parent, except for slot 0, whose
            // parent is the root.
            std::string item = "<<\n/Title " + TextString(entry.title) + "\n/Parent " +
                               ref(k == 0 ? outlineRoot : numberOf(k - 1)) + "\n/Dest [" + ref(pages[index].number) +
                               " /XYZ null " + Real(pages[index].height - entry.top * 72.0) + " null]";
            if (j > 0) item += "\n/Prev " + ref(numberOf(kids[j - 1]));
            if (j + 1 < kids.size()) item += "\n/Next " + ref(numberOf(kids[j + 1]));
            linkChildren(item, children[kids[j] + 1]);
            itemsText.emplace_back(numberOf(kids[j]), item + "\n>>");
        }
    }
    // The walk goes parent by parent, which need not follow the numbers; sorting makes add receive
    // the objects in ascending order.
    std::sort(itemsText.begin(), itemsText.end());
    for (const auto& [number, body] : itemsText) add(number, body);
    return outlineRoot;
}

namespace {

// Checked ahead of any work so that a missing folder gives a clear message. The error_code form
// makes a failed query count as "not there" instead of throwing.
bool FolderThere(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    // A bare file name has an empty parent path, which stands for the current folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (fs::is_directory(folder, ec)) return true;
    error = "cannot write " + path + ": the folder " + folder.string() + " does not exist";
    return false;
}

}  // namespace

// For a PDF that needs no further changes: the same folder check and atomic write as below, with
// error filled when the folder is missing.
bool WriteFinishedPdf(const std::string& pdf, const std::string& path, std::string& error) {
    return FolderThere(path, error) && Utils::WriteFileAtomically(path, pdf, &error);
}

bool WritePdfWithExtras(const QByteArray& bytes, const PdfExtras& extras, const std::string& path, std::string& error) {
    if (!FolderThere(path, error)) return false;
    std::string output;
    // The view covers the caller's bytes without a copy, which is enough because update does not
    // live longer than this call.
    Incremental::Update update(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Once Read accepts the bytes, the outcome of this write is final; a failed write does not
    // fall through to qpdf.
    if (update.Read()) return Utils::WriteFileAtomically(path, update.Write(extras), &error);
    try {
        QPDF pdf;
        // qpdf reads from this memory while it works, so bytes must stay valid until the writer
        // has finished. The path serves here merely as a name in qpdf's messages.
        pdf.processMemoryFile(path.c_str(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const std::vector<QH> pages = pdf.getAllPages();
        AddOutlines(pdf, pages, extras.outlines);
        AddLinks(pdf, pages, extras.links);
        QH root = pdf.getRoot();
        QH viewer = QH::newDictionary();
        viewer.replaceKey("/FitWindow", QH::newBool(true));
        root.replaceKey("/ViewerPreferences", viewer);
        root.replaceKey("/PageLayout", QH::newName("/SinglePage"));
        if (extras.useOutlines) root.replaceKey("/PageMode", QH::newName("/UseOutlines"));
        if (!extras.info.empty()) {
            QH info = pdf.getTrailer().getKey("/Info");
            // A document without an information dictionary gets one as an indirect object, which
            // is the form the trailer requires.
            if (!info.isDictionary()) {
                info = pdf.makeIndirectObject(QH::newDictionary());
                pdf.getTrailer().replaceKey("/Info", info);
            }
            // An empty value leaves an existing entry untouched instead of blanking it.
            for (const auto& [key, value] : extras.info)
                if (!value.empty()) info.replaceKey("/" + key, QH::newUnicodeString(value));
        }
        // Made in memory and written by the program's own atomic writer: qpdf's file output lets a
        // failed flush on a full disk pass for success.
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // Copied out because the buffer ends with this block, while the file is written after it.
        output.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception& e) {
        // qpdf reports damaged input by throwing. Nothing has been written at this point, so a
        // file already at the path is left as it was.
        error = "cannot write " + path + ": " + e.what();
        return false;
    }
    return Utils::WriteFileAtomically(path, output, &error);
}

}  // namespace App
