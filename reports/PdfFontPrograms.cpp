/*
 * Turns the tables Qt hands out for a TrueType font into what a PDF embeds. ForRawFont finds the
 * font in a map kept for the process or has Read check its tables, build a HarfBuzz face and fill
 * the advances, characters and descriptor. Subset then makes the font program, widths, character
 * map and tag for one set of glyphs. The map has a mutex of its own, and each font guards its list
 * of recent subsets with another; what Read fills is not changed once ForRawFont has handed the
 * font out.
 */
#include "reports/PdfFontPrograms.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <zlib.h>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

namespace App {

namespace {

// Font tables are big-endian: the bytes 03 E8 give 1000. A read that would pass the end gives 0,
// so a field missing from a short table counts as zero.
std::uint16_t U16(const std::string& s, std::size_t at) {
    if (at + 2 > s.size()) return 0;
    return static_cast<std::uint16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
}

// Two's complement, for fields such as a descent: 0xFF38 gives -200.
std::int16_t S16(const std::string& s, std::size_t at) { return static_cast<std::int16_t>(U16(s, at)); }

// The blob holds its own copy of the bytes, so the string may go before the blob does. The caller
// owns the reference returned.
hb_blob_t* BlobOf(const std::string& bytes) {
    return hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
}

// For a face made by the builder or the subsetter, asking for its blob puts the tables together as
// a font file. The bytes are copied before the reference is dropped, because the data belongs to
// the blob.
std::string BytesOf(hb_face_t* face) {
    hb_blob_t* blob = hb_face_reference_blob(face);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string bytes = data ? std::string(data, length) : std::string();
    hb_blob_destroy(blob);
    return bytes;
}

// The PostScript name in the characters a PDF name may hold.
std::string PostScriptNameOf(hb_face_t* face) {
    char text[128];
    // Goes in as the room in the buffer and comes back as the length of the name.
    unsigned length = sizeof text;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, text);
    std::string cleaned;
    for (unsigned i = 0; i < length && text[i] != '\0'; ++i) {
        // A byte above 0x7F is dropped whether char is signed or not: signed it is negative and
        // fails the first test, unsigned it fails the second.
        const char c = text[i];
        if (c > ' ' && c < 0x7F && c != '(' && c != ')' && c != '[' && c != ']' && c != '<' && c != '>' && c != '{' &&
            c != '}' && c != '/' && c != '%')
            cleaned += c;
    }
    return cleaned;
}

char Hex(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

// Highest digit first, so 0x41 becomes 0041. Bits above the lowest sixteen are lost.
void AppendHex4(std::string& out, std::uint32_t v) {
    for (const int shift : {12, 8, 4, 0}) out += Hex(v >> shift);
}

// A character as UTF-16 in hexadecimal, as a ToUnicode CMap writes it.
void AppendUtf16(std::string& out, std::uint32_t c) {
    if (c < 0x10000) {
        AppendHex4(out, c);
    } else {
        // Characters past 0xFFFF take a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits give D83D and lower ten bits DE00.
        c -= 0x10000;
        AppendHex4(out, 0xD800 + (c >> 10));
        AppendHex4(out, 0xDC00 + (c & 0x3FF));
    }
}

// Counted for each font, not for the process.
constexpr std::size_t MaxSubsetsKept = 16;

}  // namespace

void AppendPdfNumber(std::string& out, double value) {
    // Most of a page's numbers are whole pixels.
    if (value == std::trunc(value) && std::abs(value) < 1e9) {
        // The bound of 1e9 keeps the value within a 32-bit long and its text, sign included,
        // within the buffer.
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, static_cast<long>(value)).ptr;
        out.append(text, end);
        out += ' ';
        return;
    }
    // The integer part has to fit 32 bits below. What cannot, and infinities and NaN, are written
    // as 0 so that the page's syntax stays whole.
    if (!std::isfinite(value) || std::abs(value) > 4294967295.0) {
        out += "0 ";
        return;
    }
    if (value < 0) {
        out += '-';
        value = -value;
    }
    double whole = 0;
    const double fraction = std::modf(value, &whole);
    auto integer = static_cast<std::uint32_t>(whole);
    auto digits = static_cast<std::uint32_t>(fraction * 1e9);
    // Should the product round up to a full 1000000000, the carry goes to the integer part; nine
    // digits could not hold it.
    if (digits == 1000000000u) {
        ++integer;
        digits = 0;
    }
    char text[16];
    int n = 0;
    // The digits come out lowest first and are written backwards below. Zero yields none, which is
    // why n == 0 gets its own case.
    for (std::uint32_t v = integer; v != 0; v /= 10) text[n++] = static_cast<char>('0' + v % 10);
    // Nine significant digits in all: each digit before the point takes one after it.
    std::uint32_t scale = 100000000u;
    if (n == 0) {
        out += '0';
    } else {
        // For 12.5 the two integer digits bring scale from 100000000 to 1000000 and digits from
        // 500000000 to 5000000, so seven decimals follow: 12.5000000.
        for (int i = n - 1; i >= 0; --i) {
            out += text[i];
            scale /= 10;
            digits /= 10;
        }
    }
    // Tested after the cut: 123456789.25 has no digit left for the fraction and is written without
    // a point.
    if (digits != 0) {
        out += '.';
        // Zeros right after the point are kept because scale, not digits, drives the loop: 0.0625
        // becomes 0.062500000.
        for (; scale != 0; scale /= 10) out += static_cast<char>('0' + (digits / scale) % 10);
    }
    out += ' ';
}

