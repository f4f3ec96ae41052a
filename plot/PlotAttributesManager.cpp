/*
 * Moves plot attributes between the window's data and a binary file, keyed by plot name. Loading
 * reads the whole file into a map, looks up each plot, and trims what it finds to the series and
 * rows the window has. Saving reads the file again, replaces the entries of the window's own plots
 * and writes everything back, so entries of other plots survive. ReadFile and WriteFile must agree
 * on field order and sizes, and both pass keys through StoredKey so that a key has one form in
 * memory and on disk.
 */
#include "plot/PlotAttributesManager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "app/FileUtils.h"
#include "app/StringUtils.h"

namespace {

// Cuts at a UTF-8 character boundary so that a cut key stays valid text.
std::string CutKey(const std::string& key, std::size_t bytes) {
    if (key.size() <= bytes) return key;
    // key[end] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut falls
    // inside a character, so it moves back to that character's first byte and drops the character
    // whole.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;
    return key.substr(0, end);
}

// A key longer than the file's field is stored as its start, a unit separator and a 64-bit FNV-1a
// hash of the whole key: two keys that share their first 63 bytes stay two entries, and the field
// keeps its size for every version that reads the file.
std::string StoredKey(const std::string& key) {
    // A stored key fits the limit, so passing it through again changes nothing; ReadFile and
    // WriteFile rely on that.
    if (key.size() <= PlotAttributesManager::MAX_KEY_BYTES) return key;
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
    static constexpr char hex[] = "0123456789abcdef";
    std::string digits(16, '0');
    // Filled from the last digit back, so small hashes keep their leading zeros and the suffix is
    // 16 digits long.
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[static_cast<std::size_t>(i)] = hex[hash & 15];
    // At most 46 bytes of the key, one separator and 16 digits make 63.
    return CutKey(key, PlotAttributesManager::MAX_KEY_BYTES - 17) + '\x1F' + digits;
}

// A cursor over the file's bytes that does no bounds checks: callers compare Left() with what they
// are about to take. It keeps a reference, so the vector must outlive it.
class Reader {
public:
    explicit Reader(const std::vector<char>& bytes) : bytes_(bytes) {}
    std::size_t Left() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended
        // over the higher bytes. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    const char* Take(std::size_t n) {
        const char* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
    void Skip(std::size_t n) { pos_ += n; }

private:
    const std::vector<char>& bytes_;
    std::size_t pos_ = 0;
};

void PutU32(std::string& out, std::uint32_t v) {
    // Shifting writes the lowest byte first whatever the machine's own byte order, matching
    // Reader::U32.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Copies field by field, so a new attribute has to be added here as well as in ReadFile and
// WriteFile to be kept.
void CopyStored(const single_plot_attribute_struct& from, single_plot_attribute_struct& to) {
    to.ScaleBy = from.ScaleBy;
    to.ScaleMin = from.ScaleMin;
    to.ScaleMax = from.ScaleMax;
    to.MeanRange = from.MeanRange;
    to.NominalRange = from.NominalRange;
    to.Reserved1 = from.Reserved1;
    to.ShownSeriesCount = from.ShownSeriesCount;
    to.OverlayCount = from.OverlayCount;
    to.Reserved2 = from.Reserved2;
    to.ShownSeries = from.ShownSeries;
    to.Overlays = from.Overlays;
}

}  // namespace

std::string PlotAttributesManager::PlotKey(const std::string& plotName) {
    std::string first;
    std::string rest;
    Utils::SplitAtFirst(plotName, first, rest, ' ', true);
    // Names without a space all share the empty key. Likewise, plots that differ only in their
    // first word share one entry.
    if (plotName.find(' ') == std::string::npos) rest.clear();
    return StoredKey(rest);
}

// The row must already exist in data_.Plots. Overlays and the stored counts are left alone;
// SaveAttributes brings the counts in line.
void PlotAttributesManager::SetDefaults(int row, int seriesCount) {
    single_plot_parms_struct& plot = data_.Plots[static_cast<std::size_t>(row)];
    plot.Attributes.ScaleMin = 0.0f;
    plot.Attributes.ScaleMax = 1000.0f;
    plot.Attributes.MeanRange = 10.0f;
    plot.Attributes.NominalRange = 10.0f;
    plot.Attributes.ShownSeries = {0};
    // One past the last series index, which selects the "Fit" scale rather than a series.
    plot.Attributes.ScaleBy = seriesCount;
    plot.ActiveSeries = 0;
}

void PlotAttributesManager::TrimToSeriesCount(int seriesCount, int plotCount, single_plot_attribute_struct& a) {
    // Taken first, because SyncCounts below replaces the stored count.
    const bool countChanged = a.ShownSeriesCount != seriesCount;
    // Rows and series outside this window would index past its data, whatever the stored count says.
    std::erase_if(a.ShownSeries, [&](std::int32_t s) { return s < 0 || s >= seriesCount; });
    // With four plots, rows 0 to 3 stay, while -1 and 4 are dropped.
    std::erase_if(a.Overlays, [&](std::int32_t r) { return r < 0 || r >= plotCount; });
    a.SyncCounts();
    if (countChanged) a.ScaleBy = seriesCount;
}

bool PlotAttributesManager::LoadAttributes(const std::string& fileName, int plotCount, int seriesCount) {
    std::error_code ec;
    // The error_code form does not throw; a path that can't be checked is treated like a missing
    // file and gives defaults.
    if (!std::filesystem::exists(fileName, ec)) {
        for (int i = 0; i < plotCount; ++i) SetDefaults(i, seriesCount);
        return false;
    }
    AttributeMap map;
    // A file that exists but can't be read leaves the plots as they are, without defaults.
    if (!ReadFile(fileName, map)) return false;
    if (data_.Overlays.size() < static_cast<std::size_t>(plotCount)) data_.Overlays.resize(static_cast<std::size_t>(plotCount));
    for (int i = 0; i < plotCount; ++i) {
        const auto found = map.find(PlotKey(data_.PlotNames[static_cast<std::size_t>(i)]));
        if (found == map.end()) {
            SetDefaults(i, seriesCount);
            continue;
        }
        single_plot_attribute_struct& attributes = data_.Plots[static_cast<std::size_t>(i)].Attributes;
        CopyStored(found->second, attributes);
        TrimToSeriesCount(seriesCount, plotCount, attributes);
        // SaveAttributes takes overlays from this list, so it gets the trimmed rows.
        data_.Overlays[static_cast<std::size_t>(i)] = attributes.Overlays;
    }
    return true;
}

bool PlotAttributesManager::SaveAttributes(const std::string& fileName, int plotCount, std::string* errorText) {
    AttributeMap map;
    // The result is ignored because a missing file, as on the first save, simply means starting
    // from an empty map.
    ReadFile(fileName, map);
    for (int i = 0; i < plotCount; ++i) {
        single_plot_attribute_struct& attributes = data_.Plots[static_cast<std::size_t>(i)].Attributes;
        if (static_cast<std::size_t>(i) < data_.Overlays.size()) attributes.Overlays = data_.Overlays[static_cast<std::size_t>(i)];
        attributes.SyncCounts();
        // Creates the entry or overwrites it; when two plots share a key, the later row wins.
        CopyStored(attributes, map[PlotKey(data_.PlotNames[static_cast<std::size_t>(i)])]);
    }
    return WriteFile(fileName, map, errorText);
}

bool PlotAttributesManager::ReadFile(const std::string& fileName, AttributeMap& map) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    Reader reader(bytes);
    while (!reader.AtEnd()) {
        // 64 key bytes, nine 4-byte fields and 4 reserved bytes make 104, so this one check covers
        // all reads up to the lists. A shorter remainder ends the loop, and the entries already
        // read still count.
        if (reader.Left() < static_cast<std::size_t>(ENTRY_HEADER_SIZE)) break;
        single_plot_attribute_map_struct entry;
        std::memcpy(entry.Name.data(), reader.Take(entry.Name.size()), entry.Name.size());
        single_plot_attribute_struct& a = entry.Attributes;
        a.ScaleBy = reader.I32();
        a.ScaleMin = reader.F32();
        a.ScaleMax = reader.F32();
        a.MeanRange = reader.F32();
        a.NominalRange = reader.F32();
        a.Reserved1 = reader.U32();
        const std::int32_t shown = reader.I32();
        const std::int32_t overlays = reader.I32();
        a.Reserved2 = reader.I32();
        reader.Skip(4);
        // Counts are checked against what the file still holds, so a damaged or hostile count
        // neither reads past the end nor skips into the middle of nowhere.
        const std::size_t shownStored = shown > 0 ? static_cast<std::size_t>(shown) : 0;
        const std::size_t overlaysStored = overlays > 0 ? static_cast<std::size_t>(overlays) : 0;
        // Dividing the bytes left avoids multiplying a huge count. With 40 bytes left there is
        // room for 10 integers, so 3 shown series and 8 overlays stop the reading here.
        if (reader.Left() / 4 < shownStored + overlaysStored) break;
        a.ShownSeriesCount = shown;
        a.OverlayCount = overlays;
        a.ClampCounts();
        // Runs over the stored count, not the capped one, so that the reader ends up at the next
        // field. Of 12 stored series the first 10 are kept and the other two are read and dropped.
        for (std::size_t k = 0; k < shownStored; ++k) {
            const std::int32_t v = reader.I32();
            if (static_cast<std::int32_t>(k) < a.ShownSeriesCount) a.ShownSeries.push_back(v);
        }
        for (std::size_t k = 0; k < overlaysStored; ++k) {
            const std::int32_t v = reader.I32();
            if (static_cast<std::int32_t>(k) < a.OverlayCount) a.Overlays.push_back(v);
        }
        // Also turns a negative stored count into zero.
        a.ShownSeriesCount = static_cast<std::int32_t>(a.ShownSeries.size());
        a.OverlayCount = static_cast<std::int32_t>(a.Overlays.size());
        // A field filled to its end holds the start of a longer key: it is keyed as that key's
        // stored form, so the plot it came from finds it and a save writes it back as it is read.
        const auto nameEnd = std::find(entry.Name.begin(), entry.Name.end(), '\0');
        map[StoredKey(std::string(entry.Name.begin(), nameEnd))] = std::move(a);
    }
    return true;
}

