#pragma once
// The typed INI store of one project file: the composite values of a project (file lists, colour and
// flag arrays, the colour-key table, window placements) on top of the plain store.
#include "app/IniSettings.h"
#include "project/ProjectParms.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace App {

class VelmorProjectFileIniSettings : public IniSettings {
public:
    // A read-only store never writes the file, not even when it opens it.
    explicit VelmorProjectFileIniSettings(const std::string& path, bool readOnly = false);
    ~VelmorProjectFileIniSettings() override;

    // Texts with blanks at either end survive only quoted ("<<" ">>"); other texts are written plain
    // so that files stay readable by older versions. The reads accept both.
    void WriteText(const std::string& section, const std::string& key, const std::string& value);
    std::string ReadText(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    void WriteTextList(const std::string& section, const std::string& key, const std::vector<std::string>& values);
    std::vector<std::string> ReadTextList(const std::string& section, const std::string& key) const;

    // A list count of the file (IniSettings::ReadCount); a bad one counts 0 and is kept for CountErrors.
    std::int32_t ReadListCount(const std::string& section, const std::string& key) const;
    const std::vector<std::string>& CountErrors() const { return countErrors_; }

    void WriteFileList(const std::string& section, const std::string& key, const std::vector<file_data_struct>& files);
    // Without a count key the list is empty, whatever numbered entries the file holds.
    void ReadFileList(const std::string& section, const std::string& key, std::vector<file_data_struct>& files) const;

    template <std::size_t N>
    void WriteColourArray(const std::string& section, const std::string& key, const std::array<std::uint32_t, N>& a) {
        WriteColourList(section, key, std::vector<std::uint32_t>(a.begin(), a.end()));
    }
    // Entries beyond the stored list take the default colour.
    template <std::size_t N>
    void ReadColourArray(const std::string& section, const std::string& key, std::array<std::uint32_t, N>& a,
                         std::uint32_t defaultColour) const {
        std::vector<std::uint32_t> values;
        ReadColourList(section, key, values);
        for (std::size_t i = 0; i < N; ++i) a[i] = i < values.size() ? values[i] : defaultColour;
    }
    template <std::size_t N>
    void WriteIntArray(const std::string& section, const std::string& key, const std::array<std::int32_t, N>& a) {
        WriteIntegerList(section, key, std::vector<std::int32_t>(a.begin(), a.end()));
    }
    // Entries beyond the stored list keep their value.
    template <std::size_t N>
    void ReadIntArray(const std::string& section, const std::string& key, std::array<std::int32_t, N>& a) const {
        const std::vector<std::int32_t> values = ReadIntegerList(section, key);
        for (std::size_t i = 0; i < N && i < values.size(); ++i) a[i] = values[i];
    }
    template <std::size_t N>
    void WriteFlagArray(const std::string& section, const std::string& key, const std::array<bool, N>& a) {
        WriteBoolList(section, key, std::vector<bool>(a.begin(), a.end()));
    }
    // Entries beyond the stored list are false.
    template <std::size_t N>
    void ReadFlagArray(const std::string& section, const std::string& key, std::array<bool, N>& a) const {
        const std::vector<bool> values = ReadBoolList(section, key);
        for (std::size_t i = 0; i < N; ++i) a[i] = i < values.size() && values[i];
    }

    // Values with two decimals in single precision.
    void WriteColourKeys(const std::string& section, const std::string& key, const colour_key_table& keys);
    void ReadColourKeys(const std::string& section, const std::string& key, colour_key_table& keys) const;

    using IniSettings::WriteWindowPlacement;
    // A missing placement is 0, 0, 600, 800, state 0, visible.
    void ReadWindowPlacement(const std::string& section, const std::string& key, win_parms_struct& placement) const;
    void WriteMapWindow(const std::string& section, const std::string& key, const map_win_parms_struct& parms);
    void ReadMapWindow(const std::string& section, const std::string& key, map_win_parms_struct& parms) const;

    static constexpr std::uint32_t DEFAULT_FILE_COLOUR = 0x00FFFFFF;

private:
    mutable std::vector<std::string> countErrors_;
};

}  // namespace App
