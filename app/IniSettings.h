#pragma once
// The one way the program reads and writes INI files (settings, projects, parameter files). The file
// is loaded once into memory; reads and writes work on that copy. Section and key names compare
// without regard to case; blanks around keys and values are dropped when the file is read.
//
// Value texts: integers in decimal, booleans "1"/"0", colours "0x%08X", reals with fixed decimals and
// ".", date-times as ISO 8601 with "Z", lists as KEY_Count plus KEY_0, KEY_1, ..., window placements as
// NAME_Top, _Left, _Height, _Width, _State and _Visible. A value holding CR or LF (or the byte 0xFF)
// is stored with each of them as 0xFF and "r", "n" or "e", so that it stays on its one line; every
// other value is stored as it is.
//
// Writing back: the file is written only when something changed (or when it does not exist yet), and
// always through a temporary file renamed over it. What goes to disk is the file as it is on disk at
// that moment with this store's own changes applied, so two stores on one file keep each other's keys.
#include "app/Definitions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace App {

class IniSettings {
public:
    // An empty name opens the default settings file. Never throws: failures show in IsOk and
    // GetErrorText. A read-only store never writes its file.
    explicit IniSettings(const std::string& fileName = std::string(), std::int32_t listEraseCount = 100);
    IniSettings(const std::string& fileName, bool readOnly, std::int32_t listEraseCount);
    virtual ~IniSettings();
    IniSettings(const IniSettings&) = delete;
    IniSettings& operator=(const IniSettings&) = delete;

    bool IsOk() const { return ok_; }
    bool IsReadOnly() const { return readOnly_; }
    const std::string& GetFileName() const { return fileName_; }
    std::int32_t GetListEraseCount() const { return listEraseCount_; }
    // Why the store is not ok: "cannot find drive X:", or the failed read or write and its reason.
    const std::string& GetErrorText() const { return errorText_; }

    // Writes the changes back; a failure makes the store not ok and keeps the values in memory.
    void UpdateFile();
    void EraseSection(const std::string& section);

    static std::string GetDefaultPath();
    static std::string GetDefaultFileName();
    static std::string GetDefaultFolder();

    // With the quote flag the text is stored between "<<" and ">>", and the read removes them.
    void WriteString(const std::string& section, const std::string& key, const std::string& value,
                     bool quote = false);
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                           bool quote = false) const;
    void WriteAnsiString(const std::string& section, const std::string& key, const char* value, bool quote = false);
    // Copies at most size - 1 bytes and always terminates the buffer.
    void ReadAnsiString(const std::string& section, const std::string& key, const char* defaultValue, char* buffer,
                        int size, bool quote = false) const;

    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) const;
    void WriteBool(const std::string& section, const std::string& key, bool value);
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // A stored text that is no number, the empty one included, reads as 0.
    void WriteColour(const std::string& section, const std::string& key, std::uint32_t value);
    std::uint32_t ReadColour(const std::string& section, const std::string& key, std::uint32_t defaultValue) const;
    std::uint32_t ReadTColor(const std::string& section, const std::string& key, std::uint32_t defaultValue) const {
        return ReadColour(section, key, defaultValue);
    }
    // The value narrowed to single precision, then written with the decimals.
    void WriteFloat(const std::string& section, const std::string& key, float value, int decimals);
    float ReadFloat(const std::string& section, const std::string& key, float defaultValue) const;
    void WriteDouble(const std::string& section, const std::string& key, double value, int decimals);
    // The default for a missing or empty key; 0.0 for a text that is no number.
    double ReadDouble(const std::string& section, const std::string& key, double defaultValue) const;
    // Day-based date-times. An unconvertible value writes the empty text. The legacy flag also accepts
    // the older day/month/year form ("14/12/2023 10:05:07") and rewrites it as ISO 8601.
    void WriteDateTime(const std::string& section, const std::string& key, double value);
    double ReadDateTime(const std::string& section, const std::string& key, double defaultValue, bool legacy = false);

    // List writes first erase the old entries, up to the larger of the stored count and the list erase
    // count; reads probe that many entries when the count key is missing and skip missing entries.
    // Without the separator flag the entries are KEY0, KEY1, ...
    void WriteStringList(const std::string& section, const std::string& key, const std::vector<std::string>& values,
                         bool separator = true);
    std::vector<std::string> ReadStringList(const std::string& section, const std::string& key,
                                            bool separator = true) const;
    void WriteIntegerList(const std::string& section, const std::string& key, const std::vector<std::int32_t>& values);
    std::vector<std::int32_t> ReadIntegerList(const std::string& section, const std::string& key) const;
    void WriteColourList(const std::string& section, const std::string& key, const std::vector<std::uint32_t>& values);
    void ReadColourList(const std::string& section, const std::string& key, std::vector<std::uint32_t>& values) const;
    void WriteBoolList(const std::string& section, const std::string& key, const std::vector<bool>& values);
    std::vector<bool> ReadBoolList(const std::string& section, const std::string& key) const;
    static std::string CountKeyName(const std::string& key) { return key + "_Count"; }
    // The count a file gives for a list of its own entries: 0 when the key is missing; false (count
    // 0, error naming the key) when it is not a plain decimal or is more than the section's keys.
    bool ReadCount(const std::string& section, const std::string& key, std::int32_t& count, std::string& error) const;
    void EraseListKeys(const std::string& section, const std::string& key, bool separator = true);

    void WriteWindowPlacement(const std::string& section, const std::string& name, const win_parms_struct& placement);
    win_parms_struct ReadWindowPlacement(const std::string& section, const std::string& name,
                                         const win_parms_struct& defaults) const;

private:
    struct Store;

    void Open(const std::string& fileName);
    void Fail(const std::string& text);
    const std::string* Find(const std::string& section, const std::string& key) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void Delete(const std::string& section, const std::string& key);
    std::int32_t ListCount(const std::string& section, const std::string& key) const;
    template <typename T, typename Write>
    void WriteList(const std::string& section, const std::string& key, const std::vector<T>& values, bool separator,
                   Write write);
    template <typename T, typename Read>
    std::vector<T> ReadList(const std::string& section, const std::string& key, bool separator, Read read) const;

    std::string fileName_;
    std::int32_t listEraseCount_ = 100;
    bool readOnly_ = false;
    bool ok_ = true;
    std::string errorText_;
    std::unique_ptr<Store> store_;
};

}  // namespace App
