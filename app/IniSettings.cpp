/*
 * Keeps an INI file in memory, offers its values as typed reads and writes, and saves them without
 * undoing what others wrote to the file meanwhile. Opening parses the file into a Document; each
 * setter changes that Document at once and notes the change in a ChangeLog. UpdateFile reads the
 * file again, replays the log on it, writes the result if it differs and adopts it as the new
 * Document. The destructor calls UpdateFile too. When opening fails before the Document is in
 * place there is no store: reads then give their defaults and writes do nothing.
 */
#include "app/IniSettings.h"

#include "app/UserFolders.h"

#include "app/DateUtils.h"
#include "app/StringUtils.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace App {

namespace {

using Utils::LowerAscii;
using Utils::Trim;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Line breaks in a value would end its line and start others, and blanks and control bytes at
// either end would be trimmed when the file is read, so they are written as escapes behind 0xFF, a
// byte that never occurs in UTF-8 text ("r", "n", "e" for 0xFF itself, "x" and two hex digits for
// the others). Every value without that byte, a line break or a blank at its ends, which is every
// value earlier versions and other programs write, is stored as it is.
constexpr char kValueEscape = '\xFF';

// Has to agree with what Trim removes, or a byte at the end of a value would be lost on reading.
// The cast keeps bytes above 127 from turning negative and passing as blanks.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// Finds the stretch between the leading and trailing blanks and escapes whatever lies outside it,
// so blanks inside a value stay readable. A value of one blank and "a" becomes 0xFF, "x20", "a".
// In a value of blanks alone lead reaches the end, and each byte is escaped.
std::string EncodeValue(const std::string& value) {
    std::size_t lead = 0, trail = value.size();
    while (lead < trail && IsTrimmed(value[lead])) ++lead;
    while (trail > lead && IsTrimmed(value[trail - 1])) --trail;
    if (lead == 0 && trail == value.size() &&
        value.find_first_of(std::string_view("\r\n\xFF", 3)) == std::string::npos)
        return value;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r') {
            out += kValueEscape, out += 'r';
        } else if (c == '\n') {
            out += kValueEscape, out += 'n';
        } else if (c == kValueEscape) {
            // The escape byte needs an escape of its own; otherwise a value holding 0xFF followed
            // by "r" would come back as a carriage return.
            out += kValueEscape, out += 'e';
        } else if (i < lead || i >= trail) {
            const auto byte = static_cast<unsigned char>(c);
            out += kValueEscape, out += 'x', out += hex[byte >> 4], out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Knows upper-case digits only, the form EncodeValue writes; -1 for others makes DecodeValue leave
// the bytes as they stand.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses EncodeValue and cannot fail: an escape that is unknown or cut short is copied byte by
// byte. It has to run after the raw text was trimmed, since the blanks it restores would be
// trimmed away otherwise.
std::string DecodeValue(std::string value) {
    if (value.find(kValueEscape) == std::string::npos) return value;
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The zero stands for "nothing follows" and matches none of the escape letters, so a lone
        // 0xFF at the end is kept.
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] == kValueEscape && next == 'x' && i + 3 < value.size() && HexDigit(value[i + 2]) >= 0 &&
            HexDigit(value[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(value[i + 2]) * 16 + HexDigit(value[i + 3]));
            // Three bytes are skipped here and the loop skips the fourth, the escape byte itself.
            i += 3;
        } else if (value[i] == kValueEscape && (next == 'r' || next == 'n' || next == 'e')) {
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : kValueEscape;
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

}  // namespace

// The store behind IniSettings: a named namespace, since IniSettings::Store holds these by value.
namespace IniStore {

// The in-memory INI text. Comment and other lines without "=" are kept so that rewriting a file
// loses nothing; removed entries and sections stay as tombstones until the next load.
class Document {
public:
    // Replaces the whole content. Lines before the first section header go to header_, even those
    // with "=", so they are written back but Find does not see them.
    void Parse(std::string_view text) {
        header_.clear();
        sections_.clear();
        index_.clear();
        byteOrderMark_ = text.starts_with(kByteOrderMark);
        if (byteOrderMark_) text.remove_prefix(kByteOrderMark.size());
        // Points into sections_, which may move when a section is added; it is set anew by the
        // same call that adds one, so it does not go stale.
        Section* current = nullptr;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            // Trimming also takes off the carriage return that a CRLF file leaves before each line
            // feed.
            const std::string line = Trim(text.substr(start, end - start));
            start = end + 1;
            // Blank lines are not kept; Serialize puts one of its own behind each section.
            if (line.empty()) continue;
            if (line.front() == '[' && line.back() == ']') {
                current = &SectionFor(Trim(std::string_view(line).substr(1, line.size() - 2)));
                continue;
            }
            // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c". A line
            // starting with ";" or "#" is a comment even when it holds "=".
            const std::size_t eq = line.find('=');
            const bool isValue = eq != std::string::npos && line.front() != ';' && line.front() != '#';
            if (!current) {
                header_.push_back(line);
            } else if (isValue) {
                const std::string_view whole(line);
                AddValue(*current, Trim(whole.substr(0, eq)), DecodeValue(Trim(whole.substr(eq + 1))));
            } else {
                // The line takes a place among the entries to keep its position in the file, but
                // is not indexed, so no key lookup can reach it.
                current->entries.push_back({line, std::string(), false, false});
            }
        }
    }

    // Writes the live content with CRLF line ends. Parse and Serialize need not give back the same
    // bytes, as spacing and blank lines are normalised.
    std::string Serialize() const {
        std::string out;
        for (const std::string& line : header_) out += line + "\r\n";
        for (const Section& section : sections_) {
            if (section.removed) continue;
            out += "[" + section.name + "]\r\n";
            for (const Entry& entry : section.entries) {
                if (entry.removed) continue;
                out += entry.isValue ? entry.key + "=" + EncodeValue(entry.value) : entry.key;
                out += "\r\n";
            }
            out += "\r\n";
        }
        // The reader drops one mark at the start; a first line that begins with one (after a zero
        // byte or a second mark that trimming removed) keeps it only behind a mark of its own.
        if (byteOrderMark_ || std::string_view(out).starts_with(kByteOrderMark))
            out.insert(0, kByteOrderMark);
        return out;
    }

    // Section and key are matched without regard to ASCII case. The pointer leads into the
    // document and may dangle once an entry or section is added or the document is replaced.
    const std::string* Find(const std::string& section, const std::string& key) const {
        const Section* s = FindSection(section);
        if (!s) return nullptr;
        const auto it = s->index.find(LowerAscii(key));
        return it == s->index.end() ? nullptr : &s->entries[it->second].value;
    }

    // An existing key keeps its place and spelling, and only its value changes; a new key goes to
    // the end of its section.
    void Set(const std::string& section, const std::string& key, const std::string& value) {
        Section& s = SectionFor(section);
        const auto it = s.index.find(LowerAscii(key));
        if (it != s.index.end()) s.entries[it->second].value = value;
        else AddValue(s, key, value);
    }

    // The entry is marked, not taken out, because the index holds positions that would shift.
    // Returns false when there was nothing to delete, which callers use to keep the log free of
    // empty changes.
    bool Delete(const std::string& section, const std::string& key) {
        Section* s = FindSection(section);
        if (!s) return false;
        const std::string lower = LowerAscii(key);
        const auto it = s->index.find(lower);
        if (it == s->index.end()) return false;
        s->entries[it->second].removed = true;
        s->index.erase(it);
        // Saves the scan in the usual case of a section without repeated keys.
        if (!s->hasDuplicates) return true;
        // A later duplicate of the key becomes the one that is read.
        for (std::size_t i = 0; i < s->entries.size(); ++i) {
            const Entry& e = s->entries[i];
            if (!e.removed && e.isValue && LowerAscii(e.key) == lower) {
                s->index.emplace(lower, i);
                break;
            }
        }
        return true;
    }

    // Comments inside the section go with it. A section created later under the same name is a new
    // one at the end of the file, since the old name has left the index.
    bool EraseSection(const std::string& section) {
        const auto it = index_.find(LowerAscii(section));
        if (it == index_.end()) return false;
        sections_[it->second].removed = true;
        index_.erase(it);
        return true;
    }

    // Counts the distinct keys that can be read: comments, deleted entries and repeats of a key
    // add nothing.
    std::size_t KeyCount(const std::string& section) const {
        const Section* s = FindSection(section);
        return s ? s->index.size() : 0;
    }

    // The entries KEY<sep><n> of a section by ascending n (decimal without leading zeros).
    std::vector<std::pair<std::int64_t, std::string>> Numbered(const std::string& section, const std::string& key,
                                                                bool separator) const {
        std::vector<std::pair<std::int64_t, std::string>> found;
        const Section* s = FindSection(section);
        if (!s) return found;
        const std::string prefix = LowerAscii(separator ? key + "_" : key);
        for (const auto& [lower, i] : s->index) {
            // The key must be longer than the prefix, so at least one character is left for the
            // number.
            if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string digits = lower.substr(prefix.size());
            // Ten digits fit a 64-bit integer, so stoll cannot overflow. Refusing leading zeros
            // ties each number to one key: "k_1" counts, "k_01" does not. Without a separator this
            // also drops names such as "LineCount" when the key is "Line".
            if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0') ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            found.emplace_back(std::stoll(digits), s->entries[i].key);
        }
        // The index has no order of its own. Sorting by number puts "k_2" before "k_10" and lets
        // callers stop at the first number past their limit.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    struct Entry {
        std::string key;  // the whole line when it is not a value
        std::string value;
        bool isValue = true;
        bool removed = false;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        // Lower-case key to the position in entries of the one that is read. Entries are never
        // removed from the vector, so positions stay valid.
        std::unordered_map<std::string, std::size_t> index;
        bool removed = false;
        bool hasDuplicates = false;  // a file may hold a key twice; the first one is read
    };

    const Section* FindSection(const std::string& name) const {
        const auto it = index_.find(LowerAscii(name));
        return it == index_.end() ? nullptr : &sections_[it->second];
    }
    Section* FindSection(const std::string& name) {
        return const_cast<Section*>(static_cast<const Document*>(this)->FindSection(name));
    }
    // Sections of the same name in one file are read as one, as the first.
    Section& SectionFor(const std::string& name) {
        if (Section* s = FindSection(name)) return *s;
        // Runs before push_back, while size() is still the position the new section will get.
        index_.emplace(LowerAscii(name), sections_.size());
        sections_.push_back(Section{name, {}, {}, false, false});
        return sections_.back();
    }
    static void AddValue(Section& s, const std::string& key, const std::string& value) {
        // emplace leaves an existing key alone, so the first of two equal keys stays the one read;
        // the second is still stored and written back.
        if (!s.index.emplace(LowerAscii(key), s.entries.size()).second) s.hasDuplicates = true;
        s.entries.push_back({key, value, true, false});
    }

    bool byteOrderMark_ = false;
    std::vector<std::string> header_;
    std::vector<Section> sections_;
    // Lower-case name to the position in sections_; erased sections are no longer in it.
    std::unordered_map<std::string, std::size_t> index_;
};

// What this store changed since it last wrote, replayed on the file as it is on disk.
class ChangeLog {
public:
    bool Empty() const { return sections_.empty(); }
    void Clear() {
        sections_.clear();
        index_.clear();
    }
    // Holds one change per key, the latest: setting a key twice and then deleting it leaves just
    // the deletion. An empty value stands for a deletion, which is different from an empty string.
    void Record(const std::string& section, const std::string& key, std::optional<std::string> value) {
        SectionChange& s = For(section);
        const std::string lower = LowerAscii(key);
        const auto it = s.index.find(lower);
        if (it != s.index.end()) {
            s.keys[it->second].second = std::move(value);
        } else {
            s.index.emplace(lower, s.keys.size());
            s.keys.emplace_back(key, std::move(value));
        }
    }
    // Changes recorded before the erasure no longer matter and are dropped; those recorded
    // afterwards collect again and are applied to the emptied section.
    void RecordErase(const std::string& section) {
        SectionChange& s = For(section);
        s.erased = true;
        s.keys.clear();
        s.index.clear();
    }
    void ApplyTo(Document& doc) const {
        for (const SectionChange& s : sections_) {
            // The erasure has to come before the keys, since the keys still in the log were set
            // after it. Keys the log does not name stay as the file has them.
            if (s.erased) doc.EraseSection(s.name);
            for (const auto& [key, value] : s.keys) {
                if (value) doc.Set(s.name, key, *value);
                else doc.Delete(s.name, key);
            }
        }
    }

private:
    struct SectionChange {
        std::string name;
        bool erased = false;
        std::vector<std::pair<std::string, std::optional<std::string>>> keys;
        std::unordered_map<std::string, std::size_t> index;
    };
    SectionChange& For(const std::string& section) {
        const std::string lower = LowerAscii(section);
        const auto it = index_.find(lower);
        if (it != index_.end()) return sections_[it->second];
        index_.emplace(lower, sections_.size());
        sections_.push_back(SectionChange{section, false, {}, {}});
        return sections_.back();
    }

    std::vector<SectionChange> sections_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace IniStore

namespace {

// Reads exactly count digits, so "5" fails where two are wanted. The position moves only on
// success, but value may hold a partial number after a failure.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

// Steps over the character only when it is there, so it serves both for required characters and
// for optional ones.
bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

struct DateTimeFields {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

bool EncodeFields(const DateTimeFields& f, double& value) {
    return Utils::TryEncodeDateTime(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond, value);
}

// Limits the year to what the four digits of the ISO form can hold.
bool DecodeFields(double value, DateTimeFields& f) {
    Utils::DecodeDateTime(value, f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond);
    return f.Year >= 1 && f.Year <= 9999;
}

// ISO 8601 extended form: date, optionally "T" and a time with seconds and fraction, then "Z", an
// offset or nothing.
bool ParseIsoDateTime(std::string_view text, double& value) {
    // Fields that are not given stay zero, so a date alone means midnight. Each step moves pos
    // forward, and text left over at the end makes the whole parse fail.
    DateTimeFields f;
    std::size_t pos = 0;
    if (!ReadDigits(text, pos, 4, f.Year) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, f.Month) ||
        !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, f.Day))
        return false;
    int offsetMinutes = 0;
    if (pos < text.size()) {
        if (!Expect(text, pos, 'T') || !ReadDigits(text, pos, 2, f.Hour) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, f.Minute))
            return false;
        if (Expect(text, pos, ':')) {
            if (!ReadDigits(text, pos, 2, f.Second)) return false;
            if (Expect(text, pos, '.') || Expect(text, pos, ',')) {
                std::size_t digits = 0;
                // Digits past the third are read but cut off, not rounded: ".1239" gives 123.
                for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
                    if (digits < 3) f.Millisecond = f.Millisecond * 10 + (text[pos] - '0');
                if (digits == 0) return false;
                // Fills short fractions up to thousandths: ".5" becomes 500.
                for (; digits < 3; ++digits) f.Millisecond *= 10;
            }
        }
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            const int sign = text[pos++] == '-' ? -1 : 1;
            int hours = 0;
            int minutes = 0;
            if (!ReadDigits(text, pos, 2, hours)) return false;
            // Accepts "+05", "+0530" and "+05:30"; a colon with no minutes behind it fails.
            if (Expect(text, pos, ':') || pos < text.size())
                if (!ReadDigits(text, pos, 2, minutes)) return false;
            // "-05:30" becomes -(5 * 60 + 30) = -330 minutes.
            offsetMinutes = sign * (hours * 60 + minutes);
        } else if (pos < text.size() && !Expect(text, pos, 'Z')) {
            return false;
        }
        if (pos != text.size()) return false;
    }
    if (!EncodeFields(f, value)) return false;
    // Before day 0 the time of day runs the other way in the value.
    const double offset = offsetMinutes / 1440.0;
    // Brings local time to UTC: 12:00 at +02:00 becomes 10:00. A value of -1.5 is 12:00 on its
    // day, so adding 120 / 1440 gives about -1.4167, which is 10:00 on that same day.
    value = value >= 0 ? value - offset : value + offset;
    return true;
}

// The older form: day, month and year separated by "/", "." or "-", optionally a blank and h:mm[:ss].
bool ParseLegacyDateTime(std::string_view text, double& value) {
    // Filled in the order of the text, day first. "31.12.1999 7:05" gives 31, 12, 1999, 7, 5 and a
    // count of 5, with the seconds left at 0.
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    std::size_t pos = 0;
    while (pos < text.size() && count < 6) {
        if (text[pos] < '0' || text[pos] > '9') return false;
        long long n = 0;
        std::size_t digits = 0;
        // At most five digits go into a number, which keeps it within an int; a sixth is then
        // taken as a separator and refused.
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 5; ++pos, ++digits)
            n = n * 10 + (text[pos] - '0');
        numbers[count++] = static_cast<int>(n);
        if (pos == text.size()) break;
        const char sep = text[pos++];
        const bool dateSep = sep == '/' || sep == '.' || sep == '-';
        // count already includes the number just read: after the first and second a date separator
        // must follow, after the third a blank, later a colon.
        if ((count < 3 && !dateSep) || (count == 3 && sep != ' ') || (count > 3 && sep != ':')) return false;
        if (pos == text.size()) return false;
    }
    // Four numbers would be an hour without minutes and are refused, as is text after a sixth
    // number.
    if (pos != text.size() || (count != 3 && count != 5 && count != 6)) return false;
    DateTimeFields f;
    f.Day = numbers[0];
    f.Month = numbers[1];
    f.Year = numbers[2];
    f.Hour = numbers[3];
    f.Minute = numbers[4];
    f.Second = numbers[5];
    return EncodeFields(f, value);
}

