#include "reports/PdfFontPrograms.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <zlib.h>

namespace App {

namespace {

std::uint16_t U16(const std::string& s, std::size_t at) {
    if (at + 2 > s.size()) return 0;
    return static_cast<std::uint16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
}

std::int16_t S16(const std::string& s, std::size_t at) { return static_cast<std::int16_t>(U16(s, at)); }

std::uint32_t U32(const std::string& s, std::size_t at) {
    return (static_cast<std::uint32_t>(U16(s, at)) << 16) | U16(s, at + 2);
}

void Put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v & 0xFF);
}

void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    Put16(s, at, static_cast<std::uint16_t>(v >> 16));
    Put16(s, at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

void Append16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v & 0xFF);
}

void Append32(std::string& s, std::uint32_t v) {
    Append16(s, static_cast<std::uint16_t>(v >> 16));
    Append16(s, static_cast<std::uint16_t>(v & 0xFFFF));
}

std::uint32_t TableChecksum(const std::string& table) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 4 <= table.size(); i += 4) sum += U32(table, i);
    std::uint32_t last = 0;
    for (int shift = 24; i < table.size(); ++i, shift -= 8)
        last |= static_cast<std::uint32_t>(static_cast<unsigned char>(table[i])) << shift;
    return sum + last;
}

// Every character a cmap subtable maps, in rising order, handed to add(character, glyph).
template <typename Add>
bool ReadCmapSubtable(const std::string& cmap, std::size_t at, Add add) {
    const std::uint16_t format = U16(cmap, at);
    if (format == 4) {
        const std::size_t segments = U16(cmap, at + 6) / 2;
        const std::size_t ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                          ranges = deltas + 2 * segments;
        if (ranges + 2 * segments > cmap.size()) return false;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::uint32_t end = U16(cmap, ends + 2 * i), start = U16(cmap, starts + 2 * i);
            const std::uint16_t delta = U16(cmap, deltas + 2 * i), range = U16(cmap, ranges + 2 * i);
            for (std::uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
                std::uint32_t glyph = 0;
                if (range == 0) {
                    glyph = (c + delta) & 0xFFFF;
                } else {
                    const std::size_t where = ranges + 2 * i + range + 2 * (c - start);
                    glyph = U16(cmap, where);
                    if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
                }
                if (glyph != 0) add(c, glyph);
            }
        }
        return true;
    }
    if (format == 6) {
        const std::uint32_t first = U16(cmap, at + 6), count = U16(cmap, at + 8);
        if (at + 10 + 2 * count > cmap.size()) return false;
        for (std::uint32_t i = 0; i < count; ++i)
            if (const std::uint16_t glyph = U16(cmap, at + 10 + 2 * i)) add(first + i, glyph);
        return true;
    }
    if (format == 12) {
        const std::uint32_t groups = U32(cmap, at + 12);
        if (at + 16 + std::size_t{12} * groups > cmap.size()) return false;
        for (std::uint32_t i = 0; i < groups; ++i) {
            const std::size_t g = at + 16 + std::size_t{12} * i;
            const std::uint32_t start = U32(cmap, g), end = std::min<std::uint32_t>(U32(cmap, g + 4), 0x10FFFF);
            const std::uint32_t glyph = U32(cmap, g + 8);
            for (std::uint32_t c = start; c <= end; ++c)
                if (glyph + (c - start) != 0) add(c, glyph + (c - start));
        }
        return true;
    }
    return false;
}

// The Unicode subtable FreeType picks: a full-range one first, else the Basic Multilingual Plane's.
std::size_t UnicodeSubtable(const std::string& cmap) {
    const std::size_t count = U16(cmap, 2);
    std::size_t best = 0;
    int bestRank = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 4 + 8 * i;
        const std::uint16_t platform = U16(cmap, record), encoding = U16(cmap, record + 2);
        const std::uint32_t offset = U32(cmap, record + 4);
        if (offset + 4 > cmap.size()) continue;
        const std::uint16_t format = U16(cmap, offset);
        const bool full = format == 12;
        int rank = 0;
        if ((platform == 3 && encoding == 10) || (platform == 0 && full)) rank = 3;
        else if (platform == 3 && encoding == 1) rank = 2;
        else if (platform == 0) rank = 1;
        if (rank > bestRank) {
            bestRank = rank;
            best = offset;
        }
    }
    return bestRank > 0 ? best : 0;
}

