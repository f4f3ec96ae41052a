/*
 * Flattens a project's lists and tables into plain INI keys and builds them again on reading. Each
 * entry gets a key name made of its number, the list's key and, for records, a field name, so the
 * write and read of one value must build the same names. Numbered lists also store a count, and
 * the read of a file list trusts only that count. Bad counts do not stop a read: they gather in
 * countErrors_ while the rest goes on, for the caller to check afterwards. Texts pass through
 * WriteText and ReadText so that quoting is added and removed in one place.
 */
#include "project/VelmorProjectFileIniSettings.h"

namespace App {

namespace {

constexpr std::int32_t LIST_ERASE_COUNT = 100;

// The empty test must come first, as front() and back() have no meaning on an empty text.
bool HasEdgeBlank(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

// The shortest quoted text is the four marks alone, "<<>>", which stands for an empty text.
bool IsQuoted(const std::string& text) {
    return text.size() >= 4 && text.compare(0, 2, "<<") == 0 && text.compare(text.size() - 2, 2, ">>") == 0;
}

// A text that looks quoted must itself be quoted, or the read would strip its marks.
bool NeedsQuote(const std::string& text) { return HasEdgeBlank(text) || IsQuoted(text); }

// Takes off one pair of marks only: "<<<<a>>>>" gives "<<a>>", so a text that itself looks quoted
// comes back as it was.
std::string Unquote(const std::string& text) { return IsQuoted(text) ? text.substr(2, text.size() - 4) : text; }

// The number leads here: entry 3 of key "Src" with field "Colour" is "3_Src_Colour". Text lists
// put it last instead ("Src_3"), and files already written depend on both forms.
std::string EntryKey(std::size_t n, const std::string& key, const char* field) {
    return std::to_string(n) + "_" + key + "_" + field;
}

// Table first, then entry: table 2, entry 5 of key "Keys" with field "Value" is "2_5_Keys_Value".
std::string KeyEntryKey(int k, int e, const std::string& key, const char* field) {
    return std::to_string(k) + "_" + std::to_string(e) + "_" + key + "_" + field;
}

}  // namespace

VelmorProjectFileIniSettings::VelmorProjectFileIniSettings(const std::string& path, bool readOnly)
    : IniSettings(path, readOnly, LIST_ERASE_COUNT) {}

VelmorProjectFileIniSettings::~VelmorProjectFileIniSettings() = default;

void VelmorProjectFileIniSettings::WriteText(const std::string& section, const std::string& key,
                                             const std::string& value) {
    WriteString(section, key, value, NeedsQuote(value));
}

std::string VelmorProjectFileIniSettings::ReadText(const std::string& section, const std::string& key,
                                                   const std::string& defaultValue) const {
    // Only a whole "<<...>>" is unquoted, so a hand-written text that merely ends in ">>" stays whole.
    return Unquote(ReadString(section, key, defaultValue));
}

void VelmorProjectFileIniSettings::WriteTextList(const std::string& section, const std::string& key,
                                                 const std::vector<std::string>& values) {
    // The list's old keys go before the new ones are written, so a list that shrinks from five
    // entries to three does not leave the last two behind.
    EraseListKeys(section, key);
    WriteInteger(section, CountKeyName(key), static_cast<std::int32_t>(values.size()));
    for (std::size_t n = 0; n < values.size(); ++n) WriteText(section, key + "_" + std::to_string(n), values[n]);
}

std::vector<std::string> VelmorProjectFileIniSettings::ReadTextList(const std::string& section,
                                                                    const std::string& key) const {
    std::vector<std::string> values = ReadStringList(section, key);
    // Each entry was written through WriteText, so each may carry its own marks.
    for (auto& value : values) value = Unquote(value);
    return values;
}

// Takes the full name of the count key, so callers apply CountKeyName themselves. A failure is
// only noted, which lets one load report several bad counts; countErrors_ is mutable because the
// reads are const.
std::int32_t VelmorProjectFileIniSettings::ReadListCount(const std::string& section, const std::string& key) const {
    std::int32_t count = 0;
    std::string error;
    if (!ReadCount(section, key, count, error)) countErrors_.push_back(error);
    return count;
}

// Stores name, colour and visibility only; a file's date and size are not kept. Nothing is erased
// first, but entries past the count are ignored by ReadFileList.
void VelmorProjectFileIniSettings::WriteFileList(const std::string& section, const std::string& key,
                                                 const std::vector<file_data_struct>& files) {
    WriteInteger(section, CountKeyName(key), static_cast<std::int32_t>(files.size()));
    for (std::size_t n = 0; n < files.size(); ++n) {
        WriteText(section, EntryKey(n, key, "Filename"), files[n].FileName);
        WriteColour(section, EntryKey(n, key, "Colour"), files[n].Colour);
        WriteBool(section, EntryKey(n, key, "Visible"), files[n].Visible);
    }
}

void VelmorProjectFileIniSettings::ReadFileList(const std::string& section, const std::string& key,
                                                std::vector<file_data_struct>& files) const {
    files.clear();
    const std::int32_t count = ReadListCount(section, CountKeyName(key));
    // An entry that is counted but has no keys still takes its place in the list, with an empty
    // name, the default colour and visible, so positions match the numbers in the file.
    for (std::int32_t n = 0; n < count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        file_data_struct file;
        file.FileName = ReadText(section, EntryKey(i, key, "Filename"), std::string());
        file.Colour = ReadColour(section, EntryKey(i, key, "Colour"), DEFAULT_FILE_COLOUR);
        file.Visible = ReadBool(section, EntryKey(i, key, "Visible"), true);
        files.push_back(std::move(file));
    }
}

void VelmorProjectFileIniSettings::WriteColourKeys(const std::string& section, const std::string& key,
                                                   const colour_key_table& keys) {
    for (int k = 0; k < NUM_COLOUR_KEYS; ++k) {
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e) {
            const colour_key_value_struct& entry = keys[static_cast<std::size_t>(k)][static_cast<std::size_t>(e)];
            WriteColour(section, KeyEntryKey(k, e, key, "Colour"), entry.Colour);
            // Two decimals are all that is kept: a value of 0.004 comes back as 0.
            WriteFloat(section, KeyEntryKey(k, e, key, "Value"), static_cast<float>(entry.Value), 2);
        }
    }
}

// Every entry of the table is assigned, with colour 0 and value 0 where keys are missing, so
// nothing of its former content remains.
void VelmorProjectFileIniSettings::ReadColourKeys(const std::string& section, const std::string& key,
                                                  colour_key_table& keys) const {
    for (int k = 0; k < NUM_COLOUR_KEYS; ++k) {
        for (int e = 0; e < NUM_COLOUR_KEY_ENTRIES; ++e) {
            colour_key_value_struct& entry = keys[static_cast<std::size_t>(k)][static_cast<std::size_t>(e)];
            entry.Colour = ReadColour(section, KeyEntryKey(k, e, key, "Colour"), 0);
            entry.Value = ReadFloat(section, KeyEntryKey(k, e, key, "Value"), 0.0f);
        }
    }
}

void VelmorProjectFileIniSettings::ReadWindowPlacement(const std::string& section, const std::string& key,
                                                       win_parms_struct& placement) const {
    win_parms_struct defaults;
    defaults.Height = 600;
    defaults.Width = 800;
    // The base class name is needed: this method hides the base's method of the same name, so an
    // unqualified call would not find it.
    placement = IniSettings::ReadWindowPlacement(section, key, defaults);
}

void VelmorProjectFileIniSettings::WriteMapWindow(const std::string& section, const std::string& key,
                                                  const map_win_parms_struct& parms) {
    // One map window takes two keys: for key "Map" they are "Map_Window" and "Map_ButtonDown".
    // ReadMapWindow must use the same endings.
    WriteWindowPlacement(section, key + "_Window", parms.Window);
    WriteFlagArray(section, key + "_ButtonDown", parms.ButtonDown);
}

void VelmorProjectFileIniSettings::ReadMapWindow(const std::string& section, const std::string& key,
                                                 map_win_parms_struct& parms) const {
    ReadWindowPlacement(section, key + "_Window", parms.Window);
    ReadFlagArray(section, key + "_ButtonDown", parms.ButtonDown);
}

}  // namespace App