// The value is written as UTC, marked by "Z", with no conversion. A year outside 1 to 9999 gives
// an empty string, which ReadDateTime later answers with its default.
std::string IsoText(double value) {
    DateTimeFields f;
    if (!DecodeFields(value, f)) return std::string();
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", f.Year, f.Month, f.Day, f.Hour,
                  f.Minute, f.Second, f.Millisecond);
    return buffer;
}

std::string RealText(double value, int decimals) {
    const std::string text = Utils::FormatFixed(value, decimals);
    return text.empty() ? std::string("0.0") : text;
}

std::int32_t IntegerOr(const std::string& text, std::int32_t fallback) {
    std::int32_t value = 0;
    return Utils::TryParseInt(text, value) ? value : fallback;
}

// Must build the same form that Numbered looks for, such as "k_3" or "k3", or lists would be
// written and not found again.
std::string EntryKey(const std::string& key, std::int64_t n, bool separator) {
    return key + (separator ? "_" : "") + std::to_string(n);
}

// A letter and a colon count as a drive only at the end or before a slash, so "C:" and "C:/x"
// match while a file named "a:b" does not.
bool IsWindowsDrivePath(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

}  // namespace

// doc is what readers see now, changes is what the file has yet to get. The two are altered
// together by the setters and brought into line by UpdateFile.
struct IniSettings::Store {
    IniStore::Document doc;
    IniStore::ChangeLog changes;
};