// The PostScript name from the name table (ID 6), in ASCII.
std::string PostScriptNameOf(const std::string& name) {
    const std::size_t count = U16(name, 2), strings = U16(name, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 6 + 12 * i;
        const std::uint16_t platform = U16(name, record), nameId = U16(name, record + 6);
        const std::size_t length = U16(name, record + 8), offset = strings + U16(name, record + 10);
        if (nameId != 6 || offset + length > name.size()) continue;
        std::string text;
        if (platform == 3 || platform == 0) {
            for (std::size_t k = 0; k + 1 < length; k += 2) text += static_cast<char>(U16(name, offset + k) & 0x7F);
        } else {
            text = name.substr(offset, length);
        }
        std::string cleaned;
        for (const char c : text)
            if (c > ' ' && c < 0x7F && c != '(' && c != ')' && c != '[' && c != ']' && c != '<' && c != '>' &&
                c != '{' && c != '}' && c != '/' && c != '%')
                cleaned += c;
        if (!cleaned.empty()) return cleaned;
    }
    return std::string();
}

char Hex(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

void AppendHex4(std::string& out, std::uint32_t v) {
    for (const int shift : {12, 8, 4, 0}) out += Hex(v >> shift);
}

// A character as UTF-16 in hexadecimal, as a ToUnicode CMap writes it.
void AppendUtf16(std::string& out, std::uint32_t c) {
    if (c < 0x10000) {
        AppendHex4(out, c);
    } else {
        c -= 0x10000;
        AppendHex4(out, 0xD800 + (c >> 10));
        AppendHex4(out, 0xDC00 + (c & 0x3FF));
    }
}

constexpr std::size_t MaxSubsetsKept = 16;

}  // namespace

void AppendPdfNumber(std::string& out, double value) {
    // Most of a page's numbers are whole pixels.
    if (value == std::trunc(value) && std::abs(value) < 1e9) {
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, static_cast<long>(value)).ptr;
        out.append(text, end);
        out += ' ';
        return;
    }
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
    if (digits == 1000000000u) {
        ++integer;
        digits = 0;
    }
    char text[16];
    int n = 0;
    for (std::uint32_t v = integer; v != 0; v /= 10) text[n++] = static_cast<char>('0' + v % 10);
    // Nine significant digits in all: each digit before the point takes one after it.
    std::uint32_t scale = 100000000u;
    if (n == 0) {
        out += '0';
    } else {
        for (int i = n - 1; i >= 0; --i) {
            out += text[i];
            scale /= 10;
            digits /= 10;
        }
    }
    if (digits != 0) {
        out += '.';
        for (; scale != 0; scale /= 10) out += static_cast<char>('0' + (digits / scale) % 10);
    }
    out += ' ';
}

std::string Deflate(const char* data, std::size_t size) {
    // A report's pages are mostly numbers: level 3 takes less than half the time of the default
    // level 6 for files a tenth larger, still smaller than Qt's engine writes them.
    constexpr int Level = 3;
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
    if (!stream.ready || deflateReset(&stream.z) != Z_OK) return std::string();
    std::string out(deflateBound(&stream.z, static_cast<uLong>(size)), '\0');
    stream.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.z.avail_in = static_cast<uInt>(size);
    stream.z.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream.z, Z_FINISH) != Z_STREAM_END) return std::string();
    out.resize(stream.z.total_out);
    return out;
}