bool PlotAttributesManager::WriteFile(const std::string& fileName, const AttributeMap& map, std::string* errorText) {
    std::string out;
    for (const auto& [key, stored] : map) {
        single_plot_attribute_struct a = stored;
        // The counts tell ReadFile how many integers follow the header, so they must match the
        // lists written below.
        a.SyncCounts();
        // Every key the store makes fits; a longer one is hashed rather than cut, so that two keys
        // never meet in one field.
        const std::string name = StoredKey(key);
        std::array<char, single_plot_attribute_map_struct::NAME_SIZE> field{};
        // The name has at most 63 bytes, so the zeroed 64-byte field ends in at least one null,
        // where ReadFile stops.
        std::memcpy(field.data(), name.data(), name.size());
        out.append(field.data(), field.size());
        PutU32(out, static_cast<std::uint32_t>(a.ScaleBy));
        PutU32(out, std::bit_cast<std::uint32_t>(a.ScaleMin));
        PutU32(out, std::bit_cast<std::uint32_t>(a.ScaleMax));
        PutU32(out, std::bit_cast<std::uint32_t>(a.MeanRange));
        PutU32(out, std::bit_cast<std::uint32_t>(a.NominalRange));
        PutU32(out, a.Reserved1);
        PutU32(out, static_cast<std::uint32_t>(a.ShownSeriesCount));
        PutU32(out, static_cast<std::uint32_t>(a.OverlayCount));
        PutU32(out, static_cast<std::uint32_t>(a.Reserved2));
        PutU32(out, 0);
        for (std::int32_t v : a.ShownSeries) PutU32(out, static_cast<std::uint32_t>(v));
        for (std::int32_t v : a.Overlays) PutU32(out, static_cast<std::uint32_t>(v));
    }
    return Utils::WriteFileAtomically(fileName, out, errorText);
}