IniSettings::IniSettings(const std::string& fileName, std::int32_t listEraseCount)
    : IniSettings(fileName, false, listEraseCount) {}

IniSettings::IniSettings(const std::string& fileName, bool readOnly, std::int32_t listEraseCount)
    : listEraseCount_(listEraseCount), readOnly_(readOnly) {
    Open(fileName);
}

// Pending changes are written here at the latest. A caller that needs to know whether the write
// worked has to call UpdateFile beforehand.
IniSettings::~IniSettings() { UpdateFile(); }

void IniSettings::Fail(const std::string& text) {
    ok_ = false;
    errorText_ = text;
}

// Settles the path, makes the folder unless read-only, then loads. Each early return before the
// store is assigned leaves store_ empty, so a file that could not be read is not overwritten by
// UpdateFile later.
void IniSettings::Open(const std::string& fileName) {
    const std::string name = Trim(fileName).empty() ? GetDefaultPath() : Trim(fileName);
    fileName_ = name;
    if (name.empty()) return Fail("no settings file name");
    // A Windows drive in a path from an old file names no place on this system.
    if (IsWindowsDrivePath(name)) return Fail("cannot find drive " + name.substr(0, 2));
    fileName_ = Utils::GetFullPath(name);
    const std::string folder = Utils::ExtractDirectory(fileName_);
    if (!readOnly_ && !folder.empty() && !Utils::ForceDirectory(folder))
        return Fail("cannot create folder " + folder + ": " + std::strerror(errno));

    // Built aside and handed over only after the file was read, so a half-loaded store is never
    // visible.
    auto store = std::make_unique<Store>();
    struct stat st {};
    const bool exists = ::stat(fileName_.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return Fail("cannot read " + fileName_ + ": it is a folder");
        std::string text;
        std::string error;
        if (!Utils::ReadWholeFile(fileName_, text, &error)) return Fail(error);
        store->doc.Parse(text);
    }
    store_ = std::move(store);
    if (readOnly_) return;
    if (!exists) {
        // Creates the new file at once, empty as it is, so that a place that cannot be written
        // shows now and not when the first setting is saved.
        UpdateFile();
    } else if (::access(fileName_.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0) {
        // The store stays in place here, so the values can still be read although saving is
        // reported as impossible.
        Fail("cannot write " + fileName_ + ": " + std::strerror(errno));
    }
}

void IniSettings::UpdateFile() {
    if (!store_ || readOnly_) return;
    struct stat st {};
    const bool exists = ::stat(fileName_.c_str(), &st) == 0;
    // With the file there and no changes there is nothing to do. A file that has vanished is
    // written again even without changes.
    if (exists && store_->changes.Empty()) return;
    IniStore::Document merged;
    std::string diskText;
    bool haveDisk = false;
    if (exists) {
        std::string error;
        if (!Utils::ReadWholeFile(fileName_, diskText, &error)) return Fail(error);
        haveDisk = true;
        // Starts from the file as it is now. If both a and b were 1 at load, this store set a to 2
        // and another program set b to 5, the result holds a=2 and b=5. For a key both changed,
        // this store wins.
        merged.Parse(diskText);
        store_->changes.ApplyTo(merged);
    } else {
        // The log holds changes alone, so without a file to replay them on the whole document is
        // written.
        merged = store_->doc;
    }
    const std::string text = merged.Serialize();
    // haveDisk is needed beside the comparison: for a missing file diskText is empty, and an empty
    // new document would seem already written.
    if (!haveDisk || text != diskText) {
        std::string error;
        if (!Utils::WriteFileAtomically(fileName_, text, &error)) return Fail(error);
    }
    // Reached only when the file holds the merged text. A failed write returns earlier and keeps
    // the log, so the next call tries again with the same changes.
    store_->doc = std::move(merged);
    store_->changes.Clear();
}

void IniSettings::EraseSection(const std::string& section) {
    // Logged only when the section was known here, so one that another program added since the
    // last load is left in the file.
    if (store_ && store_->doc.EraseSection(section)) store_->changes.RecordErase(section);
}

std::string IniSettings::GetDefaultFileName() { return Utils::GetProgramName() + ".ini"; }

std::string IniSettings::GetDefaultFolder() { return Utils::GetUserConfigFolder(); }

// An empty result, when there is no configuration folder, makes Open fail for want of a file name.
std::string IniSettings::GetDefaultPath() {
    const std::string folder = GetDefaultFolder();
    return folder.empty() ? std::string() : Utils::CombinePath(folder, GetDefaultFileName());
}

// No store and no such key look the same to the readers: both give null and so the default. Use
// the pointer before the next change to the store.
const std::string* IniSettings::Find(const std::string& section, const std::string& key) const {
    return store_ ? store_->doc.Find(section, key) : nullptr;
}

// The new value can be read back at once, while the file gets it with the next UpdateFile. Setting
// the value already there is logged too; UpdateFile then skips the write if the text comes out the
// same.
void IniSettings::Set(const std::string& section, const std::string& key, const std::string& value) {
    if (!store_) return;
    store_->doc.Set(section, key, value);
    store_->changes.Record(section, key, value);
}

void IniSettings::Delete(const std::string& section, const std::string& key) {
    if (store_ && store_->doc.Delete(section, key)) store_->changes.Record(section, key, std::nullopt);
}

void IniSettings::WriteString(const std::string& section, const std::string& key, const std::string& value,
                              bool quote) {
    Set(section, key, quote ? "<<" + value + ">>" : value);
}

// Each marker is taken off only if present, so text stored without quotes reads the same with
// quote set. The default is returned untouched.
std::string IniSettings::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, bool quote) const {
    const std::string* stored = Find(section, key);
    if (!stored) return defaultValue;
    std::string text = *stored;
    if (quote) {
        if (text.compare(0, 2, "<<") == 0) text.erase(0, 2);
        // The length is tested first, as size() - 2 would wrap around on shorter text.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, ">>") == 0) text.erase(text.size() - 2);
    }
    return text;
}