bool PdfFontProgram::Read(const std::string& head, const std::string& hhea, const std::string& maxp,
                          const std::string& hmtx, const std::string& loca, const std::string& glyf,
                          const std::string& cmap, const std::string& post, const std::string& os2,
                          const std::string& name) {
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || glyf.empty() || loca.empty()) return false;
    const std::uint16_t unitsPerEm = U16(head, 18);
    const bool longOffsets = S16(head, 50) != 0;
    const std::size_t glyphs = U16(maxp, 4);
    const std::size_t metrics = U16(hhea, 34);
    if (unitsPerEm == 0 || glyphs == 0 || metrics == 0 || metrics > glyphs || hmtx.size() < 4 * metrics) return false;
    if (loca.size() < (glyphs + 1) * (longOffsets ? 4 : 2)) return false;
    // Embedding as Qt allows it: not for a restricted licence, nor for bitmap embedding only.
    const std::uint16_t fsType = os2.size() >= 10 ? U16(os2, 8) : 0;
    if (fsType == 2 || (fsType & 0x200) != 0) return false;

    std::vector<std::uint32_t> offsets(glyphs + 1);
    for (std::size_t g = 0; g <= glyphs; ++g) {
        offsets[g] = longOffsets ? U32(loca, 4 * g) : 2u * U16(loca, 2 * g);
        if (offsets[g] > glyf.size() || (g > 0 && offsets[g] < offsets[g - 1])) return false;
    }
    std::vector<std::uint16_t> advances(glyphs);
    for (std::size_t g = 0; g < glyphs; ++g) advances[g] = U16(hmtx, 4 * std::min(g, metrics - 1));
    std::vector<std::uint32_t> characters(glyphs, 0);
    if (const std::size_t subtable = cmap.size() >= 4 ? UnicodeSubtable(cmap) : 0) {
        ReadCmapSubtable(cmap, subtable, [&](std::uint32_t c, std::uint32_t glyph) {
            if (glyph < glyphs && characters[glyph] == 0) characters[glyph] = c;
        });
    }

    units_per_em_ = unitsPerEm;
    head_ = head;
    hhea_ = hhea;
    maxp_ = maxp;
    hmtx_ = hmtx;
    os2_ = os2;
    post_ = post;
    glyf_ = glyf;
    offsets_ = std::move(offsets);
    advances_ = std::move(advances);
    characters_ = std::move(characters);
    if (os2.size() >= 64) {
        const std::uint16_t selection = U16(os2, 62);
        bold_ = (selection & 0x20) != 0;
        italic_ = (selection & 0x01) != 0;
    } else {
        const std::uint16_t style = U16(head, 44);
        bold_ = (style & 0x01) != 0;
        italic_ = (style & 0x02) != 0;
    }
    postscript_name_ = PostScriptNameOf(name);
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

int PdfFontProgram::Width(std::uint32_t glyph) const {
    if (glyph >= advances_.size()) return 0;
    return static_cast<int>(std::floor(advances_[glyph] * 1000.0 / units_per_em_ + 0.5));
}

std::uint32_t PdfFontProgram::CharacterOf(std::uint32_t glyph) const {
    return glyph < characters_.size() ? characters_[glyph] : 0;
}

std::string PdfFontProgram::GlyphData(std::uint32_t glyph) const {
    if (glyph + 1 >= offsets_.size()) return std::string();
    const std::string data = glyf_.substr(offsets_[glyph], offsets_[glyph + 1] - offsets_[glyph]);
    if (data.size() < 10) return std::string();
    const std::int16_t contours = S16(data, 0);
    if (contours >= 0) {
        // A simple glyph: the instructions after the contours' end points go.
        const std::size_t lengthAt = 10 + 2 * static_cast<std::size_t>(contours);
        const std::size_t instructions = U16(data, lengthAt);
        if (lengthAt + 2 + instructions > data.size()) return std::string();
        std::string out = data.substr(0, lengthAt);
        Append16(out, 0);
        out += data.substr(lengthAt + 2 + instructions);
        return out;
    }
    // A composite: the instructions after the last component go, and its flag with them.
    std::size_t at = 10;
    std::size_t lastFlags = 0;
    for (;;) {
        if (at + 4 > data.size()) return std::string();
        const std::uint16_t flags = U16(data, at);
        lastFlags = at;
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008) at += 2;
        else if (flags & 0x0040) at += 4;
        else if (flags & 0x0080) at += 8;
        if (!(flags & 0x0020)) break;
    }
    if (at > data.size()) return std::string();
    std::string out = data.substr(0, at);
    Put16(out, lastFlags, static_cast<std::uint16_t>(U16(out, lastFlags) & ~0x0100));
    return out;
}