// The result is empty on failure, while even empty input compresses to a few bytes, so an empty
// string is a sure sign of failure.
std::string Deflate(const char* data, std::size_t size) {
    // A report's pages are mostly numbers: level 3 takes less than half the time of the default
    // level 6 for files a tenth larger, still smaller than Qt's engine writes them.
    constexpr int Level = 3;
    // Remembers whether zlib's state was set up, so that the destructor at the thread's end frees
    // only a state that exists.
    struct Stream {
        z_stream z{};
        bool ready = false;
        Stream() { ready = deflateInit(&z, Level) == Z_OK; }
        ~Stream() {
            if (ready) deflateEnd(&z);
        }
    };
    // One stream for the thread, reset for each use: a fresh stream clears its large tables.
    thread_local Stream stream;
    // The reset also sets total_out back to zero, which the final length relies on, and clears
    // whatever a failed call before left behind.
    if (!stream.ready || deflateReset(&stream.z) != Z_OK) return std::string();
    // deflateBound gives the largest size the output can take, so one call with Z_FINISH is enough
    // and any result but Z_STREAM_END is a failure.
    std::string out(deflateBound(&stream.z, static_cast<uLong>(size)), '\0');
    // zlib's input pointer is not const by default, though deflate does not write through it.
    stream.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.z.avail_in = static_cast<uInt>(size);
    stream.z.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream.z, Z_FINISH) != Z_STREAM_END) return std::string();
    out.resize(stream.z.total_out);
    return out;
}

void PdfFontProgram::FaceDeleter::operator()(hb_face_t* face) const { hb_face_destroy(face); }

PdfFontProgram::PdfFontProgram() = default;
PdfFontProgram::~PdfFontProgram() = default;