void IniSettings::WriteAnsiString(const std::string& section, const std::string& key, const char* value,
                                  bool quote) {
    WriteString(section, key, value ? value : "", quote);
}

// Cuts the text to fit and ends it with a zero: a size of 4 turns "abcdef" into "abc". A null
// buffer or a size below 1 writes nothing, and a null default counts as empty.
void IniSettings::ReadAnsiString(const std::string& section, const std::string& key, const char* defaultValue,
                                 char* buffer, int size, bool quote) const {
    if (!buffer || size <= 0) return;
    const std::string text = ReadString(section, key, defaultValue ? defaultValue : "", quote);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void IniSettings::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
    Set(section, key, std::to_string(value));
}

std::int32_t IniSettings::ReadInteger(const std::string& section, const std::string& key,
                                      std::int32_t defaultValue) const {
    const std::string* stored = Find(section, key);
    return stored ? IntegerOr(*stored, defaultValue) : defaultValue;
}

void IniSettings::WriteBool(const std::string& section, const std::string& key, bool value) {
    Set(section, key, value ? "1" : "0");
}

// Any non-zero integer is true; text that is not an integer gives the default, not false.
bool IniSettings::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    std::int32_t value = 0;
    const std::string* stored = Find(section, key);
    return stored && Utils::TryParseInt(*stored, value) ? value != 0 : defaultValue;
}