std::string PdfFontProgram::SubsetProgram(const std::vector<std::uint16_t>& glyphs) const {
    const std::size_t count = advances_.size();
    std::vector<bool> kept(count, false);
    std::vector<std::uint32_t> pending{0};
    for (const std::uint16_t g : glyphs)
        if (g < count) pending.push_back(g);
    // The glyphs composites are made of, and theirs.
    while (!pending.empty()) {
        const std::uint32_t g = pending.back();
        pending.pop_back();
        if (kept[g]) continue;
        kept[g] = true;
        const std::size_t begin = offsets_[g], end = offsets_[g + 1];
        if (end - begin < 10 || S16(glyf_, begin) >= 0) continue;
        for (std::size_t at = begin + 10; at + 4 <= end;) {
            const std::uint16_t flags = U16(glyf_, at);
            const std::uint16_t part = U16(glyf_, at + 2);
            if (part < count) pending.push_back(part);
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008) at += 2;
            else if (flags & 0x0040) at += 4;
            else if (flags & 0x0080) at += 8;
            if (!(flags & 0x0020)) break;
        }
    }
    std::string glyf;
    std::string loca;
    for (std::size_t g = 0; g < count; ++g) {
        Append32(loca, static_cast<std::uint32_t>(glyf.size()));
        if (!kept[g]) continue;
        glyf += GlyphData(static_cast<std::uint32_t>(g));
        while (glyf.size() % 4 != 0) glyf += '\0';
    }
    Append32(loca, static_cast<std::uint32_t>(glyf.size()));

    std::string head = head_.substr(0, 54);
    Put32(head, 8, 0);
    Put16(head, 50, 1);  // long offsets in loca
    // A cmap that maps nothing: the pages name glyphs by number.
    std::string cmap;
    for (const std::uint16_t v : {0, 1, 3, 1}) Append16(cmap, v);
    Append32(cmap, 12);
    for (const std::uint16_t v : {4, 24, 0, 2, 2, 0, 0, 0xFFFF, 0, 0xFFFF, 1, 0}) Append16(cmap, v);
    // The post table without glyph names.
    std::string post = std::string("\x00\x03\x00\x00", 4) + (post_.size() >= 32 ? post_.substr(4, 28) : std::string(28, '\0'));

    struct Table {
        const char* tag;
        const std::string* data;
    };
    std::vector<Table> tables{{"OS/2", &os2_}, {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head},
                              {"hhea", &hhea_}, {"hmtx", &hmtx_}, {"loca", &loca}, {"maxp", &maxp_},
                              {"post", &post}};
    if (os2_.empty()) tables.erase(tables.begin());
    const auto n = static_cast<std::uint16_t>(tables.size());
    std::uint16_t power = 1, log = 0;
    while (power * 2 <= n) {
        power = static_cast<std::uint16_t>(power * 2);
        ++log;
    }
    std::string font;
    Append32(font, 0x00010000);
    Append16(font, n);
    Append16(font, static_cast<std::uint16_t>(16 * power));
    Append16(font, log);
    Append16(font, static_cast<std::uint16_t>(16 * n - 16 * power));
    std::size_t offset = 12 + 16 * static_cast<std::size_t>(n);
    std::size_t headAt = 0;
    for (const Table& t : tables) {
        font.append(t.tag, 4);
        Append32(font, TableChecksum(*t.data));
        Append32(font, static_cast<std::uint32_t>(offset));
        Append32(font, static_cast<std::uint32_t>(t.data->size()));
        if (t.data == &head) headAt = offset;
        offset += (t.data->size() + 3) & ~std::size_t{3};
    }
    for (const Table& t : tables) {
        font += *t.data;
        while (font.size() % 4 != 0) font += '\0';
    }
    Put32(font, headAt + 8, 0xB1B0AFBAu - TableChecksum(font));
    return font;
}

std::shared_ptr<const PdfFontSubset> PdfFontProgram::Subset(const std::vector<std::uint16_t>& given) const {
    std::vector<std::uint16_t> glyphs = given;
    if (glyphs.empty() || glyphs.front() != 0) glyphs.insert(glyphs.begin(), 0);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto at = subsets_.begin(); at != subsets_.end(); ++at)
            if (at->first == glyphs) {
                auto found = at->second;
                std::rotate(at, at + 1, subsets_.end());
                return found;
            }
    }
    auto subset = std::make_shared<PdfFontSubset>();
    const std::string program = SubsetProgram(glyphs);
    subset->programLength = program.size();
    subset->program = Deflate(program.data(), program.size());
    std::string w = "/W [";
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
    for (const std::uint16_t g : glyphs)
        if (g != 0 && CharacterOf(g) != 0) mapped.push_back(g);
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
    for (const std::uint16_t g : glyphs) hash = (hash ^ g) * 1099511628211ull;
    for (int i = 0; i < 6; ++i, hash /= 26) subset->tag += static_cast<char>('A' + hash % 26);

    const std::lock_guard<std::mutex> lock(mutex_);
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
    const std::lock_guard<std::mutex> lock(mutex);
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