// The size checks come first because the fixed offsets below rely on them. cmap, post, OS/2 and
// name may be empty: the font then lacks characters, takes defaults or goes by the name "Font".
bool PdfFontProgram::Read(const std::string& head, const std::string& hhea, const std::string& maxp,
                          const std::string& hmtx, const std::string& loca, const std::string& glyf,
                          const std::string& cmap, const std::string& post, const std::string& os2,
                          const std::string& name) {
    // A CFF font has no glyf table and stops here.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || glyf.empty() || loca.empty()) return false;
    const std::uint16_t unitsPerEm = U16(head, 18);
    const std::size_t glyphs = U16(maxp, 4);
    const std::size_t metrics = U16(hhea, 34);
    // A full entry of hmtx takes four bytes, an advance and a side bearing. There may be fewer
    // entries than glyphs, as the glyphs after the last one share its advance.
    if (unitsPerEm == 0 || glyphs == 0 || metrics == 0 || metrics > glyphs || hmtx.size() < 4 * metrics) return false;
    // Embedding as Qt allows it: not for a restricted licence, nor for bitmap embedding only.
    const std::uint16_t fsType = os2.size() >= 10 ? U16(os2, 8) : 0;
    // The value 2 alone means restricted; with another permission bit set beside it, the more
    // generous one counts. A font without an OS/2 table passes as 0.
    if (fsType == 2 || (fsType & 0x200) != 0) return false;

    // Qt hands out a font's tables, not its file: the face is built of those a subset keeps.
    hb_face_t* builder = hb_face_builder_create();
    const std::pair<hb_tag_t, const std::string*> tables[] = {
        {HB_TAG('O', 'S', '/', '2'), &os2}, {HB_TAG('c', 'm', 'a', 'p'), &cmap}, {HB_TAG('g', 'l', 'y', 'f'), &glyf},
        {HB_TAG('h', 'e', 'a', 'd'), &head}, {HB_TAG('h', 'h', 'e', 'a'), &hhea}, {HB_TAG('h', 'm', 't', 'x'), &hmtx},
        {HB_TAG('l', 'o', 'c', 'a'), &loca}, {HB_TAG('m', 'a', 'x', 'p'), &maxp}, {HB_TAG('n', 'a', 'm', 'e'), &name},
        {HB_TAG('p', 'o', 's', 't'), &post}};
    for (const auto& [tag, data] : tables) {
        // A missing table is left out rather than added with no content.
        if (data->empty()) continue;
        hb_blob_t* blob = BlobOf(*data);
        hb_face_builder_add_table(builder, tag, blob);
        hb_blob_destroy(blob);
    }
    hb_blob_t* file = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    // From here the face owns what it needs: it keeps its own reference to the file's blob, so the
    // local one can go.
    std::unique_ptr<hb_face_t, FaceDeleter> face(hb_face_create(file, 0));
    hb_blob_destroy(file);
    // HarfBuzz gives an empty face, not null, for a file it cannot read, and the glyph count shows
    // it.
    if (hb_face_get_glyph_count(face.get()) != glyphs) return false;

    std::vector<std::uint16_t> advances(glyphs);
    std::vector<std::uint32_t> characters(glyphs, 0);
    {
        hb_font_t* font = hb_font_create(face.get());
        // With the scale set to the em, advances come back in font units without rounding.
        hb_font_set_scale(font, unitsPerEm, unitsPerEm);
        for (std::size_t g = 0; g < glyphs; ++g)
            advances[g] = static_cast<std::uint16_t>(hb_font_get_glyph_h_advance(font, static_cast<hb_codepoint_t>(g)));
        // Each glyph's lowest character, from the Unicode subtable FreeType picks too.
        hb_set_t* unicodes = hb_set_create();
        hb_face_collect_unicodes(face.get(), unicodes);
        // The set is walked upwards, so the first character to reach a glyph is the lowest and
        // stays: where U+0020 and U+00A0 share a glyph, U+0020 is kept.
        for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(unicodes, &c);) {
            hb_codepoint_t glyph = 0;
            if (hb_font_get_nominal_glyph(font, c, &glyph) && glyph != 0 && glyph < glyphs && characters[glyph] == 0)
                characters[glyph] = c;
        }
        hb_set_destroy(unicodes);
        hb_font_destroy(font);
    }

    // Set before the trial subset below, because SubsetProgram reads face_ and advances_.
    units_per_em_ = unitsPerEm;
    advances_ = std::move(advances);
    characters_ = std::move(characters);
    face_ = std::move(face);
    // A font HarfBuzz cannot subset is left to Qt's engine.
    if (SubsetProgram({}).empty()) {
        face_.reset();
        advances_.clear();
        characters_.clear();
        return false;
    }
    // The style bits sit differently in the two tables: in OS/2 bold is 0x20 and italic 0x01, in
    // head bold is 0x01 and italic 0x02.
    if (os2.size() >= 64) {
        const std::uint16_t selection = U16(os2, 62);
        bold_ = (selection & 0x20) != 0;
        italic_ = (selection & 0x01) != 0;
    } else {
        const std::uint16_t style = U16(head, 44);
        bold_ = (style & 0x01) != 0;
        italic_ = (style & 0x02) != 0;
    }
    postscript_name_ = PostScriptNameOf(face_.get());
    if (postscript_name_.empty()) postscript_name_ = "Font";

    // As Qt's font engine describes a scalable font: the ascent and descent of hhea, the cap height
    // taken as the ascent, the underline's thickness as the stem.
    const double scale = 1000.0 / unitsPerEm;
    const double ascent = S16(hhea, 4), descent = S16(hhea, 6);
    const double underline = post.size() >= 12 ? S16(post, 10) : 0;
    std::string d = "/Flags 4\n/FontBBox [";
    for (const std::size_t at : {36u, 38u, 40u, 42u}) AppendPdfNumber(d, S16(head, at) * scale);
    d += "]\n/ItalicAngle 0\n/Ascent ";
    AppendPdfNumber(d, ascent * scale);
    d += "\n/Descent ";
    AppendPdfNumber(d, descent * scale);
    d += "\n/CapHeight ";
    AppendPdfNumber(d, ascent * scale);
    d += "\n/StemV ";
    AppendPdfNumber(d, underline * scale);
    d += "\n";
    descriptor_ = std::move(d);
    return true;
}
// Rounded to the nearest whole: an advance of 1139 in an em of 2048 is 556.15 and gives 556. The
// range check also covers a font not read, whose em of 0 is then not divided by.
int PdfFontProgram::Width(std::uint32_t glyph) const {
    if (glyph >= advances_.size()) return 0;
    return static_cast<int>(std::floor(advances_[glyph] * 1000.0 / units_per_em_ + 0.5));
}