void IniSettings::WriteColour(const std::string& section, const std::string& key, std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
    Set(section, key, buffer);
}

std::uint32_t IniSettings::ReadColour(const std::string& section, const std::string& key,
                                      std::uint32_t defaultValue) const {
    const std::string* stored = Find(section, key);
    // The default is for a missing key; a stored text that cannot be parsed gives 0.
    return stored ? static_cast<std::uint32_t>(IntegerOr(*stored, 0)) : defaultValue;
}

void IniSettings::WriteFloat(const std::string& section, const std::string& key, float value, int decimals) {
    Set(section, key, RealText(static_cast<double>(value), decimals));
}

float IniSettings::ReadFloat(const std::string& section, const std::string& key, float defaultValue) const {
    double value = 0.0;
    const std::string* stored = Find(section, key);
    return stored && Utils::TryParseReal(*stored, value) ? static_cast<float>(value) : defaultValue;
}

void IniSettings::WriteDouble(const std::string& section, const std::string& key, double value, int decimals) {
    Set(section, key, RealText(value, decimals));
}

// Missing and blank values give the default, but other text that is not a number gives 0.0.
// ReadFloat differs here and returns the default for it.
double IniSettings::ReadDouble(const std::string& section, const std::string& key, double defaultValue) const {
    const std::string* stored = Find(section, key);
    if (!stored || Trim(*stored).empty()) return defaultValue;
    double value = 0.0;
    return Utils::TryParseReal(*stored, value) ? value : 0.0;
}

