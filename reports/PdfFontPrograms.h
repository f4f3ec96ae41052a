#pragma once
// TrueType fonts as a PDF embeds them, read once for the whole process: the report writer's PDF pages
// name glyphs by their numbers in the font, and each document carries a subset of the font with only
// the glyphs it shows (made by HarfBuzz's subsetter, the numbers kept), their widths, and the
// characters they stand for. A font is read from its tables when first drawn in; the subsets of the
// glyph sets documents use are kept, compressed, so that the reports of a run, which mostly show the
// same glyphs, share them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QRawFont;
struct hb_face_t;

namespace App {

// What a document writes for one font and the set of glyphs it shows.
struct PdfFontSubset {
    // The subset's font program, compressed, and its size before compression.
    std::string program;
    std::size_t programLength = 0;
    // "/W [...]" for the glyphs of the set.
    std::string widths;
    // The ToUnicode CMap of the set, uncompressed.
    std::string toUnicode;
    // Six capital letters that tell this subset from others of the font.
    std::string tag;
};

class PdfFontProgram {
public:
    PdfFontProgram();
    ~PdfFontProgram();
    PdfFontProgram(const PdfFontProgram&) = delete;
    PdfFontProgram& operator=(const PdfFontProgram&) = delete;

    // The font Qt drew with, read from its tables when it is a TrueType font that may be embedded;
    // null for any other (a CFF font, one whose licence forbids embedding, tables that do not read).
    // The same font gives the same program for the life of the process.
    static const PdfFontProgram* ForRawFont(const QRawFont& font);

    // Reads a TrueType font from its tables (by tag); false with nothing kept when they do not make one.
    bool Read(const std::string& head, const std::string& hhea, const std::string& maxp, const std::string& hmtx,
              const std::string& loca, const std::string& glyf, const std::string& cmap, const std::string& post,
              const std::string& os2, const std::string& name);

    std::size_t GlyphCount() const { return advances_.size(); }
    // The PostScript name, as /BaseFont gives it.
    const std::string& PostScriptName() const { return postscript_name_; }
    // "/Flags ... /FontBBox [...] ..." of the font descriptor, without the font file.
    const std::string& DescriptorEntries() const { return descriptor_; }
    // The glyph's advance in thousandths of the em, as the widths array gives it.
    int Width(std::uint32_t glyph) const;
    // The character a glyph stands for (the lowest that maps to it); 0 for none.
    std::uint32_t CharacterOf(std::uint32_t glyph) const;
    // The face's own style, as FreeType reads it (OS/2, else head): a font asked for bolder or
    // slanted than its face is drawn so by Qt.
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }

    // The subset for these glyphs (sorted, without repeats; glyph 0 is always added), from the kept
    // ones when a document before used the same set.
    std::shared_ptr<const PdfFontSubset> Subset(const std::vector<std::uint16_t>& glyphs) const;
    // The font program of a subset, uncompressed, with the glyphs' numbers of the font: glyph 0, the
    // glyphs asked for and those their composites use keep their outlines, without instructions;
    // every other glyph is empty. Empty when HarfBuzz cannot subset the font.
    std::string SubsetProgram(const std::vector<std::uint16_t>& glyphs) const;

private:
    struct FaceDeleter {
        void operator()(hb_face_t* face) const;
    };

    std::unique_ptr<hb_face_t, FaceDeleter> face_;
    std::uint16_t units_per_em_ = 0;
    std::vector<std::uint16_t> advances_;  // in font units
    std::vector<std::uint32_t> characters_;
    std::string postscript_name_;
    std::string descriptor_;
    bool bold_ = false, italic_ = false;

    mutable std::mutex mutex_;
    // The latest subsets, newest last.
    mutable std::vector<std::pair<std::vector<std::uint16_t>, std::shared_ptr<const PdfFontSubset>>> subsets_;
};

// Compressed as the PDF's Flate filter reads it (the zlib format, at a fast level); the stream is kept
// for the calling thread.
std::string Deflate(const char* data, std::size_t size);

// A number as a PDF page writes it: an integer without a point, else up to nine significant
// digits, cut rather than rounded.
void AppendPdfNumber(std::string& out, double value);

}  // namespace App