std::uint32_t PdfFontProgram::CharacterOf(std::uint32_t glyph) const {
    return glyph < characters_.size() ? characters_[glyph] : 0;
}

std::string PdfFontProgram::SubsetProgram(const std::vector<std::uint16_t>& glyphs) const {
    if (!face_) return std::string();
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return std::string();
    // The set belongs to the input and goes with it, so it is not freed here.
    hb_set_t* kept = hb_subset_input_glyph_set(input);
    hb_set_add(kept, 0);
    for (const std::uint16_t g : glyphs)
        if (g < advances_.size()) hb_set_add(kept, g);
    // The pages name glyphs by their numbers in the font, and viewers draw them unhinted.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING |
                                         HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_set_add(hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG), HB_TAG('n', 'a', 'm', 'e'));
    hb_face_t* subset = hb_subset_or_fail(face_.get(), input);
    hb_subset_input_destroy(input);
    if (!subset) return std::string();
    std::string program = BytesOf(subset);
    hb_face_destroy(subset);
    return program;
}
// The lock is held for the search and for the storing, not for the slow making between them. Two
// threads that want the same new set at once may therefore each make it. A subset dropped from the
// list lives on while a document holds its pointer.
std::shared_ptr<const PdfFontSubset> PdfFontProgram::Subset(const std::vector<std::uint16_t>& given) const {
    std::vector<std::uint16_t> glyphs = given;
    // Makes the key uniform, so that {5} and {0, 5} find the same subset. A look at the front is
    // enough because the glyphs come sorted.
    if (glyphs.empty() || glyphs.front() != 0) glyphs.insert(glyphs.begin(), 0);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto at = subsets_.begin(); at != subsets_.end(); ++at)
            if (at->first == glyphs) {
                // The pointer is copied before the rotation, which moves the entry to the end as
                // the newest and shifts the others under the iterator.
                auto found = at->second;
                std::rotate(at, at + 1, subsets_.end());
                return found;
            }
    }
    auto subset = std::make_shared<PdfFontSubset>();
    std::string program = SubsetProgram(glyphs);
    // Short of memory for a subset, the whole font still shows every glyph.
    if (program.empty()) program = BytesOf(face_.get());
    subset->programLength = program.size();
    subset->program = Deflate(program.data(), program.size());
    std::string w = "/W [";
    // Each glyph gets an array of its own, as in "/W [0 [600] 5 [556] ]", so gaps between the
    // numbers need no filling.
    for (const std::uint16_t g : glyphs) {
        w += std::to_string(g) + " [" + std::to_string(Width(g)) + "]";
        w += ' ';
    }
    subset->widths = w + "]";
    std::string map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
        "endcodespacerange\n";
    std::vector<std::uint16_t> mapped;
    // Glyph 0 and glyphs without a character have nothing to map to and stay out.
    for (const std::uint16_t g : glyphs)
        if (g != 0 && CharacterOf(g) != 0) mapped.push_back(g);
    // A CMap block may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and 50.
    for (std::size_t i = 0; i < mapped.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
        map += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            map += '<';
            AppendHex4(map, mapped[k]);
            map += "> <";
            AppendUtf16(map, CharacterOf(mapped[k]));
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    subset->toUnicode = map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    // Six letters from the set, the same for the same set.
    std::uint64_t hash = 1469598103934665603ull;
    // Mixes in the glyph numbers in order and wraps at 64 bits; the letters below are the result's
    // lowest six digits to base 26.
    for (const std::uint16_t g : glyphs) hash = (hash ^ g) * 1099511628211ull;
    for (int i = 0; i < 6; ++i, hash /= 26) subset->tag += static_cast<char>('A' + hash % 26);

    const std::lock_guard<std::mutex> lock(mutex_);
    // The front is the entry unused for longest, as Subset moves what it finds to the back.
    if (subsets_.size() >= MaxSubsetsKept) subsets_.erase(subsets_.begin());
    subsets_.emplace_back(std::move(glyphs), subset);
    return subset;
}