void IniSettings::WriteDateTime(const std::string& section, const std::string& key, double value) {
    Set(section, key, IsoText(value));
}

// Not const because a value found in the older form is stored again in the ISO form, which logs a
// change for the next UpdateFile. Text in neither form gives the default and is left alone.
double IniSettings::ReadDateTime(const std::string& section, const std::string& key, double defaultValue,
                                 bool legacy) {
    const std::string* stored = Find(section, key);
    if (!stored) return defaultValue;
    const std::string text = Trim(*stored);
    double value = 0.0;
    if (ParseIsoDateTime(text, value)) return value;
    if (legacy && ParseLegacyDateTime(text, value)) {
        WriteDateTime(section, key, value);
        return value;
    }
    return defaultValue;
}

// Without a stored count the limit is listEraseCount_, so the numbered entries below it are still
// read.
std::int32_t IniSettings::ListCount(const std::string& section, const std::string& key) const {
    return ReadInteger(section, CountKeyName(key), listEraseCount_);
}

// The numbers decide order and limit, not the position in the result: entries 0 and 2 with a count
// of 3 give two values, with the gap closed.
template <typename T, typename Read>
std::vector<T> IniSettings::ReadList(const std::string& section, const std::string& key, bool separator,
                                     Read read) const {
    std::vector<T> values;
    if (!store_) return values;
    const std::int32_t count = ListCount(section, key);
    // Walks the entries that are there rather than every number below a count that may be corrupt.
    for (const auto& [n, entryKey] : store_->doc.Numbered(section, key, separator)) {
        if (n >= count) break;
        values.push_back(read(*store_->doc.Find(section, entryKey)));
    }
    return values;
}

