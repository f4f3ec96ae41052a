#pragma once
// The plot attribute store: the scale mode, shown series and overlays of every plot key, kept in
// one little-endian binary file shared by all multiplot windows. One entry is a 64-byte key, nine
// 32-bit fields, four reserved bytes, then the shown series and the overlays as 32-bit integers.
#include <map>
#include <string>

#include "plot/MultiplotRecords.h"

class PlotAttributesManager {
public:
    using AttributeMap = std::map<std::string, single_plot_attribute_struct>;

    static constexpr int ENTRY_HEADER_SIZE = 104;
    static constexpr std::size_t MAX_KEY_BYTES = 63;

    explicit PlotAttributesManager(MultiplotData& data) : data_(data) {}

    // True when the file existed and could be read; plots without a stored entry get the defaults.
    bool LoadAttributes(const std::string& fileName, int plotCount, int seriesCount);
    // False when the file could not be written, with errorText naming it and the system's reason.
    bool SaveAttributes(const std::string& fileName, int plotCount, std::string* errorText = nullptr);

    // Entries cut short by the end of the file, and everything after them, are not taken.
    static bool ReadFile(const std::string& fileName, AttributeMap& map);
    // Written through a temporary file renamed over the old one; false when that failed.
    static bool WriteFile(const std::string& fileName, const AttributeMap& map, std::string* errorText = nullptr);

    void SetDefaults(int row, int seriesCount);
    // The name after its first word, trimmed, as the file stores it: a key too long for the file's
    // field becomes its start and a hash of the whole key.
    static std::string PlotKey(const std::string& plotName);
    // Drops series and overlay rows the window lacks; a changed series count also resets the scale
    // to "Fit".
    static void TrimToSeriesCount(int seriesCount, int plotCount, single_plot_attribute_struct& attributes);

private:
    MultiplotData& data_;
};