const PdfFontProgram* PdfFontProgram::ForRawFont(const QRawFont& font) {
    if (!font.isValid()) return nullptr;
    // Qt draws a character no font has with a font of its own that has no tables and no family:
    // asking it for its family fails. A font is known by its head table, which holds the checksum of
    // its file, and its style.
    const QByteArray head = font.fontTable("head");
    if (head.isEmpty()) return nullptr;
    std::string key = font.styleName().toStdString() + '\n' + std::to_string(font.weight()) + '\n' +
                      std::to_string(static_cast<int>(font.style())) + '\n' + head.toStdString();
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<PdfFontProgram>> programs;
    // Held while a new font is read too, so a font is read once and other threads wait for it.
    const std::lock_guard<std::mutex> lock(mutex);
    // The entry starts out null and stays so when Read refuses the font, so the next request gets
    // its null without reading the tables again. The map holds pointers, so a program's address
    // stays the same as the map grows.
    auto [at, added] = programs.try_emplace(std::move(key));
    if (added) {
        auto table = [&font](const char* tag) { return font.fontTable(tag).toStdString(); };
        auto program = std::make_unique<PdfFontProgram>();
        if (program->Read(head.toStdString(), table("hhea"), table("maxp"), table("hmtx"), table("loca"), table("glyf"),
                          table("cmap"), table("post"), table("OS/2"), table("name")))
            at->second = std::move(program);
    }
    return at->second.get();
}

}  // namespace App