// Unlike ListCount this reports a bad count instead of falling back. A missing key is a valid
// empty list: count is 0 and the result true. On failure count stays 0 and error names the
// section, key and text.
bool IniSettings::ReadCount(const std::string& section, const std::string& key, std::int32_t& count,
                            std::string& error) const {
    count = 0;
    const std::string* text = Find(section, key);
    if (!text) return true;
    const std::string value = Trim(*text);
    auto fail = [&](const std::string& why) {
        error = "[" + section + "] " + key + "=" + value + ": " + why;
        return false;
    };
    if (value.empty() || value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos)
        return fail("the count is not a decimal number");
    // At most ten digits get here, so stoll stays in range, and the 64-bit result can be compared
    // before it is narrowed.
    const std::int64_t n = std::stoll(value);
    // Every entry of a list takes at least one key of the same section.
    if (n > static_cast<std::int64_t>(store_->doc.KeyCount(section)))
        return fail("the section holds fewer entries");
    count = static_cast<std::int32_t>(n);
    return true;
}

// Removes numbered entries below the larger of the stored count and listEraseCount_. With a count
// of 3 and an erase count of 10, numbers 0 to 9 go and number 10 stays. Numbered returns copies,
// so deleting inside the loop does not disturb it.
void IniSettings::EraseListKeys(const std::string& section, const std::string& key, bool separator) {
    if (!store_) return;
    const std::int64_t limit = std::max(ReadInteger(section, CountKeyName(key), 0), listEraseCount_);
    for (const auto& [n, entryKey] : store_->doc.Numbered(section, key, separator)) {
        if (n >= limit) break;
        Delete(section, entryKey);
    }
}

template <typename T, typename Write>
void IniSettings::WriteList(const std::string& section, const std::string& key, const std::vector<T>& values,
                            bool separator, Write write) {
    // Has to run before the new count is written, because it takes its limit from the old one. A
    // list that shrinks would otherwise leave its former tail in the file.
    EraseListKeys(section, key, separator);
    WriteInteger(section, CountKeyName(key), static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        write(EntryKey(key, static_cast<std::int64_t>(i), separator), static_cast<T>(values[i]));
}

void IniSettings::WriteStringList(const std::string& section, const std::string& key,
                                  const std::vector<std::string>& values, bool separator) {
    WriteList(section, key, values, separator,
              [&](const std::string& entry, const std::string& value) { WriteString(section, entry, value); });
}

std::vector<std::string> IniSettings::ReadStringList(const std::string& section, const std::string& key,
                                                     bool separator) const {
    return ReadList<std::string>(section, key, separator, [](const std::string& text) { return text; });
}

void IniSettings::WriteIntegerList(const std::string& section, const std::string& key,
                                   const std::vector<std::int32_t>& values) {
    WriteList(section, key, values, true,
              [&](const std::string& entry, std::int32_t value) { WriteInteger(section, entry, value); });
}

// An entry that is not a number reads as 0 and keeps its place, so the later values do not move
// up.
std::vector<std::int32_t> IniSettings::ReadIntegerList(const std::string& section, const std::string& key) const {
    return ReadList<std::int32_t>(section, key, true, [](const std::string& text) { return IntegerOr(text, 0); });
}

void IniSettings::WriteColourList(const std::string& section, const std::string& key,
                                  const std::vector<std::uint32_t>& values) {
    WriteList(section, key, values, true,
              [&](const std::string& entry, std::uint32_t value) { WriteColour(section, entry, value); });
}

void IniSettings::ReadColourList(const std::string& section, const std::string& key,
                                 std::vector<std::uint32_t>& values) const {
    // The caller's vector is replaced, so it ends up empty when there is no list.
    values = ReadList<std::uint32_t>(section, key, true, [](const std::string& text) {
        return static_cast<std::uint32_t>(IntegerOr(text, 0));
    });
}

void IniSettings::WriteBoolList(const std::string& section, const std::string& key, const std::vector<bool>& values) {
    WriteList(section, key, values, true,
              [&](const std::string& entry, bool value) { WriteBool(section, entry, value); });
}

// An entry that cannot be parsed reads as false.
std::vector<bool> IniSettings::ReadBoolList(const std::string& section, const std::string& key) const {
    return ReadList<bool>(section, key, true, [](const std::string& text) {
        std::int32_t value = 0;
        return Utils::TryParseInt(text, value) && value != 0;
    });
}

void IniSettings::WriteWindowPlacement(const std::string& section, const std::string& name,
                                       const win_parms_struct& placement) {
    WriteInteger(section, name + "_Top", placement.Top);
    WriteInteger(section, name + "_Left", placement.Left);
    WriteInteger(section, name + "_Height", placement.Height);
    WriteInteger(section, name + "_Width", placement.Width);
    WriteInteger(section, name + "_State", placement.State);
    WriteBool(section, name + "_Visible", placement.Visible);
}

// Each field falls back to its own default, so an incomplete set of keys gives a mix of stored and
// default values. The key endings must match those in WriteWindowPlacement.
win_parms_struct IniSettings::ReadWindowPlacement(const std::string& section, const std::string& name,
                                                  const win_parms_struct& defaults) const {
    win_parms_struct p;
    p.Top = ReadInteger(section, name + "_Top", defaults.Top);
    p.Left = ReadInteger(section, name + "_Left", defaults.Left);
    p.Height = ReadInteger(section, name + "_Height", defaults.Height);
    p.Width = ReadInteger(section, name + "_Width", defaults.Width);
    p.State = ReadInteger(section, name + "_State", defaults.State);
    p.Visible = ReadBool(section, name + "_Visible", defaults.Visible);
    return p;
}

}  // namespace App
